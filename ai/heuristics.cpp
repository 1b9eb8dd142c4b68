#include "ai/heuristics.h"

namespace kv2 {

namespace {

// Bit q of a point mask stands for own point q.
constexpr uint32_t pointsBetween(int lo, int hi)
{
    return ((1u << (hi + 1)) - 1) & ~((1u << lo) - 1);
}
constexpr uint32_t homeMask = pointsBetween(1, 6);
constexpr uint32_t backMask = pointsBetween(19, 24);
constexpr uint32_t outsideMask = pointsBetween(7, 24);
constexpr uint32_t keyMask =
    (1u << 4) | (1u << 5) | (1u << 6) | (1u << 7) | (1u << 18) | (1u << 19) | (1u << 20) | (1u << 24);

// w(c): a made point of two is worth most, a big stack least.
constexpr uint8_t stackWeight[16] = {0, 0, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// Weight of a shot from distance d: direct shots 3, combination shots 2, and
// the few longer doubles that can still hit (15, 16, 18, 20) 1.
constexpr uint16_t shotWeight[25] = {0, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2,
                                     0, 0, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0};

// blockSum of a six-point window in front of an opposing checker: bit k-1 set
// means a made point at distance k, which adds k.
struct WindowSums {
    uint16_t sum[64] = {};
    constexpr WindowSums()
    {
        for (int w = 0; w < 64; ++w)
            for (int k = 1; k <= 6; ++k)
                if (w & (1 << (k - 1))) sum[w] = static_cast<uint16_t>(sum[w] + k);
    }
};
constexpr WindowSums windowSums;

// Portable bit count (the builtin becomes a library call without -mpopcnt).
inline int popcount(uint32_t x)
{
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return static_cast<int>((x * 0x01010101u) >> 24);
}
inline int lowestBit(uint32_t x)
{
    return __builtin_ctz(x);
}
inline int highestBit(uint32_t x)
{
    return 31 - __builtin_clz(x);
}

}  // namespace

namespace {

// Per-point masks and sums of one side, in its own numbering. The three
// quarters are separate loops so that no point needs a range test, and every
// step is branch-free (the evaluation runs millions of times per decision).
struct PointSums {
    uint32_t ownMask = 0, madeMask = 0, blotMask = 0, oppMask = 0;
    unsigned stackScore = 0, homeStackScore = 0, backWeight = 0, outsideProgress = 0, homeCheckers = 0;
};

template <Side S>
inline void addPoint(const Position& pos, int q, unsigned& n, PointSums& m)
{
    const int p = S == Black ? q : 25 - q;
    const unsigned count = pos.pointCount[p];
    const bool mine = pos.pointOwner[p] == S;
    n = mine ? count : 0;
    const unsigned theirs = mine ? 0 : count;
    m.ownMask |= static_cast<uint32_t>(n != 0) << q;
    m.blotMask |= static_cast<uint32_t>(n == 1) << q;
    m.madeMask |= static_cast<uint32_t>(n >= 2) << q;
    m.oppMask |= static_cast<uint32_t>(theirs != 0) << q;
    m.stackScore += stackWeight[n & 15];
}

template <Side S>
inline void sumPoints(const Position& pos, PointSums& m)
{
    unsigned n;
    for (int q = 1; q <= 6; ++q) {
        addPoint<S>(pos, q, n, m);
        m.homeStackScore += stackWeight[n & 15];
        m.homeCheckers += n;
    }
    for (int q = 7; q <= 18; ++q) {
        addPoint<S>(pos, q, n, m);
        m.outsideProgress += (25 - q) * n;
    }
    for (int q = 19; q <= 24; ++q) {
        addPoint<S>(pos, q, n, m);
        m.backWeight += (25 - q) * n;
    }
    m.outsideProgress += m.backWeight;
}

}  // namespace

void computeFeatures(const Position& pos, Side side, PositionFeatures& f, SideState& state)
{
    PointSums m;
    if (side == Black)
        sumPoints<Black>(pos, m);
    else
        sumPoints<White>(pos, m);
    const uint32_t ownMask = m.ownMask, madeMask = m.madeMask, blotMask = m.blotMask, oppMask = m.oppMask;
    const unsigned stackScore = m.stackScore, homeStackScore = m.homeStackScore, backWeight = m.backWeight,
                   outsideProgress = m.outsideProgress, homeCheckers = m.homeCheckers;

    f.blots = static_cast<uint16_t>(popcount(blotMask));
    f.madePoints = static_cast<uint16_t>(popcount(madeMask));
    f.backBlots = static_cast<uint16_t>(popcount(blotMask & backMask));
    f.homeBlots = static_cast<uint16_t>(popcount(blotMask & homeMask));
    f.backPoints = static_cast<uint16_t>(popcount(madeMask & backMask));
    f.homePoints = static_cast<uint16_t>(popcount(madeMask & homeMask));
    f.keyPoints = static_cast<uint16_t>(popcount(madeMask & keyMask));
    f.backWeight = static_cast<uint16_t>(backWeight);
    f.stackScore = static_cast<uint16_t>(stackScore);
    f.homeStackScore = static_cast<uint16_t>(homeStackScore);
    f.homeCheckers = static_cast<uint16_t>(homeCheckers);
    f.homeProgress = static_cast<uint16_t>(((ownMask & outsideMask) == 0 ? 400 : 0) + outsideProgress);

    state.ownBar = pos.bar(side);
    state.oppBar = pos.bar(opponent(side));
    state.ownOff = pos.off(side);

    // Contact: a bar checker, or an opposing checker below one of ours (it
    // still has to pass it).
    f.contact =
        static_cast<uint16_t>(state.ownBar != 0 || state.oppBar != 0 ||
                              (oppMask != 0 && ownMask != 0 && highestBit(ownMask) > lowestBit(oppMask)));

    // blockSum: the strongest set of made points in front of one opposing
    // checker (on own points 1..23; bits past 24 are always clear).
    unsigned blockSum = 0;
    for (uint32_t m = oppMask & pointsBetween(1, 23); m != 0; m &= m - 1) {
        const int q = lowestBit(m);
        const unsigned s = windowSums.sum[(madeMask >> (q + 1)) & 63u];
        if (s > blockSum) blockSum = s;
    }
    f.blockSum = static_cast<uint16_t>(blockSum);

    // shotRisk: every opposing point below a blot aims at it from its distance.
    unsigned shotRisk = 0;
    for (uint32_t b = blotMask; b != 0; b &= b - 1) {
        const int q = lowestBit(b);
        if (q <= 6 && state.oppBar != 0) shotRisk += 3;
        for (uint32_t m = oppMask & ((1u << q) - 1); m != 0; m &= m - 1)
            shotRisk += shotWeight[q - lowestBit(m)];
    }
    f.shotRisk = static_cast<uint16_t>(shotRisk);

    // The phase rules in own numbering: bar, back checker, all home, bearing off.
    if (state.ownBar >= 1)
        state.phase = PhaseOnBar;
    else if ((ownMask & backMask) != 0)
        state.phase = PhaseBackChecker;
    else if (homeCheckers == 15)
        state.phase = PhaseAllHome;
    else if (homeCheckers + state.ownOff == 15)
        state.phase = PhaseBearingOff;
    else
        state.phase = PhaseNormal;
}

TermSettings blackTermSettings(uint8_t lagClassBlack, uint16_t pipWhite, uint16_t pipBlack,
                               const EvalOptions& options)
{
    TermSettings t;
    t.lagClass = lagClassBlack;
    t.hitFactor15 = pipBlack > pipWhite;
    t.behindBonus = pipBlack > pipWhite;
    t.barHitBonus = true;
    t.attack = options.attack;
    t.risk = options.risk;
    t.strategy = options.strategy;
    return t;
}

TermSettings whiteTermSettings(uint8_t lagClassWhite, uint16_t pipWhite, uint16_t pipBlack,
                               const EvalOptions& options)
{
    TermSettings t;
    t.lagClass = lagClassWhite;
    t.hitFactor15 = pipWhite > pipBlack;
    t.attack = options.attack;
    t.risk = options.risk;
    t.strategy = options.strategy;
    return t;
}

TermSettings replyTermSettings()
{
    TermSettings t;
    t.hitFactor15 = true;
    return t;
}

int32_t settingScale(int32_t value, int slider)
{
    switch (slider) {
        case -2:
            return value / 3;
        case -1:
            return value / 2;
        case 1:
            return 2 * value;
        case 2:
            return 3 * value;
        default:
            return value;
    }
}

int32_t phaseBonus(Phase phase)
{
    switch (phase) {
        case PhaseNormal:
            return 100;
        case PhaseOnBar:
            return 10;
        case PhaseBackChecker:
            return 50;
        case PhaseAllHome:
            return 100000;
        case PhaseBearingOff:
            return 100005;
    }
    return 0;
}

int32_t hitTerm(const PositionFeatures& f, int oppBar, const TermSettings& t)
{
    int32_t b = (t.hitFactor15 ? 15 : 1) * oppBar;
    if (t.lagClass < 3)
        b += t.lagClass;
    else
        b = 30 * oppBar;
    const int32_t c = b - 8 * static_cast<int32_t>(f.blots);
    return settingScale(c, t.attack);
}

int32_t positionTerm(const PositionFeatures& f, int oppBar, const TermSettings& t)
{
    int32_t a = f.homeStackScore;
    if (f.contact == 0)
        a += 100 * f.homeProgress + 4000 * f.homeCheckers - 5000 * (f.backPoints + f.backBlots);
    if (f.contact == 1 && t.behindBonus) a += 100000;
    a += 10 * f.stackScore + 2 * f.homeProgress;
    if (oppBar >= 1) a += 200 * f.homePoints - 100 * f.homeBlots;
    switch (t.lagClass) {
        case 0:
            a += f.blockSum + f.homePoints;
            if (f.contact == 0) a += f.keyPoints;
            break;
        case 1:
        case 2:
            a += f.blockSum + f.homePoints;
            break;
        case 3:
            a += f.blockSum;
            break;
        default:
            break;
    }
    return settingScale(a, t.strategy);
}

int32_t riskTerm(const PositionFeatures& f, const TermSettings& t)
{
    int32_t b = -static_cast<int32_t>(f.shotRisk);
    if (f.blots > 1) b -= 10 * f.blots;
    return settingScale(b, t.risk);
}

int32_t barTerm(const PositionFeatures& f, int oppBar, const TermSettings& t)
{
    int32_t b = 0;
    if (t.lagClass <= 1) b += f.backWeight;
    if (t.lagClass >= 3) b -= f.backWeight;
    if (f.contact == 1) b += f.backPoints;
    if (t.barHitBonus) b += 10000 * oppBar;
    return b;
}

int32_t bearOffTerm(const PositionFeatures& f, int ownOff)
{
    if (f.contact == 1) return f.homePoints + ownOff - 10 * f.homeBlots;
    return 610 * ownOff + 100 * f.homeBlots;
}

int32_t heuristicScore(const PositionFeatures& f, const SideState& state, const TermSettings& t)
{
    const Phase phase = state.phase;
    int32_t s = phaseBonus(phase);
    s += hitTerm(f, state.oppBar, t);
    if (phase == PhaseNormal || phase == PhaseBackChecker) s += positionTerm(f, state.oppBar, t);
    s += riskTerm(f, t);
    if (phase == PhaseOnBar) s += barTerm(f, state.oppBar, t);
    if (phase == PhaseAllHome || phase == PhaseBearingOff) s += bearOffTerm(f, state.ownOff);
    return s;
}

int32_t heuristicScore(const Position& pos, Side side, const TermSettings& t, PositionFeatures* features)
{
    PositionFeatures f;
    SideState state;
    computeFeatures(pos, side, f, state);
    if (features) *features = f;
    return heuristicScore(f, state, t);
}

}  // namespace kv2
