#include "ai/neural_net.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace kv2;

namespace {

Position put(Position pos, int p, int n, Side s)
{
    pos.pointCount[p] = static_cast<uint8_t>(n);
    pos.pointOwner[p] = s;
    return pos;
}

std::unique_ptr<NeuralNets> randomNets(uint32_t seed, double scale = 0.2)
{
    auto nets = std::make_unique<NeuralNets>();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-scale, scale);
    for (auto& row : nets->W1)
        for (double& w : row) w = u(rng);
    for (double& v : nets->V1) v = u(rng) * 5;
    for (auto& row : nets->W2)
        for (double& w : row) w = u(rng);
    for (double& v : nets->V2) v = u(rng) * 5;
    return nets;
}

struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        path = std::filesystem::temp_directory_path() /
               ("kv2_nn_" + std::to_string(std::random_device{}()) + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string dir() const { return path.string() + "/"; }
};

}  // namespace

TEST(NeuralNet, SigmoidLimitsWithoutOverflow)
{
    EXPECT_EQ(bipolarSigmoid(0.0), 0.0);
    EXPECT_EQ(bipolarSigmoid(1e6), 1.0);
    EXPECT_EQ(bipolarSigmoid(-1e6), -1.0);
    EXPECT_EQ(bipolarSigmoid(std::numeric_limits<double>::max()), 1.0);
    EXPECT_EQ(bipolarSigmoid(-std::numeric_limits<double>::max()), -1.0);
    EXPECT_NEAR(bipolarSigmoid(1.0), 2.0 / (1.0 + std::exp(-1.0)) - 1.0, 1e-15);
    EXPECT_NEAR(bipolarSigmoid(-3.0), 2.0 / (1.0 + std::exp(3.0)) - 1.0, 1e-15);
    EXPECT_TRUE(std::isfinite(bipolarSigmoid(std::numeric_limits<double>::infinity())));
    // Within a few units in the last place of tanh(x / 2) everywhere.
    for (double x = -45.0; x <= 45.0; x += 0.0137) {
        double expected = std::tanh(x / 2);
        EXPECT_NEAR(bipolarSigmoid(x), expected, 4e-16 * std::fabs(expected) + 1e-300) << x;
        EXPECT_EQ(bipolarSigmoid(-x), -bipolarSigmoid(x));
    }
    for (double x = 1e-300; x < 1e-3; x *= 7.3) EXPECT_NEAR(bipolarSigmoid(x), std::tanh(x / 2), 4e-16 * x);
}

TEST(NeuralNet, ZeroWeightsScoreZero)
{
    auto nets = std::make_unique<NeuralNets>();
    EXPECT_EQ(netScore(*nets, startingPosition(), true), 0);
    Position home;
    home = put(home, 1, 15, Black);
    home = put(home, 24, 15, White);
    EXPECT_EQ(netScore(*nets, home, true), 0);
}

TEST(NeuralNet, InputEncoding)
{
    Position pos;
    pos = put(pos, 24, 1, Black);  // k = 1
    pos = put(pos, 20, 4, Black);  // k = 5
    pos = put(pos, 19, 5, Black);  // k = 6
    pos = put(pos, 1, 5, White);   // k = 24
    pos = put(pos, 2, 2, White);   // k = 23
    pos.barBlack = 1;
    pos.barWhite = 4;
    pos.offBlack = 0;
    pos.offWhite = 2;
    double in[NetInputs];
    fillNetInput(pos, in);
    auto block = [&](int base) { return std::vector<double>(in + base, in + base + 4); };
    using V = std::vector<double>;
    EXPECT_EQ(block(0), (V{1, -1, -1, -1}));             // one Black checker on 24
    EXPECT_EQ(block(4), (V{-1, -1, -1, -1}));            // empty 23
    EXPECT_EQ(block(16), (V{-1, -1, -1, 1}));            // four on 20
    EXPECT_EQ(block(20), (V{-1, -1, -1, 1}));            // five on 19
    EXPECT_EQ(block(96 + 92), (V{-1, -1, -1, 1}));       // five White on 1
    EXPECT_EQ(block(96 + 88), (V{-1, 1, -1, -1}));       // two White on 2
    EXPECT_EQ(block(96), (V{-1, -1, -1, -1}));           // no White on 24
    EXPECT_EQ(in[192], 1.0);                             // S(1)
    EXPECT_EQ(in[193], 2.0);                             // S(4)
    EXPECT_EQ(in[194], -1.0);                            // S(0)
    EXPECT_DOUBLE_EQ(in[195], std::sqrt(2.0));
    // A stale owner byte on an empty point does not count.
    pos.pointOwner[10] = White;
    fillNetInput(pos, in);
    EXPECT_EQ(block(96 + 4 * 14), (V{-1, -1, -1, -1}));
    // Three checkers.
    pos = put(pos, 10, 3, Black);
    fillNetInput(pos, in);
    EXPECT_EQ(block(4 * 14), (V{-1, -1, 1, -1}));
}

