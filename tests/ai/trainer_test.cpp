#include "coach/trainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include "coach/arena.h"
#include "ai/heuristics.h"

using namespace kv2;

namespace {

double maxDifference(const NeuralNets& a, const NeuralNets& b)
{
    const double* pa = &a.W1[0][0];
    const double* pb = &b.W1[0][0];
    double worst = 0.0;
    auto cmp = [&worst](const double* x, const double* y, size_t n) {
        for (size_t k = 0; k < n; ++k) worst = std::max(worst, std::fabs(x[k] - y[k]));
    };
    cmp(pa, pb, NetInputs * Net1Hidden);
    cmp(a.V1, b.V1, Net1Hidden);
    cmp(&a.W2[0][0], &b.W2[0][0], NetInputs * Net2Hidden);
    cmp(a.V2, b.V2, Net2Hidden);
    return worst;
}

TrainerSettings testSettings()
{
    TrainerSettings s;
    s.seed = 11;
    s.alpha = 1.0;
    s.alphaHidden = 3.0;
    return s;
}

}  // namespace

TEST(Trainer, IncrementalJudgingChoosesLikeFullForwardPasses)
{
    TrainerSettings exact = testSettings();
    exact.exactForward = true;
    Trainer a(exact), b(testSettings());
    a.initialise();
    b.initialise();
    for (uint64_t g = 0; g < 30; ++g) {
        int pa = a.trainGame(g);
        int pb = b.trainGame(g);
        ASSERT_EQ(pa, pb) << "game " << g;  // same plays, so the same game length
    }
    EXPECT_LT(maxDifference(a.nets(), b.nets()), 1e-9);
}

