// Rollouts against values known exactly; the labeller, its file and its resumption; the supervised fit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ai/neural_net.h"
#include "coach/arena.h"
#include "coach/label.h"
#include "coach/pubeval.h"
#include "coach/rollout.h"
#include "support/program_folder.h"

using namespace kv2;
using kv2::testing::siblingProgram;
using kv2::testing::dataFolder;

namespace {

Position race(std::initializer_list<std::pair<int, int>> black, std::initializer_list<std::pair<int, int>> white)
{
    Position p;
    int b = 0, w = 0;
    for (auto [point, n] : black) {
        p.pointCount[point] = static_cast<uint8_t>(n);
        p.pointOwner[point] = Black;
        b += n;
    }
    for (auto [point, n] : white) {
        p.pointCount[point] = static_cast<uint8_t>(n);
        p.pointOwner[point] = White;
        w += n;
    }
    p.offBlack = static_cast<uint8_t>(15 - b);
    p.offWhite = static_cast<uint8_t>(15 - w);
    return p;
}

// The exact cubeless value, for the side to roll, of a race in which both
// sides play as level 3 does: every roll's play taken from the same player
// the rollout uses, averaged over the 36 rolls, down to the last checker.
class ExactRace {
public:
    explicit ExactRace(const NeuralNets& nets)
    {
        EvalOptions o;
        o.level = 3;
        player_ = std::make_unique<LevelPlayer>(nets, o, "level3");
    }

