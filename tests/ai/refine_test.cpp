// Refinement: sampled positions and their looked-ahead values, the sample
// file, the supervised fit, and the resumable "kv2-ai samples" command.
#include "coach/refine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "coach/pubeval.h"
#include "coach/trainer.h"
#include "support/program_folder.h"

using namespace kv2;
using kv2::testing::siblingProgram;

namespace {

std::unique_ptr<NeuralNets> randomNets(uint64_t seed)
{
    TrainerSettings s;
    s.seed = seed;
    s.hiddenInitScale = 0.7;
    Trainer t(s);
    t.initialise();
    return std::make_unique<NeuralNets>(t.nets());
}

bool samePositionBytes(const Position& a, const Position& b) { return std::memcmp(&a, &b, sizeof(Position)) == 0; }

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(Refine, SamplesAreLookedAheadValuesOfPositionsFromSelfPlay)
{
    auto nets = randomNets(3);
    SampleSettings s;
    s.seed = 5;
    // Games between random nets run to hundreds of plies: score few of them.
    s.chosenContact = 0.05;
    s.chosenRace = 0.2;
    s.alternative = 0.05;
    std::vector<RefineSample> one = makeSamples(*nets, s, 10, 3, 1);
    std::vector<RefineSample> two = makeSamples(*nets, s, 10, 3, 2);
    ASSERT_GT(one.size(), 20u);
    ASSERT_EQ(one.size(), two.size());  // the same games whatever the threads
    Trainer check{TrainerSettings{}};
    check.nets() = *nets;
    bool sawRace = false;
    for (size_t i = 0; i < one.size(); ++i) {
        ASSERT_TRUE(samePositionBytes(one[i].pos, two[i].pos)) << i;
        EXPECT_EQ(one[i].target, two[i].target) << i;
        EXPECT_FLOAT_EQ(one[i].target, static_cast<float>(check.expectedValue(one[i].pos))) << i;
        EXPECT_LT(one[i].pos.offBlack, 15);  // no finished game is scored
        sawRace = sawRace || noContact(one[i].pos);
    }
    EXPECT_TRUE(sawRace);
    // Other dice, other positions.
    s.seed = 6;
    std::vector<RefineSample> other = makeSamples(*nets, s, 10, 3, 1);
    EXPECT_FALSE(other.size() == one.size() && samePositionBytes(other[5].pos, one[5].pos));
}

TEST(Refine, SampleFileRoundTripsAndRejectsDamage)
{
    auto nets = randomNets(4);
    std::vector<RefineSample> samples = makeSamples(*nets, SampleSettings{}, 0, 3, 1);
    ASSERT_FALSE(samples.empty());
    const std::string path = ::testing::TempDir() + "refine_roundtrip.bin";
    std::filesystem::remove(path);
    ASSERT_TRUE(appendSamples(path, samples));
    ASSERT_TRUE(appendSamples(path, samples));
    {
        std::ofstream torn(path, std::ios::binary | std::ios::app);
        torn.write("\x01\x02\x03", 3);  // a record cut short by a stop
    }
    std::vector<RefineSample> back;
    ASSERT_TRUE(readSamples(path, back));
    ASSERT_EQ(back.size(), 2 * samples.size());
    for (size_t i = 0; i < back.size(); ++i) {
        const RefineSample& want = samples[i % samples.size()];
        EXPECT_TRUE(samePositionBytes(back[i].pos, want.pos)) << i;
        EXPECT_EQ(back[i].target, want.target) << i;
    }

    unsigned char record[SampleRecordSize];
    encodeSample(samples[0], record);
    RefineSample decoded;
    EXPECT_TRUE(decodeSample(record, decoded));
    struct Damage {
        const char* what;
        int byte;
        unsigned char value;
    };
    const Damage damages[] = {
        {"a sixteenth checker on the bar", 50, static_cast<unsigned char>(record[50] + 1)},
        {"an owner that is no side", 25 + 12, 7},
        {"a target beyond a backgammon", 57, 0x7f},  // about 3.4e38
        {"a target that is not a number", 57, 0xff},
    };
    for (const Damage& d : damages) {
        unsigned char bad[SampleRecordSize];
        std::memcpy(bad, record, sizeof bad);
        bad[d.byte] = d.value;
        if (d.byte == 57) bad[56] = 0xff;
        EXPECT_FALSE(decodeSample(bad, decoded)) << d.what;
    }
}

TEST(Refine, FittingMovesTheNetsTowardTheTargets)
{
    auto nets = randomNets(8);
    std::vector<RefineSample> samples = makeSamples(*nets, SampleSettings{}, 0, 20, 2);
    ASSERT_GT(samples.size(), 200u);
    // Targets from other nets, so that the fitted nets have something to learn.
    auto teacher = randomNets(9);
    Trainer scorer{TrainerSettings{}};
    scorer.nets() = *teacher;
    for (RefineSample& s : samples) s.target = static_cast<float>(scorer.expectedValue(s.pos));
    Trainer student{TrainerSettings{}};
    student.nets() = *nets;
    const double before = meanSquaredError(student.nets(), samples);
    for (int e = 0; e < 5; ++e) fitEpoch(student, samples, 0.05, 0.15, 1, e);
    const double after = meanSquaredError(student.nets(), samples);
    EXPECT_LT(after, before * 0.5) << before << " -> " << after;
}

TEST(Refine, SamplesCommandResumesExactlyAfterAStop)
{
    // Per process: test runs of several builds may share the temporary folder.
    const std::string dir = ::testing::TempDir() + "refine_cmd_" + std::to_string(::getpid()) + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "nets");
    ASSERT_TRUE(saveNets(*randomNets(12), dir + "nets"));
    auto run = [&](const std::string& out, int games) {
        const std::string cmd = siblingProgram("kv2-ai") + " samples --net-dir " + dir + "nets --out " + dir + out +
                                " --seed 3 --chunk 2 --threads 2 --games " + std::to_string(games) + " > /dev/null";
        return std::system(cmd.c_str());
    };
    ASSERT_EQ(run("whole.bin", 6), 0);
    // Stopped after four games, with part of a chunk already appended but
    // not recorded in the side file.
    ASSERT_EQ(run("parts.bin", 4), 0);
    {
        std::ofstream extra(dir + "parts.bin", std::ios::binary | std::ios::app);
        extra << std::string(3 * SampleRecordSize + 7, 'x');
    }
    ASSERT_EQ(run("parts.bin", 6), 0);
    const std::string whole = fileBytes(dir + "whole.bin");
    EXPECT_GT(whole.size(), 10 * SampleRecordSize);
    EXPECT_EQ(fileBytes(dir + "parts.bin"), whole);
    EXPECT_EQ(fileBytes(dir + "parts.bin.state"), fileBytes(dir + "whole.bin.state"));
    std::filesystem::remove_all(dir);
}
