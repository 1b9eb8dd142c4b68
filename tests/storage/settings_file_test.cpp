#include "storage/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>

#include "tests/storage/temp_dir.h"

using namespace kv2;

namespace {

// Every setting as one comparable tuple, so a field dropped by either side shows up.
auto settingsOf(const Settings& s)
{
    return std::make_tuple(
        s.slideStep, s.colourSet, s.homeRight, s.optBarDots, s.optBarNumbers, s.optCube, s.optCrawford,
        s.optJacoby, s.optMatch, s.matchLength, s.matchScoreWhite, s.matchScoreBlack, s.matchesWonWhite,
        s.matchesWonBlack, s.gamePointsBlack, s.gamePointsWhite, s.gamesWonBlack, s.gamesWonWhite,
        s.optAlternate, s.optSkinModern, s.optNetNormal, s.optShowBorneOff, s.optShowPips, s.optSound,
        s.optHumanOpponent, s.optLocal, s.optListen, s.optAutoDice, s.optLocalTime, s.optGameDuration,
        s.optChatLines, s.optAutoHideChat, s.optAttack, s.optRisk, s.optStrategy, s.optLevel,
        s.optAlwaysAccept, s.optNoBackgammon, s.optSlowThinking, s.playerName, s.peerAddress);
}

// Every setting away from its default.
void changeEverything(GameState& s)
{
    s.slideStep = 10000;
    s.colourSet = 3;
    s.homeRight = false;
    s.optBarDots = false;
    s.optBarNumbers = false;
    s.optCube = false;
    s.optCrawford = false;
    s.optJacoby = true;
    s.optMatch = true;
    s.matchLength = 255;
    s.matchScoreWhite = 300;
    s.matchScoreBlack = 65535;
    s.matchesWonWhite = 256;
    s.matchesWonBlack = 4660;
    s.gamePointsBlack = 70000;
    s.gamePointsWhite = 4000000000u;
    s.gamesWonBlack = 513;
    s.gamesWonWhite = 40000;
    s.optAlternate = true;
    s.optSkinModern = true;
    s.optNetNormal = false;
    s.optShowBorneOff = false;
    s.optShowPips = false;
    s.optSound = false;
    s.optHumanOpponent = true;
    s.optLocal = false;
    s.optListen = true;
    s.optAutoDice = false;
    s.optLocalTime = true;
    s.optGameDuration = true;
    s.optChatLines = true;
    s.optAutoHideChat = true;
    s.optAttack = -1;
    s.optRisk = -2;
    s.optStrategy = 2;
    s.optLevel = 3;
    s.optAlwaysAccept = true;
    s.optNoBackgammon = true;
    s.optSlowThinking = true;
    s.playerName = "Twenty characters!!!";
    s.peerAddress = "192.168.100.200";
}

std::vector<uint8_t> defaultImage()
{
    std::vector<uint8_t> b = {0x0A, 0x00, 1, 1, 1, 1, 1, 1, 0, 0, 3};
    b.insert(b.end(), 20, 0);
    const uint8_t rest[] = {0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 6};
    b.insert(b.end(), std::begin(rest), std::end(rest));
    for (char c : std::string("Master")) b.push_back(static_cast<uint8_t>(c));
    b.push_back(0);
    return b;
}

// A settings set whose numbers all differ and whose booleans alternate in file
// order, so a field written at the wrong place or with the wrong width changes
// the image; kKnownImage is what the encoder wrote for it.
void setKnownSettings(GameState& s)
{
    s.slideStep = 0x1234;
    s.colourSet = 2;
    s.homeRight = false;
    s.optBarDots = true;
    s.optBarNumbers = false;
    s.optCube = true;
    s.optCrawford = false;
    s.optJacoby = true;
    s.optMatch = false;
    s.matchLength = 0x57;
    s.matchScoreWhite = 0x0102;
    s.matchScoreBlack = 0x0304;
    s.matchesWonWhite = 0x0506;
    s.matchesWonBlack = 0x0708;
    s.gamePointsBlack = 0x090A0B0Cu;
    s.gamePointsWhite = 0x0D0E0F10u;
    s.gamesWonBlack = 0x1112;
    s.gamesWonWhite = 0x1314;
    s.optAlternate = true;
    s.optSkinModern = false;
    s.optNetNormal = true;
    s.optShowBorneOff = false;
    s.optShowPips = true;
    s.optSound = false;
    s.optHumanOpponent = true;
    s.optLocal = false;
    s.optListen = true;
    s.optAutoDice = false;
    s.optLocalTime = true;
    s.optGameDuration = false;
    s.optChatLines = true;
    s.optAutoHideChat = false;
    s.optAttack = -1;
    s.optRisk = -2;
    s.optStrategy = 2;
    s.optLevel = 3;
    s.optAlwaysAccept = true;
    s.optNoBackgammon = false;
    s.optSlowThinking = true;
    s.playerName = "Ann";
    s.peerAddress = "10.0.0.7";
}

const std::vector<uint8_t> kKnownImage = {
    0x34, 0x12, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x57, 0x02, 0x01, 0x04, 0x03, 0x06,
    0x05, 0x08, 0x07, 0x0C, 0x0B, 0x0A, 0x09, 0x10, 0x0F, 0x0E, 0x0D, 0x12, 0x11, 0x14, 0x13, 0x01,
    0x00, 0x02, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0xFF, 0xFE,
    0x02, 0x03, 0x01, 0x00, 0x01, 0x03, 0x41, 0x6E, 0x6E, 0x08, 0x31, 0x30, 0x2E, 0x30, 0x2E, 0x30,
    0x2E, 0x37,
};

class SettingsFile : public ::testing::Test {
protected:
    TempDir tmp;
    std::string path() const { return tmp.file("kv2.ini"); }
};

}  // namespace

