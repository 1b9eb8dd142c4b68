// Text form of positions for the command-line tool.
//
// A position line holds 30 integers: the checkers on logical points 1..24
// (positive Black, negative White), then barBlack, barWhite, offBlack,
// offWhite, then the two dice. A result is the same without the dice (28
// integers). Parsing checks everything a later search relies on: 15 checkers a
// side, no point above 15, no negative bar or off count, dice 1..6.
#pragma once

#include <string>

#include "engine/position.h"

namespace kv2 {

struct PositionLine {
    Position position;
    int dieA = 0;
    int dieB = 0;
};

// Parses a 30-integer line (withDice) or a 28-integer position. On failure
// returns false and puts a one-line reason into `error`.
bool parsePositionLine(const std::string& line, PositionLine& out, std::string& error, bool withDice = true);

// The 28-integer form of a position, separated by single spaces.
std::string formatPosition(const Position& pos);

// The 30-integer form (position and dice).
std::string formatPositionLine(const Position& pos, int dieA, int dieB);

// True for lines with nothing but white space (callers skip them).
bool isBlankLine(const std::string& line);

}  // namespace kv2
