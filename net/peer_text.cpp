#include "net/peer_text.h"

namespace kv2 {

std::string cleanPeerText(const std::string& text, std::size_t maxLength)
{
    std::string out;
    out.reserve(text.size() < maxLength ? text.size() : maxLength);
    for (char ch : text) {
        if (out.size() >= maxLength) break;
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) continue;
        out += ch;
    }
    return out;
}

}  // namespace kv2
