// The statistics table and pip chart from games driven through the engine's
// own roll counting, and the SCORE message.
#include "ui/statistics_window.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "ai/neural_net.h"
#include "dialogs_qt_app.h"
#include "engine/game.h"
#include "engine/random.h"
#include "storage/mat_file.h"
#include "support/fake_view.h"
#include "ui/score_message.h"

using namespace kv2;

namespace {

// Fixture for the table and chart tests: a real Game on a FakeView, whose statistics are filled by
// countRoll() with dice that the test picks. The ScoreMessage test at the end does not use it and
// builds its own Game.
class StatisticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs an application object before the first widget or pixmap is built, so this comes
        // ahead of each test body.
        kv2test::qtApp();
        game.resetGameStatistics();
    }

    // Counts one roll with chosen dice instead of random ones. The dice go into the game first
    // because countRoll() is given only the side. A pip count that a test wants in the history has
    // to be set before this call.
    void roll(Side side, int a, int b)
    {
        game.dieA = uint8_t(a);
        game.dieB = uint8_t(b);
        game.countRoll(side);
    }

    // n rolls per side, the pip counts falling as a race would.
    void playRolls(int n)
    {
        // White's dice run through all 36 combinations, while Black's first die stays 2, giving
        // Black a double at i = 1, 7, 13 and so on. White loses one pip per roll and Black one
        // every second roll: after 60 rolls they stand at 108 and 131. The tests that draw the
        // chart use at most 82 rolls, which leaves White at 86.
        for (int i = 0; i < n; ++i) {
            game.pipWhite = uint16_t(167 - i);
            roll(White, 1 + i % 6, 1 + (i / 6) % 6);
            game.pipBlack = uint16_t(160 - i / 2);
            roll(Black, 2, 1 + i % 6);
        }
    }

    // Compares red, green and blue exactly and ignores alpha. A blended or nearly matching pixel
    // does not count, so the chart tests rely on the curves being drawn in pure white and pure
    // black.
    static bool isColour(QRgb pixel, QColor colour) { return QColor(pixel).rgb() == colour.rgb(); }

    FakeView view;
    SeededRandom random{3};
    // Built from view and random, so it must stay declared after them: members are constructed in
    // declaration order.
    Game game{view, random};
};

// In the table, columns 1 and 2 hold the current figures of White and Black, and columns 3 and 4
// the previous ones. Rows 11 and 12 belong to the match analysis and stay empty until
// fillAnalysisRows() writes them.
TEST_F(StatisticsTest, FreshGameShowsFullPipsNoTurnsAndAnEmptyChart)
{
    const StatisticsTable t = statisticsTable(game, QLocale::c());
    EXPECT_EQ(t.cell[9][0], QStringLiteral(" Pips"));
    EXPECT_EQ(t.cell[9][1], QStringLiteral("167"));
    EXPECT_EQ(t.cell[9][2], QStringLiteral("167"));
    EXPECT_EQ(t.cell[4][0], QStringLiteral(" Game turns"));
    EXPECT_EQ(t.cell[4][1], QStringLiteral("0"));
    EXPECT_EQ(t.cell[4][2], QStringLiteral("0"));
    EXPECT_EQ(t.cell[10][1], QStringLiteral("0"));
    EXPECT_EQ(t.cell[0][1], QStringLiteral("WHITE"));
    EXPECT_EQ(t.cell[0][4], QStringLiteral("BLACK-"));
    for (int c = 0; c < kStatColumns; ++c) {
        EXPECT_TRUE(t.cell[11][c].isEmpty());
        EXPECT_TRUE(t.cell[12][c].isEmpty());
    }
    for (int c = 1; c <= 2; ++c) EXPECT_TRUE(t.cell[4][c + 2].isEmpty()) << "no previous turns column";

    const QImage chart = drawPipChart(game);
    ASSERT_EQ(chart.size(), QSize(661, 181));
    // The background must be free of pure white and pure black everywhere, because the other chart
    // tests take those two colours as proof of a curve.
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x) {
            ASSERT_FALSE(isColour(chart.pixel(x, y), Qt::white)) << x << "," << y;
            ASSERT_FALSE(isColour(chart.pixel(x, y), Qt::black)) << x << "," << y;
        }
    // Samples of the background: a point at (15, 15), one at x = 30, and the left, right and
    // bottom edges, each with its own shade.
    EXPECT_TRUE(isColour(chart.pixel(15, 15), QColor(0, 128, 224)));
    EXPECT_TRUE(isColour(chart.pixel(30, 15), QColor(0, 96, 192)));
    EXPECT_TRUE(isColour(chart.pixel(0, 15), QColor(0, 16, 96)));
    EXPECT_TRUE(isColour(chart.pixel(660, 15), QColor(64, 208, 240)));
    EXPECT_TRUE(isColour(chart.pixel(15, 180), QColor(64, 208, 240)));
}

