#include "ai/neural_net.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace kv2 {

namespace {

// T(n): four indicator values for 1, 2, 3 and 4-or-more checkers.
inline void encodeCount(int n, double* out)
{
    out[0] = n == 1 ? 1.0 : -1.0;
    out[1] = n == 2 ? 1.0 : -1.0;
    out[2] = n == 3 ? 1.0 : -1.0;
    out[3] = n >= 4 ? 1.0 : -1.0;
}

// S(n): -1 for none, else the square root of the count.
inline double encodeBarOff(int n) { return n == 0 ? -1.0 : std::sqrt(static_cast<double>(n)); }

// One hidden layer of H units followed by the output unit. Hidden units are
// processed in blocks of 16 whose accumulators stay in registers; inside a
// block each unit still adds its inputs in ascending order, so the rounding
// is that of the plain double loop.
template <int H>
double forward(const double (*W)[H], const double* V, const double* input, NetActivations& act)
{
    constexpr int Block = 16;
    static_assert(H % Block == 0, "hidden layer must be a multiple of the block");
    for (int h0 = 0; h0 < H; h0 += Block) {
        double acc[Block];
        for (int j = 0; j < Block; ++j) acc[j] = 0.0;
        for (int i = 0; i < NetInputs; ++i) {
            const double x = input[i];
            const double* w = &W[i][h0];
            for (int j = 0; j < Block; ++j) acc[j] = acc[j] + x * w[j];
        }
        for (int j = 0; j < Block; ++j) {
            act.hiddenSum[h0 + j] = acc[j];
            act.hidden[h0 + j] = bipolarSigmoid(acc[j]);
        }
    }
    double out = 0.0;
    for (int h = 0; h < H; ++h) out = out + act.hidden[h] * V[h];
    act.outSum = out;
    act.y = bipolarSigmoid(out);
    return act.y;
}

// Little-endian 8-byte records to doubles, whatever the host's byte order.
double decodeDouble(const unsigned char* b)
{
    uint64_t bits = 0;
    for (int k = 7; k >= 0; --k) bits = (bits << 8) | b[k];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void encodeDouble(double v, unsigned char* b)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof v);
    for (int k = 0; k < 8; ++k) b[k] = static_cast<unsigned char>(bits >> (8 * k));
}

// Reads up to `count` doubles from the file into `values`; returns how many
// complete records were there (0 for a missing or unreadable file).
size_t readDoubles(const std::string& path, double* const* targets, size_t count)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t n = bytes.size() / 8;
    if (n > count) n = count;
    for (size_t k = 0; k < n; ++k) *targets[k] = decodeDouble(&bytes[8 * k]);
    return n;
}

bool writeDoubles(const std::string& path, const double* const* sources, size_t count)
{
    std::vector<unsigned char> bytes(count * 8);
    for (size_t k = 0; k < count; ++k) encodeDouble(*sources[k], &bytes[8 * k]);
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::string joinPath(const std::string& dir, const char* name)
{
    if (dir.empty()) return name;
    char last = dir.back();
    return (last == '/' || last == '\\') ? dir + name : dir + "/" + name;
}

// The file order of nn1.bin: W1 input-major (value i x 128 + h is W1[i][h]),
// then V1[0..127]. 25216 doubles, 201728 bytes.
template <typename Nets, typename Ptr>
std::vector<Ptr> net1Order(Nets& nets)
{
    std::vector<Ptr> order;
    order.reserve(NetInputs * Net1Hidden + Net1Hidden);
    for (int i = 0; i < NetInputs; ++i)
        for (int h = 0; h < Net1Hidden; ++h) order.push_back(&nets.W1[i][h]);
    for (int h = 0; h < Net1Hidden; ++h) order.push_back(&nets.V1[h]);
    return order;
}

// The file order of nn2.bin: a compact input-major table of the 196 x 48
// first-layer weights (value i x 48 + h is W2[i][h]), then V2[0..47]. 9456
// doubles, 75648 bytes. Every input row has its own 48 weights, so all 196
// inputs reach net 2.
template <typename Nets, typename Ptr>
std::vector<Ptr> net2Order(Nets& nets)
{
    std::vector<Ptr> order;
    order.reserve(NetInputs * Net2Hidden + Net2Hidden);
    for (int i = 0; i < NetInputs; ++i)
        for (int h = 0; h < Net2Hidden; ++h) order.push_back(&nets.W2[i][h]);
    for (int h = 0; h < Net2Hidden; ++h) order.push_back(&nets.V2[h]);
    return order;
}

}  // namespace

