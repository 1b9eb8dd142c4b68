// The weight files beside the program are read exactly as the trainer wrote
// them: the test decodes the raw files itself, runs a plain forward pass in
// double arithmetic and compares with what the game computes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/candidates.h"
#include "ai/neural_net.h"
#include "engine/random.h"
#include "support/program_folder.h"

using namespace kv2;
using kv2::testing::dataFolder;

namespace {

std::vector<double> readRaw(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> values(bytes.size() / 8);
    for (size_t k = 0; k < values.size(); ++k) {
        uint64_t bits = 0;
        for (int b = 7; b >= 0; --b) bits = (bits << 8) | bytes[8 * k + b];
        std::memcpy(&values[k], &bits, 8);
    }
    return values;
}

// Straightforward forward pass: inputs from the position, one hidden layer,
// tanh(x / 2) as the activation, weights straight from the file layout
// (first layer input-major with `hidden` values per input, then the output weights).
double plainForward(const std::vector<double>& file, int hidden, const Position& pos)
{
    std::vector<double> x;
    auto t = [&x](int n) {
        x.push_back(n == 1 ? 1 : -1);
        x.push_back(n == 2 ? 1 : -1);
        x.push_back(n == 3 ? 1 : -1);
        x.push_back(n >= 4 ? 1 : -1);
    };
    for (int k = 1; k <= 24; ++k) t(pos.count(25 - k, Black));
    for (int k = 1; k <= 24; ++k) t(pos.count(25 - k, White));
    for (int n : {pos.barBlack, pos.barWhite, pos.offBlack, pos.offWhite}) x.push_back(n ? std::sqrt(n) : -1.0);
    double out = 0;
    for (int h = 0; h < hidden; ++h) {
        double sum = 0;
        for (int i = 0; i < 196; ++i) sum += x[i] * file[i * hidden + h];
        out += std::tanh(sum / 2) * file[196 * hidden + h];
    }
    return std::tanh(out / 2);
}

Position put(Position pos, int p, int n, Side s)
{
    pos.pointCount[p] = static_cast<uint8_t>(n);
    pos.pointOwner[p] = s;
    return pos;
}

}  // namespace

TEST(ShippedWeights, GameReadsTheFilesAsWritten)
{
    const std::vector<double> f1 = readRaw(dataFolder() + "nn1.bin");
    const std::vector<double> f2 = readRaw(dataFolder() + "nn2.bin");
    ASSERT_EQ(f1.size(), 196u * 128 + 128) << "nn1.bin missing or incomplete in " << dataFolder();
    ASSERT_EQ(f2.size(), 196u * 48 + 48) << "nn2.bin missing or incomplete in " << dataFolder();
    auto nets = std::make_unique<NeuralNets>();
    ASSERT_TRUE(loadNets(*nets, dataFolder()));

    // Contact positions for net 1, and for net 2 (all Black checkers home
    // while a White checker still waits on Black's side).
    Position opening = startingPosition();
    Position afterRoll = opening;
    afterRoll = put(afterRoll, 8, 2, Black);
    afterRoll = put(afterRoll, 6, 4, Black);
    afterRoll = put(afterRoll, 5, 2, Black);  // 8/5 6/5
    Position hit = opening;
    hit = put(hit, 13, 4, Black);
    hit = put(hit, 1, 1, Black);  // (not a real play; any legal-looking board will do)
    hit.barWhite = 2;
    hit = put(hit, 24, 2, Black);
    Position bearIn;
    bearIn = put(bearIn, 6, 4, Black);
    bearIn = put(bearIn, 5, 4, Black);
    bearIn = put(bearIn, 4, 3, Black);
    bearIn = put(bearIn, 2, 1, Black);
    bearIn.offBlack = 3;
    bearIn = put(bearIn, 3, 1, White);
    bearIn = put(bearIn, 20, 6, White);
    bearIn = put(bearIn, 22, 8, White);
    ASSERT_EQ(netFor(opening), NetChoice::Net1);
    ASSERT_EQ(netFor(bearIn), NetChoice::Net2);

    int distinctScores = 0;
    int lastScore = 0;
    for (const Position& pos : {opening, afterRoll, hit, bearIn}) {
        const bool two = netFor(pos) == NetChoice::Net2;
        const double expected = two ? plainForward(f2, 48, pos) : plainForward(f1, 128, pos);
        const double y = netOutput(*nets, pos);
        EXPECT_NEAR(y, expected, 1e-12);
        const double scaled = 10000 * expected;
        if (std::fabs(scaled - std::floor(scaled) - 0.5) > 1e-6) {
            EXPECT_EQ(netScore(*nets, pos, true), static_cast<int32_t>(std::lround(scaled)));
        }
        distinctScores += netScore(*nets, pos, true) != lastScore;
        lastScore = netScore(*nets, pos, true);
    }
    EXPECT_GE(distinctScores, 3);  // trained weights, not zeros
}

TEST(ShippedWeights, JudgeObviousPositionsSensibly)
{
    auto nets = std::make_unique<NeuralNets>();
    ASSERT_TRUE(loadNets(*nets, dataFolder()));
    // Black has borne off 12 and is about to win a gammon: White still has all
    // checkers, some in Black's home board.
    Position winning;
    winning = put(winning, 1, 3, Black);
    winning.offBlack = 12;
    winning = put(winning, 3, 2, White);
    winning = put(winning, 13, 13, White);
    EXPECT_GT(netOutput(*nets, winning), 0.3);
    // The mirror image: Black is the one far behind.
    EXPECT_LT(netOutput(*nets, mirrored(winning)), -0.3);
}

// The vector paths on real positions: a random game's positions, and their
// mirror images, score the same bits with every path the processor has.
TEST(ShippedWeights, EveryForwardPathScoresRealPositionsAlike)
{
    auto nets = std::make_unique<NeuralNets>();
    ASSERT_TRUE(loadNets(*nets, dataFolder()));
    std::vector<Position> positions;
    SeededRandom rng(31);
    auto list = std::make_unique<CandidateList>();
    Position pos = startingPosition();
    Side side = Black;
    while (positions.size() < 3000) {
        positions.push_back(pos);
        positions.push_back(mirrored(pos));
        collectCandidates(pos, side, rng.random(6) + 1, rng.random(6) + 1, *list);
        if (list->count > 0) pos = list->positions[rng.random(list->count)];
        if (pos.offBlack == 15 || pos.offWhite == 15) pos = startingPosition();
        side = opponent(side);
    }
    const ForwardPath saved = forwardPath();
    ASSERT_TRUE(setForwardPath(ForwardPath::Portable));
    std::vector<double> expected;
    for (const Position& p : positions) expected.push_back(netOutput(*nets, p));
    int compared = 0;
    for (ForwardPath path : {ForwardPath::Avx2, ForwardPath::Avx512}) {
        if (!setForwardPath(path)) continue;
        ++compared;
        for (size_t k = 0; k < positions.size(); ++k) {
            const double y = netOutput(*nets, positions[k]);
            ASSERT_EQ(std::memcmp(&y, &expected[k], sizeof y), 0) << forwardPathName(path) << ", position " << k;
        }
    }
    setForwardPath(saved);
    if (compared == 0) GTEST_SKIP() << "this processor has only the portable path";
}