TEST_F(StatisticsTest, AverageDiceAfterSixFiveAndTwoOne)
{
    roll(White, 6, 5);
    roll(White, 2, 1);
    // The average is taken per die and not per roll: (6 + 5 + 2 + 1) / 4 = 3.5. Black has not
    // rolled and shows 0.000, so the case of no dice has to be handled without a division by zero.
    EXPECT_EQ(statisticsTable(game, QLocale::c()).cell[5][1], QStringLiteral("3.500"));
    EXPECT_EQ(statisticsTable(game, QLocale::c()).cell[5][2], QStringLiteral("0.000"));
    EXPECT_EQ(statisticsTable(game, QLocale(QLocale::German)).cell[5][1], QStringLiteral("3,500"));
    EXPECT_EQ(statisticsTable(game, QLocale::c()).cell[4][1], QStringLiteral("2"));

    roll(White, 4, 4);
    EXPECT_EQ(statisticsTable(game, QLocale::c()).cell[6][1], QStringLiteral("1")) << "equal dice";
}

TEST_F(StatisticsTest, PercentagesRoundHalvesToEven)
{
    // The eighths are exact in binary, so they give true ties: 12.5 goes down to 12, 37.5 up to 38
    // and 62.5 down to 62. Plain rounding half up would give 13% and 63%.
    const struct {
        double x;
        const char* text;
    } cases[] = {{0.125, "12%"}, {0.375, "38%"}, {0.625, "62%"}, {0.5, "50%"},
                 {1.0, "100%"},  {0.0, "0%"},    {0.004, "0%"}};
    for (const auto& c : cases) EXPECT_EQ(percentText(c.x), QString::fromLatin1(c.text)) << c.x;
}

TEST_F(StatisticsTest, FixedTwoKeepsThreeSignificantDigits)
{
    // The value is first cut to three significant digits and then printed with two decimals. That
    // is why 12.345 becomes 12.3 and shows as 12.30, while 2.999 becomes 3.00.
    const struct {
        double x;
        const char* text;
    } cases[] = {{0.5, "0.50"},   {1.23456, "1.23"}, {0.98, "0.98"},
                 {2.999, "3.00"}, {12.345, "12.30"}, {0.0, "0.00"}};
    for (const auto& c : cases) EXPECT_EQ(fixed2Text(c.x, QLocale::c()), QString::fromLatin1(c.text)) << c.x;
    EXPECT_EQ(fixed2Text(0.5, QLocale(QLocale::German)), QStringLiteral("0,50"));
}

