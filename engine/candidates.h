// The distinct complete plays of one roll, as the positions they lead to.
//
// A play is complete when it uses as many pips as the roll allows at all (which
// also forces entering from the bar first and the higher die when only one can
// be played). Plays that reach the same position are kept once, with the first
// play found. The list is a fixed workspace: filling it allocates nothing.
#pragma once

#include <cstdint>

#include "engine/movegen.h"

namespace kv2 {

struct CandidateList {
    // Far above the largest number of distinct positions one roll can reach.
    static constexpr int capacity = 2048;

    int count = 0;
    int maxPips = 0;  // pips of every listed play; 0 when nothing can be played
    Position positions[capacity];
    Play plays[capacity];

    // Private to collectCandidates: an open-addressing index over positions.
    static constexpr int tableSize = 8192;
    uint32_t tableStamp[tableSize] = {};
    uint16_t tableIndex[tableSize] = {};
    uint32_t stamp = 0;
    Side side = Black;
    MoveSearch search;
};

// Fills `out` with the distinct complete plays of `side` for the roll from
// `start`, in the order the enumeration first reaches each position. Empty
// owner bytes of the listed positions are 0.
void collectCandidates(const Position& start, Side side, int dieA, int dieB, CandidateList& out);

// A position with every empty point's owner byte cleared, so equal positions
// compare and hash equal byte for byte.
Position normalized(const Position& pos);

}  // namespace kv2
