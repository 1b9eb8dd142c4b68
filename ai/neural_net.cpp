#include "ai/neural_net.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/file_access.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KV2_X86 1
#endif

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

// Four doubles processed together (the sigmoid of the portable and AVX2
// paths); without 256-bit registers the compiler splits each operation in
// two. Lane j only ever meets lane j, so every value is computed exactly as
// with plain scalar code.
typedef double Lanes __attribute__((vector_size(32)));

// Two doubles: the width every 64-bit processor's baseline vector unit has
// (SSE2, NEON), so the portable path needs no wider registers than exist.
typedef double Pair __attribute__((vector_size(16)));

// One hidden layer of H units on the baseline instruction set. Hidden units
// are processed in blocks of 2 x N whose accumulators stay in registers;
// inside a block each unit still adds its inputs in ascending order (input 0
// first), so the rounding is that of the plain double loop.
template <int H, int N>
__attribute__((always_inline)) inline void hiddenSums(const double (*W)[H], const double* input, double* sums)
{
    static_assert(H % (2 * N) == 0, "hidden layer must be a multiple of the block");
    for (int h0 = 0; h0 < H; h0 += 2 * N) {
        Pair acc[N];
        for (int q = 0; q < N; ++q) acc[q] = Pair{0, 0};
        for (int i = 0; i < NetInputs; ++i) {
            const Pair x = {input[i], input[i]};
            const double* w = &W[i][h0];
            for (int q = 0; q < N; ++q) {
                Pair wq;
                std::memcpy(&wq, w + 2 * q, sizeof wq);
                acc[q] = acc[q] + x * wq;
            }
        }
        for (int q = 0; q < N; ++q) std::memcpy(sums + h0 + 2 * q, &acc[q], sizeof acc[q]);
    }
}

void hiddenSums1Portable(const NeuralNets& nets, const double* input, double* sums)
{
    hiddenSums<Net1Hidden, 8>(nets.W1, input, sums);
}

void hiddenSums2Portable(const NeuralNets& nets, const double* input, double* sums)
{
    hiddenSums<Net2Hidden, 8>(nets.W2, input, sums);
}

#ifdef KV2_X86
// AVX2: four units per register, N registers of accumulators per block. A
// multiply and a separate add, never a fused multiply-add, so each unit's sum
// rounds exactly as in the portable path.
template <int H, int N>
__attribute__((target("avx2"), always_inline)) inline void hiddenSumsAvx2(const double (*W)[H], const double* input,
                                                                         double* sums)
{
    static_assert(H % (4 * N) == 0, "hidden layer must be a multiple of the block");
    for (int h0 = 0; h0 < H; h0 += 4 * N) {
        __m256d acc[N];
        for (int q = 0; q < N; ++q) acc[q] = _mm256_setzero_pd();
        for (int i = 0; i < NetInputs; ++i) {
            const __m256d x = _mm256_broadcast_sd(input + i);
            const double* w = &W[i][h0];
            for (int q = 0; q < N; ++q) acc[q] = _mm256_add_pd(acc[q], _mm256_mul_pd(x, _mm256_load_pd(w + 4 * q)));
        }
        for (int q = 0; q < N; ++q) _mm256_storeu_pd(sums + h0 + 4 * q, acc[q]);
    }
}

__attribute__((target("avx2"))) void hiddenSums1Avx2(const NeuralNets& nets, const double* input, double* sums)
{
    hiddenSumsAvx2<Net1Hidden, 8>(nets.W1, input, sums);
}

__attribute__((target("avx2"))) void hiddenSums2Avx2(const NeuralNets& nets, const double* input, double* sums)
{
    hiddenSumsAvx2<Net2Hidden, 12>(nets.W2, input, sums);
}

// AVX-512: eight units per register; with 32 registers a whole layer's
// accumulators fit at once (16 for net 1, 6 for net 2), so each input row is
// read once, front to back.
template <int H, int N>
__attribute__((target("avx512f"), always_inline)) inline void hiddenSumsAvx512(const double (*W)[H],
                                                                              const double* input, double* sums)
{
    static_assert(H % (8 * N) == 0, "hidden layer must be a multiple of the block");
    for (int h0 = 0; h0 < H; h0 += 8 * N) {
        __m512d acc[N];
        for (int q = 0; q < N; ++q) acc[q] = _mm512_setzero_pd();
        for (int i = 0; i < NetInputs; ++i) {
            const __m512d x = _mm512_set1_pd(input[i]);
            const double* w = &W[i][h0];
            for (int q = 0; q < N; ++q) acc[q] = _mm512_add_pd(acc[q], _mm512_mul_pd(x, _mm512_load_pd(w + 8 * q)));
        }
        for (int q = 0; q < N; ++q) _mm512_storeu_pd(sums + h0 + 8 * q, acc[q]);
    }
}

__attribute__((target("avx512f"))) void hiddenSums1Avx512(const NeuralNets& nets, const double* input,
                                                          double* sums)
{
    hiddenSumsAvx512<Net1Hidden, 16>(nets.W1, input, sums);
}

__attribute__((target("avx512f"))) void hiddenSums2Avx512(const NeuralNets& nets, const double* input,
                                                          double* sums)
{
    hiddenSumsAvx512<Net2Hidden, 6>(nets.W2, input, sums);
}
#endif


typedef int64_t LaneBits __attribute__((vector_size(32)));

