// Start-up options for tests that run the whole start-up sequence: no sound,
// no start prompt, no animation time, no message boxes and no pauses.
#pragma once

#include <string>

#include "ui/startup.h"

namespace kv2test {

inline kv2::StartupOptions quietStartupOptions(const std::string& programDir)
{
    kv2::StartupOptions options;
    options.programDir = programDir;
    options.boardConfig.sounds = false;
    options.boardConfig.startupAction = false;
    options.boardConfig.timeScale = 0.0;
    options.messageBoxes = false;
    options.wait = [](int) {};
    return options;
}

}  // namespace kv2test
