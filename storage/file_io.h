// Whole-file reads and crash-safe whole-file writes for the small binary files
// the program keeps (settings, saved games). Failures are returned, never
// thrown: the callers carry on with the values they have and tell the player
// when something could not be kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv2 {

// The first maxBytes bytes of a regular file (all of it when it is shorter);
// nullopt when the file does not exist, cannot be opened or is not a regular
// file (a pipe or a folder under the name reads as no file).
std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path, std::size_t maxBytes);

// Replaces the file at path by bytes. The data go to a new, uniquely named
// temporary file beside it (never one that exists or a link) that is flushed
// to the disk and renamed over the old file only once it is complete, so a
// failed write leaves the previous file as it was; the old file's permissions
// carry over. Returns false on any failure, with its errno value in *error
// when error is given.
bool writeFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes, int* error = nullptr);

// Removes from folder what writes of the settings file and of saved games
// left when a crash or a kill cut them short: their temporary files (plain
// files only, never links), once they are a minute old, which no write in
// progress is. Returns how many went.
int removeLeftoverWrites(const std::string& folder);

}  // namespace kv2
