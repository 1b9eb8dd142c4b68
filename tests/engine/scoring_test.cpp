#include "engine_fixture.h"

namespace kv2 {
namespace {

using ScoringTest = EngineTest;

TEST(RelativeDifference, Values)
{
    EXPECT_EQ(relativeDifference(0, 0), 0.0);
    EXPECT_EQ(relativeDifference(5, 5), 0.0);
    EXPECT_DOUBLE_EQ(relativeDifference(3, 1), 0.5);
    EXPECT_DOUBLE_EQ(relativeDifference(1, 3), -0.5);
    EXPECT_DOUBLE_EQ(relativeDifference(2, 0), 1.0);
}

TEST_F(ScoringTest, StartingPositionIsEven)
{
    game.tablanoua();
    EXPECT_EQ(game.chanceWhite, 0.5);
    EXPECT_EQ(game.chanceBlack, 0.5);
    EXPECT_EQ(game.gammonChanceWhite, 0.0);
    EXPECT_EQ(game.backgammonChanceBlack, 0.0);
    // Centred cube: 16 * |0.5 - 0.53| + 0.5 for both sides.
    EXPECT_NEAR(game.cubeEquityWhite, 16 * 0.03 + 0.5, 1e-12);
    EXPECT_NEAR(game.cubeEquityBlack, 16 * 0.03 + 0.5, 1e-12);
    game.optCube = false;
    game.calculpunctaj();
    EXPECT_EQ(game.cubeEquityWhite, 0.0);
    EXPECT_EQ(game.prevCubeEquityWhite, 0.0);
    EXPECT_EQ(game.prevChanceWhite, 0.5);
    EXPECT_EQ(game.prevPipWhite, 167);
}

TEST_F(ScoringTest, ChancesOfARaceWorkedByHand)
{
    // White: 15 home (19: 5, 20: 10), pips 5*6 + 10*5 = 80. Black: 13 home on 1, 2 on 13, pips 13 + 26 = 39.
    setUp(game, board({{19, 5, White}, {20, 10, White}, {1, 13, Black}, {13, 2, Black}}), White, 1, 2);
    // Differences: bar 0, back 0 vs 0, mid 0 vs 2 -> -1, off 0, blots 0, prime 0, pips (80-39)/119.
    double dPip = 41.0 / 119.0;
    double q = 0.5 / 3;
    double expected = 0.5 - (-1.0) * q - dPip * q;
    expected += q;  // only Black has checkers outside
    EXPECT_NEAR(game.chanceWhite, expected, 1e-12);
    EXPECT_NEAR(game.chanceBlack, 1 - expected, 1e-12);
    // White all home, no one borne off: (0 - 13) / 30 + 0.5.
    EXPECT_NEAR(game.gammonChanceWhite, -13.0 / 30 + 0.5, 1e-12);
    EXPECT_EQ(game.gammonChanceBlack, 0.0);
    EXPECT_EQ(game.backgammonChanceWhite, 0.0);
    EXPECT_EQ(game.pipWhite, 80);
    EXPECT_EQ(game.pipBlack, 39);
}

struct EndCase {
    const char* name;
    Position position;  // White bears off its last checker from 24 with a 1
    bool noBackgammon, jacoby;
    int cube;
    const char* line;
    int points;
};

TEST_F(ScoringTest, GameEndTypes)
{
    const EndCase cases[] = {
        {"single", board({{24, 1, White}, {5, 10, Black}}), false, false, 1, "single, cube x1, 1 p.", 1},
        {"gammon", board({{24, 1, White}, {5, 15, Black}}), false, false, 2, "gammon, cube x2, 4 p.", 4},
        {"backgammon: a Black checker in White's home",
         board({{24, 1, White}, {5, 14, Black}, {20, 1, Black}}), false, false, 1,
         "backgammon, cube x1, 3 p.", 3},
        {"backgammon: a Black checker on the bar", board({{24, 1, White}, {5, 14, Black}}, 0, 1), false,
         false, 4, "backgammon, cube x4, 12 p.", 12},
        {"no backgammon scoring", board({{24, 1, White}, {5, 14, Black}, {20, 1, Black}}), true, false, 1,
         "gammon, cube x1, 2 p.", 2},
        {"Jacoby with a centred cube", board({{24, 1, White}, {5, 15, Black}}), false, true, 1,
         "single, cube x1, 1 p.", 1},
        {"Jacoby after a double", board({{24, 1, White}, {5, 15, Black}}), false, true, 2,
         "gammon, cube x2, 4 p.", 4},
    };
    for (const EndCase& c : cases) {
        game.optNoBackgammon = c.noBackgammon;
        game.optJacoby = c.jacoby;
        game.cubeValue = static_cast<uint8_t>(c.cube);
        game.cubeOwner = Black;
        game.gamePointsWhite = 0;
        game.gamesWonWhite = 0;
        setUp(game, c.position, White, 1, 2);
        view.clearRecord();
        game.moveWhiteChecker(24, Button::Right);
        EXPECT_FALSE(game.gameActive) << c.name;
        EXPECT_EQ(game.resultLine(), c.line) << c.name;
        EXPECT_EQ(game.lastGamePoints, c.points) << c.name;
        EXPECT_EQ(game.gamePointsWhite, uint32_t(c.points)) << c.name;
        EXPECT_EQ(game.gamesWonWhite, 1) << c.name;
        ASSERT_NE(view.lastMessage(), nullptr);
        EXPECT_EQ(view.lastMessage()->line1, "White player is the WINNER !");
        EXPECT_EQ(view.lastMessage()->line2, c.line);
        EXPECT_EQ(view.lastMessage()->kind, KindStatistics);
        EXPECT_EQ(view.lastMessage()->caption1, "Score");
        EXPECT_EQ(view.lastMessage()->value1Left, std::to_string(c.points));
        EXPECT_EQ(view.soundCount(Sound::GameEnd), 1);
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(game.movesLeft[k], 0);
        // Later presses do nothing: the game is over.
        game.boardPressed(5, Button::Left);
        EXPECT_EQ(game.turn, White);
    }
}

TEST_F(ScoringTest, EndCountsOneMoreTurnForBothAndRecordsPips)
{
    setUp(game, board({{24, 1, White}, {5, 10, Black}}), White, 1, 2);
    game.turnsWhite = 4;
    game.turnsBlack = 3;
    game.moveWhiteChecker(24, Button::Right);
    EXPECT_EQ(game.turnsWhite, 5);
    EXPECT_EQ(game.turnsBlack, 4);
    EXPECT_EQ(game.pipHistoryWhite[5], 0);
    EXPECT_EQ(game.pipHistoryBlack[4], 50);
}

TEST_F(ScoringTest, MatchScoringAndTheCrawfordMarking)
{
    game.optMatch = true;
    game.matchLength = 5;
    struct Case {
        int white, black;  // match scores before
        int points;        // White's win
        int crawford;      // expected crawfordGame (gameNumber is 9)
        const char* line1;
        int whiteAfter, blackAfter, matchesWon;
    };
    const Case cases[] = {
        {3, 2, 1, 9, "White player won the GAME!", 4, 2, 0},
        {3, 4, 1, 0, "White player won the GAME!", 4, 4, 0},
        {2, 0, 1, 0, "White player won the GAME!", 3, 0, 0},
        {4, 4, 1, 0, "White player won the MATCH!", 0, 0, 1},
        {3, 0, 2, 0, "White player won the MATCH!", 0, 0, 1},
    };
    for (const Case& c : cases) {
        game.matchScoreWhite = uint16_t(c.white);
        game.matchScoreBlack = uint16_t(c.black);
        game.matchesWonWhite = 0;
        game.crawfordGame = 3;  // any game's mark is cleared by the end of a match game
        game.gameNumber = 9;
        Position p =
            c.points == 2 ? board({{24, 1, White}, {5, 15, Black}}) : board({{24, 1, White}, {5, 10, Black}});
        setUp(game, p, White, 1, 2);
        view.clearRecord();
        game.moveWhiteChecker(24, Button::Right);
        EXPECT_EQ(game.crawfordGame, c.crawford) << c.white << ":" << c.black;
        EXPECT_EQ(game.matchScoreWhite, c.whiteAfter);
        EXPECT_EQ(game.matchScoreBlack, c.blackAfter);
        EXPECT_EQ(game.matchesWonWhite, c.matchesWon);
        const Message* m = view.lastMessage();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->line1, c.line1);
        EXPECT_EQ(m->headLeft, "WHITE");
        EXPECT_EQ(m->headRight, "BLACK");
        EXPECT_EQ(m->caption1, "Match");
        EXPECT_EQ(m->caption2, "Total");
        EXPECT_EQ(m->value1Left, std::to_string(c.whiteAfter));
        EXPECT_EQ(m->value1Right, std::to_string(c.blackAfter));
        EXPECT_EQ(m->value2Left, std::to_string(c.matchesWon));
    }
    // A match to one point never marks a Crawford game.
    game.matchLength = 1;
    game.matchScoreWhite = game.matchScoreBlack = 0;
    game.matchesWonWhite = 0;
    setUp(game, board({{24, 1, White}, {5, 10, Black}}), White, 1, 2);
    game.moveWhiteChecker(24, Button::Right);
    EXPECT_EQ(game.crawfordGame, 0);
    EXPECT_EQ(game.matchesWonWhite, 1);
}

TEST_F(ScoringTest, CrawfordTestWithTheWrappedCounter)
{
    game.optMatch = true;
    game.optCrawford = true;
    struct Case {
        int gameNumber, crawfordGame;
        bool holds;
    };
    const Case cases[] = {{10, 9, true}, {11, 9, false}, {9, 9, false},  {1, 255, true},
                          {1, 0, false}, {2, 1, true},   {1, 254, false}};
    for (const Case& c : cases) {
        game.gameNumber = uint8_t(c.gameNumber);
        game.crawfordGame = uint8_t(c.crawfordGame);
        EXPECT_EQ(game.crawfordTest(), c.holds) << c.gameNumber << "/" << c.crawfordGame;
    }
    game.gameNumber = 10;
    game.crawfordGame = 9;
    game.optCrawford = false;
    EXPECT_FALSE(game.crawfordTest());
    game.optCrawford = true;
    game.optMatch = false;
    EXPECT_FALSE(game.crawfordTest());
}

TEST_F(ScoringTest, ScoreResets)
{
    game.gamePointsWhite = 5;
    game.gamesWonBlack = 2;
    game.matchScoreWhite = 3;
    game.matchesWonBlack = 1;
    game.crawfordGame = 4;
    game.resetGameScores();
    EXPECT_EQ(game.gamePointsWhite, 0u);
    EXPECT_EQ(game.gamesWonBlack, 0);
    EXPECT_EQ(game.matchScoreWhite, 3);
    game.resetMatchScores();
    EXPECT_EQ(game.matchScoreWhite, 0);
    EXPECT_EQ(game.matchesWonBlack, 0);
    EXPECT_EQ(game.crawfordGame, 0);
}

}  // namespace
}  // namespace kv2
