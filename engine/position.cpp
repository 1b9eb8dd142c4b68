#include "engine/position.h"

namespace kv2 {

bool samePosition(const Position& a, const Position& b)
{
    for (int p = 1; p <= 24; ++p) {
        if (a.pointCount[p] != b.pointCount[p]) return false;
        if (a.pointCount[p] > 0 && a.pointOwner[p] != b.pointOwner[p]) return false;
    }
    return a.barWhite == b.barWhite && a.barBlack == b.barBlack && a.offWhite == b.offWhite &&
           a.offBlack == b.offBlack;
}

Position startingPosition()
{
    Position pos;
    auto put = [&pos](int p, int n, Side s) {
        pos.pointCount[p] = static_cast<uint8_t>(n);
        pos.pointOwner[p] = s;
    };
    put(1, 2, White);
    put(12, 5, White);
    put(17, 3, White);
    put(19, 5, White);
    put(24, 2, Black);
    put(13, 5, Black);
    put(8, 3, Black);
    put(6, 5, Black);
    return pos;
}

Phase phaseOf(const Position& pos, Side side)
{
    if (side == White) {
        if (pos.barWhite >= 1) return PhaseOnBar;
        for (int p = 1; p <= 6; ++p)
            if (pos.has(p, White)) return PhaseBackChecker;
        int h = 0;
        for (int p = 19; p <= 24; ++p) h += pos.count(p, White);
        if (h == 15) return PhaseAllHome;
        if (h + pos.offWhite == 15) return PhaseBearingOff;
        return PhaseNormal;
    }
    if (pos.barBlack >= 1) return PhaseOnBar;
    for (int p = 19; p <= 24; ++p)
        if (pos.has(p, Black)) return PhaseBackChecker;
    int h = 0;
    for (int p = 1; p <= 6; ++p) h += pos.count(p, Black);
    if (h == 15) return PhaseAllHome;
    if (h + pos.offBlack == 15) return PhaseBearingOff;
    return PhaseNormal;
}

unsigned pipCount(const Position& pos, Side side)
{
    unsigned pips = 25u * pos.bar(side);
    for (int p = 1; p <= 24; ++p) {
        if (!pos.has(p, side)) continue;
        pips += static_cast<unsigned>(side == White ? 25 - p : p) * pos.pointCount[p];
    }
    return pips;
}

Position mirrored(const Position& pos)
{
    Position m;
    for (int p = 1; p <= 24; ++p) {
        m.pointCount[25 - p] = pos.pointCount[p];
        m.pointOwner[25 - p] = pos.pointCount[p] > 0 ? (pos.pointOwner[p] == White ? Black : White) : 0;
    }
    m.barWhite = pos.barBlack;
    m.barBlack = pos.barWhite;
    m.offWhite = pos.offBlack;
    m.offBlack = pos.offWhite;
    return m;
}

}  // namespace kv2
