// The game's command line, read before the application exists: --help and
// --version answer without a display, and a mistyped option ends the program
// with a message instead of being passed over in silence. Qt's own options
// (-platform, -style, -session ...) are let through for QApplication to take.
#pragma once

#include <string>

namespace kv2 {

struct CommandLine {
    enum Action { Run, Help, Version, Error };
    Action action = Run;
    std::string error;  // with Error: what was wrong, one line without the program's name
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// The texts printed for --help and --version, each ending in a newline.
std::string helpText();
std::string versionText();

// Prints what the command line asks for and gives the exit status, or -1 when
// the game should start: 0 after --help and --version (on stdout), 2 after an
// error (on stderr).
int answerCommandLine(int argc, const char* const* argv);

}  // namespace kv2
