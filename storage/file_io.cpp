#include "storage/file_io.h"

#include "engine/file_access.h"
#include "storage/settings_file.h"

namespace kv2 {

std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path, std::size_t maxBytes)
{
    return readRegularFile(path, maxBytes);
}

bool writeFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes, int* error)
{
    return replaceFileContents(path, bytes.data(), bytes.size(), error);
}

int removeLeftoverWrites(const std::string& folder)
{
    const auto ours = [](const std::string& target) {
        return target == kSettingsFileName ||
               (target.size() > 4 && target.compare(target.size() - 4, 4, ".sav") == 0);
    };
    return removeLeftoverTemporaries(folder, ours, 60);
}

}  // namespace kv2
