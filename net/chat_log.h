// The chat log: every line sent ("I - ...") or received ("O - ...") is
// appended to "chat.txt" in the user's folder (the program folder unless it
// is read-only), one line each, ended by a carriage return and line feed. The file is never truncated; write errors
// are ignored so that chatting goes on without a log.
#pragma once

#include <string>

namespace kv2 {

// addchatlog: appends `line` and a line break to folder + "chat.txt".
void addchatlog(const std::string& folder, const std::string& line);

}  // namespace kv2
