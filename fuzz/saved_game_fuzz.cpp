// Feeds arbitrary bytes to the saved-game reader. A file it accepts must be a
// legal turn start (15 checkers a side, sane dice and cube) and must encode
// back to exactly the bytes it came from.
#include <cstdlib>
#include <cstring>

#include "storage/saved_game.h"

using namespace kv2;

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto game = decodeSavedGame(data, size);
    if (!game) return 0;
    check(size == kSavedGameSize);
    check(isLegalTurnStart(*game));
    int white = game->barWhite + game->offWhite, black = game->barBlack + game->offBlack;
    for (int p = 1; p <= 24; ++p) {
        check(game->count[p] <= 15 && game->owner[p] <= 1);
        if (game->count[p] > 0) (game->owner[p] == White ? white : black) += game->count[p];
    }
    check(white == 15 && black == 15);
    check(game->dieA <= 6 && game->dieB <= 6 && (game->dieA == 0) == (game->dieB == 0));
    check(game->cubeValue >= 1 && game->cubeValue <= 64 && (game->cubeValue & (game->cubeValue - 1)) == 0);
    const auto bytes = encodeSavedGame(*game);
    check(std::memcmp(bytes.data(), data, kSavedGameSize) == 0);
    return 0;
}