TEST_F(StatisticsTest, EquityRowsSumTheThreeChancesNowAndBefore)
{
    // Binary fractions keep the sum exact: 0.75 + 0.25 + 0.125 = 1.125. This tie goes up to 1.13,
    // unlike the ties in percentText(), which go to the even digit. The previous chances add up to
    // 0.5 + 0 + 0.
    game.chanceWhite = 0.75;
    game.gammonChanceWhite = 0.25;
    game.backgammonChanceWhite = 0.125;
    game.prevChanceWhite = 0.5;
    game.prevGammonChanceWhite = 0.0;
    game.prevBackgammonChanceWhite = 0.0;
    game.cubeEquityBlack = 0.98;
    game.prevPipWhite = 150;
    const StatisticsTable t = statisticsTable(game, QLocale::c());
    EXPECT_EQ(t.cell[1][1], QStringLiteral("75%"));
    EXPECT_EQ(t.cell[1][3], QStringLiteral("50%"));
    EXPECT_EQ(t.cell[7][1], QStringLiteral("1.13"));  // 1.125 to three digits
    EXPECT_EQ(t.cell[7][3], QStringLiteral("0.50"));
    EXPECT_EQ(t.cell[8][2], QStringLiteral("0.98"));
    EXPECT_EQ(t.cell[9][3], QStringLiteral("150"));
}

TEST_F(StatisticsTest, ChartStepNarrowsAsTheGameGetsLonger)
{
    // The pairs sit on both sides of each change of step. They all fit one rule: the widest step
    // of 8, 4, 2 or 1 for which (rolls + 1) * step is at most 660, the last pixel column. With 81
    // rolls 82 * 8 = 656 fits, with 82 rolls 83 * 8 = 664 does not, and 165 * 4 = 660 just does.
    const struct {
        int rolls;
        int step;
    } cases[] = {{60, 8}, {81, 8}, {82, 4}, {164, 4}, {165, 2}, {329, 2}, {330, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rolls);
        // Each case needs a clean start, since playRolls() adds to whatever has been counted
        // already.
        game.resetGameStatistics();
        playRolls(c.rolls);
        EXPECT_EQ(pipChartStep(game), c.step);
    }
}

TEST_F(StatisticsTest, ChartDrawsBothHistoriesAtTheirStep)
{
    playRolls(60);
    ASSERT_EQ(pipChartStep(game), 8);
    const QImage chart = drawPipChart(game);
    const int maxPips = 167;
    for (int k : {0, 1, 30, 59}) {
        // Histories are read from index 1, so vertex k belongs to entry k + 1. For k = 30 the
        // count is 137, 137 * 178 / 167 rounds to 146, and the vertex lies at x = 241, y = 179 -
        // 146 = 33.
        const int white = game.pipHistoryWhite[k + 1];
        const int y = 179 - int(std::nearbyint(white * 178.0 / maxPips));
        EXPECT_TRUE(isColour(chart.pixel(8 * k + 1, y), Qt::white)) << "White vertex " << k;
    }
    EXPECT_EQ(179 - int(std::nearbyint(167 * 178.0 / maxPips)), 1) << "the largest count touches y = 1";
    EXPECT_TRUE(isColour(chart.pixel(1, 1), Qt::white));
    // Black lies below White everywhere in this game: its first vertex stays black.
    const int blackY = 179 - int(std::nearbyint(game.pipHistoryBlack[1] * 178.0 / maxPips));
    // Black starts at 160 pips: 160 * 178 / 167 = 170.5 rounds to 171, so y = 8. White's vertex in
    // the same column is at y = 1, which keeps the two apart.
    EXPECT_TRUE(isColour(chart.pixel(1, blackY), Qt::black));
    // Nothing is drawn past the last turn.
    for (int x = 8 * 59 + 2; x < 661; ++x)
        for (int y = 0; y < 181; ++y) ASSERT_FALSE(isColour(chart.pixel(x, y), Qt::white)) << x << "," << y;

    game.resetGameStatistics();
    playRolls(82);
    ASSERT_EQ(pipChartStep(game), 4);
    const QImage narrow = drawPipChart(game);
    const int last = game.pipHistoryWhite[82];
    // With step 4 the 82nd turn lies at x = 4 * 81 + 1 = 325. Column 327, two further on, must be
    // free of White again.
    EXPECT_TRUE(
        isColour(narrow.pixel(4 * 81 + 1, 179 - int(std::nearbyint(last * 178.0 / maxPips))), Qt::white));
    for (int y = 0; y < 181; ++y) EXPECT_FALSE(isColour(narrow.pixel(4 * 81 + 3, y), Qt::white));
}