TEST_F(SettingsFile, FirstWriteAfterStartWithoutFileIsTheDefault61Bytes)
{
    const Settings s = loadSettings(tmp.dir());
    EXPECT_EQ(s.programDir, tmp.dir());
    EXPECT_FALSE(std::filesystem::exists(path())) << "reading must not create the file";

    ASSERT_TRUE(saveopt(s));
    const auto bytes = tmp.read("kv2.ini");
    ASSERT_EQ(bytes.size(), 61u);
    EXPECT_EQ(bytes, defaultImage());
}

TEST_F(SettingsFile, ProgramDirGetsATrailingSeparator)
{
    std::string dir = tmp.dir();
    dir.pop_back();
    EXPECT_EQ(loadSettings(dir).programDir, tmp.dir());
}

TEST_F(SettingsFile, WriteThenReadRestoresEverySetting)
{
    for (const std::string& name : {std::string(), std::string("Twenty characters!!!")}) {
        SCOPED_TRACE("name of " + std::to_string(name.size()) + " characters");
        GameState written;
        written.programDir = tmp.dir();
        changeEverything(written);
        written.playerName = name;
        ASSERT_TRUE(saveopt(written));
        EXPECT_EQ(tmp.read("kv2.ini").size(), 55u + name.size() + 15u);

        const Settings read = loadSettings(tmp.dir());
        EXPECT_EQ(settingsOf(read), settingsOf(written));
        EXPECT_EQ(read.playerName, name) << "an empty stored name stays empty";
    }
}