TEST(Trainer, ResumingFromSavedWeightsContinuesExactly)
{
    auto dir = std::filesystem::temp_directory_path() / ("kv2_trainer_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    Trainer straight(testSettings());
    straight.initialise();
    for (uint64_t g = 0; g < 12; ++g) straight.trainGame(g);

    Trainer first(testSettings());
    first.initialise();
    for (uint64_t g = 0; g < 7; ++g) first.trainGame(g);
    ASSERT_TRUE(saveNets(first.nets(), dir.string()));
    Trainer resumed(testSettings());
    ASSERT_TRUE(loadNets(resumed.nets(), dir.string() + "/"));
    for (uint64_t g = 7; g < 12; ++g) resumed.trainGame(g);
    EXPECT_EQ(maxDifference(straight.nets(), resumed.nets()), 0.0);
    std::filesystem::remove_all(dir);
}

TEST(Trainer, PairedGamesLearnTheSameInAThreadAndResumeExactly)
{
    // Pairs played one after the other and with the second game in a thread
    // give identical weights; a run stopped after a pair and resumed from
    // its saved weights ends where the straight run ends.
    auto dir = std::filesystem::temp_directory_path() / ("kv2_pairs_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    Trainer sequential(testSettings()), threaded(testSettings()), first(testSettings()), resumed(testSettings());
    for (Trainer* t : {&sequential, &threaded, &first}) t->initialise();
    int pliesSequential = 0, pliesThreaded = 0;
    for (uint64_t g = 0; g < 12; g += 2) {
        pliesSequential += sequential.trainPair(g, false);
        pliesThreaded += threaded.trainPair(g, true);
    }
    EXPECT_EQ(pliesSequential, pliesThreaded);
    EXPECT_EQ(maxDifference(sequential.nets(), threaded.nets()), 0.0);

    for (uint64_t g = 0; g < 6; g += 2) first.trainPair(g, true);
    ASSERT_TRUE(saveNets(first.nets(), dir.string()));
    ASSERT_TRUE(loadNets(resumed.nets(), dir.string() + "/"));
    for (uint64_t g = 6; g < 12; g += 2) resumed.trainPair(g, true);
    EXPECT_EQ(maxDifference(threaded.nets(), resumed.nets()), 0.0);

    // The second game of a pair is played before the first one's lessons
    // are learnt, so pairs are not the same as single games.
    Trainer single(testSettings());
    single.initialise();
    for (uint64_t g = 0; g < 12; ++g) single.trainGame(g);
    EXPECT_GT(maxDifference(single.nets(), threaded.nets()), 0.0);
    std::filesystem::remove_all(dir);
}

TEST(Trainer, ScheduleDecaysToItsFloors)
{
    TrainerSettings s;
    s.alpha = 1.0;
    s.alphaHidden = 2.0;
    s.halfLife = 1000;
    s.alphaFloor = 0.1;
    s.lambda = 0.7;
    s.lambdaFloor = 0.2;
    Schedule start = scheduleAt(s, 0), half = scheduleAt(s, 1000), late = scheduleAt(s, 1e9);
    EXPECT_DOUBLE_EQ(start.alpha, 1.0);
    EXPECT_DOUBLE_EQ(start.lambda, 0.7);
    EXPECT_DOUBLE_EQ(half.alphaHidden, 1.0);
    EXPECT_DOUBLE_EQ(late.alpha, 0.1);
    EXPECT_NEAR(late.lambda, 0.2, 1e-6);
}

TEST(Trainer, AHundredGamesBeatRandomPlay)
{
    Trainer t(testSettings());
    t.initialise();
    for (uint64_t g = 0; g < 120; ++g) t.trainGame(g);
    NetPlayer net(t.nets());
    RandomPlayer random;
    ArenaStats s = runDuplicate(net, random, 5, 0, 100);
    EXPECT_GT(s.ppg(), 1.5) << s.ppg();
}

TEST(Trainer, ExpectedValueAveragesTheOpponentsRolls)
{
    Trainer t(testSettings());  // all weights 0: only finished games have a value
    Position pos;
    pos.pointCount[10] = 15;
    pos.pointOwner[10] = Black;
    pos.pointCount[24] = 1;  // White's last checker, one pip from home
    pos.pointOwner[24] = White;
    pos.offWhite = 14;
    EXPECT_DOUBLE_EQ(t.expectedValue(pos), -2.0 / 3.0);  // every roll wins White a gammon
    pos.pointCount[10] = 14;
    pos.offBlack = 1;
    EXPECT_DOUBLE_EQ(t.expectedValue(pos), -1.0 / 3.0);
    pos.pointCount[24] = 0;
    pos.pointCount[23] = 1;  // two pips: every roll still bears it off
    pos.pointOwner[23] = White;
    EXPECT_DOUBLE_EQ(t.expectedValue(pos), -1.0 / 3.0);
    pos.pointCount[23] = 0;
    pos.pointCount[13] = 1;  // twelve pips: only 3-3, 4-4, 5-5 and 6-6 get it off
    pos.pointOwner[13] = White;
    EXPECT_DOUBLE_EQ(t.expectedValue(pos), -(4.0 / 36.0) / 3.0);
}

TEST(Trainer, BackpropFloorLetsUnitsWithTinyOutputWeightsLearn)
{
    // Unit 0 has all but lost its output weight, unit 1 has a large one. With
    // the floor, unit 0's first-layer step is the one it would get with an
    // output weight of the floor; unit 1's step is untouched.
    TrainerSettings plain = testSettings();
    TrainerSettings floored = testSettings();
    floored.backpropFloor = 0.1;
    Trainer a(plain), b(floored);
    a.initialise();
    a.nets().V1[0] = -1e-4;
    a.nets().V1[1] = 0.5;
    b.nets() = a.nets();
    auto before = std::make_unique<NeuralNets>(a.nets());
    Position pos = startingPosition();
    a.fitStep(pos, 0.9, 0.1, 0.3);
    b.fitStep(pos, 0.9, 0.1, 0.3);
    for (int unit : {0, 1}) {
        double changeA = 0.0, changeB = 0.0;
        for (int i = 0; i < NetInputs; ++i) {
            changeA += std::fabs(a.nets().W1[i][unit] - before->W1[i][unit]);
            changeB += std::fabs(b.nets().W1[i][unit] - before->W1[i][unit]);
        }
        ASSERT_GT(changeA, 0.0) << unit;
        const double ratio = unit == 0 ? 0.1 / 1e-4 : 1.0;
        EXPECT_NEAR(changeB / changeA, ratio, ratio * 1e-9) << unit;
    }
    // The output weights themselves learn as before.
    EXPECT_EQ(a.nets().V1[0], b.nets().V1[0]);
}

TEST(Trainer, CrossEntropyStepsDropOnlyTheOutputSlope)
{
    // A net that already judges the position a near-sure win: the squared
    // error's step is damped by 1 - y^2, the cross-entropy's is not, and
    // every weight's step differs by exactly that factor.
    TrainerSettings squared = testSettings();
    TrainerSettings entropy = testSettings();
    entropy.crossEntropy = true;
    Trainer a(squared), b(entropy);
    a.initialise();
    const Position pos = startingPosition();
    alignas(64) double input[NetInputs];
    fillNetInput(pos, input);
    NetActivations act;
    // Scale the output weights so that the output sum is 2.9 (y about 0.9).
    const double y0 = forwardNet(a.nets(), netFor(pos), input, act);
    const double scale = 2.9 / (2.0 * std::atanh(y0));
    for (double& v : a.nets().V1) v *= scale;
    const double y = forwardNet(a.nets(), netFor(pos), input, act);
    ASSERT_NEAR(y, std::tanh(1.45), 1e-9);
    b.nets() = a.nets();
    auto before = std::make_unique<NeuralNets>(a.nets());
    const double target = -1.0;
    a.fitStep(pos, target, 0.1, 0.3);
    b.fitStep(pos, target, 0.1, 0.3);
    const double factor = 1.0 / (1.0 - y * y);
    for (int h = 0; h < Net1Hidden; h += 9) {
        const double dA = a.nets().V1[h] - before->V1[h];
        const double dB = b.nets().V1[h] - before->V1[h];
        ASSERT_NE(dA, 0.0) << h;
        EXPECT_NEAR(dB / dA, factor, factor * 1e-9) << h;
        const double wA = a.nets().W1[0][h] - before->W1[0][h];
        const double wB = b.nets().W1[0][h] - before->W1[0][h];
        EXPECT_NEAR(wB / wA, factor, factor * 1e-6) << h;
    }
}

TEST(Trainer, HeuristicRacesLearnOnlyContactAndTheRaceResult)
{
    // With heuristicRaces every race is left to level 3 and only positions
    // with contact are learnt; the last of them learns the game's result,
    // whichever side won it. Without, races are learnt too.
    auto hasContact = [](const Position& p) {
        PositionFeatures f;
        SideState state;
        computeFeatures(p, Black, f, state);
        return f.contact == 1;
    };
    for (bool races : {false, true}) {
        TrainerSettings s = testSettings();
        s.heuristicRaces = races;
        Trainer t(s);
        t.initialise();
        int noContact = 0, playedOn = 0;
        for (uint64_t g = 0; g < 40; ++g) {
            const int plies = t.trainGame(g);
            const Trainer::GameRecord& r = t.lastGame();
            ASSERT_FALSE(r.learnt.empty());
            const int learnt = static_cast<int>(r.learnt.size());
            for (const Position& p : r.learnt) noContact += hasContact(p) ? 0 : 1;
            if (plies > learnt + 1) ++playedOn;
            // Ply learnt - 1 made the last learnt position, ply plies - 1 won.
            const bool sameSide = (plies - learnt) % 2 == 0;
            const double size = std::fabs(r.lastTarget) * 3.0;
            EXPECT_TRUE(std::fabs(size - 1) < 1e-12 || std::fabs(size - 2) < 1e-12 || std::fabs(size - 3) < 1e-12)
                << "game " << g << " target " << r.lastTarget;
            EXPECT_EQ(r.lastTarget > 0, sameSide) << "game " << g;
        }
        if (races) {
            EXPECT_EQ(noContact, 0);
            EXPECT_GT(playedOn, 10);  // most games end in a race
        } else {
            EXPECT_GT(noContact, 0);
            EXPECT_EQ(playedOn, 0);
        }
    }

    // Each game of a pair has a level-3 player of its own: the thread changes nothing.
    TrainerSettings s = testSettings();
    s.heuristicRaces = true;
    Trainer sequential(s), threaded(s);
    sequential.initialise();
    threaded.initialise();
    for (uint64_t g = 0; g < 10; g += 2) {
        ASSERT_EQ(sequential.trainPair(g, false), threaded.trainPair(g, true));
    }
    EXPECT_EQ(maxDifference(sequential.nets(), threaded.nets()), 0.0);
}
