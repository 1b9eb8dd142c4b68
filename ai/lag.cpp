#include "ai/lag.h"

namespace kv2 {

namespace {

// Weight of one checker by the quarter of the board it stands in, indexed by
// the side's own point (its home board is 1..6, the opponent's 19..24).
constexpr int32_t quarterWeight[25] = {0, -10, -10, -10, -10, -10, -10, -1, -1, -1, -1, -1, -1,
                                       1, 1,   1,   1,   1,   1,   20,  20, 20, 20, 20, 20};

inline int ownToLogical(Side side, int q)
{
    return side == Black ? q : 25 - q;
}

}  // namespace

int32_t positionLag(Side side, const Position& pos)
{
    int32_t lag = 400 * pos.bar(side) + 1500 - 100 * pos.off(side);
    for (int q = 1; q <= 24; ++q) lag += quarterWeight[q] * pos.count(ownToLogical(side, q), side);
    return lag;
}

int madePointsBetween(const Position& pos, Side owner, int lo, int hi)
{
    if (lo < 1) lo = 1;
    if (hi > 24) hi = 24;
    int made = 0;
    for (int p = lo; p <= hi; ++p)
        if (pos.count(p, owner) >= 2) ++made;
    return made;
}

uint8_t lagClassOfDifference(int32_t d)
{
    return d <= -401 ? 0 : d <= -51 ? 1 : d <= 49 ? 2 : d <= 425 ? 3 : 4;
}

uint8_t classifyLag(Side side, const Position& live)
{
    const Side other = opponent(side);
    uint8_t lagClass = lagClassOfDifference(positionLag(side, live) - positionLag(other, live));

    // On the bar against five or six made points of the entry board.
    if (live.bar(side) >= 1) {
        const int made =
            side == Black ? madePointsBetween(live, other, 19, 24) : madePointsBetween(live, other, 1, 6);
        if (made >= 5) lagClass = 4;
    }
    // A checker with five blocking points among the six in front of it.
    if (side == Black) {
        for (int p = 24; p >= 6; --p)
            if (live.has(p, Black) && madePointsBetween(live, White, p - 6, p - 1) >= 5) lagClass = 4;
    } else {
        for (int p = 1; p <= 18; ++p)
            if (live.has(p, White) && madePointsBetween(live, Black, p + 1, p + 6) >= 5) lagClass = 4;
    }
    return lagClass;
}

int32_t trapBonusAgainstWhite(const Position& pos)
{
    int32_t bonus = 0;
    if (pos.barWhite >= 1) {
        const int k = madePointsBetween(pos, Black, 1, 6);
        if (k >= 3) bonus += trapBonus * k;
    }
    for (int i = 1; i <= 18; ++i) {
        if (!pos.has(i, White)) continue;
        const int j = madePointsBetween(pos, Black, i + 1, i + 6);
        if (j >= 3) bonus += trapBonus * j;
    }
    return bonus;
}

int32_t trapBonusAgainstBlack(const Position& pos)
{
    int32_t bonus = 0;
    if (pos.barBlack >= 1) {
        const int n = madePointsBetween(pos, White, 19, 24);
        if (n >= 3) bonus += trapBonus * n;
    }
    for (int i = 24; i >= 6; --i) {
        if (!pos.has(i, Black)) continue;
        const int j = madePointsBetween(pos, White, i - 6, i - 1);
        if (j >= 3) bonus += trapBonus * j;
    }
    return bonus;
}

int32_t replyMeasure(const Position& pos)
{
    return positionLag(White, pos) - positionLag(Black, pos) + trapBonusAgainstWhite(pos);
}

}  // namespace kv2
