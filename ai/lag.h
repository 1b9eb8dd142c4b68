// The crude race-and-blockade measures shared by the evaluators and the cube.
//
// positionLag is a side's distance from winning in rough units (bar checkers
// weigh most, borne-off checkers least); it always lies in 0..7500. The lag
// class orders the computer's plans for a whole turn: 0 well ahead ... 4 far
// behind or shut in behind a five-point block. The trap counts look at the
// six points in front of a checker and only count from three made points up.
#pragma once

#include <cstdint>

#include "engine/position.h"

namespace kv2 {

// Extra weight of one blocking point in front of a trapped checker (counted from three up).
constexpr int32_t trapBonus = 200;

int32_t positionLag(Side side, const Position& pos);

// The lag class from the lag difference alone (before the shut-in tests).
uint8_t lagClassOfDifference(int32_t d);

// classifyLag: lagClassBlack / lagClassWhite (0..4) of `side` on the live board.
uint8_t classifyLag(Side side, const Position& live);

// Made points (two or more checkers) of `owner` among logical points lo..hi,
// clipped to the board.
int madePointsBetween(const Position& pos, Side owner, int lo, int hi);

// Blockade bonus against White's checkers (200 per blocking Black point, from
// three points up): the bar test on Black's home board and, for every point
// 1..18 holding a White checker, the Black points among the six in front of it.
int32_t trapBonusAgainstWhite(const Position& pos);

// The same against Black: the bar test on White's home board and every point
// 24 down to 6 holding a Black checker.
int32_t trapBonusAgainstBlack(const Position& pos);

// The measure of a position after White's best reply: larger is better for Black.
int32_t replyMeasure(const Position& pos);

}  // namespace kv2
