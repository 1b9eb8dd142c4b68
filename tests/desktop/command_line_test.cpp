// The command line: what the parser makes of each kind of argument, and the
// real game answering --help, --version and a wrong option on a machine
// without any display (no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM).
#include "ui/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_folder.h"

extern char** environ;

using namespace kv2;

namespace {

CommandLine parse(const std::vector<const char*>& args)
{
    std::vector<const char*> argv{"kvl2"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(nullptr);
    return parseCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
}

TEST(CommandLine, OwnOptionsQtOptionsAndMistakes)
{
    const struct {
        std::vector<const char*> args;
        CommandLine::Action action;
        const char* errorPart;  // with Error
    } cases[] = {
        {{}, CommandLine::Run, ""},
        {{"--help"}, CommandLine::Help, ""},
        {{"-h"}, CommandLine::Help, ""},
        {{"--version"}, CommandLine::Version, ""},
        // Qt's options reach QApplication, with their values, in either dash form.
        {{"-platform", "xcb"}, CommandLine::Run, ""},
        {{"--platform", "wayland", "-reverse"}, CommandLine::Run, ""},
        {{"-session", "1234abcd", "-style=Fusion", "-stylesheet", "a.qss"}, CommandLine::Run, ""},
        {{"-display", ":1", "-name", "kv2", "-qwindowgeometry", "800x600+0+0"}, CommandLine::Run, ""},
        // An option's value is never read as an option: Qt would look for a platform "--help".
        {{"-platform", "--help"}, CommandLine::Run, ""},
        {{"-platform", "offscreen", "--version"}, CommandLine::Version, ""},
        {{"--fullscreen"}, CommandLine::Error, "unknown option '--fullscreen'"},
        {{"-v"}, CommandLine::Error, "unknown option '-v'"},
        {{"--help=yes"}, CommandLine::Error, "unknown option '--help=yes'"},
        {{"-platform=xcb"}, CommandLine::Error, "unknown option '-platform=xcb'"},
        {{"-"}, CommandLine::Error, "unexpected argument '-'"},
        {{"game.sav"}, CommandLine::Error, "unexpected argument 'game.sav'"},
        {{"-reverse", "-platform"}, CommandLine::Error, "option '-platform' needs a value"},
        // The first word decides, as with most programs.
        {{"--bogus", "--help"}, CommandLine::Error, "unknown option '--bogus'"},
    };
    for (const auto& c : cases) {
        std::string text;
        for (const char* a : c.args) text += std::string(a) + " ";
        const CommandLine line = parse(c.args);
        EXPECT_EQ(line.action, c.action) << text;
        if (c.action == CommandLine::Error)
            EXPECT_NE(line.error.find(c.errorPart), std::string::npos) << text << "-> " << line.error;
        else
            EXPECT_TRUE(line.error.empty()) << text;
    }
}

struct Outcome {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

std::string readAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs the built game with args and an environment without any display.
Outcome runGame(const std::vector<std::string>& args)
{
    const std::string game = kv2::testing::siblingProgram("kvl2");
    // ctest runs the tests of this program in parallel processes: one pair of files each.
    const std::string stem = ::testing::TempDir() + "kvl2_cli_" + std::to_string(getpid());
    const std::string outPath = stem + "_out.txt";
    const std::string errPath = stem + "_err.txt";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM") env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore{game};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen(outPath.c_str(), "w", stdout) || !std::freopen(errPath.c_str(), "w", stderr)) _exit(120);
        execve(game.c_str(), argv.data(), envp.data());
        _exit(121);
    }
    Outcome o;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return o;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.out = readAll(outPath);
    o.err = readAll(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return o;
}

TEST(CommandLine, TheGameAnswersWithoutADisplay)
{
    const Outcome help = runGame({"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out, helpText());
    EXPECT_EQ(help.out.rfind("Usage: kvl2", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(runGame({"-h"}).out, helpText());

    const Outcome version = runGame({"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, versionText());
    EXPECT_EQ(version.out.rfind("kvl2 (Korvela 2) 2.", 0), 0u) << version.out;
    EXPECT_EQ(version.err, "");

    // A Qt option before it does not start the game either.
    const Outcome afterQt = runGame({"-platform", "xcb", "--version"});
    EXPECT_EQ(afterQt.status, 0) << afterQt.err;
    EXPECT_EQ(afterQt.out, versionText());
}

TEST(CommandLine, AWrongOptionEndsWithStatusTwoAndSaysWhich)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--bogus"}, {"--version=1"}, {"saved.sav"}, {"-platform"}}) {
        const Outcome o = runGame(args);
        EXPECT_EQ(o.status, 2) << args[0] << ": " << o.err;
        EXPECT_EQ(o.out, "") << args[0];
        EXPECT_EQ(o.err.rfind("kvl2: ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find("'" + args[0] + "'"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("kvl2 --help"), std::string::npos) << o.err;
    }
}

}  // namespace
