// The computer's doubling-cube decisions (it always plays Black).
//
// Both rest on cubeBalance of the live board: the difference of the two
// positionLag values plus the blockade bonuses against Black. Larger means
// Black is further behind or more shut in. Nothing here looks at the move
// search, the nets or the computer-style options.
#pragma once

#include <cstdint>

#include "engine/position.h"

namespace kv2 {

int32_t cubeBalance(const Position& live);

// Take test when White doubles: always with "Doubles always accepted", else
// while Black is not clearly behind (balance below 100).
bool blackTakesDouble(int32_t balance, bool alwaysAccept);

// Offer test before Black's roll: only close to even (-20..20) and once both
// sides have rolled at least three times in this game.
bool blackOffersDouble(int32_t balance, unsigned turnsWhite, unsigned turnsBlack);

}  // namespace kv2
