#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/candidates.h"
#include "engine/movegen.h"

using namespace kv2;

namespace {

// An independent move generator for the cross-check, written from the rules
// of the game rather than from the enumeration: a board is 24 signed counts
// seen from Black (positive Black, negative White) plus Black's bar and off
// and White's bar. It tries every order of the dice and keeps the sequences
// that use the most dice, then (one die only) those that use the higher die.
struct Board {
    std::array<int, 25> n{};  // index 1..24
    int barBlack = 0, barWhite = 0, offBlack = 0, offWhite = 0;
    bool operator<(const Board& o) const
    {
        return std::tie(n, barBlack, barWhite, offBlack, offWhite) <
               std::tie(o.n, o.barBlack, o.barWhite, o.offBlack, o.offWhite);
    }
    bool operator==(const Board& o) const { return !(*this < o) && !(o < *this); }
};

Board toBoard(const Position& pos)
{
    Board b;
    for (int p = 1; p <= 24; ++p) b.n[p] = pos.count(p, Black) - pos.count(p, White);
    b.barBlack = pos.barBlack;
    b.barWhite = pos.barWhite;
    b.offBlack = pos.offBlack;
    b.offWhite = pos.offWhite;
    return b;
}

std::vector<Board> singleMoves(const Board& b, int d)
{
    std::vector<Board> out;
    auto land = [](Board x, int to) {
        if (x.n[to] == -1) {
            x.n[to] = 1;
            ++x.barWhite;
        } else {
            ++x.n[to];
        }
        return x;
    };
    if (b.barBlack > 0) {
        int to = 25 - d;
        if (b.n[to] >= -1) {
            Board x = b;
            --x.barBlack;
            out.push_back(land(x, to));
        }
        return out;
    }
    int home = b.offBlack;
    for (int p = 1; p <= 6; ++p) home += std::max(b.n[p], 0);
    int highest = 0;
    for (int p = 1; p <= 24; ++p)
        if (b.n[p] > 0) highest = p;
    for (int p = 1; p <= 24; ++p) {
        if (b.n[p] <= 0) continue;
        int to = p - d;
        if (to >= 1) {
            if (b.n[to] >= -1) {
                Board x = b;
                --x.n[p];
                out.push_back(land(x, to));
            }
        } else if (home == 15 && (to == 0 || p == highest)) {
            Board x = b;
            --x.n[p];
            ++x.offBlack;
            out.push_back(x);
        }
    }
    return out;
}

void walk(const Board& b, const std::vector<int>& dice, size_t used, int firstDie, int& bestUsed,
          std::set<std::pair<int, Board>>& finals)
{
    std::vector<Board> next = used < dice.size() ? singleMoves(b, dice[used]) : std::vector<Board>{};
    if (next.empty()) {
        int u = static_cast<int>(used);
        if (u > bestUsed) {
            bestUsed = u;
            finals.clear();
        }
        if (u == bestUsed) finals.insert({u == 1 ? firstDie : 0, b});
        return;
    }
    for (const Board& x : next) walk(x, dice, used + 1, used == 0 ? dice[0] : firstDie, bestUsed, finals);
}

std::set<Board> bruteForce(const Position& pos, int a, int b)
{
    std::vector<std::vector<int>> orders;
    if (a == b)
        orders.push_back({a, a, a, a});
    else
        orders = {{a, b}, {b, a}};
    int bestUsed = -1;
    std::set<std::pair<int, Board>> finals;
    for (const auto& dice : orders) {
        int used = -1;
        std::set<std::pair<int, Board>> f;
        walk(toBoard(pos), dice, 0, 0, used, f);
        if (used > bestUsed) {
            bestUsed = used;
            finals.clear();
        }
        if (used == bestUsed) finals.insert(f.begin(), f.end());
    }
    std::set<Board> out;
    if (bestUsed <= 0) return out;
    if (bestUsed == 1 && a != b) {
        int high = std::max(a, b);
        bool highPlayable = false;
        for (const auto& f : finals) highPlayable |= f.first == high;
        for (const auto& f : finals)
            if (!highPlayable || f.first == high) out.insert(f.second);
        return out;
    }
    for (const auto& f : finals) out.insert(f.second);
    return out;
}

std::set<Board> enumerated(const Position& pos, int a, int b, CandidateList& list)
{
    collectCandidates(pos, Black, a, b, list);
    std::set<Board> out;
    for (int i = 0; i < list.count; ++i) out.insert(toBoard(list.positions[i]));
    return out;
}

// Builds a position from Black-signed point counts; bars and offs are given,
// and White's remaining checkers are put on `whiteRest` to make 15.
Position makePosition(std::initializer_list<std::pair<int, int>> points, int barBlack = 0, int barWhite = 0,
                      int offBlack = 0, int offWhite = 0)
{
    Position pos;
    for (auto [p, n] : points) {
        pos.pointCount[p] = static_cast<uint8_t>(n < 0 ? -n : n);
        pos.pointOwner[p] = n < 0 ? White : Black;
    }
    pos.barBlack = static_cast<uint8_t>(barBlack);
    pos.barWhite = static_cast<uint8_t>(barWhite);
    pos.offBlack = static_cast<uint8_t>(offBlack);
    pos.offWhite = static_cast<uint8_t>(offWhite);
    return pos;
}

int checkers(const Position& pos, Side s)
{
    int n = pos.bar(s) + pos.off(s);
    for (int p = 1; p <= 24; ++p) n += pos.count(p, s);
    return n;
}

// A random legal position: each side's 15 checkers spread over bar, points and
// tray, Black's weighted toward its home board so that bearing off comes up.
Position randomPosition(std::mt19937& rng)
{
    Position pos;
    std::uniform_int_distribution<int> pct(0, 99);
    for (Side s : {Black, White}) {
        int placed = 0;
        while (placed < 15) {
            int r = pct(rng);
            if (r < 3) {
                ++pos.bar(s);
            } else if (r < 12) {
                ++pos.off(s);
            } else {
                int p;
                if (r < 60) {
                    p = 1 + pct(rng) % 6;
                    if (s == White) p = 25 - p;
                } else {
                    p = 1 + pct(rng) % 24;
                }
                if (pos.pointCount[p] > 0 && pos.pointOwner[p] != s) continue;
                pos.pointOwner[p] = s;
                ++pos.pointCount[p];
            }
            ++placed;
        }
    }
    return pos;
}

}  // namespace

