// The computer's cube measure and its take and offer thresholds.
#include <gtest/gtest.h>

#include "ai/cube_decisions.h"
#include "engine/computer.h"

using namespace kv2;

namespace {

Position withStacks(std::initializer_list<std::pair<int, int>> black,
                    std::initializer_list<std::pair<int, int>> white, int barBlack = 0)
{
    Position p;
    for (auto [point, n] : black) {
        p.pointCount[point] = static_cast<uint8_t>(n);
        p.pointOwner[point] = Black;
    }
    for (auto [point, n] : white) {
        p.pointCount[point] = static_cast<uint8_t>(n);
        p.pointOwner[point] = White;
    }
    p.barBlack = static_cast<uint8_t>(barBlack);
    return p;
}

}  // namespace

TEST(CubeDecisions, TakeThreshold)
{
    EXPECT_FALSE(blackTakesDouble(100, false));
    EXPECT_TRUE(blackTakesDouble(99, false));
    EXPECT_TRUE(blackTakesDouble(-5000, false));
    EXPECT_TRUE(blackTakesDouble(100000, true));  // "Doubles always accepted"
}

TEST(CubeDecisions, OfferWindowAndTurns)
{
    EXPECT_TRUE(blackOffersDouble(20, 3, 3));
    EXPECT_TRUE(blackOffersDouble(-20, 3, 3));
    EXPECT_TRUE(blackOffersDouble(0, 10, 9));
    EXPECT_FALSE(blackOffersDouble(21, 3, 3));
    EXPECT_FALSE(blackOffersDouble(-21, 3, 3));
    EXPECT_FALSE(blackOffersDouble(0, 2, 3));
    EXPECT_FALSE(blackOffersDouble(0, 3, 2));
}

TEST(CubeBalance, StartingPositionIsEven)
{
    EXPECT_EQ(cubeBalance(startingPosition()), 0);
    EXPECT_FALSE(blackOffersDouble(cubeBalance(startingPosition()), 2, 2));
}

TEST(CubeBalance, BarCheckerAgainstThreeHomePoints)
{
    // Black: bar, 13 x 6, 8 x 3, 6 x 5 -> lag 400 + 1500 + 6 - 3 - 50 = 1853.
    // White: 19, 20, 21 x 2 (its own 6, 5, 4), 12 x 5 (own 13), 17 x 2 (own 8), 1 x 2 (own 24)
    //   -> lag 1500 - 60 + 5 - 2 + 40 = 1483.
    // Bar bonus: three White points on 19..24 -> 600. No Black point has three
    // White points in front of it (13: only 12; 8: none; 6: only 1).
    const Position onBar =
        withStacks({{13, 6}, {8, 3}, {6, 5}}, {{19, 2}, {20, 2}, {21, 2}, {12, 5}, {17, 2}, {1, 2}}, 1);
    EXPECT_EQ(cubeBalance(onBar), 1853 - 1483 + 600);
    EXPECT_FALSE(blackTakesDouble(cubeBalance(onBar), false));

    // The same checker entered on 13 instead: lag 1454, no bonus.
    const Position entered =
        withStacks({{13, 7}, {8, 3}, {6, 5}}, {{19, 2}, {20, 2}, {21, 2}, {12, 5}, {17, 2}, {1, 2}});
    EXPECT_EQ(cubeBalance(entered), 1454 - 1483);
    EXPECT_TRUE(blackTakesDouble(cubeBalance(entered), false));
}

TEST(CubeBalance, EveryTrappedPointCountsSeparately)
{
    // Black on 24 and 23 behind White's 17..22 block; 14 and 13 free.
    // Black lag: 1500 + 20 + 20 + 6 + 7 = 1553 (24, 23: 20 each; 14 x 6, 13 x 7: 1 each).
    // White: 17, 18 x 2 (own 8, 7): -4; 19..22 x 2 (own 6..3): -80; 1 x 2 (own 24): 40;
    //   one off: -100 -> 1500 - 84 + 40 - 100 = 1356.
    // Trap: 24 sees 18..23 (five points), 23 sees 17..22 (six): 1000 + 1200.
    Position p = withStacks({{24, 1}, {23, 1}, {14, 6}, {13, 7}},
                            {{17, 2}, {18, 2}, {19, 2}, {20, 2}, {21, 2}, {22, 2}, {1, 2}});
    p.offWhite = 1;
    EXPECT_EQ(cubeBalance(p), 1553 - 1356 + 1000 + 1200);
}
