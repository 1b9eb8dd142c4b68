// The one-sided bear-off database: for every way of placing up to 15 checkers
// on a side's six home points (54,264 positions), the probabilities of having
// them all off in exactly 1, 2, ... rolls, the side playing each roll so as to
// need the fewest rolls on average.
//
// It is computed in memory the first time it is asked for (about a quarter of
// a second on one core) and kept, read-only, for the rest of the program; no
// file holds it. Two sides' distributions combine into the cubeless chance
// that the side on roll finishes first, which in a pure bear-off is exact
// but for the rare case where one side's best play would depend on the other
// side's position.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/position.h"

namespace kv2 {

class BearoffDatabase {
public:
    static constexpr int points = 6;
    static constexpr int maxCheckers = 15;
    static constexpr int positions = 54264;  // C(21, 6)
    // No home position needs more rolls than this (15 checkers on the six
    // point move at least 3 pips a roll: 90 / 3 = 30).
    static constexpr int maxRolls = 32;

    BearoffDatabase();

    // The rank of a home board: counts[0] is the checkers on the one point
    // (the side's own numbering), counts[5] those on the six; at most 15 in all.
    static int indexOf(const uint8_t counts[points]);

    // Probability of being off in exactly `rolls` rolls (rolls 0 only for an
    // empty board).
    double probability(int index, int rolls) const { return dist_[index * maxRolls + rolls]; }
    double meanRolls(int index) const { return mean_[index]; }

private:
    std::vector<float> dist_;
    std::vector<float> mean_;
};

// The database, built on the first call; every later call returns the same table.
const BearoffDatabase& bearoffDatabase();

// True when every checker `side` still has is on its home board (none on the bar).
bool allHome(const Position& pos, Side side);

// The side's home board as counts on its own points 1..6 (index 0 = point 1).
void homeCounts(const Position& pos, Side side, uint8_t counts[BearoffDatabase::points]);

// Both sides all home: the chance that `onRoll`, about to roll, bears off its
// last checker before the other side does.
double bearoffWinChance(const BearoffDatabase& db, const Position& pos, Side onRoll);

}  // namespace kv2