TEST(NeuralNet, Net2OnlyWhenAllBlackCheckersAreHome)
{
    Position pos;
    pos = put(pos, 3, 14, Black);
    pos = put(pos, 1, 1, White);  // White still behind Black's checkers: contact
    pos = put(pos, 20, 14, White);
    pos.offBlack = 1;
    EXPECT_EQ(netFor(pos), NetChoice::Net2);
    pos.offBlack = 0;
    pos = put(pos, 8, 1, Black);
    EXPECT_EQ(netFor(pos), NetChoice::Net1);

    // Net 2 really is the one used: only its weights move the score.
    auto nets = std::make_unique<NeuralNets>();
    for (double& v : nets->V2) v = 1.0;
    for (auto& row : nets->W2)
        for (double& w : row) w = 0.01;
    pos = put(pos, 8, 0, Black);
    pos.offBlack = 1;
    EXPECT_NE(netScore(*nets, pos, true), 0);
    pos = put(pos, 8, 1, Black);
    pos.offBlack = 0;
    EXPECT_EQ(netScore(*nets, pos, true), 0);
}

TEST(NeuralNet, RoundsHalfToEven)
{
    EXPECT_EQ(scaleNetOutput(0.00025), 2);   // 2.5
    EXPECT_EQ(scaleNetOutput(0.00035), 4);   // 3.5
    EXPECT_EQ(scaleNetOutput(-0.00004), 0);  // -0.4
    EXPECT_EQ(scaleNetOutput(1.0), 10000);
    EXPECT_EQ(scaleNetOutput(-1.0), -10000);
}

TEST(NeuralNet, ForwardPassMatchesThePlainLoop)
{
    auto nets = randomNets(5);
    std::mt19937 rng(9);
    for (int trial = 0; trial < 20; ++trial) {
        double in[NetInputs];
        for (double& x : in) x = static_cast<double>(rng() % 5) - 2.0 + 0.25 * (rng() % 3);
        NetActivations act;
        double y = forwardNet(*nets, NetChoice::Net1, in, act);
        double out = 0.0;
        for (int h = 0; h < Net1Hidden; ++h) {
            double sum = 0.0;
            for (int i = 0; i < NetInputs; ++i) sum = sum + in[i] * nets->W1[i][h];
            out = out + bipolarSigmoid(sum) * nets->V1[h];
        }
        EXPECT_EQ(y, bipolarSigmoid(out));  // bit for bit: same order, no fused multiply-add
        y = forwardNet(*nets, NetChoice::Net2, in, act);
        out = 0.0;
        for (int h = 0; h < Net2Hidden; ++h) {
            double sum = 0.0;
            for (int i = 0; i < NetInputs; ++i) sum = sum + in[i] * nets->W2[i][h];
            out = out + bipolarSigmoid(sum) * nets->V2[h];
        }
        EXPECT_EQ(y, bipolarSigmoid(out));
    }
}

TEST(NeuralNet, AggressiveBonus)
{
    auto nets = std::make_unique<NeuralNets>();
    Position pos = startingPosition();
    EXPECT_EQ(netScore(*nets, pos, false), 0);  // nobody on the bar
    pos.barWhite = 1;
    pos.pointCount[1] = 1;  // White's back checkers: one hit, one left as a blot
    EXPECT_EQ(netScore(*nets, pos, false), 1000);
    EXPECT_EQ(netScore(*nets, pos, true), 0);
    pos = put(pos, 20, 1, White);  // a second blot, in Black's path... still E = 2 <= k + 1
    pos.pointCount[19] = 4;
    EXPECT_EQ(netScore(*nets, pos, false), 1000);
    pos = put(pos, 9, 1, White);  // a third blot, below Black's 13
    pos.pointCount[12] = 4;
    EXPECT_EQ(netScore(*nets, pos, false), 0);
}

