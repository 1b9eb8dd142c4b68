#include "support/program_folder.h"

#include <unistd.h>

#include <cstdlib>

namespace kv2::testing {

std::string programFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    const std::string exe(path, static_cast<size_t>(n));
    return exe.substr(0, exe.find_last_of('/') + 1);
}

std::string dataFolder()
{
    if (const char* dir = std::getenv("KV2_DATA_DIR")) return std::string(dir) + "/";
    return programFolder();
}

std::string siblingProgram(const std::string& name) { return programFolder() + name; }

}  // namespace kv2::testing
