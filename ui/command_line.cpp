#include "ui/command_line.h"

#include <cstdio>
#include <cstring>

#ifndef KV2_VERSION
#define KV2_VERSION "unknown"
#endif

namespace kv2 {

namespace {

struct QtOption {
    const char* name;  // with one leading dash; Qt takes "--name" as well
    bool takesValue;   // the value is the next argument, or follows '=' where Qt allows it
};

// The options QApplication and its X11 and Wayland platforms take out of the
// command line themselves (qt6options(7)); the game must not call them unknown.
const QtOption kQtOptions[] = {
    {"-platform", true},     {"-platformpluginpath", true}, {"-platformtheme", true}, {"-plugin", true},
    {"-qwindowgeometry", true}, {"-geometry", true},       {"-qwindowtitle", true},  {"-title", true},
    {"-qwindowicon", true},  {"-icon", true},               {"-session", true},       {"-display", true},
    {"-name", true},         {"-style", true},              {"-stylesheet", true},    {"-qmljsdebugger", true},
    {"-reverse", false},     {"-widgetcount", false},       {"-sync", false},         {"-nograb", false},
    {"-dograb", false},      {"-testability", false},
};

// Qt accepts "-style=NAME", "-stylesheet=FILE" and "-qmljsdebugger=..." in one argument.
bool takesJoinedValue(const std::string& name)
{
    return name == "-style" || name == "-stylesheet" || name == "-qmljsdebugger";
}

const QtOption* findQtOption(const std::string& name)
{
    for (const QtOption& option : kQtOptions)
        if (name == option.name) return &option;
    return nullptr;
}

CommandLine failure(std::string error)
{
    CommandLine line;
    line.action = CommandLine::Error;
    line.error = std::move(error);
    return line;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            line.action = CommandLine::Help;
            return line;
        }
        if (arg == "--version") {
            line.action = CommandLine::Version;
            return line;
        }
        if (arg.size() < 2 || arg[0] != '-')
            return failure("unexpected argument '" + arg + "' (the game takes no file names)");
        std::string name = arg.compare(0, 2, "--") == 0 ? arg.substr(1) : arg;
        const std::size_t equals = name.find('=');
        if (equals != std::string::npos) {
            name.resize(equals);
            if (!takesJoinedValue(name)) return failure("unknown option '" + arg + "'");
            continue;
        }
        const QtOption* option = findQtOption(name);
        if (!option) return failure("unknown option '" + arg + "'");
        if (option->takesValue) {
            if (i + 1 >= argc) return failure("option '" + arg + "' needs a value");
            ++i;
        }
    }
    return line;
}

std::string helpText()
{
    return "Usage: kvl2 [OPTION]\n"
           "Korvela 2: backgammon against the computer, with a friend at the same\n"
           "machine, or with a friend over the network.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "\n"
           "Qt's own options are accepted as well, for example -platform xcb or\n"
           "-platform wayland (see qt6options(7) where it is installed).\n"
           "\n"
           "The game keeps kv2.ini, chat.txt and its history file beside itself when\n"
           "it may write to its folder, otherwise in ~/.local/share/kv2/.\n";
}

std::string versionText()
{
    return "kvl2 (Korvela 2) " KV2_VERSION "\n";
}

int answerCommandLine(int argc, const char* const* argv)
{
    const CommandLine line = parseCommandLine(argc, argv);
    switch (line.action) {
        case CommandLine::Run:
            return -1;
        case CommandLine::Help:
            std::fputs(helpText().c_str(), stdout);
            return 0;
        case CommandLine::Version:
            std::fputs(versionText().c_str(), stdout);
            return 0;
        case CommandLine::Error:
            std::fprintf(stderr, "kvl2: %s\nTry 'kvl2 --help' for more information.\n", line.error.c_str());
            return 2;
    }
    return -1;
}

}  // namespace kv2