// (position, dice, expected number of distinct complete plays), worked out by hand.
TEST(Enumerate, PerftTable)
{
    struct Case {
        const char* what;
        Position pos;
        int a, b;
        int expectedPlays;
        int expectedPips;
    };
    const Case cases[] = {
        {"two on the bar, both enter", makePosition({{13, 13}, {12, -15}}, 2), 6, 5, 1, 11},
        {"two on the bar, 6 blocked: one enters, nothing else moves",
         makePosition({{13, 13}, {19, -2}, {12, -13}}, 2), 6, 5, 1, 5},
        {"two on the bar, both blocked", makePosition({{13, 13}, {19, -2}, {20, -2}, {12, -11}}, 2), 6, 5, 0,
         0},
        {"one on the bar, then a free die", makePosition({{13, 14}, {12, -15}}, 1), 6, 5, 3, 11},
        {"one on the bar, blocked: the free checkers may not move",
         makePosition({{13, 14}, {19, -2}, {20, -2}, {12, -11}}, 1), 6, 5, 0, 0},
        {"one on the bar, double: enter then three more", makePosition({{13, 14}, {12, -15}}, 1), 6, 6, 4, 24},
        {"bearing off with the higher die from a lower point", makePosition({{6, 1}, {3, 1}, {24, -15}}, 0, 0, 13),
         6, 2, 2, 8},
        {"bearing off the last two checkers", makePosition({{2, 1}, {1, 1}, {24, -15}}, 0, 0, 13), 6, 5, 1, 11},
        {"double plays only two dice", makePosition({{20, 1}, {1, 14}, {2, -2}, {13, -2}, {24, -11}}), 6, 6, 1,
         12},
        {"double plays only three dice",
         makePosition({{20, 1}, {19, 1}, {1, 13}, {2, -2}, {7, -2}, {24, -11}}), 6, 6, 1, 18},
        {"either die alone but not both: the higher", makePosition({{12, 1}, {1, 14}, {4, -2}, {20, -13}}), 6, 2,
         1, 6},
        {"only the 6 can be played at all", makePosition({{10, 1}, {1, 14}, {8, -2}, {2, -2}, {20, -11}}), 6, 2,
         1, 6},
        {"last checker comes home, then bears off",
         makePosition({{8, 1}, {6, 2}, {24, -15}}, 0, 0, 12), 2, 6, 2, 8},
    };
    auto list = std::make_unique<CandidateList>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(checkers(c.pos, Black), 15);
        ASSERT_EQ(checkers(c.pos, White), 15);
        collectCandidates(c.pos, Black, c.a, c.b, *list);
        EXPECT_EQ(list->count, c.expectedPlays);
        EXPECT_EQ(list->maxPips, c.expectedPips);
        EXPECT_EQ(maxPlayablePips(c.pos, Black, c.a, c.b), c.expectedPips);
        EXPECT_EQ(enumerated(c.pos, c.a, c.b, *list), bruteForce(c.pos, c.a, c.b));
    }
}

