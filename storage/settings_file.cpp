#include "storage/settings_file.h"

#include <type_traits>

#include "engine/file_access.h"
#include "storage/more_settings.h"

namespace kv2 {

namespace {

// Texts are stored behind a one-byte length.
constexpr std::size_t kMaxTextLength = 255;
// The largest possible image; a longer file holds nothing more to read.
constexpr std::size_t kMaxSettingsSize = kSettingsFixedSize + 2 * kMaxTextLength;
// The second file is read up to this size; what lies beyond is not read.
constexpr std::size_t kMaxMoreSettingsSize = 4096;

// What a read accepts for a number; a value outside it takes the field's default.
struct Range {
    int64_t lo, hi;
};
constexpr Range kAny{INT32_MIN, UINT32_MAX};

// The settings in file order, each once: the member and what a read accepts.
// The width of each field follows from its type (bool and 8-bit: one byte,
// 16- and 32-bit little-endian, texts a length byte and the characters);
// defaults are the members' initial values. A new setting is one member with
// its initial value in engine/game_state.h and one row here; appended rows
// keep older, shorter files readable (their new fields take the defaults).
template <class Visit>
void eachSetting(Visit&& field)
{
    field(&Settings::slideStep, Range{1, 0xFFFF});  // the animation divides by it
    field(&Settings::colourSet, Range{1, 3});
    field(&Settings::homeRight, kAny);
    field(&Settings::optBarDots, kAny);
    field(&Settings::optBarNumbers, kAny);
    field(&Settings::optCube, kAny);
    field(&Settings::optCrawford, kAny);
    field(&Settings::optJacoby, kAny);
    field(&Settings::optMatch, kAny);
    field(&Settings::matchLength, Range{1, 255});
    // Match counters come White first, single-game counters Black first.
    field(&Settings::matchScoreWhite, kAny);
    field(&Settings::matchScoreBlack, kAny);
    field(&Settings::matchesWonWhite, kAny);
    field(&Settings::matchesWonBlack, kAny);
    field(&Settings::gamePointsBlack, kAny);
    field(&Settings::gamePointsWhite, kAny);
    field(&Settings::gamesWonBlack, kAny);
    field(&Settings::gamesWonWhite, kAny);
    field(&Settings::optAlternate, kAny);
    field(&Settings::optSkinModern, kAny);
    field(&Settings::colourSet, Range{1, 3});  // the second copy; on reading it is the one that stays
    field(&Settings::optNetNormal, kAny);
    field(&Settings::optShowBorneOff, kAny);
    field(&Settings::optShowPips, kAny);
    field(&Settings::optSound, kAny);
    field(&Settings::optHumanOpponent, kAny);
    field(&Settings::optLocal, kAny);
    field(&Settings::optListen, kAny);
    field(&Settings::optAutoDice, kAny);
    field(&Settings::optLocalTime, kAny);
    field(&Settings::optGameDuration, kAny);
    field(&Settings::optChatLines, kAny);
    field(&Settings::optAutoHideChat, kAny);
    field(&Settings::optAttack, Range{-2, 2});
    field(&Settings::optRisk, Range{-2, 2});
    field(&Settings::optStrategy, Range{-2, 2});
    field(&Settings::optLevel, Range{1, 3});
    field(&Settings::optAlwaysAccept, kAny);
    field(&Settings::optNoBackgammon, kAny);
    field(&Settings::optSlowThinking, kAny);
    field(&Settings::playerName, kAny);
    field(&Settings::peerAddress, kAny);
}

// The value every setting has when no settings file exists.
const Settings& defaults()
{
    static const Settings d;
    return d;
}

// Appends little-endian fields to an image.
class Writer {
public:
    void put(bool v) { bytes_.push_back(v ? 1 : 0); }
    void put(uint8_t v) { bytes_.push_back(v); }
    void put(int8_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    void put(uint16_t v)
    {
        put(static_cast<uint8_t>(v));
        put(static_cast<uint8_t>(v >> 8));
    }
    void put(uint32_t v)
    {
        put(static_cast<uint16_t>(v));
        put(static_cast<uint16_t>(v >> 16));
    }
    // Texts longer than the length byte can say are cut, so the image stays readable.
    void put(const std::string& t)
    {
        const std::size_t n = t.size() < kMaxTextLength ? t.size() : kMaxTextLength;
        put(static_cast<uint8_t>(n));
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

    // Any non-zero byte is true.
    void get(bool& v, bool, Range)
    {
        if (has(1)) v = data_[at_++] != 0;
    }
    // Integers of their type's width (signed ones in two's complement).
    template <class Int>
    void get(Int& v, Int fallback, Range range)
    {
        static_assert(std::is_integral_v<Int> && sizeof(Int) <= 4);
        if (!has(sizeof(Int))) return;
        uint32_t raw = 0;
        for (std::size_t i = 0; i < sizeof(Int); ++i) raw |= static_cast<uint32_t>(data_[at_ + i]) << (8 * i);
        at_ += sizeof(Int);
        const Int value = static_cast<Int>(raw);
        const int64_t wide = static_cast<int64_t>(value);
        v = (wide >= range.lo && wide <= range.hi) ? value : fallback;
    }
    // A length byte and that many characters; an incomplete text is not taken.
    void get(std::string& v, const std::string&, Range)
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
    bool has(std::size_t n) const { return size_ - at_ >= n; }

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

void applySettingsDefaults(Settings& s)
{
    eachSetting([&](auto member, Range) { s.*member = defaults().*member; });
}

std::vector<uint8_t> encodeSettings(const Settings& s)
{
    // Levels beyond kv2.ini's range live in the second file (more_settings.h).
    Settings stored = s;
    stored.optLevel = levelInMainFile(s.optLevel);
    Writer w;
    eachSetting([&](auto member, Range) { w.put(stored.*member); });
    return w.take();
}

void decodeSettings(const uint8_t* data, std::size_t size, Settings& s)
{
    applySettingsDefaults(s);
    Reader r(data, size);
    eachSetting([&](auto member, Range range) { r.get(s.*member, defaults().*member, range); });
}

Settings loadSettings(const std::string& programDir, const std::string& userDir)
{
    Settings s;
    s.programDir = withTrailingSeparator(programDir);
    s.userDir = withTrailingSeparator(userDir);
    const auto bytes = readRegularFile(s.userFilesDir() + kSettingsFileName, kMaxSettingsSize);
    if (!bytes) return s;
    decodeSettings(bytes->data(), bytes->size(), s);
    // A second file alone, without kv2.ini, means nothing: it only extends kv2.ini.
    if (const auto more = readRegularFile(s.userFilesDir() + kMoreSettingsFileName, kMaxMoreSettingsSize))
        decodeMoreSettings(std::string(more->begin(), more->end()), s);
    return s;
}

bool saveopt(const Settings& s, int* error)
{
    const std::vector<uint8_t> settings = encodeSettings(s);
    if (!replaceFileContents(s.userFilesDir() + kSettingsFileName, settings.data(), settings.size(), error))
        return false;
    const std::string more = encodeMoreSettings(s);
    return replaceFileContents(s.userFilesDir() + kMoreSettingsFileName, more.data(), more.size(), error);
}

}  // namespace kv2
