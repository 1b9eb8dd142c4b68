// The analysis of a recorded match: an evaluator judging its own plays finds
// nothing lost, the weak level loses far more than the strong one, and each
// cube decision is charged to the side that made it.
#include "ai/match_analysis.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "ai/cube_decisions.h"
#include "ai/neural_net.h"
#include "coach/match_play.h"
#include "engine/match_replay.h"
#include "storage/mat_file.h"
#include "support/program_folder.h"

using namespace kv2;
using kv2::testing::dataFolder;

namespace {

MatchRecord played(const NeuralNets& nets, const char* a, const char* b, int points, int games, uint64_t seed,
                   bool cube = true)
{
    auto pa = makePlayer(a, nets);
    auto pb = makePlayer(b, nets);
    MatchSettings s;
    s.matchLength = points;
    s.games = games;
    s.seed = seed;
    s.rules.cube = cube;
    // Analysed as it reads back from its file, lines and all.
    const MatReadResult read = readMatText(formatMatFile(playMatch(*pa, *pb, s)));
    EXPECT_TRUE(read.record) << read.error;
    return read.record ? *read.record : MatchRecord();
}

const NeuralNets& nets()
{
    static const std::unique_ptr<NeuralNets> loaded = [] {
        auto n = std::make_unique<NeuralNets>();
        EXPECT_TRUE(loadNets(*n, dataFolder()));
        return n;
    }();
    return *loaded;
}

// Hands each play of a replay to a check.
template <typename Check>
struct EachPlay : ReplayObserver {
    explicit EachPlay(Check c) : check(c) {}
    void play(const GameRecord& game, const MatchAction& roll, int turn, const Position& before,
              const Position& after) override
    {
        // The first roll of the side that began the game comes from the opening book.
        const bool opening = &roll == &game.actions.front();
        check(roll, turn, opening, before, after);
    }
    Check check;
};

}  // namespace

TEST(MatchAnalysis, TheNetworksLoseNothingByTheirOwnJudgement)
{
    // "net" plays the candidate with the highest network output, the judge's
    // measure; without the cube only plays are decisions.
    const MatchRecord record = played(nets(), "net", "net", 0, 8, 11, false);
    NetPlayJudge judge(nets());
    const MatchAnalysis analysis = analyseMatch(record, judge);
    ASSERT_TRUE(analysis.problem.empty()) << analysis.problem;
    for (const PlayerAnalysis& p : analysis.players) {
        EXPECT_GT(p.decisions, 50);
        EXPECT_EQ(p.cubeDecisions, 0);
        EXPECT_EQ(p.totalLoss, 0.0);
        EXPECT_EQ(p.errors, 0);
        EXPECT_TRUE(p.worst.empty());
    }
}

// Level 4 plays the best play of its own ranking except on the opening roll
// (its book); with the nets in races too (race=nets) that is every other play.
TEST(MatchAnalysis, LevelFourLosesNothingByItsOwnRankingButTheOpeningBook)
{
    const MatchRecord record = played(nets(), "level4:race=nets", "level4:race=nets", 0, 3, 5, false);
    Level4Judge judge(nets(), [] {
        LookaheadSettings s;
        s.race = RaceEvaluator::Nets;
        return s;
    }());
    int judged = 0;
    double bookLoss = 0;
    EachPlay check([&](const MatchAction& roll, int, bool opening, const Position& before, const Position& after) {
        const PlayVerdict v = judge.judgePlay(before, roll.dieA, roll.dieB, after);
        if (v.choices < 2) return;
        ++judged;
        if (opening)
            bookLoss += std::max(0.0, v.bestValue - v.playedValue);
        else
            EXPECT_EQ(v.playedValue, v.bestValue) << actionText(roll);
    });
    ASSERT_TRUE(replayMatch(record, &check).ok());
    EXPECT_GT(judged, 60);
    const MatchAnalysis analysis = analyseMatch(record, judge);
    EXPECT_NEAR(analysis.players[0].totalLoss + analysis.players[1].totalLoss, bookLoss, 1e-9);
}

// A play the filter did not look ahead at is valued one roll ahead, as the
// best play is, before the two are compared.
TEST(MatchAnalysis, LevelFourValuesThePlayMadeAsDeeplyAsTheBest)
{
    const MatchRecord record = played(nets(), "level1", "level4", 0, 2, 8, false);
    Level4Judge judge(nets());
    LookaheadEvaluator eval(nets());
    std::vector<RankedPlay> ranked;
    int shallow = 0;
    EachPlay check([&](const MatchAction& roll, int, bool, const Position& before, const Position& after) {
        eval.rankPlays(before, roll.dieA, roll.dieB, ranked);
        if (ranked.size() < 2 || ranked.front().ply == 0) return;
        const int topPly = ranked.front().ply;
        for (const RankedPlay& r : ranked) {
            if (!samePosition(r.after, after)) continue;
            const PlayVerdict v = judge.judgePlay(before, roll.dieA, roll.dieB, after);
            EXPECT_DOUBLE_EQ(v.bestValue, ranked.front().equity);
            EXPECT_DOUBLE_EQ(v.playedValue, r.ply == topPly ? r.equity : eval.equityAtPly(after, topPly));
            shallow += r.ply < topPly;
        }
    });
    ASSERT_TRUE(replayMatch(record, &check).ok());
    EXPECT_GT(shallow, 5) << "level 1 makes plays level 4's filter leaves out";
}

