// The temporary files that writes of the settings file and of saved games
// leave behind when a crash or a kill cuts them short. The writes themselves
// go through engine/file_access.h (replaceFileContents), which names these
// files.
#pragma once

#include <string>

namespace kv2 {

// Removes from folder the temporary files of the settings file's and saved
// games' writes (plain files only, never links), once they are a minute old,
// which no write in progress is. Returns how many went.
int removeLeftoverWrites(const std::string& folder);

}  // namespace kv2
