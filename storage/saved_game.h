// The saved-game file: the turn-start snapshot (points, dice, trays, bars,
// cube) plus the live side to move and the doubling-cube option, 58 single
// bytes with no header. A loaded game resumes at the start of the turn that
// was in progress, with that turn's dice.
//
// Layout (offset: field): 0 snapCount for points 1..24, 24 snapOwner for
// points 1..24, 48 snapDieA, 49 snapDieB, 50 turn, 51 snapOffWhite,
// 52 snapOffBlack, 53 snapBarWhite, 54 snapBarBlack, 55 snapCubeValue,
// 56 snapCubeOwner, 57 optCube.
//
// The reader accepts only files that describe a legal turn start, so a stray
// or damaged file can never put an impossible position on the board.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/game_state.h"

namespace kv2 {

inline constexpr std::size_t kSavedGameSize = 58;

// One saved game as its bytes say it; index 0 of the point arrays is unused.
struct SavedGame {
    uint8_t count[25] = {};
    uint8_t owner[25] = {};
    uint8_t dieA = 0, dieB = 0;
    uint8_t turn = Black;
    uint8_t offWhite = 0, offBlack = 0;
    uint8_t barWhite = 0, barBlack = 0;
    uint8_t cubeValue = 1;
    uint8_t cubeOwner = Black;
    uint8_t optCube = 1;

    bool operator==(const SavedGame& o) const;
};

// What a save stores: the turn-start snapshot, the live turn and optCube.
SavedGame savedGameOf(const GameState& s);

// The saved turn start as a snapshot, for Game::loadTurnStart. A file
// carries no display side or checker colours: those two stay at their
// defaults here, and the game puts its present ones in.
TurnSnapshot turnStartOf(const SavedGame& g);

std::array<uint8_t, kSavedGameSize> encodeSavedGame(const SavedGame& g);

// True when the game is a position and dice that a turn can start from:
// point counts 0..15, owner bytes 0 or 1, 15 checkers a side across points,
// bar and tray with fewer than 15 borne off, dice 0..6 with both or neither 0,
// turn, cube owner and optCube 0 or 1, cube value a power of two from 1 to 64.
bool isLegalTurnStart(const SavedGame& g);

// Parses a file image; nullopt unless it is exactly 58 bytes of a legal turn start.
std::optional<SavedGame> decodeSavedGame(const uint8_t* data, std::size_t size);

// Writes the 58 bytes to path; an existing file is replaced only by a
// complete new one. Returns false when the file could not be written.
bool writeSavedGame(const SavedGame& g, const std::string& path, int* error = nullptr);

// Reads and checks a saved game; nullopt when the file cannot be read or is
// not a saved game.
std::optional<SavedGame> readSavedGame(const std::string& path);

}  // namespace kv2
