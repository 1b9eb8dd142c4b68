// Cubeless rollouts with the strongest computer level.
//
// A trial plays the position on with level 3 for both sides (its networks in
// contact, its heuristics in races, exactly as the game's computer plays),
// until the game ends or for a fixed number of plies, after which the
// networks' estimate of the position reached stands in for the rest of the
// game.
//
// Dice: the first two rolls of the trials are stratified (trial t's first
// roll is t mod 36, and within every 36 trials each second roll occurs once),
// the later rolls come from a stream fixed by (seed, trial). Rolling out two
// positions with the same seed therefore plays them on the same dice, which
// makes their difference far more accurate than either value.
//
// Variance reduction: on every ply the trial also plays each of the 21 rolls
// the mover might have had and values the results with the networks. The
// difference between the value after the roll actually thrown and the
// average over all rolls is that roll's luck; the trial's result minus the
// luck of all its plies has the same expectation (the luck of a roll averages
// to zero over the dice whatever the valuation) and a much smaller spread.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/position.h"

namespace kv2 {

struct NeuralNets;
class LevelPlayer;
struct CandidateList;

struct RolloutSettings {
    int trials = 36;               // a multiple of 36 gives every first roll the same weight
    int depth = 0;                 // plies per trial before the estimate; 0 plays every game to its end
    bool varianceReduction = true;  // subtract each roll's luck
    uint64_t seed = 1;
};

struct RolloutResult {
    double equity = 0.0;    // points per game for the side to roll, cubeless
    double stdError = 0.0;  // of equity, from the spread of the trials' results
    int trials = 0;
    double plies = 0.0;     // plies per trial on average
};

class Rollout {
public:
    explicit Rollout(const NeuralNets& nets);
    ~Rollout();
    Rollout(const Rollout&) = delete;
    Rollout& operator=(const Rollout&) = delete;

    // Rolls out `pos` with Black to roll (Black's equity).
    RolloutResult run(const Position& pos, const RolloutSettings& settings);

    // The value of a position right after its mover (Black) has played, for
    // that mover: the points won when Black has just borne off its last
    // checker, else three times the networks' output (they learnt
    // points / 3).
    double valueAfterPlay(const Position& after) const;

private:
    // Level 3's play of (a, b) for Black from `start`; `after` is `start`
    // when nothing can be played.
    void play(const Position& start, int a, int b, Position& after);
    double trial(const Position& root, const RolloutSettings& s, int t, int& plies);

    const NeuralNets& nets_;
    std::unique_ptr<LevelPlayer> player_;
};

// The dice of trial t at ply `ply` (see above).
void rolloutDice(uint64_t seed, int t, int ply, int& a, int& b);

// Points won by the side that has just borne off its last checker (Black).
int pointsForWin(const Position& after);

}  // namespace kv2
