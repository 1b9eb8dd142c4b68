#include "ai/match_analysis.h"

#include <algorithm>
#include <memory>

#include "ai/cube_decisions.h"
#include "ai/neural_net.h"
#include "engine/candidates.h"
#include "engine/match_replay.h"

namespace kv2 {

// --- Level 3's networks ---

NetPlayJudge::NetPlayJudge(const NeuralNets& nets) : nets_(nets), list_(std::make_unique<CandidateList>()) {}

NetPlayJudge::~NetPlayJudge() = default;

double NetPlayJudge::valueAfterPlay(const Position& after) const
{
    if (after.offBlack == 15) {
        ScoringRules cubeless;
        return gameResultType(after.offWhite, phaseOf(after, White), false, 1, cubeless);
    }
    return 3.0 * netOutput(nets_, after);
}

PlayVerdict NetPlayJudge::judgePlay(const Position& before, int dieA, int dieB, const Position& played)
{
    PlayVerdict v;
    collectCandidates(before, Black, dieA, dieB, *list_);
    v.choices = list_->count;
    if (v.choices < 2) return v;
    v.bestValue = -1e9;
    for (int i = 0; i < list_->count; ++i) {
        const double value = valueAfterPlay(list_->positions[i]);
        if (value > v.bestValue) {
            v.bestValue = value;
            v.best = list_->plays[i];
        }
        if (samePosition(list_->positions[i], played)) v.playedValue = value;
    }
    return v;
}

double NetPlayJudge::equityOnRoll(const Position& pos)
{
    // Seen from the other side, the position is one that side has just left.
    return -valueAfterPlay(mirrored(pos));
}

// --- Level 4 ---

Level4Judge::Level4Judge(const NeuralNets& nets, const LookaheadSettings& settings) : eval_(nets, settings) {}

std::string Level4Judge::name() const
{
    const LookaheadSettings defaults;
    std::string text = eval_.settings().depth >= 1 ? "level 4 (one roll ahead)" : "level 4 (0 ply)";
    if (eval_.settings().describe() != defaults.describe()) text += ", " + eval_.settings().describe();
    return text;
}

double Level4Judge::valueAtPly(const Position& after, int ply)
{
    return eval_.equityAtPly(after, ply);
}

PlayVerdict Level4Judge::judgePlay(const Position& before, int dieA, int dieB, const Position& played)
{
    PlayVerdict v;
    eval_.rankPlays(before, dieA, dieB, ranked_);
    v.choices = static_cast<int>(ranked_.size());
    if (v.choices < 2) return v;
    const RankedPlay& top = ranked_.front();
    v.best = top.play;
    v.bestValue = top.equity;
    v.playedValue = top.equity;
    for (const RankedPlay& r : ranked_) {
        if (!samePosition(r.after, played)) continue;
        v.playedValue = r.ply == top.ply ? r.equity : valueAtPly(r.after, top.ply);
        break;
    }
    return v;
}

double Level4Judge::equityOnRoll(const Position& pos)
{
    const Position judged = mirrored(pos);
    return -valueAtPly(judged, eval_.settings().depth >= 1 ? 1 : 0);
}

// --- The analysis ---

namespace {

std::string doubleText(int newCubeValue)
{
    MatchAction a;
    a.kind = ActionKind::Double;
    a.cubeValue = newCubeValue;
    return actionText(a);
}

std::string answerText(ActionKind kind)
{
    MatchAction a;
    a.kind = kind;
    return actionText(a);
}

class Analyser : public ReplayObserver {
public:
    Analyser(const MatchRecord& record, PlayJudge& judge, MatchAnalysis& out)
        : record_(record), judge_(judge), out_(out)
    {
    }

