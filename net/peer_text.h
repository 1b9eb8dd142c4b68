// Text that comes from the peer (names, chat lines) is shown and logged, so
// it is cleaned first: control characters (C0, DEL and the C1 range of the
// Latin-1 text the wire carries) are dropped, and names are cut to the
// length of the name field.
#pragma once

#include <cstddef>
#include <string>

namespace kv2 {

// The text without control characters, at most maxLength characters long.
std::string cleanPeerText(const std::string& text, std::size_t maxLength = std::string::npos);

}  // namespace kv2