TEST(MatchAnalysis, TheWeakLevelLosesMoreAndItsWorstDecisionsAreNamed)
{
    const MatchRecord record = played(nets(), "level1", "level3", 0, 8, 4);
    Level4Judge judge(nets());
    const MatchAnalysis analysis = analyseMatch(record, judge);
    ASSERT_TRUE(analysis.problem.empty()) << analysis.problem;
    const PlayerAnalysis &weak = analysis.players[0], &strong = analysis.players[1];
    EXPECT_GT(weak.averageMillipoints(), 2 * strong.averageMillipoints());
    EXPECT_GE(weak.errors, weak.blunders);
    EXPECT_GT(weak.blunders, strong.blunders);
    EXPECT_GT(weak.cubeDecisions, 0);
    EXPECT_LT(weak.cubeDecisions, weak.decisions);
    ASSERT_EQ(weak.worst.size(), 3u);
    EXPECT_GE(weak.worst[0].loss, weak.worst[1].loss);
    EXPECT_GE(weak.worst[1].loss, weak.worst[2].loss);
    EXPECT_GE(weak.worst[0].loss, kBlunderLoss);
    for (const JudgedDecision& j : weak.worst) {
        EXPECT_GT(j.line, 0);
        EXPECT_GE(j.turn, 1);
        EXPECT_NE(j.played, j.better);
        if (!j.cube) {
            EXPECT_EQ(j.played.substr(0, 3), j.better.substr(0, 3));  // the same roll
        }
    }
}

namespace {

// No play is a decision; the side on roll's equity at each cube decision
// comes from a script, in the order the replay passes them.
class ScriptedJudge : public PlayJudge {
public:
    std::deque<double> equities;
    PlayVerdict judgePlay(const Position&, int, int, const Position&) override { return {}; }
    double equityOnRoll(const Position&) override
    {
        const double e = equities.front();
        equities.pop_front();
        return e;
    }
    std::string name() const override { return "script"; }
};

}  // namespace

// A money game: player 1 doubles a strong position and player 0 takes a
// pass; player 0, now owning the cube, misses a double of its own, then
// doubles player 1 out. A turn far from any double is no decision.
TEST(MatchAnalysis, CubeDecisionsAreChargedToTheSideThatMadeThem)
{
    MatchRecord r;
    r.matchLength = 0;
    r.startGame(0, 0, false);
    auto roll = [&r](int player, int a, int b, std::initializer_list<std::pair<int, int>> steps) {
        r.rolled(player, a, b);
        for (auto [from, to] : steps) r.moved(player, from, to, false);
    };
    roll(1, 3, 1, {{8, 5}, {6, 5}});    // the opening roll: no cube decision
    roll(0, 6, 4, {{24, 18}, {13, 9}});  // player 0 could double: far from it
    r.doubled(1, 2);                     // a strong position, doubled out
    r.took(0);                           // but taken
    roll(1, 2, 1, {{13, 11}, {6, 5}});
    roll(0, 5, 3, {{13, 8}, {13, 10}});  // player 0 owns the cube and misses a double
    roll(1, 4, 2, {{8, 4}, {6, 4}});     // player 1 cannot double
    r.doubled(0, 4);
    r.dropped(1);
    r.won(0, 2);

    ScriptedJudge judge;
    const double far = 0.0, strong = 0.75, missed = 0.7, out = 0.9;
    judge.equities = {far, strong, strong, missed, out, out};
    const MatchAnalysis a = analyseMatch(r, judge);
    ASSERT_TRUE(a.problem.empty()) << a.problem;
    EXPECT_TRUE(judge.equities.empty());

    CubeStakes atOne, atTwo;
    atTwo.cube = 2;
    const CubeOptions taken = cubefulOptions(strong, atOne), owned = cubefulOptions(missed, atTwo);
    ASSERT_GT(taken.doubleTake, taken.doublePass) << "the take is a mistake";
    ASSERT_GT(owned.best(), owned.noDouble) << "and so is waiting";

    const PlayerAnalysis &p0 = a.players[0], &p1 = a.players[1];
    EXPECT_EQ(p0.decisions, 3);  // the take, the missed double, the double
    EXPECT_EQ(p0.cubeDecisions, 3);
    EXPECT_NEAR(p0.totalLoss, (taken.doubleTake - taken.doublePass) + (owned.best() - owned.noDouble), 1e-12);
    EXPECT_DOUBLE_EQ(p0.cubeLoss, p0.totalLoss);
    ASSERT_EQ(p0.worst.size(), 2u);
    EXPECT_EQ(p0.worst[0].played, "Takes");
    EXPECT_EQ(p0.worst[0].better, "Drops");
    EXPECT_EQ(p0.worst[0].turn, 2);
    EXPECT_TRUE(p0.worst[0].cube);
    EXPECT_EQ(p0.worst[1].played, "No double");
    EXPECT_EQ(p0.worst[1].better, "Doubles => 4");
    EXPECT_EQ(p0.worst[1].turn, 2);

    // Player 1's double and drop were right.
    EXPECT_EQ(p1.decisions, 2);
    EXPECT_EQ(p1.cubeDecisions, 2);
    EXPECT_EQ(p1.totalLoss, 0.0);
    EXPECT_TRUE(p1.worst.empty());
}
