#include <algorithm>

#include "engine/movegen.h"
#include "engine_fixture.h"

namespace kv2 {
namespace {

using RulesTest = EngineTest;

TEST_F(RulesTest, WhiteTargetCodes)
{
    setUp(game, board({{10, 2, White}, {19, 3, White}, {13, 1, Black}, {14, 2, Black}, {16, 1, White}}),
          White, 3, 4);
    EXPECT_EQ(game.whiteTarget(10, 3), 13 + 24);  // a single Black checker: hit
    EXPECT_EQ(game.whiteTarget(10, 4), 0);        // two Black checkers
    EXPECT_EQ(game.whiteTarget(10, 6), 16);       // own point
    EXPECT_EQ(game.whiteTarget(10, 1), 11);       // empty
    EXPECT_EQ(game.whiteTarget(11, 1), 0);        // no White checker there
    EXPECT_EQ(game.whiteTarget(13, 1), 0);        // a Black checker
    EXPECT_EQ(game.whiteTarget(19, 6), 0);        // not all home: no bearing off
}

TEST_F(RulesTest, BearOffRules)
{
    // White on 20 (and 22), none on 19: a 6 bears off from 20, the farthest point.
    setUp(game, board({{20, 1, White}, {22, 2, White}, {3, 2, Black}}), White, 6, 3);
    EXPECT_EQ(game.phaseWhite, PhaseBearingOff);
    EXPECT_EQ(game.whiteTarget(20, 6), TargetBearOff);
    EXPECT_EQ(game.whiteTarget(22, 6), 0);  // a checker stands farther back on 20
    EXPECT_EQ(game.whiteTarget(22, 3), TargetBearOff);
    game.moveWhiteChecker(20, Button::Left);
    EXPECT_EQ(game.pos.offWhite, 13);
    EXPECT_EQ(game.movesLeft[1], 0);

    // With a White checker on 19 the left press cannot bear off from 20 and uses the 3.
    setUp(game, board({{19, 1, White}, {20, 1, White}, {3, 2, Black}}), White, 6, 3);
    EXPECT_EQ(game.whiteTarget(20, 6), 0);
    game.moveWhiteChecker(20, Button::Left);
    EXPECT_EQ(game.pos.count(23, White), 1);
    EXPECT_EQ(game.movesLeft[2], 0);
    EXPECT_EQ(game.movesLeft[1], 6);

    // Phase 3, a checker on 19: a 6 bears it off exactly, a 5 moves it to 24.
    setUp(game, board({{19, 1, White}, {21, 14, White}, {3, 2, Black}}), White, 6, 5);
    EXPECT_EQ(game.phaseWhite, PhaseAllHome);
    EXPECT_EQ(game.whiteTarget(19, 6), TargetBearOff);
    EXPECT_EQ(game.whiteTarget(19, 5), 24);

    // Black mirror: 5 bears off from 5 with none above, not from 3 while 5 is held.
    setUp(game, board({{5, 1, Black}, {3, 2, Black}, {20, 2, White}}), Black, 6, 1);
    EXPECT_EQ(game.blackTarget(5, 6), TargetBearOff);
    EXPECT_EQ(game.blackTarget(3, 6), 0);
    EXPECT_EQ(game.blackTarget(3, 3), TargetBearOff);
    EXPECT_EQ(game.blackTarget(5, 1), 4);
    EXPECT_EQ(game.blackTarget(20, 1), 0);
}

TEST_F(RulesTest, EntryChecksAndClosedBoard)
{
    // White on the bar, 6-6, Black owns point 6.
    setUp(game, board({{6, 2, Black}, {1, 1, Black}, {2, 3, Black}, {12, 14, White}}, 1), White, 6, 6);
    EXPECT_EQ(game.whiteEntryTarget(6), 0);
    EXPECT_EQ(game.whiteEntryTarget(1), 1 + 24);
    EXPECT_EQ(game.whiteEntryTarget(2), 0);
    EXPECT_EQ(game.whiteEntryTarget(3), 3);
    EXPECT_FALSE(game.canEnterFromBar());
    // A press on any White checker asks to pass, and the pass is accepted.
    view.clearRecord();
    game.moveWhiteChecker(12, Button::Left);
    EXPECT_EQ(game.turn, Black);
    EXPECT_EQ(view.messageCount("You have to play all dice"), 0);
    EXPECT_EQ(view.soundCount(Sound::Error), 1);
    EXPECT_EQ(view.delays.front(), 100);

    setUp(game, board({{19, 2, White}, {24, 1, White}, {10, 14, Black}}, 0, 1), Black, 1, 6);
    EXPECT_EQ(game.blackEntryTarget(6), 0);
    EXPECT_EQ(game.blackEntryTarget(1), 24 + 24);
    EXPECT_TRUE(game.canEnterFromBar());
}

TEST_F(RulesTest, BarFirstWarningWhenEntryIsPossible)
{
    setUp(game, board({{12, 14, White}, {6, 2, Black}}, 1), White, 6, 3);
    game.moveWhiteChecker(12, Button::Left);
    EXPECT_EQ(view.messageCount("You have to play first"), 1);
    EXPECT_EQ(view.lastMessage()->line2, "your men from the bar!");
    EXPECT_EQ(game.pos.count(12, White), 14);
    EXPECT_EQ(game.turn, White);
}

TEST_F(RulesTest, PressUsesTheOtherDieWhenTheFirstChoiceIsBlocked)
{
    // Right press asks for the lower die (2): 10 -> 12 is blocked, so the 5 is used.
    setUp(game, board({{10, 1, White}, {19, 14, White}, {12, 2, Black}}), White, 5, 2);
    game.moveWhiteChecker(10, Button::Right);
    EXPECT_EQ(game.pos.count(15, White), 1);
    EXPECT_EQ(game.movesLeft[1], 0);
    EXPECT_EQ(game.movesLeft[2], 2);
    EXPECT_EQ(game.moveRecord[1].point, 10);
    EXPECT_EQ(game.moveRecord[1].die, 5);
    // Both dice blocked: the error sound and nothing else.
    setUp(game, board({{10, 1, White}, {19, 14, White}, {12, 2, Black}, {13, 2, Black}}), White, 3, 2);
    view.clearRecord();
    game.moveWhiteChecker(10, Button::Left);
    EXPECT_EQ(view.soundCount(Sound::Error), 1);
    EXPECT_EQ(game.pos.count(10, White), 1);
    EXPECT_FALSE(game.busy);
}

TEST_F(RulesTest, WhiteHitSlidesTheBlotToTheBarWithoutGhostSteps)
{
    setUp(game, board({{10, 2, White}, {19, 13, White}, {13, 1, Black}, {1, 14, Black}}), White, 3, 1);
    view.clearRecord();
    int refreshes = view.hintRefreshCalls;
    game.moveWhiteChecker(10, Button::Left);
    EXPECT_EQ(game.pos.barBlack, 1);
    EXPECT_EQ(game.pos.count(13, White), 1);
    EXPECT_EQ(game.phaseBlack, PhaseOnBar);
    ASSERT_EQ(view.moves.size(), 1u);
    EXPECT_EQ(describe(view.moves[0]), "W 10 -> 13 hit");
    EXPECT_TRUE(view.moves[0].sound);
    EXPECT_EQ(view.soundCount(Sound::Move), 1);
    EXPECT_EQ(view.hintRefreshCalls, refreshes + 1);
    expectViewMatches(game, view);
}

TEST_F(RulesTest, EntryWithHitAndTheEntryHintsAfterwards)
{
    setUp(game, board({{12, 13, White}, {3, 1, Black}, {13, 14, Black}}, 2), White, 3, 5);
    game.enterWhiteChecker(Button::Right);  // the lower die first: 3, a hit
    EXPECT_EQ(game.pos.barWhite, 1);
    EXPECT_EQ(game.pos.barBlack, 1);
    EXPECT_EQ(game.pos.count(3, White), 1);
    EXPECT_EQ(game.moveRecord[1].point, 3);
    EXPECT_EQ(game.moveRecord[1].die, 3);
    // One White checker still on the bar: the entry hints show the 5.
    EXPECT_EQ(view.hints[5], 1);
    EXPECT_EQ(view.hints[3], 0);
    expectViewMatches(game, view);
    game.enterWhiteChecker(Button::Left);
    EXPECT_EQ(game.pos.count(5, White), 1);
    EXPECT_EQ(game.phaseWhite, PhaseBackChecker);
    EXPECT_EQ(game.moveRecord[2].die, 5);
}

TEST_F(RulesTest, APersonsEntryIsToldWithItsSoundOnce)
{
    struct Case {
        const char* name;
        Side side;
        Position position;
        int dieA, dieB;
    };
    const Case cases[] = {
        {"White enters", White, board({{12, 14, White}, {13, 15, Black}}, 1), 3, 5},
        {"White enters with a hit", White, board({{12, 14, White}, {3, 1, Black}, {13, 14, Black}}, 1), 3, 3},
        {"Black enters", Black, board({{12, 15, White}, {13, 14, Black}}, 0, 1), 2, 4},
        {"Black enters with a hit", Black, board({{21, 1, White}, {12, 14, White}, {13, 14, Black}}, 0, 1), 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.optHumanOpponent = c.side == Black;
        game.optLocal = true;
        setUp(game, c.position, c.side, c.dieA, c.dieB);
        view.clearRecord();
        if (c.side == White)
            game.enterWhiteChecker(Button::Left);
        else
            game.enterBlackChecker(Button::Left);
        EXPECT_EQ((c.side == White ? game.pos.barWhite : game.pos.barBlack), 0);
        EXPECT_EQ(view.soundCount(Sound::Move), 1);
        ASSERT_EQ(view.moves.size(), 1u);
        EXPECT_EQ(view.moves[0].from, 0);
        EXPECT_EQ(view.moves[0].hit, std::string(c.name).find("with a hit") != std::string::npos);
        EXPECT_TRUE(view.moves[0].sound);
        expectViewMatches(game, view);
    }
    // The computer's entries stay silent here: their caller sounds them.
    setUp(game, board({{12, 14, White}, {13, 15, Black}}, 1), White, 3, 5);
    view.clearRecord();
    game.autoEnterWhite(3);
    EXPECT_EQ(game.pos.barWhite, 0);
    EXPECT_EQ(view.soundCount(Sound::Move), 0);
}

TEST_F(RulesTest, HasLegalMoveLooksAtPointsAndBearingOffOnly)
{
    setUp(game, board({{23, 1, White}, {24, 14, White}, {22, 2, Black}}), White, 1, 1);
    EXPECT_TRUE(game.hasLegalMove());  // 23 -> 24
    setUp(game, board({{24, 15, White}, {22, 2, Black}}), White, 2, 3);
    EXPECT_TRUE(game.hasLegalMove());  // bearing off from 24 with a larger die
    setUp(game, board({{18, 1, White}, {24, 14, White}, {19, 2, Black}, {20, 2, Black}}), White, 1, 2);
    EXPECT_FALSE(game.hasLegalMove());  // not home: no bearing off, both points made
}

struct MaxCase {
    const char* name;
    Position position;
    int dieA, dieB;
    // Moves played before the pass: (point, die).
    std::vector<std::pair<int, int>> moves;
    bool broken;
};

TEST_F(RulesTest, MaximumDiceRule)
{
    // 6-1 with one movable checker on 13: either die alone, never both (20 blocks both follow-ups).
    const Position eitherDie = board({{13, 1, White},
                                      {1, 14, White},
                                      {20, 2, Black},
                                      {2, 2, Black},
                                      {7, 2, Black},
                                      {3, 2, Black},
                                      {4, 2, Black},
                                      {5, 2, Black}});
    const MaxCase cases[] = {
        {"the lower die alone while the higher was playable", eitherDie, 6, 1, {{13, 1}}, true},
        {"the higher die alone", eitherDie, 6, 1, {{13, 6}}, false},
        {"nothing played while a die was playable", eitherDie, 6, 1, {}, true},
        {"both dice played",
         board({{10, 2, White}, {19, 13, White}, {1, 2, Black}}),
         6,
         1,
         {{10, 6}, {10, 1}},
         false},
        // 17 -> 18 with the 1 leaves no 6; the 6 alone (17 -> 23) was possible.
        {"lower die first blocks the higher",
         board({{17, 1, White},
                {1, 14, White},
                {24, 2, Black},
                {7, 2, Black},
                {2, 2, Black},
                {3, 2, Black},
                {4, 2, Black},
                {5, 2, Black},
                {6, 2, Black}}),
         6,
         1,
         {{17, 1}},
         true},
        {"nothing can be played at all",
         board({{1, 15, White},
                {2, 2, Black},
                {3, 2, Black},
                {4, 2, Black},
                {5, 2, Black},
                {6, 2, Black},
                {7, 2, Black}}),
         6,
         1,
         {},
         false},
    };
    for (const MaxCase& c : cases) {
        setUp(game, c.position, White, c.dieA, c.dieB);
        for (auto [point, die] : c.moves) game.autoMoveWhite(point, die);
        EXPECT_EQ(game.regulimaxime(), c.broken) << c.name;
    }
}

TEST_F(RulesTest, DoubleWithThreeMovesWhenNoSequencePlaysFourKeepsTheRule)
{
    // 6-6: 12 -> 18 -> 24 and 13 -> 19; no fourth 6 exists (19 -> 25 is not home bearing).
    setUp(game,
          board({{12, 1, White},
                 {13, 1, White},
                 {1, 13, White},
                 {7, 2, Black},
                 {8, 2, Black},
                 {9, 2, Black},
                 {10, 2, Black},
                 {11, 2, Black},
                 {5, 2, Black}}),
          White, 6, 6);
    int max = maxPlayablePips(game.snap.position(), White, 6, 6);
    ASSERT_EQ(max, 18);
    game.autoMoveWhite(12, 6);
    game.autoMoveWhite(18, 6);
    game.autoMoveWhite(13, 6);
    EXPECT_FALSE(game.hasLegalMove());
    EXPECT_FALSE(game.regulimaxime());
    game.pasi();
    EXPECT_EQ(game.turn, Black);
    EXPECT_EQ(view.messageCount("You have to play all dice"), 0);
}

TEST_F(RulesTest, BrokenRuleAtThePassReturnsTheTurnStart)
{
    game.optHumanOpponent = true;  // two people at one machine
    Position start = board({{17, 1, White},
                            {1, 14, White},
                            {24, 2, Black},
                            {7, 2, Black},
                            {2, 2, Black},
                            {3, 2, Black},
                            {4, 2, Black},
                            {5, 2, Black},
                            {6, 2, Black}});
    setUp(game, start, White, 6, 1);
    game.moveWhiteChecker(17, Button::Right);  // plays the 1
    EXPECT_EQ(game.pos.count(18, White), 1);
    EXPECT_FALSE(game.hasLegalMove());
    view.clearRecord();
    game.boardPressed(0, Button::Left);
    EXPECT_EQ(view.messageCount("You have to play all dice"), 1);
    EXPECT_EQ(view.lastMessage()->line2, "or the higher one!");
    EXPECT_EQ(view.lastMessage()->kind, KindWarning);
    EXPECT_TRUE(samePosition(game.pos, start));
    EXPECT_EQ(game.turn, White);
    EXPECT_EQ(game.movesLeft[1], 6);
    EXPECT_EQ(game.movesLeft[2], 1);
    EXPECT_EQ(game.moveRecord[1].die, 0);
    expectViewMatches(game, view);
}

TEST_F(RulesTest, PressesThatPassAndPressesIgnored)
{
    game.optHumanOpponent = true;
    setUp(game, board({{10, 2, White}, {19, 13, White}, {1, 2, Black}, {6, 13, Black}}), White, 6, 1);
    game.boardPressed(0, Button::Left);  // White can still move: nothing
    EXPECT_EQ(game.turn, White);
    game.boardPressed(6, Button::Left);  // Black's checkers on White's turn: a pass request, ignored
    EXPECT_EQ(game.turn, White);
    BusyHold hold(game.busy);
    game.boardPressed(10, Button::Left);
    EXPECT_EQ(game.pos.count(10, White), 2);
    hold.release();
    game.hourglass = true;
    game.whiteCheckerClicked(10, Button::Left);
    EXPECT_EQ(game.pos.count(10, White), 2);
    game.hourglass = false;
    game.whiteCheckerClicked(10, Button::Left);
    EXPECT_EQ(game.pos.count(16, White), 1);
    game.whiteCheckerClicked(10, Button::Left);
    EXPECT_EQ(game.pos.count(11, White), 1);
    // All dice used: a press on a die (no triangle) passes; Black rolls at once.
    game.boardPressed(0, Button::Left);
    EXPECT_EQ(game.turn, Black);
    EXPECT_NE(game.dieA, 0);
    EXPECT_EQ(view.diceArea, DiceArea::BlackArea);
    EXPECT_EQ(game.turnsBlack, 1);
}

TEST_F(RulesTest, HintDotsForASingleRollAndForDoubles)
{
    setUp(game, board({{10, 2, White}, {19, 13, White}, {16, 2, Black}, {12, 1, Black}, {1, 12, Black}}),
          White, 3, 3);
    game.showHintDots(10);
    EXPECT_EQ(view.hints[13], 1);
    EXPECT_EQ(view.hints[16], 0);  // two Black checkers: the chain stops
    EXPECT_EQ(view.hints[19], 0);

    setUp(game, board({{10, 2, White}, {19, 13, White}, {1, 15, Black}}), White, 3, 3);
    game.showHintDots(10);
    uint8_t expected[25] = {};
    expected[13] = 1;
    expected[16] = expected[19] = expected[22] = 2;
    for (int p = 1; p <= 24; ++p) EXPECT_EQ(view.hints[p], expected[p]) << p;
    // One die used: the sum left is 9, so 22 is no longer marked.
    game.useDie(3);
    game.showHintDots(10);
    EXPECT_EQ(view.hints[19], 2);
    EXPECT_EQ(view.hints[22], 0);

    // 5-2 from 10: 12 is a Black blot (open), 15 blocked, 17 reached through 12.
    setUp(game, board({{10, 2, White}, {19, 13, White}, {12, 1, Black}, {15, 2, Black}, {1, 12, Black}}),
          White, 5, 2);
    game.showHintDots(10);
    EXPECT_EQ(view.hints[12], 1);
    EXPECT_EQ(view.hints[15], 0);
    EXPECT_EQ(view.hints[17], 2);
    // No hints beyond 24 and none for bearing off; none on Black's turn; dots off.
    game.showHintDots(19);
    EXPECT_EQ(view.hints[24], 1);
    EXPECT_EQ(view.hints[21], 1);
    game.sting();
    for (int p = 1; p <= 24; ++p) EXPECT_EQ(view.hints[p], 0);
    game.optBarDots = false;
    game.showHintDots(10);
    EXPECT_EQ(view.hints[12], 0);
}

TEST_F(RulesTest, HoverOverTheBarCheckerShowsEntryPoints)
{
    setUp(game, board({{12, 14, White}, {6, 2, Black}, {4, 1, Black}, {13, 12, Black}}, 1), White, 6, 4);
    game.hoverWhiteChecker(0);
    EXPECT_EQ(view.hints[4], 1);
    EXPECT_EQ(view.hints[6], 0);
    // Over a point checker while White is on the bar: no change.
    game.hoverWhiteChecker(12);
    EXPECT_EQ(view.hints[4], 1);
    game.hoverBoard(0);
    EXPECT_EQ(view.hints[4], 0);
}

TEST_F(RulesTest, BackRestoresTheTurnStartWithFewestChanges)
{
    game.tablanoua();
    game.gameActive = true;
    game.turn = White;
    game.dieA = 6;
    game.dieB = 4;
    game.zar4();
    game.saveTurnSnapshot();
    game.moveWhiteChecker(1, Button::Left);   // 1 -> 7
    game.moveWhiteChecker(12, Button::Left);  // 12 -> 16
    view.clearRecord();
    game.backCommand();
    EXPECT_TRUE(samePosition(game.pos, startingPosition()));
    EXPECT_EQ(game.movesLeft[1], 6);
    EXPECT_EQ(game.movesLeft[2], 4);
    EXPECT_EQ(game.moveRecord[1].die, 0);
    EXPECT_EQ(view.checkersTakenOff, 2);
    EXPECT_EQ(view.checkersPutOn, 2);
    EXPECT_EQ(view.diceLeft, 6);
    EXPECT_EQ(view.dimmed[0] + view.dimmed[1], 0);
    expectViewMatches(game, view);

    // Refused: on the computer's turn, with no game, while busy.
    game.moveWhiteChecker(1, Button::Left);
    game.turn = Black;
    game.backCommand();
    EXPECT_EQ(game.pos.count(7, White), 1);
    game.turn = White;
    game.secondaryWindowOpen = true;
    game.backCommand();
    EXPECT_EQ(game.pos.count(7, White), 1);
    game.secondaryWindowOpen = false;
    game.backCommand();
    EXPECT_EQ(game.pos.count(7, White), 0);
}

}  // namespace
}  // namespace kv2
