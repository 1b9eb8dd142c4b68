#include "ai/lookahead.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "ai/bearoff.h"
#include "ai/evaluators.h"
#include "ai/neural_net.h"
#include "engine/movegen.h"

namespace kv2 {

// --- Settings ---

bool LookaheadSettings::parse(const std::string& text)
{
    LookaheadSettings s = *this;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const size_t eq = item.find('=');
        if (eq == std::string::npos) return false;
        const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        char* end = nullptr;
        if (key == "race") {
            if (value == "nets") s.race = RaceEvaluator::Nets;
            else if (value == "heur") s.race = RaceEvaluator::Heuristics;
            else if (value == "formula") s.race = RaceEvaluator::Formula;
            else if (value == "level3") s.race = RaceEvaluator::Level3;
            else return false;
            continue;
        }
        if (key == "cube") {
            if (value == "equity")
                s.equityCube = true;
            else if (value == "level3")
                s.equityCube = false;
            else
                return false;
            continue;
        }
        const double v = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0') return false;
        if (key == "f" && v >= 1 && v <= 64) s.filterCount = static_cast<int>(v);
        else if (key == "m" && v >= 0 && v <= 3) s.filterMargin = v;
        else if (key == "x" && v >= 1 && v <= 64) s.filterMax = static_cast<int>(v);
        else if (key == "d" && (v == 0 || v == 1)) s.depth = static_cast<int>(v);
        else return false;
    }
    *this = s;
    return true;
}

std::string LookaheadSettings::describe() const
{
    char text[96];
    std::snprintf(text, sizeof text, "d=%d,f=%d,m=%.3g,x=%d,race=%s", depth, filterCount, filterMargin, filterMax,
                  race == RaceEvaluator::Nets      ? "nets"
                  : race == RaceEvaluator::Formula ? "formula"
                  : race == RaceEvaluator::Level3  ? "level3"
                                                   : "heur");
    // The cube is named only when it is not the usual one, so the checker
    // play's description reads as before.
    return equityCube ? std::string(text) : std::string(text) + ",cube=level3";
}

// --- Position measures ---

bool hasContact(const Position& pos)
{
    // Black's rearmost checker against White's rearmost (the bar counts as
    // the furthest point back).
    int blackBack = pos.barBlack ? 25 : 0;
    for (int p = 24; p >= 1 && blackBack == 0; --p)
        if (pos.has(p, Black)) blackBack = p;
    int whiteBack = pos.barWhite ? 0 : 25;
    for (int p = 1; p <= 24 && whiteBack == 25; ++p)
        if (pos.has(p, White)) whiteBack = p;
    return blackBack > whiteBack;
}

