#include <set>

#include "engine_fixture.h"

namespace kv2 {
namespace {

using BoardTest = EngineTest;

TEST_F(BoardTest, TriangleMappingIsItsOwnInverseBothWays)
{
    for (bool right : {true, false}) {
        game.homeRight = right;
        game.setv();
        for (int p = 1; p <= 24; ++p) EXPECT_EQ(tri(tri(p)), p) << "homeRight " << right;
    }
    game.homeRight = false;
    game.setv();
    for (int p = 1; p <= 24; ++p) EXPECT_EQ(tri(p), p);
    game.homeRight = true;
    game.setv();
    EXPECT_EQ(tri(1), 12);
    EXPECT_EQ(tri(12), 1);
    EXPECT_EQ(tri(13), 24);
    EXPECT_EQ(tri(24), 13);
    EXPECT_EQ(25 - tri(12), 24);  // the label on triangle 12
}

TEST_F(BoardTest, NewGameBuildsTheStartingPositionWithoutGhostSteps)
{
    game.gameNumber = 7;
    game.cubeValue = 8;
    game.cubeOwner = White;
    game.tablanoua();
    EXPECT_TRUE(samePosition(game.pos, startingPosition()));
    EXPECT_EQ(game.pipWhite, 167);
    EXPECT_EQ(game.pipBlack, 167);
    // Both sides start with two checkers in the other's home board.
    EXPECT_EQ(game.phaseWhite, PhaseBackChecker);
    EXPECT_EQ(game.phaseBlack, PhaseBackChecker);
    EXPECT_EQ(game.cubeValue, 1);
    EXPECT_EQ(game.cubeOwner, Black);
    EXPECT_EQ(view.cubeValue, 1);
    EXPECT_EQ(game.gameNumber, 8);
    EXPECT_FALSE(game.busy);
    expectViewMatches(game, view);
    for (const std::string& line : view.log) {
        if (line.rfind("add ", 0) == 0) {
            EXPECT_NE(line.find("noghost"), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(view.ghostPass);
    // White's pictures fill 1..15 in the order the stacks are placed.
    EXPECT_EQ(game.pointImages[1][1], 1);
    EXPECT_EQ(game.pointImages[19][5], 15);

    game.gameNumber = 255;
    game.tablanoua();
    EXPECT_EQ(game.gameNumber, 1);
    expectViewMatches(game, view);
}

TEST_F(BoardTest, PhasesFollowTheirOrder)
{
    game.analizafazaeu();
    struct Case {
        Position pos;
        Phase white;
    };
    const Case cases[] = {
        {board({{20, 14, White}, {5, 1, White}}), PhaseBackChecker},
        {board({{19, 5, White}, {24, 9, White}}), PhaseBearingOff},  // one borne off
        {board({{19, 10, White}, {23, 5, White}}), PhaseAllHome},
        {board({{19, 14, White}}, 1), PhaseOnBar},
        {board({{18, 1, White}, {19, 14, White}}), PhaseNormal},
    };
    for (const Case& c : cases) {
        setUp(game, c.pos, White, 1, 2);
        EXPECT_EQ(game.phaseWhite, c.white);
    }
    setUp(game, board({{6, 14, Black}, {20, 1, Black}, {10, 15, White}}), Black, 1, 2);
    EXPECT_EQ(game.phaseBlack, PhaseBackChecker);
}

TEST_F(BoardTest, RemovingTheLastCheckerKeepsTheOwnerByteAndAddingTakesTheLowestFreePicture)
{
    game.tablanoua();
    game.stergalb(tri(1));
    game.stergalb(tri(1));
    EXPECT_EQ(game.pos.pointCount[1], 0);
    EXPECT_EQ(game.pos.pointOwner[1], White);
    game.stergalb(tri(1));     // nothing left: no effect
    game.stergnegru(tri(12));  // White's point: no effect
    EXPECT_EQ(game.pos.pointCount[12], 5);
    game.stergnegru(tri(13));  // frees Black's picture 7 (top of 13)
    game.adnegru(tri(1));
    EXPECT_EQ(game.pointImages[1][1], 7);
    EXPECT_EQ(game.pos.pointOwner[1], Black);
    EXPECT_EQ(game.pos.pointCount[1], 1);
    // Both of White's pictures 1 and 2 are free again: the bar takes 1, then 2.
    game.adalbbar();
    game.adalbbar();
    EXPECT_EQ(game.barImagesWhite[1], 1);
    EXPECT_EQ(game.barImagesWhite[2], 2);
    EXPECT_EQ(game.phaseWhite, PhaseOnBar);
    // The bar gives back the checker that arrived last.
    game.stergalbbar();
    EXPECT_EQ(game.imageInUseWhite[2], 0);
    EXPECT_EQ(game.imageInUseWhite[1], 1);
    EXPECT_EQ(describe(game.slideFrom()), "barW");
    expectViewMatches(game, view);
    // All 15 in use: another add does nothing.
    game.adalbbar();
    game.adalbbar();
    EXPECT_EQ(game.pos.barWhite, 2);
    expectViewMatches(game, view);
}

TEST_F(BoardTest, RemovalRecordsTheSlideStartAtTheStackTop)
{
    game.tablanoua();
    game.stergnegru(tri(13));
    EXPECT_EQ(describe(game.slideFrom()), "p13h5");
    EXPECT_EQ(game.pos.pointCount[13], 4);
}

TEST_F(BoardTest, SideTwiceReturnsEveryCheckerAndLeavesTheGameAlone)
{
    setUp(
        game,
        board({{1, 2, White}, {12, 4, White}, {19, 7, White}, {24, 2, Black}, {5, 3, Black}, {13, 9, Black}},
              1, 1),
        White, 6, 2);
    auto before = game.pos;
    auto dieA = game.dieA;
    // Picture numbers may be handed out in another order; the places may not change.
    auto places = [&](const std::map<int, Place>& shown) {
        std::multiset<std::string> out;
        for (auto& [sprite, place] : shown) out.insert(describe(place));
        return out;
    };
    auto whiteBefore = places(view.whiteShown), blackBefore = places(view.blackShown);
    int labels = view.labelsChangedCalls;

    game.relayoutSide();
    EXPECT_FALSE(game.homeRight);
    EXPECT_EQ(tri(1), 1);
    EXPECT_TRUE(samePosition(game.pos, before));
    expectViewMatches(game, view);
    EXPECT_EQ(view.labelsChangedCalls, labels + 1);

    game.relayoutSide();
    EXPECT_TRUE(game.homeRight);
    EXPECT_TRUE(samePosition(game.pos, before));
    EXPECT_EQ(game.dieA, dieA);
    EXPECT_EQ(game.turn, White);
    EXPECT_FALSE(game.busy);
    expectViewMatches(game, view);
    EXPECT_EQ(places(view.whiteShown), whiteBefore);
    EXPECT_EQ(places(view.blackShown), blackBefore);
}

TEST_F(BoardTest, ColorCyclesThroughThreeSkins)
{
    game.tablanoua();
    game.gameActive = true;
    game.colourSet = 2;
    game.colorCommand();
    EXPECT_EQ(game.colourSet, 3);
    game.colorCommand();
    EXPECT_EQ(game.colourSet, 1);
    game.colorCommand();
    EXPECT_EQ(game.colourSet, 2);
    EXPECT_TRUE(samePosition(game.pos, startingPosition()));
    expectViewMatches(game, view);
}

TEST_F(BoardTest, SnapshotCopiesPositionDiceCubeAndDisplay)
{
    game.tablanoua();
    game.dieA = 3;
    game.dieB = 5;
    game.cubeValue = 4;
    game.cubeOwner = White;
    game.colourSet = 3;
    game.saveTurnSnapshot();
    EXPECT_TRUE(samePosition(game.snap.position(), startingPosition()));
    EXPECT_EQ(game.snap.snapDieA, 3);
    EXPECT_EQ(game.snap.snapDieB, 5);
    EXPECT_EQ(game.snap.snapCubeValue, 4);
    EXPECT_EQ(game.snap.snapCubeOwner, White);
    EXPECT_EQ(game.snap.snapColourSet, 3);
    EXPECT_TRUE(game.snap.snapHomeRight);
}

}  // namespace
}  // namespace kv2
