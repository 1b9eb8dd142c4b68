// Self-play training of the two evaluation nets.
//
// Every position the trainer judges is the board after the mover's play, seen
// from the mover's side (the mover is Black), exactly as the game judges
// Black's candidates: the same input encoding, net choice and forward pass.
// The target is the game's value in points for the mover divided by 3
// (single 1/3, gammon 2/3, backgammon 1). Plays are chosen 1-ply greedily
// over the distinct complete plays; after each game every position is moved
// toward its lambda-return (the opponent's value of the next position, with
// the sign changed, blended with the later returns). Games are numbered and
// each game's dice come from (seed, game number), so a run stopped and resumed
// from its last checkpoint continues exactly as if it had not stopped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/neural_net.h"
#include "coach/arena.h"
#include "engine/candidates.h"

namespace kv2 {

struct TrainerSettings {
    uint64_t seed = 1;
    double alpha = 0.1;        // output-layer step at the start
    double alphaHidden = 0.1;  // first-layer step at the start (before dividing by the fan-in scale)
    double alphaFloor = 0.1;   // steps decay as 1 / (1 + games / halfLife) down to this fraction
    double halfLife = 200000;  // games after which the steps are halved
    double lambda = 0.7;       // lambda at the start; decays with the same schedule toward lambdaFloor
    double lambdaFloor = 0.0;
    double initScale = 0.1;    // uniform initial weights in +-initScale (first layer: / sqrt(196) * 4)
    // First-layer initial scale when above 0, in place of initScale. Small
    // first-layer weights leave nearly every hidden unit in the linear part of
    // the sigmoid, where the units all compute much the same thing and only a
    // few ever grow out of it; larger ones start the units on different,
    // genuinely nonlinear features.
    double hiddenInitScale = 0.0;
    // First-layer steps for inputs at -1 (a feature that is absent) are scaled
    // by this, and the whole first-layer step by the position's sum of the
    // scaled squared inputs. Below 1 the steps go mostly to the features
    // present in the position, much as with a 0/1 encoding plus a bias, which
    // learns markedly faster from scratch than treating all inputs alike (1).
    double inactiveScale = 0.1;
    // The first-layer step of a hidden unit is proportional to its output
    // weight, so units whose output weight shrank early stay where they began
    // and a few units end up doing all the work. Above 0, the backward pass
    // treats an output weight smaller than this as this large (same sign):
    // such units still learn a feature the output can then pick up.
    double backpropFloor = 0.0;
    bool exactForward = false;  // judge candidates with full forward passes instead of incremental sums
    // Learn after every play toward the position's value averaged over all
    // 21 replies of the opponent, instead of lambda-returns along the game.
    bool expectedTargets = false;
    // Play every race the way level 3 does (the game's computer at level 3,
    // whose heuristic race scores outweigh any net score, so it also breaks
    // contact whenever one of its plays can): the nets then learn only
    // positions with contact, valued by what level 3 actually goes on to do.
    bool heuristicRaces = false;
    // Output step without the sigmoid's slope (1 - y^2): the gradient of the
    // cross-entropy between (y + 1) / 2 and (target + 1) / 2 rather than of
    // the squared error, so that positions the net already judges near a
    // sure win or loss (gammons among them) still move it.
    bool crossEntropy = false;
};

// The learning schedule at a given game number.
struct Schedule {
    double alpha, alphaHidden, lambda;
};
Schedule scheduleAt(const TrainerSettings& s, double games);

class Trainer {
public:
    explicit Trainer(const TrainerSettings& settings);
    NeuralNets& nets() { return *nets_; }
    const NeuralNets& nets() const { return *nets_; }

    // Random initial weights from the seed.
    void initialise();

    // Plays and learns from game number `game`; returns the number of plies.
    int trainGame(uint64_t game);

    // Plays games `first` and `first + 1` from the same weights, then learns
    // from the first and then from the second; returns the plies of both.
    // With `parallel` the second game runs in a thread of its own, with the
    // same result bit for bit. (With expected targets, which learn during
    // the game, this is two trainGame calls.)
    int trainPair(uint64_t first, bool parallel);

    // The value of a position after the mover's play (the mover is Black),
    // for the mover, averaged over the opponent's 21 rolls each answered by
    // its best play.
    double expectedValue(const Position& afterMove);

    // One supervised step: moves the value of `afterMove` (the mover is
    // Black) toward `target` with the given output-layer and first-layer
    // steps, by the same backward pass as the self-play learning.
    void fitStep(const Position& afterMove, double target, double alpha, double alphaHidden);

    // The positions the last trainGame (or the first game of the last
    // trainPair) learnt from, in the order played, each after its mover's
    // play and seen from that mover; and the target of the last of them.
    struct GameRecord {
        std::vector<Position> learnt;
        double lastTarget = 0.0;
    };
    const GameRecord& lastGame() const { return main_.record; }

    // Counters since construction.
    uint64_t plies = 0, evaluations = 0;

private:
    struct Step {
        Position position;
        double input[NetInputs];
        NetChoice net;
        double value;  // net value when chosen (or the exact result at the end)
    };
    struct BaseSums {
        alignas(64) double sums[2][Net1Hidden];
        bool ready[2] = {false, false};
    };
    // What one game needs while it is played: its own candidate workspace,
    // the positions judged along it, and its counters.
    struct Worker {
        std::unique_ptr<CandidateList> list = std::make_unique<CandidateList>();
        std::vector<Step> steps = std::vector<Step>(512);
        std::vector<double> returns = std::vector<double>(512);
        size_t count = 0;
        double reward = 0.0;
        uint64_t plies = 0, evaluations = 0;
        std::unique_ptr<ArenaPlayer> racer;  // level 3, for heuristicRaces
        GameRecord record;
    };
    // Plays game `game` without changing the weights (except with expected
    // targets) and leaves its steps in `w`; returns the number of plies.
    int playGame(uint64_t game, const Schedule& sched, Worker& w);
    // Moves the weights toward the lambda-returns of the game left in `w`.
    void learnGame(Worker& w, const Schedule& sched);
    void learn(const Step& step, double target, const Schedule& sched);
    double quickValue(const Position& candidate, const double* before, BaseSums& base, NetActivations& act) const;
    // The mover's best play for the roll from `pos` (Black to move) and its
    // value; `before` and `base` belong to `pos`. terminal: the play wins.
    double bestPlay(const Position& pos, const double* before, BaseSums& base, int a, int b, Position& chosen,
                    bool& terminal, Worker& w) const;
    // With heuristicRaces: true when one of the plays for the roll from
    // `pos` (already collected in w.list) leaves no contact.
    bool canBreakContact(const Worker& w) const;
    // Plays the game on from `pos` (Black to move with the roll a-b, then
    // dice from `dice`) with level 3 for both sides; returns the result in
    // points / 3 for the side to move in `pos`.
    double playRace(Position pos, int ply, int a, int b, DiceStream& dice, uint64_t game, Worker& w) const;
    double expectedValue(const Position& afterMove, Worker& w) const;
    void collectCounters(Worker& w);

    TrainerSettings settings_;
    std::unique_ptr<NeuralNets> nets_;
    Worker main_, second_;
};

}  // namespace kv2