TEST(NeuralNet, FileRoundTripAndShortFiles)
{
    TempDir tmp;
    auto nets = randomNets(42);
    ASSERT_TRUE(saveNets(*nets, tmp.path.string()));
    EXPECT_EQ(std::filesystem::file_size(tmp.path / "nn1.bin"), 201728u);
    EXPECT_EQ(std::filesystem::file_size(tmp.path / "nn2.bin"), 75648u);
    EXPECT_FALSE(std::filesystem::exists(tmp.path / "nn1.bin.tmp"));
    auto loaded = std::make_unique<NeuralNets>();
    EXPECT_TRUE(loadNets(*loaded, tmp.dir()));
    EXPECT_EQ(std::memcmp(loaded.get(), nets.get(), sizeof(NeuralNets)), 0);

    // nn2.bin is a compact 196 x 48 table: value i x 48 + h is W2[i][h].
    {
        std::ifstream in(tmp.path / "nn2.bin", std::ios::binary);
        in.seekg(8 * (150 * 48 + 7));
        unsigned char b[8];
        in.read(reinterpret_cast<char*>(b), 8);
        uint64_t bits = 0;
        for (int k = 7; k >= 0; --k) bits = (bits << 8) | b[k];
        double v;
        std::memcpy(&v, &bits, 8);
        EXPECT_EQ(v, nets->W2[150][7]);
    }

    // A short file fills in order; the rest stays 0 and a ragged tail is ignored.
    std::filesystem::resize_file(tmp.path / "nn1.bin", 8 * 300 + 5);
    std::filesystem::remove(tmp.path / "nn2.bin");
    auto partial = std::make_unique<NeuralNets>();
    EXPECT_FALSE(loadNets(*partial, tmp.dir()));
    EXPECT_EQ(partial->W1[0][0], nets->W1[0][0]);
    EXPECT_EQ(partial->W1[2][43], nets->W1[2][43]);  // value 299
    EXPECT_EQ(partial->W1[2][44], 0.0);              // value 300 was cut
    EXPECT_EQ(partial->V1[0], 0.0);
    EXPECT_EQ(partial->W2[0][0], 0.0);
    EXPECT_EQ(partial->V2[47], 0.0);
}

TEST(NeuralNet, MissingFolderLeavesZeros)
{
    auto nets = std::make_unique<NeuralNets>();
    EXPECT_FALSE(loadNets(*nets, "/nonexistent/kv2/"));
    EXPECT_EQ(netScore(*nets, startingPosition(), true), 0);
    EXPECT_FALSE(saveNets(*nets, "/nonexistent/kv2/"));
}

namespace {

// Restores the forward path the program started with.
struct PathGuard {
    ForwardPath saved = forwardPath();
    ~PathGuard() { setForwardPath(saved); }
};

// Every activation of one forward pass, as raw bits.
std::vector<uint64_t> forwardBits(const NeuralNets& nets, NetChoice net, const double* input)
{
    NetActivations act;
    const double y = forwardNet(nets, net, input, act);
    const int H = net == NetChoice::Net1 ? Net1Hidden : Net2Hidden;
    std::vector<uint64_t> bits;
    auto push = [&bits](double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        bits.push_back(b);
    };
    for (int h = 0; h < H; ++h) push(act.hiddenSum[h]);
    for (int h = 0; h < H; ++h) push(act.hidden[h]);
    push(act.outSum);
    push(y);
    return bits;
}

}  // namespace

TEST(NeuralNet, EveryForwardPathGivesThePortableBits)
{
    PathGuard guard;
    std::vector<ForwardPath> wide;
    for (ForwardPath p : {ForwardPath::Avx2, ForwardPath::Avx512})
        if (forwardPathAvailable(p)) wide.push_back(p);
    if (wide.empty()) GTEST_SKIP() << "this processor has only the portable path";

    std::mt19937 rng(77);
    // Weights of very different sizes make sums whose rounding depends on
    // the order of the additions; the saturating scale drives the sigmoid
    // into its caps.
    for (double scale : {0.2, 3.0, 1e-3, 60.0}) {
        auto nets = randomNets(static_cast<uint32_t>(scale * 1000) + 1, scale);
        std::uniform_real_distribution<double> any(-4.0, 4.0);
        for (int trial = 0; trial < 300; ++trial) {
            alignas(64) double in[NetInputs];
            for (int i = 0; i < NetInputs; ++i) {
                switch (rng() % 4) {
                case 0: in[i] = -1.0; break;
                case 1: in[i] = 1.0; break;
                case 2: in[i] = std::sqrt(static_cast<double>(rng() % 16)); break;
                default: in[i] = any(rng); break;
                }
            }
            for (NetChoice net : {NetChoice::Net1, NetChoice::Net2}) {
                ASSERT_TRUE(setForwardPath(ForwardPath::Portable));
                const std::vector<uint64_t> expected = forwardBits(*nets, net, in);
                for (ForwardPath p : wide) {
                    ASSERT_TRUE(setForwardPath(p));
                    ASSERT_EQ(forwardBits(*nets, net, in), expected)
                        << forwardPathName(p) << ", scale " << scale << ", trial " << trial;
                }
            }
        }
    }
}

TEST(NeuralNet, UnavailablePathIsRefused)
{
    PathGuard guard;
    EXPECT_TRUE(forwardPathAvailable(ForwardPath::Portable));
    for (ForwardPath p : {ForwardPath::Portable, ForwardPath::Avx2, ForwardPath::Avx512}) {
        const ForwardPath before = forwardPath();
        const bool ok = setForwardPath(p);
        EXPECT_EQ(ok, forwardPathAvailable(p));
        EXPECT_EQ(forwardPath(), ok ? p : before);
    }
}
