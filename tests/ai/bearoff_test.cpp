// The bear-off database against a separate, plain computation: every board
// of up to three checkers, each roll's plays tried in every order (no pruning
// of doubles), the play needing the fewest rolls on average chosen.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <vector>

#include "ai/bearoff.h"
#include "position_builder.h"

using namespace kv2;
using kv2::fixtures::makePosition;

namespace {

using Board = std::array<uint8_t, 6>;  // checkers on points 1..6

struct Reference {
    std::map<Board, std::vector<double>> dist;  // P(off in exactly r rolls), r = 0..31
    std::map<Board, double> mean;

    static int highest(const Board& b)
    {
        for (int p = 6; p >= 1; --p)
            if (b[p - 1]) return p;
        return 0;
    }

    // Every board reachable by playing `dice` in the order given, one checker a die.
    static void play(const Board& b, const std::vector<int>& dice, size_t k, std::set<Board>& out)
    {
        if (k == dice.size() || highest(b) == 0) {
            out.insert(b);
            return;
        }
        const int d = dice[k];
        for (int p = 1; p <= 6; ++p) {
            if (!b[p - 1]) continue;
            const bool exact = p == d, down = p > d, overshoot = p < d && p == highest(b);
            if (!exact && !down && !overshoot) continue;
            Board next = b;
            --next[p - 1];
            if (down) ++next[p - d - 1];
            play(next, dice, k + 1, out);
        }
    }

    const std::vector<double>& of(const Board& b)
    {
        auto it = dist.find(b);
        if (it != dist.end()) return it->second;
        std::vector<double> d(32, 0.0);
        if (highest(b) == 0) {
            d[0] = 1;
        } else {
            for (int x = 1; x <= 6; ++x)
                for (int y = 1; y <= 6; ++y) {  // the 36 rolls, each 1/36
                    std::set<Board> reached;
                    if (x == y)
                        play(b, {x, x, x, x}, 0, reached);
                    else {
                        play(b, {x, y}, 0, reached);
                        play(b, {y, x}, 0, reached);
                    }
                    const Board* best = nullptr;
                    double bestMean = 1e9;
                    for (const Board& r : reached) {
                        of(r);
                        if (mean[r] < bestMean) {
                            bestMean = mean[r];
                            best = &r;
                        }
                    }
                    const std::vector<double> next = of(*best);
                    for (int r = 0; r + 1 < 32; ++r) d[r + 1] += next[r] / 36.0;
                }
        }
        double m = 0;
        for (int r = 0; r < 32; ++r) m += r * d[r];
        mean[b] = m;
        return dist[b] = d;
    }
};

}  // namespace

TEST(BearoffDatabase, MatchesAPlainComputationForUpToThreeCheckers)
{
    const BearoffDatabase& db = bearoffDatabase();
    Reference ref;
    int boards = 0;
    Board b{};
    for (int a = 0; a <= 3; ++a)
        for (int c = 0; a + c <= 3; ++c)
            for (int e = 0; a + c + e <= 3; ++e)
                for (int f = 0; a + c + e + f <= 3; ++f)
                    for (int g = 0; a + c + e + f + g <= 3; ++g)
                        for (int h = 0; a + c + e + f + g + h <= 3; ++h) {
                            b = {uint8_t(a), uint8_t(c), uint8_t(e), uint8_t(f), uint8_t(g), uint8_t(h)};
                            const std::vector<double>& want = ref.of(b);
                            const int index = BearoffDatabase::indexOf(b.data());
                            for (int r = 0; r < 32; ++r)
                                ASSERT_NEAR(db.probability(index, r), want[r], 1e-6)
                                    << "board " << a << c << e << f << g << h << " rolls " << r;
                            EXPECT_NEAR(db.meanRolls(index), ref.mean[b], 1e-5);
                            ++boards;
                        }
    EXPECT_EQ(boards, 84);  // C(9, 6): every board of up to three checkers was compared
}

TEST(BearoffDatabase, KnownChancesAndFullBoards)
{
    const BearoffDatabase& db = bearoffDatabase();
    struct Case {
        Board board;
        double offInOne;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 1}, 27.0 / 36},  // a six or more, or a double from 2-2 up
        {{0, 0, 0, 0, 0, 2}, 4.0 / 36},   // only 3-3 to 6-6
        {{2, 0, 0, 0, 0, 0}, 1.0},
        {{0, 0, 0, 0, 0, 15}, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(db.probability(BearoffDatabase::indexOf(c.board.data()), 1), c.offInOne, 1e-6);

    // Fifteen on the six point: every distribution is whole and within the table.
    const Board full{0, 0, 0, 0, 0, 15};
    const int index = BearoffDatabase::indexOf(full.data());
    double total = 0;
    for (int r = 0; r < BearoffDatabase::maxRolls; ++r) total += db.probability(index, r);
    EXPECT_NEAR(total, 1.0, 1e-5);
    EXPECT_GT(db.meanRolls(index), 10.0);
}

TEST(BearoffDatabase, IndexIsOneToOneOverEveryBoard)
{
    std::vector<bool> seen(BearoffDatabase::positions, false);
    int boards = 0;
    uint8_t b[6];
    for (b[0] = 0; b[0] <= 15; ++b[0])
        for (b[1] = 0; b[0] + b[1] <= 15; ++b[1])
            for (b[2] = 0; b[0] + b[1] + b[2] <= 15; ++b[2])
                for (b[3] = 0; b[0] + b[1] + b[2] + b[3] <= 15; ++b[3])
                    for (b[4] = 0; b[0] + b[1] + b[2] + b[3] + b[4] <= 15; ++b[4])
                        for (b[5] = 0; b[0] + b[1] + b[2] + b[3] + b[4] + b[5] <= 15; ++b[5]) {
                            const int i = BearoffDatabase::indexOf(b);
                            ASSERT_GE(i, 0);
                            ASSERT_LT(i, BearoffDatabase::positions);
                            ASSERT_FALSE(seen[i]) << "index " << i << " given twice";
                            seen[i] = true;
                            ++boards;
                        }
    EXPECT_EQ(boards, BearoffDatabase::positions);
}

TEST(BearoffDatabase, WinChanceOfBothSides)
{
    const BearoffDatabase& db = bearoffDatabase();
    struct Case {
        Position pos;
        Side onRoll;
        double win;
    };
    const Case cases[] = {
        // One checker each on the one point: the side to roll wins.
        {makePosition({{1, 1}}, {{24, 1}}, 0, 0, 14, 14), White, 1.0},
        // Black's last checker on its six point, White's on its one point:
        // Black to roll must get it off at once.
        {makePosition({{6, 1}}, {{24, 1}}, 0, 0, 14, 14), Black, 27.0 / 36},
        // Each side's checker on its six point: Black off at once, or else
        // White fails once and Black, with two rolls' worth, is sure to be off.
        {makePosition({{6, 1}}, {{19, 1}}, 0, 0, 14, 14), Black, 27.0 / 36 + 9.0 / 36 * 9.0 / 36},
    };
    for (const Case& c : cases) EXPECT_NEAR(bearoffWinChance(db, c.pos, c.onRoll), c.win, 1e-6);
}
