#include "coach/trainer.h"

#include <cmath>
#include <thread>

#include "coach/arena.h"
#include "ai/heuristics.h"

namespace kv2 {

namespace {

// Points the mover wins by bearing off its last checker in `pos`.
int winPoints(const Position& pos)
{
    if (pos.offWhite > 0) return 1;
    Phase loser = phaseOf(pos, White);
    return (loser == PhaseOnBar || loser == PhaseBackChecker) ? 3 : 2;
}

// Uniform in [-1, 1) from a 64-bit state.
double uniformSigned(uint64_t& state)
{
    state = mixSeed(state);
    return static_cast<double>(state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

// sums += d x W[i] for one input row: the change of the first-layer sums
// when input i changes by d.
__attribute__((target_clones("avx2", "default"))) void addRow(double* sums, const double* row, double d, int H)
{
    for (int h = 0; h < H; ++h) sums[h] += d * row[h];
}

// row += x * g: one input row's share of a first-layer step.
__attribute__((target_clones("avx2", "default"))) void addScaled(double* row, const double* g, double x, int H)
{
    for (int h = 0; h < H; ++h) row[h] += g[h] * x;
}

}  // namespace

// Judges a candidate from the first-layer sums of the position before the
// move: only the inputs that differ are added in. The result differs from a
// full forward pass only by rounding (about 1e-15), which matters nothing for
// choosing a play during training; the learning step uses the full pass.
double Trainer::quickValue(const Position& candidate, const double* before, BaseSums& base,
                           NetActivations& act) const
{
    alignas(64) double input[NetInputs];
    fillNetInput(candidate, input);
    const NetChoice net = netFor(candidate);
    const int k = net == NetChoice::Net1 ? 0 : 1;
    const int H = k == 0 ? Net1Hidden : Net2Hidden;
    if (!base.ready[k]) {
        hiddenLayerSums(*nets_, net, before, base.sums[k]);
        base.ready[k] = true;
    }
    for (int h = 0; h < H; ++h) act.hiddenSum[h] = base.sums[k][h];
    for (int i = 0; i < NetInputs; ++i) {
        if (input[i] == before[i]) continue;
        const double* row = k == 0 ? nets_->W1[i] : nets_->W2[i];
        addRow(act.hiddenSum, row, input[i] - before[i], H);
    }
    return outputFromSums(*nets_, net, act);
}

Schedule scheduleAt(const TrainerSettings& s, double games)
{
    double decay = 1.0 / (1.0 + games / s.halfLife);
    if (decay < s.alphaFloor) decay = s.alphaFloor;
    Schedule sched;
    sched.alpha = s.alpha * decay;
    sched.alphaHidden = s.alphaHidden * decay;
    double lambdaDecay = 1.0 / (1.0 + games / s.halfLife);
    sched.lambda = s.lambdaFloor + (s.lambda - s.lambdaFloor) * lambdaDecay;
    return sched;
}

Trainer::Trainer(const TrainerSettings& settings) : settings_(settings), nets_(std::make_unique<NeuralNets>()) {}

void Trainer::initialise()
{
    uint64_t state = mixSeed(settings_.seed * 7919 + 17);
    const double hiddenScale = settings_.hiddenInitScale > 0 ? settings_.hiddenInitScale : settings_.initScale;
    const double first = hiddenScale * 4.0 / std::sqrt(static_cast<double>(NetInputs));
    for (auto& row : nets_->W1)
        for (double& w : row) w = first * uniformSigned(state);
    for (double& v : nets_->V1) v = settings_.initScale * uniformSigned(state);
    for (auto& row : nets_->W2)
        for (double& w : row) w = first * uniformSigned(state);
    for (double& v : nets_->V2) v = settings_.initScale * uniformSigned(state);
}

int Trainer::trainGame(uint64_t game)
{
    const Schedule sched = scheduleAt(settings_, static_cast<double>(game));
    const int plies = playGame(game, sched, main_);
    learnGame(main_, sched);
    collectCounters(main_);
    return plies;
}

int Trainer::trainPair(uint64_t first, bool parallel)
{
    if (settings_.expectedTargets) return trainGame(first) + trainGame(first + 1);
    const Schedule s1 = scheduleAt(settings_, static_cast<double>(first));
    const Schedule s2 = scheduleAt(settings_, static_cast<double>(first + 1));
    int plies2 = 0;
    std::thread helper;
    if (parallel) helper = std::thread([&] { plies2 = playGame(first + 1, s2, second_); });
    const int plies1 = playGame(first, s1, main_);
    if (parallel)
        helper.join();
    else
        plies2 = playGame(first + 1, s2, second_);
    learnGame(main_, s1);
    learnGame(second_, s2);
    collectCounters(main_);
    collectCounters(second_);
    return plies1 + plies2;
}

void Trainer::collectCounters(Worker& w)
{
    plies += w.plies;
    evaluations += w.evaluations;
    w.plies = w.evaluations = 0;
}

int Trainer::playGame(uint64_t game, const Schedule& sched, Worker& w)
{
    DiceStream dice(mixSeed(settings_.seed ^ mixSeed(game)));
    Position pos = startingPosition();
    w.count = 0;
    w.reward = 0.0;
    int racePlies = 0;
    for (int ply = 0;; ++ply) {
        int a, b;
        dice.rollForPly(ply, a, b);
        alignas(64) double before[NetInputs];
        fillNetInput(pos, before);
        BaseSums base;
        Position chosen;
        bool terminal = false;
        const double chosenValue = bestPlay(pos, before, base, a, b, chosen, terminal, w);
        if (!terminal && settings_.heuristicRaces && canBreakContact(w)) {
            // The last position learnt belongs to the opponent of this mover.
            const uint64_t pliesBefore = w.plies;
            w.reward = playRace(pos, ply, a, b, dice, game, w);
            racePlies = static_cast<int>(w.plies - pliesBefore) - 1;
            break;
        }
        ++w.plies;
        if (terminal) {
            w.reward = chosenValue;
            break;
        }
        if (settings_.expectedTargets) {
            // Learn at once toward the value of the position averaged over
            // all of the opponent's rolls (each answered with its best play).
            Step& step = w.steps[0];
            fillNetInput(chosen, step.input);
            step.net = netFor(chosen);
            step.value = chosenValue;
            learn(step, expectedValue(chosen, w), sched);
            ++w.count;
            pos = mirrored(chosen);
            continue;
        }
        if (w.count == w.steps.size()) {
            w.steps.resize(w.steps.size() * 2);
            w.returns.resize(w.steps.size());
        }
        Step& step = w.steps[w.count++];
        step.position = chosen;
        fillNetInput(chosen, step.input);
        step.net = netFor(chosen);
        step.value = chosenValue;
        pos = mirrored(chosen);
    }
    const int plies = static_cast<int>(w.count + 1) + racePlies;
    if (settings_.expectedTargets) w.count = 0;  // already learnt
    return plies;
}

void Trainer::learnGame(Worker& w, const Schedule& sched)
{
    // lambda-returns, from the last position back: the successor of step t is
    // the opponent's position, whose value changes sign for the mover of t.
    const size_t count = w.count;
    w.record.learnt.clear();
    w.record.lastTarget = 0.0;
    if (count == 0) return;
    const double lambda = sched.lambda;
    w.returns[count - 1] = -w.reward;
    for (size_t t = count - 1; t-- > 0;)
        w.returns[t] = -((1.0 - lambda) * w.steps[t + 1].value + lambda * w.returns[t + 1]);
    for (size_t t = 0; t < count; ++t) learn(w.steps[t], w.returns[t], sched);
    for (size_t t = 0; t < count; ++t) w.record.learnt.push_back(w.steps[t].position);
    w.record.lastTarget = w.returns[count - 1];
    w.count = 0;
}

double Trainer::bestPlay(const Position& pos, const double* before, BaseSums& base, int a, int b,
                         Position& chosen, bool& terminal, Worker& w) const
{
    NetActivations act;
    alignas(64) double input[NetInputs];
    collectCandidates(pos, Black, a, b, *w.list);
    const CandidateList& list = *w.list;
    chosen = pos;
    terminal = false;
    double chosenValue = -10.0;
    if (list.count == 0) {
        // No play: the position stays as it is.
        chosenValue = forwardNet(*nets_, netFor(pos), before, act);
        ++w.evaluations;
    }
    for (int i = 0; i < list.count; ++i) {
        const Position& c = list.positions[i];
        if (c.offBlack == 15) {
            double v = winPoints(c) / 3.0;
            if (!terminal || v > chosenValue) {
                terminal = true;
                chosenValue = v;
                chosen = c;
            }
            continue;
        }
        if (terminal) continue;
        double v = settings_.exactForward ? (fillNetInput(c, input), forwardNet(*nets_, netFor(c), input, act))
                                          : quickValue(c, before, base, act);
        ++w.evaluations;
        if (v > chosenValue) {
            chosenValue = v;
            chosen = c;
        }
    }
    return chosenValue;
}

bool Trainer::canBreakContact(const Worker& w) const
{
    PositionFeatures f;
    SideState state;
    for (int i = 0; i < w.list->count; ++i) {
        computeFeatures(w.list->positions[i], Black, f, state);
        if (f.contact == 0) return true;
    }
    return false;
}

double Trainer::playRace(Position pos, int ply, int a, int b, DiceStream& dice, uint64_t game, Worker& w) const
{
    if (!w.racer) w.racer = makePlayer("level3", *nets_);
    w.racer->newGame(mixSeed(game ^ 0x5241434555ull));
    double sign = 1.0;
    for (;; ++ply) {
        TurnInfo info;
        info.ownRolls = ply / 2;
        info.opponentRolls = (ply + 1) / 2;
        info.beganGame = ply % 2 == 0;
        Position after;
        if (!w.racer->play(pos, a, b, info, after)) after = pos;
        ++w.plies;
        if (after.offBlack == 15) return sign * winPoints(after) / 3.0;
        pos = mirrored(after);
        sign = -sign;
        dice.rollForPly(ply + 1, a, b);
    }
}

double Trainer::expectedValue(const Position& afterMove)
{
    return expectedValue(afterMove, main_);
}

double Trainer::expectedValue(const Position& afterMove, Worker& w) const
{
    const Position opponentToMove = mirrored(afterMove);
    alignas(64) double before[NetInputs];
    fillNetInput(opponentToMove, before);
    BaseSums base;
    double sum = 0.0;
    Position reply;
    bool terminal;
    for (int a = 1; a <= 6; ++a) {
        for (int b = a; b <= 6; ++b) {
            const double weight = a == b ? 1.0 / 36.0 : 2.0 / 36.0;
            sum += weight * bestPlay(opponentToMove, before, base, a, b, reply, terminal, w);
        }
    }
    return -sum;
}

void Trainer::fitStep(const Position& afterMove, double target, double alpha, double alphaHidden)
{
    Step& step = main_.steps[0];
    fillNetInput(afterMove, step.input);
    step.net = netFor(afterMove);
    Schedule sched;
    sched.alpha = alpha;
    sched.alphaHidden = alphaHidden;
    sched.lambda = 0.0;
    learn(step, target, sched);
}

void Trainer::learn(const Step& step, double target, const Schedule& sched)
{
    NetActivations act;
    const double y = forwardNet(*nets_, step.net, step.input, act);
    const double delta = target - y;
    const double dOut = settings_.crossEntropy ? delta * 0.5 : delta * 0.5 * (1.0 - y * y);
    const bool one = step.net == NetChoice::Net1;
    const int H = one ? Net1Hidden : Net2Hidden;
    double* V = one ? nets_->V1 : nets_->V2;
    // Steps are normalised by the fan-in: the output sees H activations, each
    // hidden unit 196 inputs of magnitude about 1.
    const double aOut = sched.alpha / H;
    // Each input's step is scaled by c_i (1, or inactiveScale for inputs at
    // -1) and the whole step divided by the position's sum of c_i x_i^2, so
    // that one step moves a hidden sum by about alphaHidden times the change
    // the output asks of it.
    alignas(64) double scaled[NetInputs];
    double aHid;
    if (settings_.inactiveScale == 1.0) {
        for (int i = 0; i < NetInputs; ++i) scaled[i] = step.input[i];
        aHid = sched.alphaHidden / NetInputs;
    } else {
        double norm = 0.0;
        for (int i = 0; i < NetInputs; ++i) {
            const double x = step.input[i];
            const double c = x < 0 ? settings_.inactiveScale : 1.0;
            scaled[i] = c * x;
            norm += c * x * x;
        }
        aHid = sched.alphaHidden / norm;
    }
    alignas(64) double g[Net1Hidden];
    const double floor = settings_.backpropFloor;
    for (int h = 0; h < H; ++h) {
        const double a = act.hidden[h];
        double v = V[h];
        if (std::fabs(v) < floor) v = v < 0 ? -floor : floor;
        g[h] = aHid * dOut * v * 0.5 * (1.0 - a * a);
        V[h] += aOut * dOut * a;
    }
    for (int i = 0; i < NetInputs; ++i) addScaled(one ? nets_->W1[i] : nets_->W2[i], g, scaled[i], H);
}

}  // namespace kv2
