// The settings file and saved games against what a careless user or a local
// attacker can put in the program folder: a pipe, a folder or an endless
// device under the file's name, and a link planted where the writers used
// to put their temporary file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>

#include "storage/leftover_writes.h"
#include "storage/saved_game.h"
#include "storage/settings_file.h"
#include "tests/common/hostile_files.h"
#include "tests/storage/temp_dir.h"

using namespace kv2;
using kv2test::Hostile;
using kv2test::HostileUnderName;

namespace {

constexpr Hostile kHostiles[] = {Hostile::Folder, Hostile::Pipe, Hostile::EndlessDevice};

SavedGame openingGame()
{
    SavedGame g;
    const Position start = startingPosition();
    for (int p = 1; p <= 24; ++p) {
        g.count[p] = start.pointCount[p];
        g.owner[p] = start.pointOwner[p];
    }
    g.dieA = 6;
    g.dieB = 5;
    g.turn = White;
    return g;
}

// The two writers, each writing a recognisable file named `name` in `dir`.
struct Writer {
    const char* what;
    const char* name;
    std::function<bool(const TempDir&)> write;
};

const Writer kWriters[] = {
    {"settings", "kv2.ini",
     [](const TempDir& tmp) {
         GameState s;
         applySettingsDefaults(s);
         s.programDir = tmp.dir();
         s.playerName = "Written";
         return saveopt(s);
     }},
    {"saved game", "game.sav",
     [](const TempDir& tmp) { return writeSavedGame(openingGame(), tmp.file("game.sav")); }},
};

// Names in the folder that look like a writer's temporary file.
std::vector<std::string> temporaries(const TempDir& tmp)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.file("")))
        if (entry.path().extension() == ".tmp") found.push_back(entry.path().filename().string());
    return found;
}

mode_t modeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

}  // namespace

TEST(HostileDataFiles, SettingsAndSavedGamesReadAsMissingWithoutWaiting)
{
    for (Hostile h : kHostiles) {
        SCOPED_TRACE(kv2test::nameOf(h));
        TempDir tmp;
        {
            HostileUnderName settings(h, tmp.file("kv2.ini"));
            const Settings s = loadSettings(tmp.dir());
            EXPECT_FALSE(settings.stalled()) << "the settings reader waited on a pipe";
            EXPECT_EQ(s.playerName, "Master") << "defaults, as without a file";
            EXPECT_EQ(s.slideStep, 10);
        }
        {
            HostileUnderName saved(h, tmp.file("game.sav"));
            EXPECT_FALSE(readSavedGame(tmp.file("game.sav")));
            EXPECT_FALSE(saved.stalled()) << "the saved-game reader waited on a pipe";
        }
    }
}

TEST(HostileDataFiles, ALinkUnderTheOldTemporaryNameIsNeverWrittenThrough)
{
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.what);
        TempDir tmp;
        TempDir elsewhere;
        const std::vector<uint8_t> precious = {'k', 'e', 'e', 'p'};
        elsewhere.write("precious", precious);
        tmp.write(w.name, {1, 2, 3});
        std::filesystem::create_symlink(elsewhere.file("precious"), tmp.file(std::string(w.name) + ".tmp"));

        ASSERT_TRUE(w.write(tmp));
        EXPECT_EQ(elsewhere.read("precious"), precious) << "the file behind the link was overwritten";
        EXPECT_FALSE(std::filesystem::is_symlink(tmp.file(w.name)));
        EXPECT_GT(tmp.read(w.name).size(), 3u) << "the new contents arrived";
        EXPECT_EQ(temporaries(tmp), std::vector<std::string>{std::string(w.name) + ".tmp"})
            << "only the planted link remains";
    }
}

TEST(HostileDataFiles, AReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask)
{
    const mode_t savedMask = ::umask(022);
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.what);
        for (mode_t before : {0600, 0640, 0664}) {
            TempDir tmp;
            tmp.write(w.name, {1});
            ::chmod(tmp.file(w.name).c_str(), before);
            ASSERT_TRUE(w.write(tmp));
            EXPECT_EQ(modeOf(tmp.file(w.name)), before);
        }
        TempDir fresh;
        ASSERT_TRUE(w.write(fresh));
        EXPECT_EQ(modeOf(fresh.file(w.name)), 0644u);
    }
    ::umask(savedMask);
}

TEST(HostileDataFiles, AWriteThatFailsHalfwayLeavesTheOldFileAndNoTemporary)
{
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.what);
        TempDir tmp;
        const std::vector<uint8_t> old(40, 0xAB);
        tmp.write(w.name, old);

        // Files may grow to 8 bytes only, so the new contents cannot be
        // written; this stops root as well as anyone else.
        struct rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &small);
        const bool written = w.write(tmp);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_FALSE(written);
        EXPECT_EQ(tmp.read(w.name), old);
        EXPECT_TRUE(temporaries(tmp).empty());
    }
}

// A crash or a kill between creating a temporary file and renaming it leaves
// the temporary file behind; start-up clears what is surely such a leftover
// and nothing else.
TEST(LeftoverWrites, OnlyOldPlainTemporaryFilesOfTheGamesOwnWritesGo)
{
    TempDir tmp;
    TempDir elsewhere;
    elsewhere.write("precious", {'k'});
    struct Entry {
        std::string name;
        bool removed;
    } entries[] = {
        {"kv2.ini.AbC123.tmp", true},
        {"game.sav.Q1w2E3.tmp", true},
        {"my game.sav.zzzzzz.tmp", true},
        {"kv2.ini.tmp", false},
        {"kv2.ini.AbC1234.tmp", false},
        {"kv2.ini.Ab-123.tmp", false},
        {"notes.txt.AbC123.tmp", false},
        {"kv2.ini", false},
        {"game.sav", false},
        {".sav.AbC123.tmp", false},
        {"xkv2.ini.AbC123.tmp", false},
        {"kv2.ini.AbC123.tmpx", false},
    };
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const Entry& e : entries) {
        tmp.write(e.name, {1});
        std::filesystem::last_write_time(tmp.file(e.name), old);
    }
    tmp.write("kv2.ini.Fresh1.tmp", {1});  // a write in progress in another copy
    std::filesystem::create_symlink(elsewhere.file("precious"), tmp.file("game.sav.Link12.tmp"));
    std::filesystem::create_directory(tmp.file("kv2.ini.Dir123.tmp"));

    EXPECT_EQ(removeLeftoverWrites(tmp.dir()), 3);
    for (const Entry& e : entries) EXPECT_EQ(std::filesystem::exists(tmp.file(e.name)), !e.removed) << e.name;
    EXPECT_TRUE(std::filesystem::exists(tmp.file("kv2.ini.Fresh1.tmp")));
    EXPECT_TRUE(std::filesystem::is_symlink(tmp.file("game.sav.Link12.tmp")));
    EXPECT_EQ(elsewhere.read("precious"), std::vector<uint8_t>{'k'});
    EXPECT_TRUE(std::filesystem::is_directory(tmp.file("kv2.ini.Dir123.tmp")));
    EXPECT_EQ(removeLeftoverWrites(tmp.file("no-such-folder")), 0);
}
