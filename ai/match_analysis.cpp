#include "ai/match_analysis.h"

#include <algorithm>
#include <memory>

#include "ai/neural_net.h"
#include "engine/candidates.h"
#include "engine/match_replay.h"

namespace kv2 {

double NetPlayJudge::valueAfterPlay(const Position& after)
{
    if (after.offBlack == 15) {
        ScoringRules cubeless;
        return gameResultType(after.offWhite, phaseOf(after, White), false, 1, cubeless);
    }
    return 3.0 * netOutput(nets_, after);
}

namespace {

class Analyser : public ReplayObserver {
public:
    Analyser(PlayJudge& judge, MatchAnalysis& out) : judge_(judge), out_(out) {}

    void play(const GameRecord& game, const MatchAction& roll, const Position& before,
              const Position& after) override
    {
        collectCandidates(before, Black, roll.dieA, roll.dieB, *list_);
        if (list_->count < 2) return;  // forced: no decision
        int best = 0, chosen = -1;
        double bestValue = -1e9, chosenValue = 0.0;
        for (int i = 0; i < list_->count; ++i) {
            const double v = judge_.valueAfterPlay(list_->positions[i]);
            if (v > bestValue) {
                bestValue = v;
                best = i;
            }
            if (samePosition(list_->positions[i], after)) {
                chosen = i;
                chosenValue = v;
            }
        }
        if (chosen < 0) return;  // the replay passes only legal plays
        PlayerAnalysis& p = out_.players[roll.player & 1];
        const double loss = std::max(0.0, bestValue - chosenValue);
        ++p.decisions;
        p.totalLoss += loss;
        p.errors += loss >= kErrorLoss;
        p.blunders += loss >= kBlunderLoss;
        if (loss <= 0.0) return;
        JudgedPlay j;
        j.game = game.number;
        j.line = roll.line;
        j.played = actionText(roll);
        MatchAction better = roll;
        better.steps = stepsOfPlay(before, list_->plays[best]);
        j.better = actionText(better);
        j.loss = loss;
        p.worst.push_back(j);
        std::stable_sort(p.worst.begin(), p.worst.end(),
                         [](const JudgedPlay& a, const JudgedPlay& b) { return a.loss > b.loss; });
        if (p.worst.size() > 3) p.worst.pop_back();
    }

private:
    PlayJudge& judge_;
    MatchAnalysis& out_;
    std::unique_ptr<CandidateList> list_ = std::make_unique<CandidateList>();
};

}  // namespace

MatchAnalysis analyseMatch(const MatchRecord& record, PlayJudge& judge)
{
    MatchAnalysis out;
    Analyser analyser(judge, out);
    const ReplayResult replay = replayMatch(record, &analyser);
    if (!replay.ok()) {
        out.line = replay.line;
        out.problem = replay.problem;
    }
    return out;
}

}  // namespace kv2
