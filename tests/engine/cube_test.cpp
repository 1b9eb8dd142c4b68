#include "engine_fixture.h"
#include "scripted_opponent.h"

namespace kv2 {
namespace {

struct CubeTest : EngineTest {
    ScriptedOpponent opponent;
    CubeTest() { game.setComputer(&opponent); }

    // The computer has just played its turn from the starting position.
    void afterComputersTurn()
    {
        setUp(game, startingPosition(), Black, 3, 1);
        game.mutapc();
        ASSERT_EQ(game.turn, Black);
        ASSERT_FALSE(game.regulimaxime());
        view.clearRecord();
    }
};

TEST_F(CubeTest, PressDuringWhitesOwnTurnDoesNothing)
{
    setUp(game, startingPosition(), White, 3, 1);
    view.clearRecord();
    game.cubePressed();
    EXPECT_EQ(game.cubeValue, 1);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(game.turn, White);
    EXPECT_EQ(opponent.cubeCalls, 0);
}

TEST_F(CubeTest, ComputerTakesAndWhiteRolls)
{
    afterComputersTurn();
    opponent.balance = 99;
    game.cubePressed();
    EXPECT_EQ(view.soundCount(Sound::Double), 1);
    EXPECT_EQ(view.delays.front(), 100);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].line1, "Your doubling proposal");
    EXPECT_EQ(view.messages[0].line2, "was accepted!");
    EXPECT_EQ(view.messages[0].kind, KindCube);
    EXPECT_EQ(game.cubeValue, 2);
    EXPECT_EQ(game.cubeOwner, Black);
    EXPECT_EQ(view.cubeValue, 2);
    EXPECT_EQ(view.cubeOwner, Black);
    EXPECT_EQ(game.turn, White);
    EXPECT_EQ(game.turnsWhite, 1);
    EXPECT_EQ(view.diceArea, DiceArea::WhiteArea);
    // Black owns the cube now: another press does nothing.
    game.turn = Black;
    view.clearRecord();
    game.cubePressed();
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(CubeTest, AlwaysAcceptedOverridesTheMeasure)
{
    afterComputersTurn();
    opponent.balance = 5000;
    game.optAlwaysAccept = true;
    game.cubePressed();
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].line2, "is always accepted!");
    EXPECT_EQ(game.cubeValue, 2);
}

TEST_F(CubeTest, RefusedDoubleScoresASingleGameAtTheCubeValue)
{
    game.cubeValue = 4;
    game.cubeOwner = White;
    // Black has borne off nothing and is far behind: a gammon on the board.
    setUp(game, board({{20, 15, White}, {10, 15, Black}}), Black, 3, 1);
    for (int k = 1; k <= 4; ++k) game.movesLeft[k] = 0;
    opponent.balance = 100;
    view.clearRecord();
    game.cubePressed();
    ASSERT_GE(view.messages.size(), 2u);
    EXPECT_EQ(view.messages[0].line2, "was refused!");
    EXPECT_FALSE(game.gameActive);
    EXPECT_EQ(game.gamePointsWhite, 4u);
    EXPECT_EQ(game.resultLine(), "single, cube x4, 4 p.");
    EXPECT_EQ(view.messages[1].line1, "White player is the WINNER !");
}

TEST_F(CubeTest, CasesWhereThePressDoesNothingOrWarns)
{
    afterComputersTurn();
    game.optCube = false;
    game.cubePressed();
    EXPECT_EQ(view.soundCount(Sound::Error), 1);
    EXPECT_EQ(view.soundCount(Sound::Double), 0);
    game.optCube = true;

    game.cubeValue = 64;
    game.cubePressed();
    EXPECT_EQ(view.soundCount(Sound::Double), 0);
    game.cubeValue = 1;

    game.optMatch = true;
    game.matchLength = 5;
    game.gameNumber = 6;
    game.crawfordGame = 5;
    game.cubePressed();
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].line1, "You can not double");
    EXPECT_EQ(view.messages[0].line2, "due to the Crawford rule!");
    game.crawfordGame = 0;
    game.matchLength = 1;
    game.cubePressed();
    ASSERT_EQ(view.messages.size(), 2u);
    EXPECT_EQ(view.messages[1].line1, "There is no sense to double");
    EXPECT_EQ(view.messages[1].line2, "when you play for one point!");
    EXPECT_EQ(game.cubeValue, 1);
    EXPECT_EQ(opponent.cubeCalls, 0);
}

struct OfferCase {
    const char* name;
    int32_t balance;
    int turnsWhite, turnsBlack;
    int cubeValue;
    Side owner;
    bool asked;
};

TEST_F(CubeTest, ComputerOffersOnlyWhenEvenAfterThreeRollsEach)
{
    const OfferCase cases[] = {
        {"even", 0, 3, 3, 1, Black, true},
        {"at +20", 20, 3, 3, 1, Black, true},
        {"at -20", -20, 5, 4, 1, Black, true},
        {"at +21", 21, 3, 3, 1, Black, false},
        {"at -21", -21, 3, 3, 1, Black, false},
        {"White rolled twice", 0, 2, 3, 1, Black, false},
        {"Black rolled twice", 0, 3, 2, 1, Black, false},
        {"White owns the cube", 0, 3, 3, 2, White, false},
        {"Black owns the cube", 0, 3, 3, 2, Black, true},
        {"cube at 64", 0, 3, 3, 64, Black, false},
    };
    for (const OfferCase& c : cases) {
        game.cubeValue = static_cast<uint8_t>(c.cubeValue);
        game.cubeOwner = c.owner;
        setUp(game, startingPosition(), White, 3, 1);
        for (int k = 1; k <= 4; ++k) game.movesLeft[k] = 0;  // White has played
        game.turnsWhite = static_cast<uint16_t>(c.turnsWhite);
        game.turnsBlack = static_cast<uint16_t>(c.turnsBlack);
        opponent.balance = c.balance;
        view.clearRecord();
        view.answers = {true};
        game.pasi();
        EXPECT_EQ(view.messageCount("Computer wants to double."), c.asked ? 1 : 0) << c.name;
        if (c.asked) {
            EXPECT_EQ(game.cubeValue, c.cubeValue * 2) << c.name;
            EXPECT_EQ(game.cubeOwner, White) << c.name;
        }
        // The computer rolled and played either way.
        EXPECT_EQ(game.turn, Black) << c.name;
        EXPECT_TRUE(game.gameActive) << c.name;
    }
}