TEST_F(SettingsFile, FieldsLandAtTheirOffsets)
{
    // A swap of two fields in both writer and reader would survive a round trip.
    struct Case {
        const char* what;
        std::function<void(GameState&)> set;
        std::size_t offset;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"slideStep", [](GameState& s) { s.slideStep = 0x1234; }, 0, {0x34, 0x12}},
        {"colourSet both copies", [](GameState& s) { s.colourSet = 2; }, 2, {2}},
        {"colourSet second copy", [](GameState& s) { s.colourSet = 2; }, 33, {2}},
        {"optJacoby", [](GameState& s) { s.optJacoby = true; }, 8, {1}},
        {"matchLength", [](GameState& s) { s.matchLength = 7; }, 10, {7}},
        {"matchScoreWhite", [](GameState& s) { s.matchScoreWhite = 0x0102; }, 11, {0x02, 0x01}},
        {"matchScoreBlack", [](GameState& s) { s.matchScoreBlack = 0x0304; }, 13, {0x04, 0x03}},
        {"matchesWonWhite", [](GameState& s) { s.matchesWonWhite = 0x0506; }, 15, {0x06, 0x05}},
        {"matchesWonBlack", [](GameState& s) { s.matchesWonBlack = 0x0708; }, 17, {0x08, 0x07}},
        {"gamePointsBlack",
         [](GameState& s) { s.gamePointsBlack = 0x0A0B0C0D; },
         19,
         {0x0D, 0x0C, 0x0B, 0x0A}},
        {"gamePointsWhite",
         [](GameState& s) { s.gamePointsWhite = 0x01020304; },
         23,
         {0x04, 0x03, 0x02, 0x01}},
        {"gamesWonBlack", [](GameState& s) { s.gamesWonBlack = 0x1112; }, 27, {0x12, 0x11}},
        {"gamesWonWhite", [](GameState& s) { s.gamesWonWhite = 0x1314; }, 29, {0x14, 0x13}},
        {"optAlternate", [](GameState& s) { s.optAlternate = true; }, 31, {1}},
        {"optSkinModern", [](GameState& s) { s.optSkinModern = true; }, 32, {1}},
        {"optNetNormal", [](GameState& s) { s.optNetNormal = false; }, 34, {0}},
        {"optHumanOpponent", [](GameState& s) { s.optHumanOpponent = true; }, 38, {1}},
        {"optAutoHideChat", [](GameState& s) { s.optAutoHideChat = true; }, 45, {1}},
        {"optAttack", [](GameState& s) { s.optAttack = -1; }, 46, {0xFF}},
        {"optRisk", [](GameState& s) { s.optRisk = -2; }, 47, {0xFE}},
        {"optStrategy", [](GameState& s) { s.optStrategy = 2; }, 48, {2}},
        {"optLevel", [](GameState& s) { s.optLevel = 3; }, 49, {3}},
        {"optSlowThinking", [](GameState& s) { s.optSlowThinking = true; }, 52, {1}},
        {"peerAddress", [](GameState& s) { s.peerAddress = "10.0.0.1"; }, 60, {8, '1', '0', '.'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameState s;
        applySettingsDefaults(s);
        c.set(s);
        const auto image = encodeSettings(s);
        ASSERT_GE(image.size(), c.offset + c.bytes.size());
        EXPECT_EQ(std::vector<uint8_t>(image.begin() + c.offset, image.begin() + c.offset + c.bytes.size()),
                  c.bytes);
    }
}

TEST_F(SettingsFile, SecondColourSetCopyWins)
{
    auto image = defaultImage();
    image[2] = 2;
    image[33] = 3;
    tmp.write("kv2.ini", image);
    EXPECT_EQ(loadSettings(tmp.dir()).colourSet, 3);
}

TEST_F(SettingsFile, DamagedValuesTakeSafeDefaults)
{
    struct Case {
        const char* what;
        std::size_t offset;
        uint8_t value;
        std::function<bool(const GameState&)> expect;
    };
    const Case cases[] = {
        {"slideStep 0 would divide the animation by zero", 0, 0, [](auto& s) { return s.slideStep == 10; }},
        {"colourSet 0", 33, 0, [](auto& s) { return s.colourSet == 1; }},
        {"colourSet 4", 33, 4, [](auto& s) { return s.colourSet == 1; }},
        {"matchLength 0", 10, 0, [](auto& s) { return s.matchLength == 3; }},
        {"optLevel 0", 49, 0, [](auto& s) { return s.optLevel == 1; }},
        {"optLevel 4", 49, 4, [](auto& s) { return s.optLevel == 1; }},
        {"optAttack 3", 46, 3, [](auto& s) { return s.optAttack == 0; }},
        {"optRisk -3", 47, 0xFD, [](auto& s) { return s.optRisk == 0; }},
        {"optStrategy -128", 48, 0x80, [](auto& s) { return s.optStrategy == 0; }},
        {"boolean 2 reads as true", 8, 2, [](auto& s) { return s.optJacoby == true; }},
        {"boolean FF reads as true", 52, 0xFF, [](auto& s) { return s.optSlowThinking == true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = defaultImage();
        image[c.offset] = c.value;
        if (c.offset == 0) image[1] = 0;
        GameState s;
        decodeSettings(image.data(), image.size(), s);
        EXPECT_TRUE(c.expect(s));
        if (c.offset == 33) {
            EXPECT_EQ(s.colourSet, 1);
        }
    }
}

TEST_F(SettingsFile, ShortFileKeepsWhatItHoldsAndDefaultsTheRest)
{
    GameState full;
    full.programDir = tmp.dir();
    changeEverything(full);
    const auto image = encodeSettings(full);

    // Cut inside the score block: the first fields are read, the rest are defaults.
    {
        GameState s;
        decodeSettings(image.data(), 16, s);
        EXPECT_EQ(s.slideStep, 10000);
        EXPECT_EQ(s.colourSet, 3) << "only the first copy is there";
        EXPECT_EQ(s.matchLength, 255);
        EXPECT_EQ(s.matchScoreBlack, 65535);
        EXPECT_EQ(s.matchesWonWhite, 0) << "a half-present 16-bit field is not taken";
        EXPECT_EQ(s.optLevel, 1);
        EXPECT_TRUE(s.optSound);
        EXPECT_EQ(s.playerName, "Master");
    }
    // Cut inside the name: the name and the address are defaults.
    {
        GameState s;
        decodeSettings(image.data(), 60, s);
        EXPECT_TRUE(s.optSlowThinking);
        EXPECT_EQ(s.optAttack, -1);
        EXPECT_EQ(s.playerName, "Master");
        EXPECT_EQ(s.peerAddress, "");
    }
    // An empty file holds nothing: every setting is its default.
    {
        tmp.write("kv2.ini", {});
        GameState defaults;
        applySettingsDefaults(defaults);
        EXPECT_EQ(settingsOf(loadSettings(tmp.dir())), settingsOf(defaults));
    }
    // Every possible cut of a full image reads without harm and never yields a 0 step.
    for (std::size_t n = 0; n <= image.size(); ++n) {
        GameState s;
        decodeSettings(image.data(), n, s);
        EXPECT_NE(s.slideStep, 0);
        if (n == image.size()) {
            EXPECT_EQ(settingsOf(s), settingsOf(full));
        }
    }
}

TEST_F(SettingsFile, OverlongTextsAreCutSoTheFileStaysReadable)
{
    GameState s;
    s.programDir = tmp.dir();
    applySettingsDefaults(s);
    s.playerName = std::string(300, 'n');
    s.peerAddress = "1.2.3.4";
    ASSERT_TRUE(saveopt(s));
    const Settings read = loadSettings(tmp.dir());
    EXPECT_EQ(read.playerName, std::string(255, 'n'));
    EXPECT_EQ(read.peerAddress, "1.2.3.4");
}

TEST_F(SettingsFile, KnownSettingsGiveTheKnownImageAndBack)
{
    GameState s;
    setKnownSettings(s);
    EXPECT_EQ(encodeSettings(s), kKnownImage);

    GameState read;
    decodeSettings(kKnownImage.data(), kKnownImage.size(), read);
    EXPECT_EQ(settingsOf(read), settingsOf(s));
}

TEST_F(SettingsFile, EveryCutOfAnImageKeepsItsWholeFieldsOnly)
{
    // The fixed part of the layout as (offset, width); the two colourSet
    // copies (2 and 33) are checked apart because the second one wins.
    std::vector<std::pair<std::size_t, std::size_t>> spans = {{0, 2}};
    for (std::size_t at = 3; at <= 10; ++at) spans.push_back({at, 1});
    for (std::size_t at : {11, 13, 15, 17}) spans.push_back({at, 2});
    spans.push_back({19, 4});
    spans.push_back({23, 4});
    spans.push_back({27, 2});
    spans.push_back({29, 2});
    for (std::size_t at = 31; at <= 52; ++at)
        if (at != 33) spans.push_back({at, 1});

    const std::vector<uint8_t> defaults = defaultImage();
    for (std::size_t n = 0; n <= kKnownImage.size(); ++n) {
        // A cut inside a number is the "half-present field" case above: the
        // reader goes on with the bytes that are left, so the fields after it
        // are not what this layout says.
        if (std::any_of(spans.begin(), spans.end(), [n](auto sp) { return sp.first < n && n < sp.first + sp.second; }))
            continue;
        SCOPED_TRACE("image cut to " + std::to_string(n) + " bytes");
        std::vector<uint8_t> expected(defaults.begin(), defaults.begin() + 53);
        for (const auto& [at, width] : spans)
            if (at + width <= n)
                std::copy_n(kKnownImage.begin() + static_cast<std::ptrdiff_t>(at), width,
                            expected.begin() + static_cast<std::ptrdiff_t>(at));
        const uint8_t colour = n > 33 ? kKnownImage[33] : n > 2 ? kKnownImage[2] : defaults[2];
        expected[2] = expected[33] = colour;
        const std::string name = n >= 57 ? "Ann" : "Master";
        const std::string address = n >= 66 ? "10.0.0.7" : "";
        for (const std::string& text : {name, address}) {
            expected.push_back(static_cast<uint8_t>(text.size()));
            expected.insert(expected.end(), text.begin(), text.end());
        }

        GameState s;
        setKnownSettings(s);  // whatever the state held before is replaced
        decodeSettings(kKnownImage.data(), n, s);
        EXPECT_EQ(encodeSettings(s), expected);
    }

    // A damaged second colourSet copy gives the default, not the first copy.
    auto image = kKnownImage;
    image[33] = 7;
    GameState s;
    decodeSettings(image.data(), image.size(), s);
    EXPECT_EQ(s.colourSet, 1);
}
