// The analysis of a recorded match: every play with a choice is judged
// against the best play of the same roll, every cube decision against the
// best cube action at that moment, and each player's losses are summed. All
// losses are equities in points per unit of the cube (a play's cubeless
// equity; a cube decision's cubeful one, from ai/cube_decisions.h), so a
// play and a cube decision of the same size cost the same.
//
// The evaluator is a PlayJudge: level 4 (the strongest the game has) by
// default, level 3's networks on request.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ai/lookahead.h"
#include "engine/match_record.h"

namespace kv2 {

struct NeuralNets;

// A judge's verdict on the plays of one roll, both values being Black's
// equity right after the play (White to roll), found as deeply.
struct PlayVerdict {
    int choices = 0;  // the roll's distinct plays; fewer than 2: no decision
    Play best;
    double bestValue = 0;
    double playedValue = 0;
};

class PlayJudge {
public:
    virtual ~PlayJudge() = default;
    // Black's roll from `before`; `played` is the position one of the roll's
    // plays leads to.
    virtual PlayVerdict judgePlay(const Position& before, int dieA, int dieB, const Position& played) = 0;
    // Black's cubeless equity with Black to roll, for the cube decisions.
    virtual double equityOnRoll(const Position& pos) = 0;
    virtual std::string name() const = 0;
};

// Level 3's networks at 0 ply: a game won by the play counts its points, any
// other position three times the networks' output (they learnt points / 3).
class NetPlayJudge : public PlayJudge {
public:
    explicit NetPlayJudge(const NeuralNets& nets);
    ~NetPlayJudge() override;
    PlayVerdict judgePlay(const Position& before, int dieA, int dieB, const Position& played) override;
    double equityOnRoll(const Position& pos) override;
    std::string name() const override { return "level 3 networks"; }

    // Black's equity right after a play.
    double valueAfterPlay(const Position& after) const;

private:
    const NeuralNets& nets_;
    std::unique_ptr<CandidateList> list_;
};

// Level 4: the roll's plays ranked as level 4 ranks them when it plays (all
// at 0 ply, the best few one roll ahead, the closest of those two rolls
// ahead), the best of them against the play made. A play the filter left at 0 ply is valued as deeply as the best one,
// so the loss compares like with like; one that proves better than the best
// there loses nothing. Cube decisions start from its equity one roll ahead,
// as level 4's own cube does.
class Level4Judge : public PlayJudge {
public:
    explicit Level4Judge(const NeuralNets& nets, const LookaheadSettings& settings = {});
    PlayVerdict judgePlay(const Position& before, int dieA, int dieB, const Position& played) override;
    double equityOnRoll(const Position& pos) override;
    std::string name() const override;

private:
    // Black's equity after a play, `ply` rolls ahead.
    double valueAtPly(const Position& after, int ply);

    LookaheadEvaluator eval_;
    std::vector<RankedPlay> ranked_;
};

// A loss of at least this much equity is an error, of at least kBlunderLoss a blunder.
constexpr double kErrorLoss = 0.040;
constexpr double kBlunderLoss = 0.080;
// A turn without a double counts as a cube decision when doubling was right
// or would have cost less than this (the "close" cube decisions of analysis
// programs such as GNU Backgammon): the turns where doubling is out of the
// question are no decisions, as a forced play is none.
constexpr double kCloseCubeLoss = 0.160;

struct JudgedDecision {
    int game = 0;        // the game's number
    int turn = 0;        // the player's turn in the game, from 1
    int line = 0;        // the file line (0 for a record made in play)
    bool cube = false;   // a cube decision, else a play
    std::string played;  // "52: 13/8 13/11", "No double", "Doubles => 2", "Takes", "Drops"
    std::string better;  // the best choice at that moment, in the same notation
    double loss = 0.0;   // equity lost against it
};

struct PlayerAnalysis {
    int decisions = 0;       // plays with more than one legal choice, and cube decisions
    int cubeDecisions = 0;   // of them
    double totalLoss = 0.0;  // equity
    double cubeLoss = 0.0;   // the part of it lost by cube decisions
    int errors = 0, blunders = 0;
    std::vector<JudgedDecision> worst;  // the three largest losses, largest first

    double averageMillipoints() const { return decisions > 0 ? 1000.0 * totalLoss / decisions : 0.0; }
};

struct MatchAnalysis {
    PlayerAnalysis players[2];
    int line = 0;
    std::string problem;  // set when the record does not replay
};

MatchAnalysis analyseMatch(const MatchRecord& record, PlayJudge& judge);

}  // namespace kv2
