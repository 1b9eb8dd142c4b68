// Feeds arbitrary bytes to the settings reader. Whatever the file holds, the
// settings must come out inside the ranges the program relies on, and writing
// them and reading them back must change nothing.
#include <cstdlib>

#include "storage/settings_file.h"

using namespace kv2;

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameState s;
    decodeSettings(data, size, s);
    check(s.slideStep != 0);
    check(s.colourSet >= 1 && s.colourSet <= 3);
    check(s.matchLength >= 1);
    check(s.optLevel >= 1 && s.optLevel <= 3);
    for (int8_t slider : {s.optAttack, s.optRisk, s.optStrategy}) check(slider >= -2 && slider <= 2);
    check(s.playerName.size() <= 255 && s.peerAddress.size() <= 255);

    const std::vector<uint8_t> image = encodeSettings(s);
    check(image.size() == kSettingsFixedSize + s.playerName.size() + s.peerAddress.size());
    GameState again;
    decodeSettings(image.data(), image.size(), again);
    check(encodeSettings(again) == image);
    return 0;
}