// f(x) = 2 / (1 + e^-x) - 1 = (e^|x| - 1) / (e^|x| + 1) with the sign of x,
// for a vector of values at once, from +, -, *, / and bit operations only, so that
// every machine gets the same bits (the C library picks different code per
// processor). |x| is capped at 40, where the quotient already rounds to 1, so
// nothing overflows for any input. e^a - 1 comes from a = k ln2 + r with
// |r| <= ln2 / 2 and the Taylor series of e^r - 1 to r^13, whose first
// omitted term is below 1e-17 relative.
template <typename V, typename B>
__attribute__((always_inline)) inline V sigmoidVec(V x)
{
    const B signMask = B{} + INT64_MIN;
    const V cap = V{} + 40.0;
    const V magic = V{} + 6755399441055744.0;  // 1.5 x 2^52
    const V invLn2 = V{} + 1.4426950408889634;
    const double hi = 6.93147180369123816490e-01;  // 32 significant bits: k * hi is exact
    const double lo = 1.90821492927058770002e-10;
    const V ln2Hi = V{} + hi;
    const V ln2Lo = V{} + lo;

    const B xBits = (B)x;
    B aBits = xBits & ~signMask;
    V a = (V)aBits;
    a = a < cap ? a : cap;

    const V shifted = a * invLn2 + magic;  // rounds a / ln2 to the nearest integer k
    const V k = shifted - magic;
    const V r = (a - k * ln2Hi) - k * ln2Lo;
    V p = V{} + 1.0 / 6227020800.0;  // 1/13!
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
    const V em1r = r + (r * r) * p;  // e^r - 1

    const B kBits = (B)shifted - (B)magic;
    const B twoKBits = (kBits + 1023) << 52;
    const V twoK = (V)twoKBits;
    const V e = twoK * em1r + (twoK - 1.0);  // e^a - 1
    const V t = e / (e + 2.0);
    const B tBits = (B)t | (xBits & signMask);
    return (V)tBits;
}

__attribute__((always_inline)) inline Lanes sigmoidLanes(Lanes x) { return sigmoidVec<Lanes, LaneBits>(x); }

// The hidden activations and the output from the first-layer sums. The same
// body is built for each path's instruction set; it is element by element
// with +, -, *, / only, so every build gives the same bits.
template <typename Vec, typename Bits>
__attribute__((always_inline)) inline double finishForwardBody(int H, const double* V, NetActivations& act)
{
    constexpr int width = sizeof(Vec) / sizeof(double);
    for (int h = 0; h < H; h += width) {
        Vec v;
        std::memcpy(&v, act.hiddenSum + h, sizeof v);
        v = sigmoidVec<Vec, Bits>(v);
        std::memcpy(act.hidden + h, &v, sizeof v);
    }
    double out = 0.0;
    for (int h = 0; h < H; ++h) out = out + act.hidden[h] * V[h];
    act.outSum = out;
    act.y = bipolarSigmoid(out);
    return act.y;
}

double finishForwardPortable(int H, const double* V, NetActivations& act)
{
    return finishForwardBody<Lanes, LaneBits>(H, V, act);
}

#ifdef KV2_X86
__attribute__((target("avx2"))) double finishForwardAvx2(int H, const double* V, NetActivations& act)
{
    return finishForwardBody<Lanes, LaneBits>(H, V, act);
}

typedef double Octet __attribute__((vector_size(64)));
typedef int64_t OctetBits __attribute__((vector_size(64)));

__attribute__((target("avx512f"))) double finishForwardAvx512(int H, const double* V, NetActivations& act)
{
    return finishForwardBody<Octet, OctetBits>(H, V, act);
}
#endif

using SumsFn = void (*)(const NeuralNets&, const double*, double*);
using FinishFn = double (*)(int, const double*, NetActivations&);

struct PathFns {
    SumsFn net1, net2;
    FinishFn finish;
};

PathFns fnsFor(ForwardPath path)
{
#ifdef KV2_X86
    if (path == ForwardPath::Avx512) return {hiddenSums1Avx512, hiddenSums2Avx512, finishForwardAvx512};
    if (path == ForwardPath::Avx2) return {hiddenSums1Avx2, hiddenSums2Avx2, finishForwardAvx2};
#endif
    (void)path;
    return {hiddenSums1Portable, hiddenSums2Portable, finishForwardPortable};
}

ForwardPath widestPath()
{
    if (forwardPathAvailable(ForwardPath::Avx512)) return ForwardPath::Avx512;
    if (forwardPathAvailable(ForwardPath::Avx2)) return ForwardPath::Avx2;
    return ForwardPath::Portable;
}

// Chosen once when the program starts; only tests and benchmarks change it,
// before they evaluate anything.
ForwardPath currentPath = widestPath();
PathFns currentFns = fnsFor(currentPath);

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

bool forwardPathAvailable(ForwardPath path)
{
    switch (path) {
    case ForwardPath::Portable:
        return true;
#ifdef KV2_X86
    case ForwardPath::Avx2:
        __builtin_cpu_init();  // may run before the library's own start-up code
        return __builtin_cpu_supports("avx2");
    case ForwardPath::Avx512:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f");
#endif
    default:
        return false;
    }
}

const char* forwardPathName(ForwardPath path)
{
    switch (path) {
    case ForwardPath::Avx2:
        return "AVX2";
    case ForwardPath::Avx512:
        return "AVX-512";
    default:
        return "portable";
    }
}

ForwardPath forwardPath() { return currentPath; }

bool setForwardPath(ForwardPath path)
{
    if (!forwardPathAvailable(path)) return false;
    currentPath = path;
    currentFns = fnsFor(path);
    return true;
}

void hiddenLayerSums(const NeuralNets& nets, NetChoice net, const double netInput[NetInputs], double* sums)
{
    (net == NetChoice::Net1 ? currentFns.net1 : currentFns.net2)(nets, netInput, sums);
}

double outputFromSums(const NeuralNets& nets, NetChoice net, NetActivations& act)
{
    if (net == NetChoice::Net1) return currentFns.finish(Net1Hidden, nets.V1, act);
    return currentFns.finish(Net2Hidden, nets.V2, act);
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
