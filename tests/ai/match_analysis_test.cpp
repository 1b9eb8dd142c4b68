// The analysis of a recorded match: an evaluator judging its own plays finds
// nothing lost, and the weak level loses far more than the strong one.
#include "ai/match_analysis.h"

#include <gtest/gtest.h>

#include <memory>

#include "ai/neural_net.h"
#include "coach/match_play.h"
#include "storage/mat_file.h"
#include "support/program_folder.h"

using namespace kv2;
using kv2::testing::dataFolder;

namespace {

MatchRecord played(const NeuralNets& nets, const char* a, const char* b, int points, int games, uint64_t seed)
{
    auto pa = makePlayer(a, nets);
    auto pb = makePlayer(b, nets);
    MatchSettings s;
    s.matchLength = points;
    s.games = games;
    s.seed = seed;
    // Analysed as it reads back from its file, lines and all.
    const MatReadResult read = readMatText(formatMatFile(playMatch(*pa, *pb, s)));
    EXPECT_TRUE(read.record) << read.error;
    return read.record ? *read.record : MatchRecord();
}

}  // namespace

TEST(MatchAnalysis, TheNetworksLoseNothingByTheirOwnJudgement)
{
    auto nets = std::make_unique<NeuralNets>();
    ASSERT_TRUE(loadNets(*nets, dataFolder()));
    // "net" plays the candidate with the highest network output, the judge's measure.
    const MatchRecord record = played(*nets, "net", "net", 0, 8, 11);
    NetPlayJudge judge(*nets);
    const MatchAnalysis analysis = analyseMatch(record, judge);
    ASSERT_TRUE(analysis.problem.empty()) << analysis.problem;
    for (const PlayerAnalysis& p : analysis.players) {
        EXPECT_GT(p.decisions, 50);
        EXPECT_EQ(p.totalLoss, 0.0);
        EXPECT_EQ(p.errors, 0);
        EXPECT_TRUE(p.worst.empty());
    }
}

TEST(MatchAnalysis, TheWeakLevelLosesMoreAndItsWorstPlaysAreNamed)
{
    auto nets = std::make_unique<NeuralNets>();
    ASSERT_TRUE(loadNets(*nets, dataFolder()));
    const MatchRecord record = played(*nets, "level1", "level3", 0, 8, 4);
    NetPlayJudge judge(*nets);
    const MatchAnalysis analysis = analyseMatch(record, judge);
    ASSERT_TRUE(analysis.problem.empty()) << analysis.problem;
    const PlayerAnalysis &weak = analysis.players[0], &strong = analysis.players[1];
    EXPECT_GT(weak.averageMillipoints(), 3 * strong.averageMillipoints());
    EXPECT_GE(weak.errors, weak.blunders);
    EXPECT_GT(weak.blunders, strong.blunders);
    ASSERT_EQ(weak.worst.size(), 3u);
    EXPECT_GE(weak.worst[0].loss, weak.worst[1].loss);
    EXPECT_GE(weak.worst[1].loss, weak.worst[2].loss);
    EXPECT_GE(weak.worst[0].loss, kBlunderLoss);
    EXPECT_GT(weak.worst[0].line, 0);
    EXPECT_NE(weak.worst[0].played, weak.worst[0].better);
    EXPECT_EQ(weak.worst[0].played.substr(0, 3), weak.worst[0].better.substr(0, 3));  // the same roll
}
