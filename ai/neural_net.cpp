#include "ai/neural_net.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/file_access.h"

// The vector helpers below are internal and always inlined, so the ABI note
// about passing 256-bit vectors without AVX does not concern them.
#pragma GCC diagnostic ignored "-Wpsabi"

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

// Four doubles processed together; on machines without 256-bit registers the
// compiler splits each operation in two. Lane j only ever meets lane j, so a
// unit's sum is formed in the same order as with plain scalar code.
typedef double Lanes __attribute__((vector_size(32)));

__attribute__((always_inline)) inline Lanes loadLanes(const double* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One hidden layer of H units. Hidden units are processed in blocks of 4 x N
// whose accumulators stay in registers; inside a block each unit still adds
// its inputs in ascending order (input 0 first), so the rounding is that of
// the plain double loop.
template <int H, int N>
__attribute__((always_inline)) inline void hiddenSums(const double (*W)[H], const double* input, double* sums)
{
    static_assert(H % (4 * N) == 0, "hidden layer must be a multiple of the block");
    for (int h0 = 0; h0 < H; h0 += 4 * N) {
        Lanes acc[N];
        for (int q = 0; q < N; ++q) acc[q] = Lanes{0, 0, 0, 0};
        for (int i = 0; i < NetInputs; ++i) {
            const Lanes x = {input[i], input[i], input[i], input[i]};
            const double* w = &W[i][h0];
            for (int q = 0; q < N; ++q) acc[q] = acc[q] + x * loadLanes(w + 4 * q);
        }
        for (int q = 0; q < N; ++q) std::memcpy(sums + h0 + 4 * q, &acc[q], sizeof acc[q]);
    }
}

// The same code built twice: for the baseline instruction set and for AVX2,
// chosen when the program starts. Neither uses fused multiply-add, so both
// give the same bits.
__attribute__((target_clones("avx2", "default"))) void hiddenSums1(const NeuralNets& nets, const double* input,
                                                                   double* sums)
{
    hiddenSums<Net1Hidden, 8>(nets.W1, input, sums);
}

__attribute__((target_clones("avx2", "default"))) void hiddenSums2(const NeuralNets& nets, const double* input,
                                                                   double* sums)
{
    hiddenSums<Net2Hidden, 4>(nets.W2, input, sums);
}

typedef int64_t LaneBits __attribute__((vector_size(32)));

// f(x) = 2 / (1 + e^-x) - 1 = (e^|x| - 1) / (e^|x| + 1) with the sign of x,
// for four values at once, from +, -, *, / and bit operations only, so that
// every machine gets the same bits (the C library picks different code per
// processor). |x| is capped at 40, where the quotient already rounds to 1, so
// nothing overflows for any input. e^a - 1 comes from a = k ln2 + r with
// |r| <= ln2 / 2 and the Taylor series of e^r - 1 to r^13, whose first
// omitted term is below 1e-17 relative.
__attribute__((always_inline)) inline Lanes sigmoidLanes(Lanes x)
{
    const LaneBits signMask = {INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN};
    const Lanes cap = {40.0, 40.0, 40.0, 40.0};
    const Lanes magic = {6755399441055744.0, 6755399441055744.0, 6755399441055744.0, 6755399441055744.0};  // 1.5 x 2^52
    const Lanes invLn2 = {1.4426950408889634, 1.4426950408889634, 1.4426950408889634, 1.4426950408889634};
    const double hi = 6.93147180369123816490e-01;  // 32 significant bits: k * hi is exact
    const double lo = 1.90821492927058770002e-10;
    const Lanes ln2Hi = {hi, hi, hi, hi};
    const Lanes ln2Lo = {lo, lo, lo, lo};

    const LaneBits xBits = (LaneBits)x;
    LaneBits aBits = xBits & ~signMask;
    Lanes a = (Lanes)aBits;
    a = a < cap ? a : cap;

    const Lanes shifted = a * invLn2 + magic;  // rounds a / ln2 to the nearest integer k
    const Lanes k = shifted - magic;
    const Lanes r = (a - k * ln2Hi) - k * ln2Lo;
    Lanes p = Lanes{} + 1.0 / 6227020800.0;  // 1/13!
    p = 1.0 / 479001600.0 + r * p;
    p = 1.0 / 39916800.0 + r * p;
    p = 1.0 / 3628800.0 + r * p;
    p = 1.0 / 362880.0 + r * p;
    p = 1.0 / 40320.0 + r * p;
    p = 1.0 / 5040.0 + r * p;
    p = 1.0 / 720.0 + r * p;
    p = 1.0 / 120.0 + r * p;
    p = 1.0 / 24.0 + r * p;
    p = 1.0 / 6.0 + r * p;
    p = 0.5 + r * p;
    const Lanes em1r = r + (r * r) * p;  // e^r - 1

    const LaneBits kBits = (LaneBits)shifted - (LaneBits)magic;
    const LaneBits twoKBits = (kBits + 1023) << 52;
    const Lanes twoK = (Lanes)twoKBits;
    const Lanes e = twoK * em1r + (twoK - 1.0);  // e^a - 1
    const Lanes t = e / (e + 2.0);
    const LaneBits tBits = (LaneBits)t | (xBits & signMask);
    return (Lanes)tBits;
}

__attribute__((target_clones("avx2", "default"))) double finishForward(int H, const double* V,
                                                                       NetActivations& act)
{
    for (int h = 0; h < H; h += 4) {
        Lanes v = sigmoidLanes(loadLanes(act.hiddenSum + h));
        std::memcpy(act.hidden + h, &v, sizeof v);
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

size_t decodeDoubles(const uint8_t* data, size_t size, double* const* targets, size_t count)
{
    size_t n = size / 8;
    if (n > count) n = count;
    for (size_t k = 0; k < n; ++k) *targets[k] = decodeDouble(&data[8 * k]);
    return n;
}

// Reads up to `count` doubles from the file into `targets`; returns how many
// complete records were there. Only the bytes the format holds are read, and
// anything but a readable regular file (missing, a folder, a pipe, a device)
// reads as an empty one; a read error ends the file where it happened.
size_t readDoubles(const std::string& path, double* const* targets, size_t count)
{
    const auto bytes = readRegularFile(path, count * 8);
    if (!bytes) return 0;
    return decodeDoubles(bytes->data(), bytes->size(), targets, count);
}

bool writeDoubles(const std::string& path, const double* const* sources, size_t count)
{
    std::vector<unsigned char> bytes(count * 8);
    for (size_t k = 0; k < count; ++k) encodeDouble(*sources[k], &bytes[8 * k]);
    return replaceFileContents(path, bytes.data(), bytes.size());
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
    Lanes v = sigmoidLanes(Lanes{x, x, x, x});
    return v[0];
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

void hiddenLayerSums(const NeuralNets& nets, NetChoice net, const double netInput[NetInputs], double* sums)
{
    if (net == NetChoice::Net1)
        hiddenSums1(nets, netInput, sums);
    else
        hiddenSums2(nets, netInput, sums);
}

double outputFromSums(const NeuralNets& nets, NetChoice net, NetActivations& act)
{
    if (net == NetChoice::Net1) return finishForward(Net1Hidden, nets.V1, act);
    return finishForward(Net2Hidden, nets.V2, act);
}

double forwardNet(const NeuralNets& nets, NetChoice net, const double netInput[NetInputs], NetActivations& act)
{
    hiddenLayerSums(nets, net, netInput, act.hiddenSum);
    return outputFromSums(nets, net, act);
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

size_t fillNetWeights(NeuralNets& nets, NetChoice net, const uint8_t* data, size_t size)
{
    if (net == NetChoice::Net1) {
        auto order = net1Order<NeuralNets, double*>(nets);
        return decodeDoubles(data, size, order.data(), order.size());
    }
    auto order = net2Order<NeuralNets, double*>(nets);
    return decodeDoubles(data, size, order.data(), order.size());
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
