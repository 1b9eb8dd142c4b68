// Where the build put the programs and their data: every program, the test
// programs among them, goes into one folder with nn1.bin, nn2.bin and the
// help pages, so the tests find kv2-ai and the weights beside themselves.
#pragma once

#include <string>

namespace kv2::testing {

// The folder of the running test program, with a trailing '/'; "./" when
// the system does not say.
std::string programFolder();

// The data folder: KV2_DATA_DIR when set (ctest sets it), else programFolder().
// With a trailing '/'.
std::string dataFolder();

// A program the build put beside the tests, e.g. siblingProgram("kv2-ai").
std::string siblingProgram(const std::string& name);

}  // namespace kv2::testing