double bipolarSigmoid(double x)
{
    // tanh saturates at +-1 instead of overflowing, unlike a literal 2/(1+e^-x)-1.
    return std::tanh(0.5 * x);
}

NetChoice netFor(const LevelPosition& pos)
{
    Phase phase = phaseOf(pos, Black);
    return (phase == PhaseAllHome || phase == PhaseBearingOff) ? NetChoice::Net2 : NetChoice::Net1;
}

void fillNetInput(const LevelPosition& pos, double netInput[NetInputs])
{
    for (int k = 1; k <= 24; ++k) {
        const int p = 25 - k;
        encodeCount(pos.count(p, Black), &netInput[4 * (k - 1)]);
        encodeCount(pos.count(p, White), &netInput[96 + 4 * (k - 1)]);
    }
    netInput[192] = encodeBarOff(pos.barBlack);
    netInput[193] = encodeBarOff(pos.barWhite);
    netInput[194] = encodeBarOff(pos.offBlack);
    netInput[195] = encodeBarOff(pos.offWhite);
}

double forwardNet(const NeuralNets& nets, NetChoice net, const double netInput[NetInputs], NetActivations& act)
{
    if (net == NetChoice::Net1) return forward<Net1Hidden>(nets.W1, nets.V1, netInput, act);
    return forward<Net2Hidden>(nets.W2, nets.V2, netInput, act);
}

double netOutput(const NeuralNets& nets, const LevelPosition& pos)
{
    alignas(64) double input[NetInputs];
    NetActivations act;
    fillNetInput(pos, input);
    return forwardNet(nets, netFor(pos), input, act);
}

int32_t scaleNetOutput(double y)
{
    // nearbyint follows the current rounding mode, which is round-half-even
    // unless someone changed it; the product of y in -1..1 stays in range.
    return static_cast<int32_t>(std::nearbyint(10000.0 * y));
}

int32_t aggressiveBonus(const LevelPosition& pos)
{
    const int k = pos.barWhite;
    if (k < 1) return 0;
    int exposed = 0;
    for (int p = 1; p <= 24; ++p) {
        if (pos.count(p, White) != 1) continue;
        if (p >= 19) {
            ++exposed;  // White has a checker on the bar here
            continue;
        }
        for (int q = p + 1; q <= p + 6; ++q) {
            if (pos.has(q, Black)) {
                ++exposed;
                break;
            }
        }
    }
    return exposed <= k + 1 ? 1000 : 0;
}

int32_t netScore(const NeuralNets& nets, const LevelPosition& pos, bool netNormal)
{
    int32_t score = scaleNetOutput(netOutput(nets, pos));
    if (!netNormal) score += aggressiveBonus(pos);
    return score;
}

bool loadNets(NeuralNets& nets, const std::string& programDir)
{
    auto order1 = net1Order<NeuralNets, double*>(nets);
    auto order2 = net2Order<NeuralNets, double*>(nets);
    size_t n1 = readDoubles(joinPath(programDir, "nn1.bin"), order1.data(), order1.size());
    size_t n2 = readDoubles(joinPath(programDir, "nn2.bin"), order2.data(), order2.size());
    return n1 == order1.size() && n2 == order2.size();
}

bool saveNets(const NeuralNets& nets, const std::string& dir)
{
    auto order1 = net1Order<const NeuralNets, const double*>(nets);
    auto order2 = net2Order<const NeuralNets, const double*>(nets);
    bool ok1 = writeDoubles(joinPath(dir, "nn1.bin"), order1.data(), order1.size());
    bool ok2 = writeDoubles(joinPath(dir, "nn2.bin"), order2.data(), order2.size());
    return ok1 && ok2;
}

}  // namespace kv2