    void play(const GameRecord& game, const MatchAction& roll, int turn, const Position& before,
              const Position& after) override
    {
        const PlayVerdict v = judge_.judgePlay(before, roll.dieA, roll.dieB, after);
        if (v.choices < 2) return;  // forced: no decision
        JudgedDecision j;
        j.game = game.number;
        j.turn = turn;
        j.line = roll.line;
        j.played = actionText(roll);
        MatchAction better = roll;
        better.steps = stepsOfPlay(before, v.best);
        j.better = actionText(better);
        j.loss = std::max(0.0, v.bestValue - v.playedValue);
        count(roll.player, j);
    }

    void cube(const GameRecord& game, const CubeDecision& d) override
    {
        const int onRoll = d.kind == CubeDecision::Kind::Take || d.kind == CubeDecision::Kind::Drop ? 1 - d.player
                                                                                                     : d.player;
        const CubeOptions o = cubefulOptions(judge_.equityOnRoll(d.onRoll), stakesOf(game, onRoll, d.cubeValue));
        JudgedDecision j;
        j.game = game.number;
        j.turn = d.turn;
        j.line = d.action->line;
        j.cube = true;
        const std::string doubles = doubleText(2 * d.cubeValue), noDouble = "No double";
        switch (d.kind) {
            case CubeDecision::Kind::NoDouble:
                // Far from a double: no decision.
                if (o.best() - o.doubled() >= kCloseCubeLoss) return;
                j.played = noDouble;
                j.better = doubles;
                j.loss = o.best() - o.noDouble;
                break;
            case CubeDecision::Kind::Double:
                j.played = doubles;
                j.better = noDouble;
                j.loss = o.best() - o.doubled();
                break;
            case CubeDecision::Kind::Take:
                // The doubler's gain is the taker's loss.
                j.played = answerText(ActionKind::Take);
                j.better = answerText(ActionKind::Drop);
                j.loss = o.doubleTake - o.doubled();
                break;
            case CubeDecision::Kind::Drop:
                j.played = answerText(ActionKind::Drop);
                j.better = answerText(ActionKind::Take);
                j.loss = o.doublePass - o.doubled();
                break;
        }
        j.loss = std::max(0.0, j.loss);
        count(d.player, j);
    }

private:
    // The stakes of the side on roll. A cube decision never falls in the
    // Crawford game, so a side a point away means the Crawford game is over.
    CubeStakes stakesOf(const GameRecord& game, int player, int cube) const
    {
        CubeStakes s;
        s.cube = cube;
        if (record_.matchLength > 0) {
            s.ownAway = record_.matchLength - game.scoreAtStart[player];
            s.oppAway = record_.matchLength - game.scoreAtStart[1 - player];
            s.postCrawford = !record_.rules.crawford || s.ownAway == 1 || s.oppAway == 1;
        }
        s.jacoby = record_.rules.jacoby;
        return s;
    }

    void count(int player, const JudgedDecision& j)
    {
        PlayerAnalysis& p = out_.players[player & 1];
        ++p.decisions;
        if (j.cube) {
            ++p.cubeDecisions;
            p.cubeLoss += j.loss;
        }
        p.totalLoss += j.loss;
        p.errors += j.loss >= kErrorLoss;
        p.blunders += j.loss >= kBlunderLoss;
        if (j.loss <= 0.0) return;
        p.worst.push_back(j);
        std::stable_sort(p.worst.begin(), p.worst.end(),
                         [](const JudgedDecision& a, const JudgedDecision& b) { return a.loss > b.loss; });
        if (p.worst.size() > 3) p.worst.pop_back();
    }

    const MatchRecord& record_;
    PlayJudge& judge_;
    MatchAnalysis& out_;
};

}  // namespace

MatchAnalysis analyseMatch(const MatchRecord& record, PlayJudge& judge)
{
    MatchAnalysis out;
    Analyser analyser(record, judge, out);
    const ReplayResult replay = replayMatch(record, &analyser);
    if (!replay.ok()) {
        out.line = replay.line;
        out.problem = replay.problem;
    }
    return out;
}

}  // namespace kv2
