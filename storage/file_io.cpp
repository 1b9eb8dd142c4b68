#include "storage/file_io.h"

#include "engine/file_access.h"

namespace kv2 {

std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path, std::size_t maxBytes)
{
    return readRegularFile(path, maxBytes);
}

bool writeFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return replaceFileContents(path, bytes.data(), bytes.size());
}

}  // namespace kv2
