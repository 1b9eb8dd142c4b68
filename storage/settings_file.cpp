#include "storage/settings_file.h"

#include "storage/file_io.h"

namespace kv2 {

namespace {

// Texts are stored behind a one-byte length.
constexpr std::size_t kMaxTextLength = 255;
// The largest possible image; a longer file holds nothing more to read.
constexpr std::size_t kMaxSettingsSize = kSettingsFixedSize + 2 * kMaxTextLength;

constexpr uint16_t kDefaultSlideStep = 10;
constexpr uint8_t kDefaultColourSet = 1;
constexpr uint8_t kDefaultMatchLength = 3;
constexpr uint8_t kDefaultLevel = 1;
constexpr const char* kDefaultPlayerName = "Master";

// Appends little-endian fields to an image.
class Writer {
public:
    void u8(uint8_t v) { bytes_.push_back(v); }
    void flag(bool v) { u8(v ? 1 : 0); }
    void s8(int8_t v) { u8(static_cast<uint8_t>(v)); }
    void u16(uint16_t v)
    {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void text(const std::string& t)
    {
        const std::size_t n = t.size() < kMaxTextLength ? t.size() : kMaxTextLength;
        u8(static_cast<uint8_t>(n));
        bytes_.insert(bytes_.end(), t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n));
    }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// Reads fields in layout order. A field that runs past the end of the image
// is not read and leaves its variable untouched (it already holds its default).
class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool has(std::size_t n) const { return size_ - at_ >= n; }
    void u8(uint8_t& v)
    {
        if (has(1)) v = data_[at_++];
    }
    void flag(bool& v)
    {
        if (has(1)) v = data_[at_++] != 0;
    }
    void u16(uint16_t& v)
    {
        if (!has(2)) return;
        v = static_cast<uint16_t>(data_[at_] | data_[at_ + 1] << 8);
        at_ += 2;
    }
    void u32(uint32_t& v)
    {
        if (!has(4)) return;
        v = static_cast<uint32_t>(data_[at_]) | static_cast<uint32_t>(data_[at_ + 1]) << 8 |
            static_cast<uint32_t>(data_[at_ + 2]) << 16 | static_cast<uint32_t>(data_[at_ + 3]) << 24;
        at_ += 4;
    }
    // A byte that must lie in lo..hi; anything else gives the fallback.
    void u8InRange(uint8_t& v, uint8_t lo, uint8_t hi, uint8_t fallback)
    {
        if (!has(1)) return;
        const uint8_t b = data_[at_++];
        v = (b >= lo && b <= hi) ? b : fallback;
    }
    // A slider: two's complement, -2..2, 0 otherwise.
    void slider(int8_t& v)
    {
        if (!has(1)) return;
        const int8_t b = static_cast<int8_t>(data_[at_++]);
        v = (b >= -2 && b <= 2) ? b : 0;
    }
    // A length byte and that many characters; an incomplete text is not taken.
    void text(std::string& v)
    {
        if (!has(1)) return;
        const std::size_t n = data_[at_];
        if (!has(1 + n)) {
            at_ = size_;
            return;
        }
        v.assign(reinterpret_cast<const char*>(data_ + at_ + 1), n);
        at_ += 1 + n;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::string withTrailingSeparator(std::string dir)
{
    if (dir.empty()) return dir;
    const char last = dir.back();
    if (last != '/' && last != '\\') dir += '/';
    return dir;
}

}  // namespace

void applySettingsDefaults(GameState& s)
{
    s.slideStep = kDefaultSlideStep;
    s.colourSet = kDefaultColourSet;
    s.homeRight = true;
    s.optBarDots = true;
    s.optBarNumbers = true;
    s.optCube = true;
    s.optCrawford = true;
    s.optJacoby = false;
    s.optMatch = false;
    s.matchLength = kDefaultMatchLength;
    s.matchScoreWhite = s.matchScoreBlack = 0;
    s.matchesWonWhite = s.matchesWonBlack = 0;
    s.gamePointsBlack = s.gamePointsWhite = 0;
    s.gamesWonBlack = s.gamesWonWhite = 0;
    s.optAlternate = false;
    s.optSkinModern = false;
    s.optNetNormal = true;
    s.optShowBorneOff = true;
    s.optShowPips = true;
    s.optSound = true;
    s.optHumanOpponent = false;
    s.optLocal = true;
    s.optListen = false;
    s.optAutoDice = true;
    s.optLocalTime = false;
    s.optGameDuration = false;
    s.optChatLines = false;
    s.optAutoHideChat = false;
    s.optAttack = s.optRisk = s.optStrategy = 0;
    s.optLevel = kDefaultLevel;
    s.optAlwaysAccept = false;
    s.optNoBackgammon = false;
    s.optSlowThinking = false;
    s.playerName = kDefaultPlayerName;
    s.peerAddress.clear();
}

std::vector<uint8_t> encodeSettings(const GameState& s)
{
    Writer w;
    w.u16(s.slideStep);
    w.u8(s.colourSet);
    w.flag(s.homeRight);
    w.flag(s.optBarDots);
    w.flag(s.optBarNumbers);
    w.flag(s.optCube);
    w.flag(s.optCrawford);
    w.flag(s.optJacoby);
    w.flag(s.optMatch);
    w.u8(s.matchLength);
    // Match counters come White first, single-game counters Black first.
    w.u16(s.matchScoreWhite);
    w.u16(s.matchScoreBlack);
    w.u16(s.matchesWonWhite);
    w.u16(s.matchesWonBlack);
    w.u32(s.gamePointsBlack);
    w.u32(s.gamePointsWhite);
    w.u16(s.gamesWonBlack);
    w.u16(s.gamesWonWhite);
    w.flag(s.optAlternate);
    w.flag(s.optSkinModern);
    w.u8(s.colourSet);
    w.flag(s.optNetNormal);
    w.flag(s.optShowBorneOff);
    w.flag(s.optShowPips);
    w.flag(s.optSound);
    w.flag(s.optHumanOpponent);
    w.flag(s.optLocal);
    w.flag(s.optListen);
    w.flag(s.optAutoDice);
    w.flag(s.optLocalTime);
    w.flag(s.optGameDuration);
    w.flag(s.optChatLines);
    w.flag(s.optAutoHideChat);
    w.s8(s.optAttack);
    w.s8(s.optRisk);
    w.s8(s.optStrategy);
    w.u8(s.optLevel);
    w.flag(s.optAlwaysAccept);
    w.flag(s.optNoBackgammon);
    w.flag(s.optSlowThinking);
    w.text(s.playerName);
    w.text(s.peerAddress);
    return w.take();
}

void decodeSettings(const uint8_t* data, std::size_t size, GameState& s)
{
    applySettingsDefaults(s);
    Reader r(data, size);
    r.u16(s.slideStep);
    // The animation divides by the step.
    if (s.slideStep == 0) s.slideStep = kDefaultSlideStep;
    r.u8InRange(s.colourSet, 1, 3, kDefaultColourSet);
    r.flag(s.homeRight);
    r.flag(s.optBarDots);
    r.flag(s.optBarNumbers);
    r.flag(s.optCube);
    r.flag(s.optCrawford);
    r.flag(s.optJacoby);
    r.flag(s.optMatch);
    r.u8InRange(s.matchLength, 1, 255, kDefaultMatchLength);
    r.u16(s.matchScoreWhite);
    r.u16(s.matchScoreBlack);
    r.u16(s.matchesWonWhite);
    r.u16(s.matchesWonBlack);
    r.u32(s.gamePointsBlack);
    r.u32(s.gamePointsWhite);
    r.u16(s.gamesWonBlack);
    r.u16(s.gamesWonWhite);
    r.flag(s.optAlternate);
    r.flag(s.optSkinModern);
    // The second copy of colourSet is the one that stays.
    r.u8InRange(s.colourSet, 1, 3, kDefaultColourSet);
    r.flag(s.optNetNormal);
    r.flag(s.optShowBorneOff);
    r.flag(s.optShowPips);
    r.flag(s.optSound);
    r.flag(s.optHumanOpponent);
    r.flag(s.optLocal);
    r.flag(s.optListen);
    r.flag(s.optAutoDice);
    r.flag(s.optLocalTime);
    r.flag(s.optGameDuration);
    r.flag(s.optChatLines);
    r.flag(s.optAutoHideChat);
    r.slider(s.optAttack);
    r.slider(s.optRisk);
    r.slider(s.optStrategy);
    r.u8InRange(s.optLevel, 1, 3, kDefaultLevel);
    r.flag(s.optAlwaysAccept);
    r.flag(s.optNoBackgammon);
    r.flag(s.optSlowThinking);
    r.text(s.playerName);
    r.text(s.peerAddress);
}

void loadSettings(GameState& s, const std::string& programDir, const std::string& userDir)
{
    s.programDir = withTrailingSeparator(programDir);
    s.userDir = withTrailingSeparator(userDir);
    const auto bytes = readFileBytes(s.userFilesDir() + kSettingsFileName, kMaxSettingsSize);
    if (!bytes) {
        applySettingsDefaults(s);
        return;
    }
    decodeSettings(bytes->data(), bytes->size(), s);
}

bool saveopt(GameState& s, const std::optional<std::string>& nameField,
             const std::optional<std::string>& addressField)
{
    if (nameField) s.playerName = *nameField;
    if (addressField) s.peerAddress = *addressField;
    return writeFileReplacing(s.userFilesDir() + kSettingsFileName, encodeSettings(s));
}

}  // namespace kv2
