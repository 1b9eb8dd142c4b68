#include "coach/rollout.h"

#include <algorithm>
#include <cmath>

#include "coach/arena.h"
#include "ai/neural_net.h"

namespace kv2 {

namespace {

// A position from which level 3 never consults the opening book: both sides
// have rolled before.
TurnInfo midGame()
{
    TurnInfo info;
    info.ownRolls = 8;
    info.opponentRolls = 8;
    info.beganGame = false;
    return info;
}

// A game that has not ended after this many plies is cut short by the
// estimate (real games end within a few hundred).
constexpr int MaxPlies = 2000;

}  // namespace

int pointsForWin(const Position& after)
{
    if (after.offWhite > 0) return 1;
    const Phase loser = phaseOf(after, White);
    return (loser == PhaseOnBar || loser == PhaseBackChecker) ? 3 : 2;
}

void rolloutDice(uint64_t seed, int t, int ply, int& a, int& b)
{
    const uint64_t mixed = mixSeed(seed);
    int index;
    if (ply == 0) {
        index = static_cast<int>((static_cast<uint64_t>(t) + mixed) % 36);
    } else if (ply == 1) {
        // Within each block of 36 trials the first rolls run through all 36
        // and 7 x first + block does too (7 and 36 are coprime).
        const uint64_t first = (static_cast<uint64_t>(t) + mixed) % 36;
        index = static_cast<int>((7 * first + static_cast<uint64_t>(t) / 36 + (mixed >> 32)) % 36);
    } else {
        const uint64_t z = mixSeed(mixSeed(seed ^ mixSeed(static_cast<uint64_t>(t) + 0x51ED27ull)) +
                                   static_cast<uint64_t>(ply));
        a = 1 + static_cast<int>(((z >> 32) * 6) >> 32);
        b = 1 + static_cast<int>(((z & 0xFFFFFFFFull) * 6) >> 32);
        return;
    }
    a = index / 6 + 1;
    b = index % 6 + 1;
}

Rollout::Rollout(const NeuralNets& nets) : nets_(nets)
{
    EvalOptions o;
    o.level = 3;
    player_ = std::make_unique<LevelPlayer>(nets, o, "level3");
}

Rollout::~Rollout() = default;

double Rollout::valueAfterPlay(const Position& after) const
{
    if (after.offBlack == 15) return pointsForWin(after);
    return 3.0 * netOutput(nets_, after);
}

void Rollout::play(const Position& start, int a, int b, Position& after)
{
    if (!player_->play(start, a, b, midGame(), after)) after = start;
}

double Rollout::trial(const Position& root, const RolloutSettings& s, int t, int& plies)
{
    player_->newGame(mixSeed(s.seed * 1315423911u + static_cast<uint64_t>(t)));
    Position pos = root;
    double sign = 1.0;  // +1 while the root's side is on roll
    double luck = 0.0;  // the root side's luck so far
    for (int ply = 0;; ++ply) {
        int a, b;
        rolloutDice(s.seed, t, ply, a, b);
        if (a > b) std::swap(a, b);
        Position after;
        if (s.varianceReduction) {
            double sum = 0.0, actual = 0.0;
            for (int x = 1; x <= 6; ++x) {
                for (int y = x; y <= 6; ++y) {
                    Position p;
                    play(pos, x, y, p);
                    const double v = valueAfterPlay(p);
                    sum += (x == y ? 1.0 : 2.0) * v;
                    if (x == a && y == b) {
                        after = p;
                        actual = v;
                    }
                }
            }
            luck += sign * (actual - sum / 36.0);
        } else {
            play(pos, a, b, after);
        }
        const bool last = (s.depth > 0 && ply + 1 >= s.depth) || ply + 1 >= MaxPlies;
        if (after.offBlack == 15 || last) {
            plies = ply + 1;
            return sign * valueAfterPlay(after) - luck;
        }
        pos = mirrored(after);
        sign = -sign;
    }
}

RolloutResult Rollout::run(const Position& pos, const RolloutSettings& s)
{
    RolloutResult r;
    const int n = std::max(1, s.trials);
    double sum = 0.0, sumSq = 0.0, plies = 0.0;
    for (int t = 0; t < n; ++t) {
        int p = 0;
        const double v = trial(pos, s, t, p);
        sum += v;
        sumSq += v * v;
        plies += p;
    }
    r.trials = n;
    r.equity = sum / n;
    r.plies = plies / n;
    if (n > 1) {
        const double var = std::max(0.0, (sumSq - n * r.equity * r.equity) / (n - 1));
        r.stdError = std::sqrt(var / n);
    }
    return r;
}

}  // namespace kv2
