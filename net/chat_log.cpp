#include "net/chat_log.h"

#include <fstream>

namespace kv2 {

void addchatlog(const std::string& folder, const std::string& line)
{
    std::ofstream out(folder + "chat.txt", std::ios::binary | std::ios::app);
    if (!out) return;
    out << line << "\r\n";
    out.flush();
}

}  // namespace kv2
