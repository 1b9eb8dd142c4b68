// The computer's first play of a game, for the side that began it.
//
// One fixed table of plays for Black; White's book is the same table with
// every point p replaced by 25 - p. Rolls with two listed plays draw one
// number 0..99 and take the first play when it is above 50 (49 chances in
// 100); the other rolls draw nothing. The book play is not evaluated.
#pragma once

#include "engine/position.h"
#include "engine/random.h"

namespace kv2 {

// openingBook: the play for (dieA, dieB) in either order; die fields are the
// roll's (all four slots for a double).
Play openingBook(Side side, int dieA, int dieB, RandomSource& random);

}  // namespace kv2
