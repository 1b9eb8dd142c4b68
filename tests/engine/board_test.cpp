#include "engine_fixture.h"

namespace kv2 {
namespace {

using BoardTest = EngineTest;

TEST_F(BoardTest, NewGameBuildsTheStartingPosition)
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
    EXPECT_EQ(view.checkersPutOn, 30);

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

// A saved game carries the owner bytes of empty points, so how they change is
// kept: emptying the board writes 0, a point emptied by a restore keeps its byte.
TEST_F(BoardTest, EmptiedPointsKeepTheirOwnerByteButANewBoardClearsThem)
{
    game.tablanoua();
    Position target = game.pos;
    target.pointCount[1] = 0;  // White's two back checkers gone
    target.pointCount[2] = 2;
    target.pointOwner[2] = White;
    target.barBlack = 1;
    game.placeCheckers(target);
    EXPECT_EQ(game.pos.pointCount[1], 0);
    EXPECT_EQ(game.pos.pointOwner[1], White);
    EXPECT_EQ(game.pos.count(2, White), 2);
    EXPECT_EQ(game.pos.barBlack, 1);
    EXPECT_EQ(game.phaseBlack, PhaseOnBar);  // a bar that changed recomputes the phases
    expectViewMatches(game, view);
    game.init();
    for (int p = 1; p <= 24; ++p) EXPECT_EQ(game.pos.pointOwner[p], 0) << p;
    EXPECT_EQ(game.pos.barBlack, 0);
    expectViewMatches(game, view);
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
    int labels = view.labelsChangedCalls;

    game.relayoutSide();
    EXPECT_FALSE(game.homeRight);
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