TEST(Enumerate, EitherDieAloneKeepsTheHigherDiesMove)
{
    Position pos = makePosition({{12, 1}, {1, 14}, {4, -2}, {20, -13}});
    auto list = std::make_unique<CandidateList>();
    collectCandidates(pos, Black, 2, 6, *list);
    ASSERT_EQ(list->count, 1);
    EXPECT_EQ(list->positions[0].count(6, Black), 1);  // 12/6, not 12/10
    EXPECT_EQ(list->plays[0].die[1], 6);
}

TEST(Enumerate, AgreesWithIndependentGeneratorOnRandomPositions)
{
    std::mt19937 rng(12345);
    auto list = std::make_unique<CandidateList>();
    int nonEmpty = 0;
    for (int i = 0; i < 1500; ++i) {
        Position pos = randomPosition(rng);
        int a = 1 + static_cast<int>(rng() % 6), b = 1 + static_cast<int>(rng() % 6);
        std::set<Board> expected = bruteForce(pos, a, b);
        ASSERT_EQ(enumerated(pos, a, b, *list), expected) << "case " << i << " dice " << a << "-" << b;
        // Each position once, with the owner bytes of its empty points cleared
        // (the look-ahead's value cache compares positions byte for byte).
        ASSERT_EQ(static_cast<size_t>(list->count), expected.size()) << "case " << i;
        for (int k = 0; k < list->count; ++k)
            for (int p = 1; p <= 24; ++p)
                if (list->positions[k].pointCount[p] == 0) {
                    ASSERT_EQ(list->positions[k].pointOwner[p], 0) << "case " << i;
                }
        nonEmpty += !expected.empty();
    }
    EXPECT_GT(nonEmpty, 500);  // the sample must exercise real plays, not only blocked ones
}

TEST(Enumerate, WhiteMirrorsBlack)
{
    std::mt19937 rng(777);
    auto black = std::make_unique<CandidateList>();
    auto white = std::make_unique<CandidateList>();
    for (int i = 0; i < 300; ++i) {
        Position pos = randomPosition(rng);
        int a = 1 + static_cast<int>(rng() % 6), b = 1 + static_cast<int>(rng() % 6);
        collectCandidates(mirrored(pos), Black, a, b, *black);
        collectCandidates(pos, White, a, b, *white);
        ASSERT_EQ(black->count, white->count);
        ASSERT_EQ(black->maxPips, white->maxPips);
        std::set<Board> fromWhite, fromBlack;
        for (int k = 0; k < white->count; ++k) fromWhite.insert(toBoard(mirrored(white->positions[k])));
        for (int k = 0; k < black->count; ++k) fromBlack.insert(toBoard(black->positions[k]));
        EXPECT_EQ(fromWhite, fromBlack);
        EXPECT_EQ(maxPlayablePips(pos, White, a, b), black->maxPips);
    }
}

TEST(Enumerate, FirstMaximalPlayIsHighDieFirstLowestPointFirst)
{
    MoveSearch search;
    search.source = startingPosition();
    searchBothOrders(search, Black, 1, 6);
    const Play& p = search.maxPipsPlay;
    EXPECT_EQ(p.moves(), 2);
    EXPECT_EQ(p.from[1], 8);  // 6 from the 8 point is the first 6 (6/off is not allowed)
    EXPECT_EQ(p.die[1], 6);
    EXPECT_EQ(p.from[2], 6);  // 2/1 is blocked by White's two checkers, so 6/5 is the first 1
    EXPECT_EQ(p.die[2], 1);
}