namespace {

// Keith's adjusted pip count: the plain count plus the wastage of stacked
// low points and of gaps on the high home points.
double adjustedPips(const Position& pos, Side side)
{
    auto own = [&](int q) { return pos.count(side == Black ? q : 25 - q, side); };
    double count = pipCount(pos, side);
    count += 2 * std::max(0, own(1) - 1) + std::max(0, own(2) - 1) + std::max(0, own(3) - 3);
    for (int q = 4; q <= 6; ++q)
        if (own(q) == 0) count += 1;
    return count;
}

double normalCdf(double z)
{
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

}  // namespace

double raceWinChance(const Position& pos, Side onRoll)
{
    if (pos.off(onRoll) == 15) return 1.0;
    if (pos.off(opponent(onRoll)) == 15) return 0.0;
    // The rolls each side needs: about pips / 8.17 (the average roll), with
    // a variance of pips x 18.4 / 8.17^3 (renewal of the roll's 8.17 mean and
    // 18.4 variance). The side to roll also wins the ties, half a roll.
    const double me = adjustedPips(pos, onRoll), them = adjustedPips(pos, opponent(onRoll));
    const double lead = (them - me) / 8.17 + 0.5;
    const double sd = std::sqrt((me + them) * 18.4 / (8.17 * 8.17 * 8.17));
    return normalCdf(lead / sd);
}

// --- The evaluator ---

namespace {

// Black has borne off its last checker: 1 point, 2 for a gammon (White has
// none off), 3 for a backgammon (a White checker on the bar or in Black's home).
double finishedPoints(const Position& pos)
{
    if (pos.offWhite > 0) return 1.0;
    const Phase loser = phaseOf(pos, White);
    return loser == PhaseOnBar || loser == PhaseBackChecker ? 3.0 : 2.0;
}

}  // namespace

LookaheadEvaluator::LookaheadEvaluator(const NeuralNets& nets, const LookaheadSettings& settings)
    : nets_(nets),
      settings_(settings),
      db_(bearoffDatabase()),
      top_(std::make_unique<CandidateList>()),
      reply_(std::make_unique<CandidateList>()),
      topNet_(std::make_unique<QuickNet>()),
      replyNet_(std::make_unique<QuickNet>())
{
}

LookaheadEvaluator::~LookaheadEvaluator() = default;

namespace {

// sums += d x row over the hidden units.
__attribute__((target_clones("avx2", "default"))) void addRow(double* sums, const double* row, double d, int H)
{
    for (int h = 0; h < H; ++h) sums[h] += d * row[h];
}

}  // namespace

void LookaheadEvaluator::setStart(QuickNet& q, const Position& start)
{
    fillNetInput(start, q.start);
    q.ready[0] = q.ready[1] = false;
}

double LookaheadEvaluator::netEquity(QuickNet* q, const Position& pos)
{
    if (!q) return 3.0 * netOutput(nets_, pos);
    alignas(64) double input[NetInputs];
    fillNetInput(pos, input);
    const NetChoice net = netFor(pos);
    const int k = net == NetChoice::Net1 ? 0 : 1;
    const int H = k == 0 ? Net1Hidden : Net2Hidden;
    if (!q->ready[k]) {
        hiddenLayerSums(nets_, net, q->start, q->sums[k]);
        q->ready[k] = true;
    }
    NetActivations act;
    for (int h = 0; h < H; ++h) act.hiddenSum[h] = q->sums[k][h];
    for (int i = 0; i < NetInputs; ++i) {
        if (input[i] == q->start[i]) continue;
        addRow(act.hiddenSum, k == 0 ? nets_.W1[i] : nets_.W2[i], input[i] - q->start[i], H);
    }
    return 3.0 * outputFromSums(nets_, net, act);
}

double LookaheadEvaluator::staticEquity(const Position& pos)
{
    return valueOf(nullptr, pos);
}

double LookaheadEvaluator::valueOf(QuickNet* q, const Position& pos)
{
    ++evaluations_;
    if (pos.offBlack == 15) return finishedPoints(pos);
    if (pos.offWhite == 15) return -finishedPoints(mirrored(pos));
    if (!hasContact(pos)) {
        // Gammons are left out of both race values: with every checker in a
        // race, a side that has borne none off is rarely still gammoned.
        if (allHome(pos, Black) && allHome(pos, White)) return 1.0 - 2.0 * bearoffWinChance(db_, pos, White);
        if (settings_.race == RaceEvaluator::Formula) return 1.0 - 2.0 * raceWinChance(pos, White);
    }
    return netEquity(q, pos);
}

double LookaheadEvaluator::lookaheadEquity(const Position& afterBlack)
{
    if (afterBlack.offBlack == 15) return staticEquity(afterBlack);
    const Position whiteToPlay = mirrored(afterBlack);
    setStart(*replyNet_, whiteToPlay);
    double sum = 0;
    for (const ReplyRoll& roll : replyRolls) {
        collectCandidates(whiteToPlay, Black, roll.a, roll.b, *reply_);
        double best;
        if (reply_->count == 0) {
            best = staticEquity(whiteToPlay);
        } else {
            best = -1e9;
            for (int i = 0; i < reply_->count; ++i)
                best = std::max(best, valueOf(replyNet_.get(), reply_->positions[i]));
        }
        sum += (roll.a == roll.b ? 1.0 : 2.0) * best;
    }
    return -sum / 36.0;
}

void LookaheadEvaluator::rankPlays(const Position& start, int dieA, int dieB, std::vector<RankedPlay>& out)
{
    out.clear();
    collectCandidates(start, Black, dieA, dieB, *top_);
    setStart(*topNet_, start);
    for (int i = 0; i < top_->count; ++i) {
        RankedPlay r;
        r.play = top_->plays[i];
        r.after = top_->positions[i];
        r.equity = valueOf(topNet_.get(), r.after);
        out.push_back(r);
    }
    // A stable sort keeps the enumeration's order among equal values, so the
    // choice never depends on the sort's implementation.
    auto better = [](const RankedPlay& a, const RankedPlay& b) { return a.equity > b.equity; };
    std::stable_sort(out.begin(), out.end(), better);
    if (settings_.depth == 0 || out.size() < 2) return;

    // With both sides bearing off the 0-ply value is already the database's.
    if (!hasContact(start) && allHome(start, Black) && allHome(start, White)) return;

    const double best = out.front().equity;
    size_t n = 0;
    while (n < out.size() && n < static_cast<size_t>(settings_.filterMax) &&
           (n < static_cast<size_t>(settings_.filterCount) || out[n].equity >= best - settings_.filterMargin))
        ++n;
    for (size_t i = 0; i < n; ++i) {
        out[i].equity = lookaheadEquity(out[i].after);
        out[i].ply = 1;
    }
    std::stable_sort(out.begin(), out.begin() + static_cast<long>(n), better);
}

// --- Notation ---

std::string playNotation(const Position& start, Side side, const Play& play)
{
    auto own = [side](int logical) { return side == Black ? logical : 25 - logical; };
    struct Step {
        int from, to;  // own points; 25 the bar, 0 off
        bool hit;
    };
    std::vector<Step> steps;
    Position pos = start;
    for (int s = 1; s <= 4 && play.die[s] != 0; ++s) {
        const int die = play.die[s], at = play.from[s];
        Step step{};
        if (pos.bar(side) > 0) {
            step.from = 25;
            step.to = own(at);
            step.hit = pos.pointCount[at] == 1 && pos.pointOwner[at] != side;
            applyEnter(pos, side, at);
        } else {
            step.from = own(at);
            const int dest = destination(side, at, die);
            if (dest < 1 || dest > 24) {
                step.to = 0;
                step.hit = false;
                applyBearOff(pos, side, at);
            } else {
                step.to = own(dest);
                step.hit = pos.pointCount[dest] == 1 && pos.pointOwner[dest] != side;
                applyMove(pos, side, at, die);
            }
        }
        // One checker moving on without hitting on the way is written as one move.
        if (!steps.empty() && !steps.back().hit && steps.back().to == step.from && step.from != 25) {
            steps.back().to = step.to;
            steps.back().hit = step.hit;
        } else {
            steps.push_back(step);
        }
    }
    if (steps.empty()) return "none";
    std::string text;
    for (const Step& s : steps) {
        if (!text.empty()) text += ' ';
        text += (s.from == 25 ? std::string("bar") : std::to_string(s.from)) + "/" +
                (s.to == 0 ? std::string("off") : std::to_string(s.to)) + (s.hit ? "*" : "");
    }
    return text;
}

}  // namespace kv2