    double value(const Position& pos)
    {
        const std::string key(reinterpret_cast<const char*>(&pos), sizeof pos);
        auto it = memo_.find(key);
        if (it != memo_.end()) return it->second;
        double sum = 0.0;
        for (int a = 1; a <= 6; ++a) {
            for (int b = a; b <= 6; ++b) {
                TurnInfo info;
                info.ownRolls = info.opponentRolls = 8;
                Position after;
                if (!player_->play(pos, a, b, info, after)) after = pos;
                const double v = after.offBlack == 15 ? pointsForWin(after) : -value(normalized(mirrored(after)));
                sum += (a == b ? 1.0 : 2.0) * v;
            }
        }
        return memo_[key] = sum / 36.0;
    }

private:
    std::unique_ptr<LevelPlayer> player_;
    std::map<std::string, double> memo_;
};

std::string fileBytes(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string bytes;
    if (!f) return bytes;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        path = std::filesystem::temp_directory_path() /
               ("kv2_label_" + std::to_string(std::random_device{}()) + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

}  // namespace

TEST(Rollout, FirstTwoRollsAreStratified)
{
    for (uint64_t seed : {1ull, 977ull}) {
        std::set<int> first, pairs;
        for (int t = 0; t < 1296; ++t) {
            int a, b, c, d;
            rolloutDice(seed, t, 0, a, b);
            rolloutDice(seed, t, 1, c, d);
            if (t < 36) first.insert(6 * a + b);
            pairs.insert(((6 * a + b) * 64) + 6 * c + d);
        }
        EXPECT_EQ(first.size(), 36u) << "every first roll once in the first 36 trials";
        EXPECT_EQ(pairs.size(), 1296u) << "every pair of first and second rolls once in 1296 trials";
    }
}

// One checker each: Black's on its six point, White's on its one point.
// Black misses with 1-1, 2-1, 3-1, 4-1 and 3-2 (9 of 36), and then White
// surely bears off: Black's equity is 27/36 - 9/36 = 0.5 exactly, since the
// first roll runs through all 36 once. Black on its two point always wins.
TEST(Rollout, OneCheckerEachSideIsExact)
{
    auto nets = std::make_unique<NeuralNets>();
    ASSERT_TRUE(loadNets(*nets, dataFolder()));
    Rollout rollout(*nets);
    const Position sixPoint = race({{6, 1}}, {{24, 1}});
    const Position twoPoint = race({{2, 1}}, {{24, 1}});
    struct Case {
        Position pos;
        int depth;
        bool vr;
        double equity;
    } cases[] = {
        {sixPoint, 0, false, 0.5}, {sixPoint, 0, true, 0.5}, {sixPoint, 2, false, 0.5},
        {sixPoint, 2, true, 0.5},  {twoPoint, 0, true, 1.0}, {twoPoint, 1, false, 1.0},
    };
    for (const Case& c : cases) {
        RolloutSettings s;
        s.trials = 36;
        s.depth = c.depth;
        s.varianceReduction = c.vr;
        s.seed = 5;
        const RolloutResult r = rollout.run(c.pos, s);
        EXPECT_NEAR(r.equity, c.equity, 1e-12) << "depth " << c.depth << " vr " << c.vr;
        EXPECT_EQ(r.trials, 36);
    }
}

// A small race without contact, against its exact value under level 3's own
// plays: the estimate lies within a few standard errors, and the variance
// reduction makes that error smaller for the same number of trials.
TEST(Rollout, RaceMatchesTheExactValue)
{
    auto nets = std::make_unique<NeuralNets>();
    ASSERT_TRUE(loadNets(*nets, dataFolder()));
    Rollout rollout(*nets);
    ExactRace exact(*nets);
    const Position positions[] = {
        race({{6, 2}, {4, 1}}, {{19, 1}, {22, 2}}),
        race({{5, 2}, {2, 1}}, {{20, 3}}),
        race({{6, 1}, {3, 1}, {1, 1}}, {{19, 2}, {24, 1}}),
    };
    for (const Position& pos : positions) {
        const double truth = exact.value(pos);
        RolloutSettings plain;
        plain.trials = 360;
        plain.seed = 11;
        plain.varianceReduction = false;
        RolloutSettings reduced = plain;
        reduced.varianceReduction = true;
        const RolloutResult a = rollout.run(pos, plain);
        const RolloutResult b = rollout.run(pos, reduced);
        EXPECT_GT(a.stdError, 0.0);
        EXPECT_LT(std::fabs(a.equity - truth), 4 * a.stdError + 1e-9) << "exact " << truth << ", plain " << a.equity;
        EXPECT_LT(std::fabs(b.equity - truth), 4 * b.stdError + 1e-9) << "exact " << truth << ", reduced " << b.equity;
        EXPECT_LT(b.stdError, a.stdError);
    }
}

TEST(Label, RecordsRoundTripAndImpossibleOnesAreRefused)
{
    LabelRecord r;
    r.pos = startingPosition();
    r.pos.pointCount[13] = 4;
    r.pos.pointCount[7] = 1;  // a Black checker moved 13/7
    r.pos.pointOwner[7] = Black;
    r.game = 123456789;
    r.value = -0.3125f;
    r.stdError = 0.0078125f;
    unsigned char bytes[LabelRecordSize];
    encodeLabel(r, bytes);
    LabelRecord back;
    ASSERT_TRUE(decodeLabel(bytes, back));
    EXPECT_TRUE(samePosition(back.pos, r.pos));
    EXPECT_EQ(back.game, r.game);
    EXPECT_EQ(back.value, r.value);
    EXPECT_EQ(back.stdError, r.stdError);

    struct Bad {
        const char* what;
        size_t offset;
        unsigned char byte;
    } bad[] = {
        {"sixteen checkers on a point", 6, 16},
        {"an owner byte beyond White", 25 + 6, 2},
        {"a checker on point 0", 0, 1},
        {"a value above 1", 58 + 3, 0x40},  // 2.x as a float
        {"a negative standard error", 62 + 3, 0xBF},
    };
    for (const Bad& b : bad) {
        unsigned char copy[LabelRecordSize];
        std::memcpy(copy, bytes, sizeof copy);
        copy[b.offset] = b.byte;
        EXPECT_FALSE(decodeLabel(copy, back)) << b.what;
    }
}

// A stop in the middle of a write leaves part of a record: it is cut off,
// and the labeller continues with the last game after the positions of it
// already in the file.
TEST(Label, ResumeCutsATornRecordAndContinuesTheLastGame)
{
    TempDir dir;
    const std::string path = (dir.path / "labels.bin").string();
    LabelResume resume;
    ASSERT_TRUE(prepareLabelFile(path, 40, resume));
    EXPECT_EQ(resume.records, 0u);
    EXPECT_EQ(resume.game, 40u);
    EXPECT_EQ(resume.skipItems, 0u);

    LabelRecord r;
    r.pos = startingPosition();
    for (uint32_t game : {40u, 40u, 41u, 43u, 43u, 43u}) {
        r.game = game;
        ASSERT_TRUE(appendLabel(path, r));
    }
    {
        std::FILE* f = std::fopen(path.c_str(), "ab");
        ASSERT_NE(f, nullptr);
        std::fwrite("torn rec", 1, 8, f);
        std::fclose(f);
    }
    ASSERT_TRUE(prepareLabelFile(path, 0, resume));
    EXPECT_EQ(std::filesystem::file_size(path), 6 * LabelRecordSize);
    EXPECT_EQ(resume.records, 6u);
    EXPECT_EQ(resume.game, 43u);
    EXPECT_EQ(resume.skipItems, 3u);
    std::vector<LabelRecord> all;
    ASSERT_TRUE(readLabels(path, all));
    EXPECT_EQ(all.size(), 6u);

    // A last record that cannot be a position is not continued after.
    {
        std::FILE* f = std::fopen(path.c_str(), "ab");
        unsigned char junk[LabelRecordSize];
        std::memset(junk, 0xFF, sizeof junk);
        std::fwrite(junk, 1, sizeof junk, f);
        std::fclose(f);
    }
    EXPECT_FALSE(prepareLabelFile(path, 0, resume));
}

// The positions of a game come in a fixed order (what resuming relies on),
// all with contact, in pairs rolled out on the same dice.
TEST(Label, GamesOfferTheSamePositionsEveryTime)
{
    auto nets = std::make_unique<NeuralNets>();
    ASSERT_TRUE(loadNets(*nets, dataFolder()));
    LabelSettings s;
    std::vector<LabelItem> first, again;
    for (uint64_t g = 0; g < 20; ++g) labelItemsOfGame(*nets, s, g, first);
    for (uint64_t g = 0; g < 20; ++g) labelItemsOfGame(*nets, s, g, again);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size() % 2, 0u);
    ASSERT_EQ(first.size(), again.size());
    for (size_t k = 0; k < first.size(); ++k) {
        EXPECT_EQ(std::memcmp(&first[k].pos, &again[k].pos, sizeof(Position)), 0);
        EXPECT_EQ(first[k].rolloutSeed, again[k].rolloutSeed);
        EXPECT_FALSE(noContact(first[k].pos));
    }
    for (size_t k = 0; k < first.size(); k += 2) {
        EXPECT_EQ(first[k].rolloutSeed, first[k + 1].rolloutSeed);
        EXPECT_FALSE(samePosition(first[k].pos, first[k + 1].pos));
    }
}

// Stopped after a few positions, with part of a record written, and started
// again, the labeller writes exactly what one uninterrupted run writes; with
// other settings it refuses to continue the folder.
TEST(Label, CommandResumesExactlyAfterAStop)
{
    TempDir dir;
    const std::string base = dir.path.string() + "/";
    auto run = [&](const std::string& out, int positions, const std::string& extra = "") {
        const std::string cmd = siblingProgram("kv2-ai") + " label --out " + base + out + " --net-dir " + dataFolder() +
                                " --trials 3 --depth 3 --seed 4 --positions " + std::to_string(positions) + extra +
                                " > /dev/null 2>&1";
        return std::system(cmd.c_str());
    };
    ASSERT_EQ(run("whole", 7), 0);
    ASSERT_EQ(run("parts", 4), 0);
    {
        std::FILE* f = std::fopen((base + "parts/labels.bin").c_str(), "ab");
        ASSERT_NE(f, nullptr);
        std::fwrite("half a record", 1, 13, f);
        std::fclose(f);
    }
    ASSERT_EQ(run("parts", 3), 0);
    const std::string whole = fileBytes(base + "whole/labels.bin");
    EXPECT_EQ(whole.size(), 7 * LabelRecordSize);
    EXPECT_EQ(fileBytes(base + "parts/labels.bin"), whole);
    EXPECT_NE(run("parts", 1, " --depth 4"), 0);
    EXPECT_EQ(fileBytes(base + "parts/labels.bin"), whole);
}

// train --supervised, on labels whose values come from a known change of the
// committed nets (output weights halved): the fitted nets come closer to the
// values of held-out games they never saw.
// Labels of 60 games whose values are those of `teacher`, written to `path`.
static std::vector<LabelRecord> teacherLabels(const NeuralNets& nets, const NeuralNets& teacher, const std::string& path)
{
    std::vector<LabelRecord> records;
    LabelSettings s;
    for (uint64_t g = 0; g < 60; ++g) {
        std::vector<LabelItem> items;
        labelItemsOfGame(nets, s, g, items);
        for (const LabelItem& item : items) {
            LabelRecord r;
            r.pos = item.pos;
            r.game = static_cast<uint32_t>(g);
            r.value = static_cast<float>(netOutput(teacher, item.pos));
            records.push_back(r);
            EXPECT_TRUE(appendLabel(path, r));
        }
    }
    return records;
}

TEST(Label, SupervisedFitLowersTheHeldOutError)
{
    auto nets = std::make_unique<NeuralNets>();
    ASSERT_TRUE(loadNets(*nets, dataFolder()));
    auto teacher = std::make_unique<NeuralNets>(*nets);
    for (double& v : teacher->V1) v *= 0.5;
    for (double& v : teacher->V2) v *= 0.5;
    TempDir dir;
    const std::string labels = (dir.path / "labels.bin").string();
    const std::vector<LabelRecord> records = teacherLabels(*nets, *teacher, labels);
    std::vector<RefineSample> fit, check;
    splitLabels(records, 0.2, fit, check);
    ASSERT_GT(check.size(), 20u);
    ASSERT_GT(fit.size(), 2 * check.size());
    const std::string out = (dir.path / "fitted").string();
    const std::string cmd = siblingProgram("kv2-ai") + " train --supervised " + labels + " --init " + dataFolder() + " --out " + out +
                            " --holdout 0.2 --epochs 3 > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    auto fitted = std::make_unique<NeuralNets>();
    ASSERT_TRUE(loadNets(*fitted, out));
    const double before = meanSquaredError(*nets, check), after = meanSquaredError(*fitted, check);
    EXPECT_LT(after, 0.7 * before) << before << " -> " << after;
}

// The decisions of a label file: positions 2k and 2k + 1 of each game, with
// the first's value less the second's. Fitted by their differences only, the
// nets rank held-out decisions more like the teacher (here: nets whose first
// layer is changed, so the ranking itself differs, not only the scale).
TEST(Label, PairsAreEachDecisionsTwoPositionsAndTheirFitFollowsTheDifferences)
{
    auto nets = std::make_unique<NeuralNets>();
    ASSERT_TRUE(loadNets(*nets, dataFolder()));
    auto teacher = std::make_unique<NeuralNets>(*nets);
    for (int i = 0; i < NetInputs; ++i)
        for (int h = 0; h < Net1Hidden; h += 3) teacher->W1[i][h] *= 0.3;
    for (int i = 0; i < NetInputs; ++i)
        for (int h = 0; h < Net2Hidden; h += 3) teacher->W2[i][h] *= 0.3;
    TempDir dir;
    const std::string labels = (dir.path / "labels.bin").string();
    const std::vector<LabelRecord> records = teacherLabels(*nets, *teacher, labels);

    std::vector<LabelPair> fit, check;
    splitLabelPairs(records, 0.2, fit, check);
    ASSERT_GT(check.size(), 10u);
    size_t pairs = 0;
    for (size_t i = 0; i < records.size();) {
        size_t end = i;
        while (end < records.size() && records[end].game == records[i].game) ++end;
        EXPECT_EQ((end - i) % 2, 0u) << "a game's positions come in decisions of two";
        pairs += (end - i) / 2;
        i = end;
    }
    ASSERT_EQ(fit.size() + check.size(), pairs);
    const LabelPair& first = fit.empty() || !samePosition(fit[0].chosen, records[0].pos) ? check[0] : fit[0];
    EXPECT_TRUE(samePosition(first.chosen, records[0].pos));
    EXPECT_TRUE(samePosition(first.other, records[1].pos));
    EXPECT_FLOAT_EQ(first.difference, records[0].value - records[1].value);

    const std::string out = (dir.path / "fitted").string();
    const std::string fitCommand = siblingProgram("kv2-ai") + " train --supervised " + labels + " --init " +
                                     dataFolder() +
                                     " --objective pairs --alpha 2 --alpha-hidden 6 --holdout 0.2 --epochs 4";
    ASSERT_EQ(std::system((fitCommand + " --out " + out + " > /dev/null 2>&1").c_str()), 0);
    auto fitted = std::make_unique<NeuralNets>();
    ASSERT_TRUE(loadNets(*fitted, out));
    const PairError before = pairError(*nets, check), after = pairError(*fitted, check);
    EXPECT_LT(after.meanSquared, 0.85 * before.meanSquared) << before.meanSquared << " -> " << after.meanSquared;

    // With an anchor the values stay nearer their labels than a fit of the
    // differences alone leaves them, and the differences still improve.
    const std::string anchored = (dir.path / "anchored").string();
    ASSERT_EQ(std::system((fitCommand + " --out " + anchored + " --anchor 0.1 > /dev/null 2>&1").c_str()), 0);
    auto withAnchor = std::make_unique<NeuralNets>();
    ASSERT_TRUE(loadNets(*withAnchor, anchored));
    std::vector<RefineSample> fitValues, checkValues;
    splitLabels(records, 0.2, fitValues, checkValues);
    EXPECT_LT(meanSquaredError(*withAnchor, checkValues), meanSquaredError(*fitted, checkValues));
    EXPECT_LT(pairError(*withAnchor, check).meanSquared, 0.85 * before.meanSquared);
}
