#include "storage/saved_game.h"

#include <cstring>

#include "engine/file_access.h"

namespace kv2 {

namespace {

constexpr std::size_t kOwnerOffset = 24;
constexpr std::size_t kTailOffset = 48;
constexpr int kCheckersPerSide = 15;
constexpr uint8_t kMaxCubeValue = 64;

bool isByteSide(uint8_t v)
{
    return v == 0 || v == 1;
}

int checkersOf(const SavedGame& g, Side side)
{
    int total = side == White ? g.barWhite + g.offWhite : g.barBlack + g.offBlack;
    for (int p = 1; p <= 24; ++p)
        if (g.count[p] > 0 && g.owner[p] == side) total += g.count[p];
    return total;
}

}  // namespace

bool SavedGame::operator==(const SavedGame& o) const
{
    return encodeSavedGame(*this) == encodeSavedGame(o);
}

SavedGame savedGameOf(const GameState& s)
{
    SavedGame g;
    const TurnSnapshot& snap = s.snap;
    for (int p = 1; p <= 24; ++p) {
        g.count[p] = snap.snapCount[p];
        g.owner[p] = snap.snapOwner[p];
    }
    g.dieA = snap.snapDieA;
    g.dieB = snap.snapDieB;
    g.turn = s.turn;
    g.offWhite = snap.snapOffWhite;
    g.offBlack = snap.snapOffBlack;
    g.barWhite = snap.snapBarWhite;
    g.barBlack = snap.snapBarBlack;
    g.cubeValue = snap.snapCubeValue;
    g.cubeOwner = snap.snapCubeOwner;
    g.optCube = s.optCube ? 1 : 0;
    return g;
}

TurnSnapshot turnStartOf(const SavedGame& g)
{
    TurnSnapshot snap;
    for (int p = 1; p <= 24; ++p) {
        snap.snapCount[p] = g.count[p];
        snap.snapOwner[p] = g.owner[p];
    }
    snap.snapDieA = g.dieA;
    snap.snapDieB = g.dieB;
    snap.snapOffWhite = g.offWhite;
    snap.snapOffBlack = g.offBlack;
    snap.snapBarWhite = g.barWhite;
    snap.snapBarBlack = g.barBlack;
    snap.snapCubeValue = g.cubeValue;
    snap.snapCubeOwner = g.cubeOwner == White ? White : Black;
    return snap;
}

std::array<uint8_t, kSavedGameSize> encodeSavedGame(const SavedGame& g)
{
    std::array<uint8_t, kSavedGameSize> bytes{};
    std::memcpy(bytes.data(), g.count + 1, 24);
    std::memcpy(bytes.data() + kOwnerOffset, g.owner + 1, 24);
    const uint8_t tail[] = {g.dieA,     g.dieB,     g.turn,      g.offWhite,  g.offBlack,
                            g.barWhite, g.barBlack, g.cubeValue, g.cubeOwner, g.optCube};
    std::memcpy(bytes.data() + kTailOffset, tail, sizeof tail);
    return bytes;
}

bool isLegalTurnStart(const SavedGame& g)
{
    for (int p = 1; p <= 24; ++p)
        if (g.count[p] > kCheckersPerSide || !isByteSide(g.owner[p])) return false;
    if (checkersOf(g, White) != kCheckersPerSide || checkersOf(g, Black) != kCheckersPerSide) return false;
    // A side with every checker borne off has already won: no turn starts there.
    if (g.offWhite == kCheckersPerSide || g.offBlack == kCheckersPerSide) return false;
    if (g.dieA > 6 || g.dieB > 6 || (g.dieA == 0) != (g.dieB == 0)) return false;
    if (!isByteSide(g.turn) || !isByteSide(g.cubeOwner) || !isByteSide(g.optCube)) return false;
    bool powerOfTwo = false;
    for (unsigned v = 1; v <= kMaxCubeValue; v *= 2)
        if (g.cubeValue == v) powerOfTwo = true;
    return powerOfTwo;
}

std::optional<SavedGame> decodeSavedGame(const uint8_t* data, std::size_t size)
{
    if (size != kSavedGameSize) return std::nullopt;
    SavedGame g;
    std::memcpy(g.count + 1, data, 24);
    std::memcpy(g.owner + 1, data + kOwnerOffset, 24);
    const uint8_t* t = data + kTailOffset;
    g.dieA = t[0];
    g.dieB = t[1];
    g.turn = t[2];
    g.offWhite = t[3];
    g.offBlack = t[4];
    g.barWhite = t[5];
    g.barBlack = t[6];
    g.cubeValue = t[7];
    g.cubeOwner = t[8];
    g.optCube = t[9];
    if (!isLegalTurnStart(g)) return std::nullopt;
    return g;
}

bool writeSavedGame(const SavedGame& g, const std::string& path, int* error)
{
    const auto bytes = encodeSavedGame(g);
    return replaceFileContents(path, bytes.data(), bytes.size(), error);
}

std::optional<SavedGame> readSavedGame(const std::string& path)
{
    // One byte more than a saved game, to tell a longer file from a good one.
    const auto bytes = readRegularFile(path, kSavedGameSize + 1);
    if (!bytes) return std::nullopt;
    return decodeSavedGame(bytes->data(), bytes->size());
}

}  // namespace kv2
