#include "net/chat_log.h"

#include <fstream>

namespace kv2 {

void addchatlog(const std::string& programDir, const std::string& line)
{
    std::ofstream out(programDir + "chat.txt", std::ios::binary | std::ios::app);
    if (!out) return;
    out << line << "\r\n";
    out.flush();
}

}  // namespace kv2
