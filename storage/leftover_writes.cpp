#include "storage/leftover_writes.h"

#include "engine/file_access.h"
#include "storage/settings_file.h"

namespace kv2 {

int removeLeftoverWrites(const std::string& folder)
{
    const auto ours = [](const std::string& target) {
        return target == kSettingsFileName ||
               (target.size() > 4 && target.compare(target.size() - 4, 4, ".sav") == 0);
    };
    return removeLeftoverTemporaries(folder, ours, 60);
}

}  // namespace kv2
