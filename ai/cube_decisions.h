// The computer's doubling-cube measure (it always plays Black).
//
// cubeBalance of the live board: the difference of the two positionLag
// values plus the blockade bonuses against Black. Larger means Black is
// further behind or more shut in. The take and offer thresholds the game
// applies to it are blackTakesDouble and blackOffersDouble (engine/computer.h).
// Nothing here looks at the move search, the nets or the computer-style options.
#pragma once

#include <cstdint>

#include "engine/position.h"

namespace kv2 {

int32_t cubeBalance(const Position& live);

}  // namespace kv2