TEST_F(StatisticsTest, ChartNeedsThreeTurnsOnEachSide)
{
    playRolls(2);
    // A third White roll without a Black one: White alone would have enough turns, yet its curve
    // must not appear either. The scan of 40 columns covers the places of three turns at step 8, x
    // = 1, 9 and 17.
    game.pipWhite = 140;
    roll(White, 6, 6);
    ASSERT_EQ(game.turnsWhite, 3);
    ASSERT_EQ(game.turnsBlack, 2);
    const QImage chart = drawPipChart(game);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 181; ++y) ASSERT_FALSE(isColour(chart.pixel(x, y), Qt::white)) << x << "," << y;
}

TEST_F(StatisticsTest, WindowShowsTheSnapshotAndHandsBackTheBoard)
{
    // The window is given no locale, so its number texts follow the default one. It has to be set
    // before the window is filled, or 3.500 could come out with a comma.
    QLocale::setDefault(QLocale::c());
    roll(White, 6, 5);
    roll(White, 2, 1);
    // Stands in for the main window and is disabled by hand. Closing the statistics must enable it
    // again. Declared before the window, it also outlives it.
    QWidget board;
    board.setEnabled(false);
    StatisticsWindow window(game);
    window.setMainWindow(&board);
    window.showAndFill();
    auto* table = window.findChild<QTableWidget*>(QStringLiteral("statisticsTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->item(5, 0)->text(), QStringLiteral(" Average dice"));
    EXPECT_EQ(table->item(5, 1)->text(), QStringLiteral("3.500"));
    EXPECT_EQ(table->rowCount(), 13);
    EXPECT_EQ(table->columnCount(), 5);
    auto* chart = window.findChild<QLabel*>(QStringLiteral("pipChart"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->pixmap().size(), QSize(661, 181));

    // A third White roll while the window is open: the game now counts 3 turns, but the cell keeps
    // the 2 from showAndFill().
    roll(White, 1, 1);
    EXPECT_EQ(table->item(4, 1)->text(), QStringLiteral("2")) << "a snapshot, not updated while open";

    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(board.isEnabled());
}

// Two games of a 5-point match, the second in progress: STAT judges the
// second only.
MatchRecord twoGames()
{
    // Anna is player 0 and Bert player 1. Bert wins this game with 2 points when Anna drops the
    // cube at 4, so the next one starts at 0 to 2.
    const MatReadResult read = readMatText(
        " 5 point match\n"
        "\n"
        " Game 1\n"
        " Anna : 0                       Bert : 0\n"
        "  1) 31: 8/5 6/5                 64: 24/18 13/9\n"
        "  2) 61: 13/7* 8/7               55:\n"
        "  3) 42: 8/4 6/4                 43: 25/22 13/9\n"
        "  4)  Doubles => 2                Takes\n"
        "  5) 21: 13/11 6/5                Doubles => 4\n"
        "  6)  Drops\n"
        "                                  Wins 2 points\n");
    // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. The next
    // line therefore falls back to an empty record if reading failed.
    EXPECT_TRUE(read.record) << read.error;
    MatchRecord r = read.record ? *read.record : MatchRecord();
    r.startGame(0, 2, false);
    auto roll = [&r](int player, int a, int b, std::initializer_list<std::pair<int, int>> steps) {
        r.rolled(player, a, b);
        for (auto [from, to] : steps) r.moved(player, from, to, false);
    };
    roll(0, 3, 1, {{8, 5}, {6, 5}});
    roll(1, 6, 4, {{24, 18}, {13, 9}});
    roll(0, 4, 2, {{8, 4}, {6, 4}});
    // Bert's double to 2 and Anna's take give player 0 a cube decision in the game that is
    // analysed. The record then ends after Bert's roll, with nobody having won.
    r.doubled(1, 2);
    r.took(0);
    roll(1, 5, 3, {{13, 8}, {13, 10}});
    return r;
}

TEST_F(StatisticsTest, TheLastGameIsAnalysedWhileTheWindowStaysResponsive)
{
    QLocale::setDefault(QLocale::c());
    const MatchRecord record = twoGames();
    auto nets = std::make_unique<NeuralNets>();
    // KV2_DATA_DIR must name the directory with the network files, otherwise the test stops here.
    ASSERT_TRUE(loadNets(*nets, qEnvironmentVariable("KV2_DATA_DIR").toStdString() + "/"));
    Level4Judge judge(*nets);
    // The expected texts are worked out directly, with the same nets, before any window exists.
    // Later the window's own result is compared with them cell by cell.
    const MatchAnalysis last = analyseMatch(lastGameOf(record), judge);
    ASSERT_TRUE(last.problem.empty()) << last.problem;
    const MatchAnalysis whole = analyseMatch(record, judge);
    ASSERT_LT(last.players[0].decisions, whole.players[0].decisions) << "the first game is left out";
    EXPECT_GE(last.players[0].cubeDecisions, 1);  // the take at least
    StatisticsTable expected;
    fillAnalysisRows(expected, last);
    EXPECT_EQ(expected.cell[11][0], QStringLiteral(" Average loss (mp)"));
    const AnalysisPanel expectedPanel = analysisPanel(last);

    StatisticsWindow window(game);
    auto* table = window.findChild<QTableWidget*>(QStringLiteral("statisticsTable"));
    auto* panel = window.findChild<QTableWidget*>(QStringLiteral("analysisTable"));
    auto* button = window.findChild<QPushButton*>(QStringLiteral("analysisButton"));
    auto* chart = window.findChild<QLabel*>(QStringLiteral("pipChart"));
    ASSERT_TRUE(table && panel && button && chart);
    window.showAndFill();
    EXPECT_FALSE(button->isVisible()) << "nothing to analyse without a source";

    // The window gets a plain pointer to the nets, and the source refers to the local record. Both
    // are declared before the window and so outlive it.
    window.setAnalysisSource([&] { return record; }, nets.get());
    window.showAndFill();
    // The window is filled without waiting for the analysis, which arrives later.
    EXPECT_EQ(table->item(11, 1)->text(), QStringLiteral("..."));
    EXPECT_EQ(panel->item(1, 1)->text(), QStringLiteral("..."));
    // qWait() runs the event loop so that the result can arrive. The limit of 20 seconds turns a
    // missing result into failed comparisons instead of an endless loop.
    QElapsedTimer clock;
    clock.start();
    while (table->item(11, 1)->text() == QStringLiteral("...") && clock.elapsed() < 20000) QTest::qWait(5);
    for (int r = 11; r <= 12; ++r)
        for (int c = 0; c <= 2; ++c) EXPECT_EQ(table->item(r, c)->text(), expected.cell[r][c]) << r << c;
    for (int r = 0; r < kAnalysisRows; ++r)
        for (int c = 0; c < kAnalysisColumns; ++c)
            EXPECT_EQ(panel->item(r, c)->text(), expectedPanel.cell[r][c]) << r << c;

    // ANALYSIS shows the panel in the chart's place, PIPS the chart again.
    ASSERT_TRUE(button->isVisible());
    EXPECT_FALSE(panel->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(chart->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("PIPS"));
    // geometry() is relative to the parent widget, so this comparison means something only while
    // panel and chart share one parent.
    EXPECT_TRUE(panel->geometry().intersects(chart->geometry()));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(chart->isVisible());

    // Opened again on the same match: shown at once.
    window.closeWindow();
    // No waiting this time: the cell is read straight after showAndFill(), so a placeholder here
    // would fail the test.
    window.showAndFill();
    EXPECT_EQ(table->item(12, 2)->text(), expected.cell[12][2]);
    window.closeWindow();
}

// The longest texts the panel can hold fit their cells without being cut:
// a double's four moves from the bar with hits, and large figures.
TEST_F(StatisticsTest, TheLongestAnalysisTextsFitTheirCells)
{
    MatchAnalysis a;
    for (PlayerAnalysis& p : a.players) {
        p.decisions = 1234;
        p.cubeDecisions = 567;
        p.totalLoss = 98765.432;
        for (int k = 0; k < 3; ++k) {
            JudgedDecision j;
            j.turn = 330;
            j.better = "66: 25/19* 25/19* 25/19* 25/19*";
            j.played = "Doubles => 64";
            j.loss = 12.345;
            p.worst.push_back(j);
        }
    }
    // The decimal sign differs between the two locales, so both are measured. The default locale
    // and the one passed to analysisPanel() are kept the same.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German)}) {
        QLocale::setDefault(locale);
        StatisticsWindow window(game);
        auto* panel = window.findChild<QTableWidget*>(QStringLiteral("analysisTable"));
        ASSERT_NE(panel, nullptr);
        const AnalysisPanel texts = analysisPanel(a, locale);
        for (int r = 0; r < kAnalysisRows; ++r) {
            for (int c = 0; c < kAnalysisColumns; ++c) {
                const QString& text = texts.cell[r][c];
                if (text.isEmpty()) continue;
                int width = 0;
                // A text may run across several columns. Its room is the sum of the widths from c
                // over the span, which is 1 for an ordinary cell.
                for (int k = c; k < c + panel->columnSpan(r, c); ++k) width += panel->columnWidth(k);
                // Measured with the item's own font, since cells may differ in font. Beyond the
                // text, 8 pixels must remain free.
                const QFontMetrics metrics(panel->item(r, c)->font());
                EXPECT_LE(metrics.horizontalAdvance(text) + 8, width) << text.toStdString();
            }
        }
    }
    // The default locale is global to the process, so it is put back for the tests that follow.
    QLocale::setDefault(QLocale::c());
}

TEST(ScoreMessage, GamesOrMatchesByPlayMode)
{
    FakeView view;
    SeededRandom random(5);
    Game game(view, random);
    // 70000 does not fit in 16 bits, so the points must be kept and printed in a wider type. All
    // eight scores differ, so a value taken from the wrong field or side shows up.
    game.gamePointsWhite = 70000;
    game.gamePointsBlack = 3;
    game.gamesWonWhite = 12;
    game.gamesWonBlack = 1;
    game.matchScoreWhite = 2;
    game.matchScoreBlack = 4;
    game.matchesWonWhite = 7;
    game.matchesWonBlack = 8;

    game.optMatch = false;
    Message m = scoreMessage(game);
    EXPECT_EQ(m.kind, KindStatistics);
    EXPECT_FALSE(m.ask);
    EXPECT_EQ(m.duration, 50);
    EXPECT_EQ(m.line1, "GAMES SCORE");
    EXPECT_TRUE(m.line2.empty());
    EXPECT_EQ(m.headLeft, "WHITE");
    EXPECT_EQ(m.headRight, "BLACK");
    EXPECT_EQ(m.caption1, "Score");
    EXPECT_EQ(m.value1Left, "70000");
    EXPECT_EQ(m.value1Right, "3");
    EXPECT_EQ(m.caption2, "Games");
    EXPECT_EQ(m.value2Left, "12");
    EXPECT_EQ(m.value2Right, "1");

    // The same game with only the option changed: captions and values must switch together from
    // points and games to match score and matches won.
    game.optMatch = true;
    m = scoreMessage(game);
    EXPECT_EQ(m.line1, "MATCHES SCORE");
    EXPECT_EQ(m.caption1, "Match");
    EXPECT_EQ(m.value1Left, "2");
    EXPECT_EQ(m.value1Right, "4");
    EXPECT_EQ(m.caption2, "Total");
    EXPECT_EQ(m.value2Left, "7");
    EXPECT_EQ(m.value2Right, "8");
}

}  // namespace
