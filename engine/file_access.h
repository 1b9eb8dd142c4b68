// Safe reading and replacing of the program's own data files (settings, saved
// games, weights, help pages). Every layer that touches such a file goes
// through here, so all of them refuse the same traps: a pipe or device under
// a data file's name never blocks or floods the program, a folder reads as
// nothing, and a write never follows a link planted under a temporary name.
// Failures are returned, never thrown; the callers carry on without the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv2 {

// Opens path for reading if, and only if, it is a regular file (a link to
// one is followed). Opening never waits on a pipe. Returns a descriptor to be
// closed by the caller, or -1.
int openRegularFileForReading(const std::string& path);

// At most maxBytes bytes from the start of the regular file at path (all of
// it when it is shorter). nullopt when the file does not exist or is not a
// regular file. A read error ends the read early: what was read before it is
// returned, as for a shorter file.
std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path, std::size_t maxBytes);

// Replaces the file at path by `size` bytes of `data`. The bytes go to a new,
// uniquely named file in the same folder, created exclusively (a link or any
// existing file under that name makes it pick another name), flushed to the
// disk, given the permissions of the file it replaces (a new file gets the
// usual 0666 less the umask), and renamed over path in one step. A failure
// leaves the old file as it was and removes the temporary one. Returns false
// on any failure, with its errno value in *error when error is given.
bool replaceFileContents(const std::string& path, const void* data, std::size_t size, int* error = nullptr);

// The English text of an errno value ("No space left on device"), whatever
// the desktop's language: it goes into the game's own English messages.
std::string errorText(int error);

// Whether a name in a folder is one replaceFileContents gives its temporary
// file (target + "." + six letters or digits + ".tmp") for a target that
// ownsTarget accepts.
bool isLeftoverTemporaryName(const std::string& name,
                             const std::function<bool(const std::string&)>& ownsTarget);

// Removes the temporary files a write interrupted by a crash or a kill left
// in folder: regular files (never links) whose names isLeftoverTemporaryName
// accepts and that are at least minAgeSeconds old (a write in progress in
// another running copy takes milliseconds). Returns how many went.
int removeLeftoverTemporaries(const std::string& folder,
                              const std::function<bool(const std::string&)>& ownsTarget, int minAgeSeconds);

}  // namespace kv2