TEST_F(CubeTest, RefusingTheComputersDoubleLosesAtTheOldValue)
{
    game.cubeValue = 2;
    game.cubeOwner = Black;
    setUp(game, startingPosition(), White, 3, 1);
    for (int k = 1; k <= 4; ++k) game.movesLeft[k] = 0;
    game.turnsWhite = game.turnsBlack = 4;
    size_t requests = opponent.requests.size();
    view.answers = {false};
    game.pasi();
    EXPECT_FALSE(game.gameActive);
    EXPECT_TRUE(game.doubleRefused);
    EXPECT_EQ(game.gamePointsBlack, 2u);
    EXPECT_EQ(game.resultLine(), "single, cube x2, 2 p.");
    EXPECT_EQ(view.lastMessage()->line1, "Black player is the WINNER !");
    EXPECT_EQ(opponent.requests.size(), requests);  // no roll, no play
}

TEST_F(CubeTest, CrawfordGameStopsTheComputersOffer)
{
    game.optMatch = true;
    game.matchLength = 5;
    setUp(game, startingPosition(), White, 3, 1);
    game.gameNumber = 1;
    game.crawfordGame = 255;  // marked in game 255; the counter has wrapped to 1
    for (int k = 1; k <= 4; ++k) game.movesLeft[k] = 0;
    game.turnsWhite = game.turnsBlack = 4;
    game.pasi();
    EXPECT_EQ(view.messageCount("Computer wants to double."), 0);
    EXPECT_EQ(opponent.cubeCalls, 0);
}

TEST_F(CubeTest, TwoPeopleAtOneMachine)
{
    game.setComputer(nullptr);
    game.optHumanOpponent = true;
    game.optLocal = true;
    // Black has finished moving: White doubles before rolling.
    setUp(game, startingPosition(), Black, 3, 1);
    for (int k = 1; k <= 4; ++k) game.movesLeft[k] = 0;
    view.answers = {true};
    game.cubePressed();
    EXPECT_EQ(view.messageCount("White player wants to double."), 1);
    EXPECT_EQ(game.cubeValue, 2);
    EXPECT_EQ(game.cubeOwner, Black);
    EXPECT_EQ(game.turn, White);
    EXPECT_EQ(view.diceArea, DiceArea::WhiteArea);
    // White has now played its dice: Black, who owns the cube, redoubles; White refuses.
    for (int k = 1; k <= 4; ++k) game.movesLeft[k] = 0;
    view.answers = {false};
    game.cubePressed();
    EXPECT_EQ(view.messageCount("Black player wants to double."), 1);
    EXPECT_FALSE(game.gameActive);
    EXPECT_EQ(game.gamePointsBlack, 2u);
    EXPECT_EQ(game.resultLine(), "single, cube x2, 2 p.");
}

// The computer's cube questions carry the stakes level 4 decides by: the
// level, the cube, each side's distance to the match and the Crawford state.
TEST_F(CubeTest, CubeQuestionsCarryTheMatchScore)
{
    struct Case {
        const char* name;
        bool match;
        int scoreWhite, scoreBlack;
        uint8_t crawfordGame;
        int awayWhite, awayBlack;
        bool postCrawford;
    } cases[] = {
        {"money game", false, 3, 5, 0, 0, 0, false},
        {"7-point match at 3-5", true, 3, 5, 0, 4, 2, false},
        {"Black a point away after the Crawford game", true, 2, 6, 5, 5, 1, true},
    };
    for (const Case& c : cases) {
        game.optMatch = c.match;
        game.matchLength = 7;
        game.matchScoreWhite = static_cast<uint16_t>(c.scoreWhite);
        game.matchScoreBlack = static_cast<uint16_t>(c.scoreBlack);
        game.optLevel = 4;
        game.optJacoby = true;
        game.crawfordGame = c.crawfordGame;
        game.gameNumber = 8;
        game.cubeValue = 1;
        opponent.cubeQueries.clear();
        afterComputersTurn();
        game.cubePressed();
        ASSERT_EQ(opponent.cubeQueries.size(), 1u) << c.name;
        const CubeQuery& q = opponent.cubeQueries[0];
        EXPECT_EQ(q.options.level, 4) << c.name;
        EXPECT_EQ(q.cubeValue, 1) << c.name;
        EXPECT_TRUE(q.jacoby) << c.name;
        EXPECT_EQ(q.awayWhite, c.awayWhite) << c.name;
        EXPECT_EQ(q.awayBlack, c.awayBlack) << c.name;
        EXPECT_EQ(q.postCrawford, c.postCrawford) << c.name;
        EXPECT_TRUE(samePosition(q.live, game.pos)) << c.name;
    }
}

}  // namespace
}  // namespace kv2