namespace {

struct ScoreByPosition {
    int calls = 0;
    int prefixCalls = 0;
};

// Scores complete plays by the checkers on Black's 11 and 5 points, so that
// 13/11 6/5 and 6/5 13/11 tie.
void scoreHook(MoveSearch& search, int level, void* context)
{
    auto& s = *static_cast<ScoreByPosition*>(context);
    ++s.calls;
    if (level == 1) ++s.prefixCalls;
    const Position& pos = search.level[level];
    int32_t score = pos.count(11, Black) * 10 + pos.count(5, Black) * 10;
    applySelection(search, level, score);
}

}  // namespace

TEST(Enumerate, SelectionKeepsLongestThenHighestThenFirst)
{
    ScoreByPosition ctx;
    MoveSearch search;
    search.source = startingPosition();
    search.hook = scoreHook;
    search.hookContext = &ctx;
    searchBothOrders(search, Black, 1, 2);
    EXPECT_EQ(search.bestLevel, 2);
    EXPECT_EQ(search.bestScore, 20);
    // High die first: 13/11 is found before 6/5 13/11.
    EXPECT_EQ(search.bestPlay.from[1], 13);
    EXPECT_EQ(search.bestPlay.die[1], 2);
    EXPECT_EQ(search.bestPlay.from[2], 6);
    EXPECT_EQ(search.bestPlay.die[2], 1);
    EXPECT_GT(ctx.prefixCalls, 0);  // prefixes are evaluated too
}

TEST(Enumerate, ApplySelectionRule)
{
    MoveSearch s;
    s.reset();
    s.currentPlay.from[1] = 5;
    s.currentPlay.die[1] = 3;
    applySelection(s, 1, -100);
    EXPECT_EQ(s.bestLevel, 1);
    EXPECT_EQ(s.bestScore, -100);
    s.currentPlay.from[1] = 6;
    applySelection(s, 1, -100);  // equal score: the first stays
    EXPECT_EQ(s.bestPlay.from[1], 5);
    s.currentPlay.from[2] = 4;
    s.currentPlay.die[2] = 1;
    applySelection(s, 2, INT32_MIN);  // a longer play wins whatever its score
    EXPECT_EQ(s.bestLevel, 2);
    EXPECT_EQ(s.bestPlay.from[1], 6);
    applySelection(s, 1, 1000000);  // a shorter one never does
    EXPECT_EQ(s.bestLevel, 2);
    EXPECT_EQ(s.bestScore, INT32_MIN);
}

TEST(Enumerate, ApplyPlayReproducesEveryCandidateAndRejectsIllegalMoves)
{
    std::mt19937 rng(99);
    auto list = std::make_unique<CandidateList>();
    for (int i = 0; i < 200; ++i) {
        Position pos = randomPosition(rng);
        int a = 1 + static_cast<int>(rng() % 6), b = 1 + static_cast<int>(rng() % 6);
        collectCandidates(pos, Black, a, b, *list);
        for (int k = 0; k < list->count; ++k) {
            Position after = pos;
            ASSERT_TRUE(applyPlay(after, Black, list->plays[k]));
            EXPECT_TRUE(samePosition(after, list->positions[k]));
        }
    }
    Position start = startingPosition();
    Play blocked;
    blocked.from[1] = 13;
    blocked.die[1] = 1;  // 13/12 lands on White's five checkers
    EXPECT_FALSE(applyPlay(start, Black, blocked));
    Play bearOff;
    bearOff.from[1] = 6;
    bearOff.die[1] = 6;  // not all home yet
    start = startingPosition();
    EXPECT_FALSE(applyPlay(start, Black, bearOff));
    Position onBar = makePosition({{13, 14}, {12, -15}}, 1);
    Play notEntering;
    notEntering.from[1] = 13;
    notEntering.die[1] = 3;
    EXPECT_FALSE(applyPlay(onBar, Black, notEntering));
}

TEST(Enumerate, HitsPutTheBlotOnTheBar)
{
    Position pos = makePosition({{13, 15}, {10, -1}, {1, -14}});
    Play hit;
    hit.from[1] = 13;
    hit.die[1] = 3;
    ASSERT_TRUE(applyPlay(pos, Black, hit));
    EXPECT_EQ(pos.barWhite, 1);
    EXPECT_TRUE(pos.has(10, Black));
    EXPECT_EQ(pos.pointCount[10], 1);
    EXPECT_EQ(pos.pointOwner[10], Black);
}
