// Whole match games against the real computer opponent at level 1, the
// person's turns played by the MOVE command: the cube, a refused double, the
// Crawford game and doubling again after it.
#include <memory>
#include <random>

#include "ai/computer_player.h"
#include "ai/neural_net.h"
#include "engine_fixture.h"

namespace kv2 {
namespace {

TEST(AiGame, MatchesToFiveWithTheCubeAndTheCrawfordRule)
{
    FakeView view;
    view.keepLog = false;
    SeededRandom random(2024);
    auto nets = std::make_unique<NeuralNets>();  // level 1 does not use them
    AiOpponent ai(*nets);
    Game game(view, random, &ai);
    game.ranmar().init(4321, 8765);
    game.optMatch = true;
    game.matchLength = 5;
    game.optCrawford = true;
    game.optCube = true;
    game.optLevel = 1;
    game.optAlternate = true;
    std::mt19937 rng(11);

    bool inCrawfordGame = false;
    int offersInCrawfordGame = 0, computerOffers = 0;
    view.onMesaj = [&](const Message& m) {
        if (m.line1 == "Computer wants to double.") {
            ++computerOffers;
            if (inCrawfordGame) ++offersInCrawfordGame;
            view.answers.push_back(rng() % 3 != 0);
        }
    };

    int crawfordGames = 0, crawfordRefusals = 0, doublesAfterCrawford = 0, refusedDoubles = 0, matches = 0;
    int personDoubles = 0;
    bool previousWasCrawford = false;
    for (int gameNo = 0; gameNo < 150; ++gameNo) {
        const uint16_t scoreWhite = game.matchScoreWhite, scoreBlack = game.matchScoreBlack;
        const uint16_t wonWhite = game.matchesWonWhite, wonBlack = game.matchesWonBlack;
        game.startCommand();
        ASSERT_TRUE(game.gameActive);
        inCrawfordGame = game.crawfordTest();
        crawfordGames += inCrawfordGame;
        size_t before = view.messages.size();
        bool triedCrawford = false, doubledAfterCrawford = false;
        int steps = 0;
        while (game.gameActive && steps++ < 4000) {
            ASSERT_FALSE(game.busy);
            if (game.turn == White) {
                game.moveCommand();
                if (game.gameActive) game.boardPressed(0, Button::Left);
                continue;
            }
            // The computer has moved: the person may double before rolling.
            bool tryCube = inCrawfordGame ? !triedCrawford
                                          : (previousWasCrawford && !doubledAfterCrawford) || rng() % 4 == 0;
            if (tryCube && game.cubeValue < 64 && (game.cubeValue == 1 || game.cubeOwner == White)) {
                size_t m = view.messages.size();
                game.cubePressed();
                ++personDoubles;
                ASSERT_GT(view.messages.size(), m);
                const Message& answer = view.messages[m];
                if (inCrawfordGame) {
                    triedCrawford = true;
                    EXPECT_EQ(answer.line1, "You can not double");
                    crawfordRefusals += answer.line2 == "due to the Crawford rule!";
                    game.boardPressed(0, Button::Left);
                } else {
                    EXPECT_EQ(answer.line1, "Your doubling proposal");
                    if (previousWasCrawford && !doubledAfterCrawford) ++doublesAfterCrawford;
                    doubledAfterCrawford = true;
                }
                continue;
            }
            game.boardPressed(0, Button::Left);
        }
        ASSERT_FALSE(game.gameActive) << "game " << gameNo << " did not end";
        if (inCrawfordGame) {
            EXPECT_EQ(game.cubeValue, 1);
        }

        // The points went to the match score (or finished the match).
        int points = game.lastGamePoints;
        bool whiteWon = game.matchScoreWhite > scoreWhite || game.matchesWonWhite > wonWhite;
        if (game.matchesWonWhite + game.matchesWonBlack > wonWhite + wonBlack) {
            ++matches;
            EXPECT_EQ(game.matchScoreWhite, 0);
            EXPECT_EQ(game.matchScoreBlack, 0);
            EXPECT_GE((whiteWon ? scoreWhite : scoreBlack) + points, 5);
            EXPECT_EQ(view.messages.back().line1,
                      whiteWon ? "White player won the MATCH!" : "Black player won the MATCH!");
        } else {
            EXPECT_EQ(whiteWon ? game.matchScoreWhite - scoreWhite : game.matchScoreBlack - scoreBlack,
                      points);
            EXPECT_EQ(view.messages.back().line1,
                      whiteWon ? "White player won the GAME!" : "Black player won the GAME!");
        }
        if (game.doubleRefused) {
            ++refusedDoubles;
            EXPECT_EQ(points, game.cubeValue);  // a single game at the value before the double
        }
        for (size_t i = before; i < view.messages.size(); ++i) {
            if (inCrawfordGame) {
                EXPECT_NE(view.messages[i].line1, "Computer wants to double.");
            }
        }
        previousWasCrawford = inCrawfordGame;
        if (crawfordGames > 0 && doublesAfterCrawford > 0 && refusedDoubles > 0 && matches > 1) break;
    }
    EXPECT_GT(crawfordGames, 0);
    EXPECT_EQ(crawfordRefusals, crawfordGames);
    EXPECT_EQ(offersInCrawfordGame, 0);
    EXPECT_GT(doublesAfterCrawford, 0);
    EXPECT_GT(refusedDoubles, 0);
    EXPECT_GT(matches, 1);
    EXPECT_GT(personDoubles, 0);
    RecordProperty("computerOffers", computerOffers);
}

}  // namespace
}  // namespace kv2
