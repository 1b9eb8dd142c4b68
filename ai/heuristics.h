// Hand-written position heuristics: features and score terms of one side.
//
// Everything is computed in the evaluated side's own point numbering: it moves
// from 24 towards 1, its home board is 1..6, the opponent's home board 19..24
// (Black's own point is the logical point p, White's is 25 - p). All
// arithmetic is integer; features are unsigned 16-bit, scores signed 32-bit,
// and divisions truncate toward zero.
#pragma once

#include <cstdint>

#include "engine/computer.h"
#include "engine/position.h"

namespace kv2 {

struct PositionFeatures {
    uint16_t blots = 0;           // points with one own checker
    uint16_t madePoints = 0;      // points with two or more
    uint16_t blockSum = 0;        // best sum of distances of made points in front of an opposing checker
    uint16_t backBlots = 0;       // blots on 19..24
    uint16_t homeBlots = 0;       // blots on 1..6
    uint16_t backPoints = 0;      // made points on 19..24
    uint16_t homePoints = 0;      // made points on 1..6
    uint16_t backWeight = 0;      // sum of (25 - q) x n(q) over 19..24
    uint16_t contact = 0;         // 1 while the sides can still meet
    uint16_t shotRisk = 0;        // weighted direct and indirect shots at own blots
    uint16_t keyPoints = 0;       // made points among 4, 5, 6, 7, 18, 19, 20, 24
    uint16_t stackScore = 0;      // w(n) over made points (w: 5, 4, 3, 2, 1 for 2..6+ checkers)
    uint16_t homeProgress = 0;    // 400 if all are home, plus sum of (25 - q) x n(q) over 7..24
    uint16_t homeStackScore = 0;  // w(n) over made points of 1..6
    uint16_t homeCheckers = 0;    // checkers on 1..6
};

// What the score reads besides the features: the side's phase (the rules of
// phaseOf) and the bar and tray counts.
struct SideState {
    Phase phase = PhaseNormal;
    uint8_t ownBar = 0, oppBar = 0, ownOff = 0;
};

// One pass over the 24 points in the side's own numbering.
void computeFeatures(const Position& pos, Side side, PositionFeatures& features, SideState& state);

// What differs between the three evaluators: the lag class C, when hitTerm
// uses the factor 15, the two bonuses only Black's own evaluator has, and the
// option sliders (all 0 for the reply variant).
struct TermSettings {
    uint8_t lagClass = 0;
    bool hitFactor15 = false;
    bool behindBonus = false;  // +100000 in positionTerm while in contact
    bool barHitBonus = false;  // +10000 per opposing bar checker in barTerm
    int8_t attack = 0, risk = 0, strategy = 0;
};

// Black's own evaluator: behind in the live pip count means factor 15 and the 100000.
TermSettings blackTermSettings(uint8_t lagClassBlack, uint16_t pipWhite, uint16_t pipBlack,
                               const EvalOptions& options);
// White's evaluator for the MOVE command.
TermSettings whiteTermSettings(uint8_t lagClassWhite, uint16_t pipWhite, uint16_t pipBlack,
                               const EvalOptions& options);
// White's replies inside the look-ahead: C = 0, factor 15 always, no sliders.
TermSettings replyTermSettings();

// Slider scaling: -2 gives value / 3, -1 value / 2, 0 the value, +1 twice, +2 three times.
int32_t settingScale(int32_t value, int slider);

int32_t phaseBonus(Phase phase);
int32_t hitTerm(const PositionFeatures& f, int oppBar, const TermSettings& t);
int32_t positionTerm(const PositionFeatures& f, int oppBar, const TermSettings& t);
int32_t riskTerm(const PositionFeatures& f, const TermSettings& t);
int32_t barTerm(const PositionFeatures& f, int oppBar, const TermSettings& t);
int32_t bearOffTerm(const PositionFeatures& f, int ownOff);

// The whole heuristic score of a side from its features.
int32_t heuristicScore(const PositionFeatures& f, const SideState& state, const TermSettings& t);

// Features and score of `side` in one call.
int32_t heuristicScore(const Position& pos, Side side, const TermSettings& t,
                       PositionFeatures* features = nullptr);

}  // namespace kv2
