// The public linear evaluator: a fixed, well-known benchmark opponent.
//
// It scores the position after a move from the side that has just moved (as
// Black here: moving 24 -> 1) with one of two linear weight sets, the race set
// when the position before the move had no contact, and plays the candidate
// with the highest score.
#pragma once

#include "engine/candidates.h"

namespace kv2 {

// True when every Black checker has passed every White checker.
bool noContact(const Position& pos);

// Score of a position after Black's move.
double pubevalScore(const Position& afterMove, bool race);

// Fills `list` with Black's distinct complete plays from `start` and returns
// the index of the one pubeval chooses (the first of equal scores), or -1
// when nothing can be played.
int pubevalChoose(const Position& start, int dieA, int dieB, CandidateList& list);

}  // namespace kv2
