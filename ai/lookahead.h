// Level 4: cubeless equities of positions and of the plays of a roll.
//
// Every value is the equity in points (-3..3) of the side that has just
// moved, seen as Black, with the other side to roll. The 0-ply value: a
// finished game counts its 1, 2 or 3 points; with both sides bearing off the
// one-sided database gives the winning chance exactly enough; in contact the
// nets (the one the phase rule picks, its output times 3, since they learnt
// the game's points divided by 3); in a longer race the nets or a race
// formula, by setting. A looked-ahead value averages, over the opponent's 21
// rolls, the opponent's best reply by the 0-ply value.
//
// A roll's plays are all judged at 0 ply; a filter sends the best few (a
// fixed number plus those within a margin of the best) to the look-ahead.
// The evaluator keeps its own workspaces and is not shared between threads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ai/neural_net.h"
#include "engine/candidates.h"
#include "engine/position.h"

namespace kv2 {

struct NeuralNets;
class BearoffDatabase;

// What values a race (no contact) before both sides are bearing off.
enum class RaceEvaluator : uint8_t {
    Nets,        // the nets, as in contact
    Heuristics,  // the decision is level 3's (its race heuristics); inside look-aheads the nets
    Formula,     // an adjusted pip count turned into a winning chance
    Level3,      // as Heuristics, and they bear off too (to measure the database against)
};

struct LookaheadSettings {
    int depth = 1;               // 0: the 0-ply value decides; 1: one roll ahead
    int filterCount = 3;         // plays always looked ahead
    double filterMargin = 0.05;  // plus those this close (points) to the best 0-ply value
    int filterMax = 12;          // but never more than this many
    RaceEvaluator race = RaceEvaluator::Heuristics;
    // The cube: true decides from the equity and the stakes (ai/cube_decisions.h),
    // false leaves it to level 3's measure.
    bool equityCube = true;

    // Parses "f=5,m=0.16,x=12,d=1,race=nets|heur|formula|level3,cube=equity|level3"
    // (any subset, any order) over the current values; false on anything else.
    bool parse(const std::string& text);
    std::string describe() const;
};

// One play of a roll with its value; ply 1 when looked ahead, else 0.
struct RankedPlay {
    Play play;
    Position after;
    double equity = 0;
    int ply = 0;
};

// True while some checker of one side still has to pass one of the other's.
bool hasContact(const Position& pos);

// The race formula: the chance that the side to roll wins a race, from
// both sides' adjusted pip counts.
double raceWinChance(const Position& pos, Side onRoll);

class LookaheadEvaluator {
public:
    explicit LookaheadEvaluator(const NeuralNets& nets, const LookaheadSettings& settings = {});
    ~LookaheadEvaluator();
    LookaheadEvaluator(const LookaheadEvaluator&) = delete;
    LookaheadEvaluator& operator=(const LookaheadEvaluator&) = delete;

    const LookaheadSettings& settings() const { return settings_; }

    // The 0-ply equity of a position Black has just reached (White to roll).
    double staticEquity(const Position& afterBlack);
    // Its equity after White's best reply to each of the 21 rolls.
    double lookaheadEquity(const Position& afterBlack);

    // Every distinct complete play of Black's roll from `start`, best first:
    // the looked-ahead plays by their looked-ahead equity, then the rest by
    // their 0-ply equity. Empty when nothing can be played.
    void rankPlays(const Position& start, int dieA, int dieB, std::vector<RankedPlay>& out);

    // Positions given a 0-ply value since construction (replies included).
    uint64_t evaluations() const { return evaluations_; }

private:
    // The nets' value of positions one play away from a common start: the
    // first-layer sums of the start are kept, and only the inputs a play
    // changes are added in (a play changes a handful of the 196). The result
    // differs from a full forward pass by rounding only.
    struct QuickNet {
        alignas(64) double start[NetInputs];
        alignas(64) double sums[2][Net1Hidden];
        bool ready[2] = {false, false};
    };
    void setStart(QuickNet& q, const Position& start);
    double netEquity(QuickNet* q, const Position& pos);
    double valueOf(QuickNet* q, const Position& afterBlack);

    const NeuralNets& nets_;
    LookaheadSettings settings_;
    const BearoffDatabase& db_;
    std::unique_ptr<CandidateList> top_, reply_;
    std::unique_ptr<QuickNet> topNet_, replyNet_;
    uint64_t evaluations_ = 0;
};

// The play in the mover's own point numbering (24 down to 1, 25 the bar),
// as players write it: "bar/22 13/8* 6/off"; "none" for an empty play.
std::string playNotation(const Position& start, Side side, const Play& play);

}  // namespace kv2
