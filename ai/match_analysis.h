// The analysis of a recorded match: every play with a choice is judged by an
// evaluator against the best play of the same roll, and each player's losses
// are summed (in equity: points per game, cubeless).
//
// The evaluator is a PlayJudge, so a stronger one (a look-ahead level) takes
// the networks' place without touching the analysis. Cube actions are not
// judged yet: only plays count as decisions.
#pragma once

#include <string>
#include <vector>

#include "engine/match_record.h"

namespace kv2 {

struct NeuralNets;

// Judges the position right after Black has played (White to roll next).
class PlayJudge {
public:
    virtual ~PlayJudge() = default;
    // Black's cubeless equity in points per game.
    virtual double valueAfterPlay(const Position& after) = 0;
    virtual std::string name() const = 0;
};

// Level 3's networks, the strongest evaluator the game has today: a game won
// by the play counts its points, any other position three times the
// networks' output (they learnt points / 3).
class NetPlayJudge : public PlayJudge {
public:
    explicit NetPlayJudge(const NeuralNets& nets) : nets_(nets) {}
    double valueAfterPlay(const Position& after) override;
    std::string name() const override { return "level 3 networks"; }

private:
    const NeuralNets& nets_;
};

// A loss of at least this much equity is an error, of at least kBlunderLoss a blunder.
constexpr double kErrorLoss = 0.040;
constexpr double kBlunderLoss = 0.080;

struct JudgedPlay {
    int game = 0;        // the game's number
    int line = 0;        // the file line (0 for a record made in play)
    std::string played;  // "52: 13/8 13/11"
    std::string better;  // the best play of the roll
    double loss = 0.0;   // equity lost against it
};

struct PlayerAnalysis {
    int decisions = 0;       // plays with more than one legal choice
    double totalLoss = 0.0;  // equity
    int errors = 0, blunders = 0;
    std::vector<JudgedPlay> worst;  // the three largest losses, largest first

    double averageMillipoints() const { return decisions > 0 ? 1000.0 * totalLoss / decisions : 0.0; }
};

struct MatchAnalysis {
    PlayerAnalysis players[2];
    int line = 0;
    std::string problem;  // set when the record does not replay
};

MatchAnalysis analyseMatch(const MatchRecord& record, PlayJudge& judge);

}  // namespace kv2
