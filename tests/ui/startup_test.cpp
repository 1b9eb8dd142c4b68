// The start-up sequence: the screen checks, the progress bar's steps with the
// pauses between them, the windows created in order and wired to the board,
// and the farewell at the end.
#include "ui/startup.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <utility>
#include <vector>

#include "dialogs_qt_app.h"
#include "engine/game.h"
#include "ui/help_window.h"
#include "ui/settings_dialog.h"
#include "ui/splash_backdrop.h"
#include "ui/statistics_window.h"

using namespace kv2;

namespace {

TEST(StartupChecks, ScreenSizeAndColourDepth)
{
    EXPECT_EQ(videoModeProblem({640, 480}), QStringLiteral("Minimum video mode required is 800x600!"));
    EXPECT_EQ(videoModeProblem({799, 600}), QStringLiteral("Minimum video mode required is 800x600!"));
    EXPECT_EQ(videoModeProblem({800, 599}), QStringLiteral("Minimum video mode required is 800x600!"));
    EXPECT_TRUE(videoModeProblem({800, 600}).isEmpty());
    EXPECT_TRUE(videoModeProblem({1920, 1080}).isEmpty());
    EXPECT_EQ(colourDepthProblem(8), QStringLiteral("Minimum color quality is 16 bits per pixel!"));
    EXPECT_EQ(colourDepthProblem(15), QStringLiteral("Minimum color quality is 16 bits per pixel!"));
    EXPECT_TRUE(colourDepthProblem(16).isEmpty());
    EXPECT_TRUE(colourDepthProblem(32).isEmpty());
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kv2test::qtApp();
        ASSERT_TRUE(dir.isValid());
        options.programDir = dir.path().toStdString() + "/";
        options.boardConfig.sounds = false;
        options.boardConfig.startupAction = false;
        options.boardConfig.timeScale = 0.0;
        options.messageBoxes = false;
        options.wait = [this](int ms) {
            steps.emplace_back(program ? program->backdrop()->progress() : -1, ms);
            boardShownDuringWait |= program && program->board() && program->board()->isVisible();
        };
    }

    QTemporaryDir dir;
    StartupOptions options;
    std::unique_ptr<Program> program;
    std::vector<std::pair<int, int>> steps;  // (progress at the pause, pause in ms)
    bool boardShownDuringWait = false;
};

TEST_F(StartupTest, ProgressStepsPausesAndWindows)
{
    program = std::make_unique<Program>(options);
    ASSERT_TRUE(program->start());

    const std::vector<std::pair<int, int>> expected = {
        {45, 150},  {68, 150},  {114, 150}, {137, 150}, {183, 100}, {206, 100}, {229, 100},
        {252, 100}, {275, 100}, {298, 100}, {321, 100}, {344, 100}, {344, 1200}};
    EXPECT_EQ(steps, expected);
    EXPECT_FALSE(boardShownDuringWait) << "the board comes only after the last pause";
    EXPECT_FALSE(program->backdrop()->progressVisible());
    EXPECT_TRUE(program->backdrop()->isVisible());
    EXPECT_TRUE(program->board()->isVisible());

    // Every window exists, hidden, and knows the board it hands input back to.
    ASSERT_NE(program->settings(), nullptr);
    ASSERT_NE(program->statistics(), nullptr);
    ASSERT_NE(program->help(), nullptr);
    EXPECT_FALSE(program->settings()->isVisible());
    EXPECT_FALSE(program->statistics()->isVisible());
    EXPECT_FALSE(program->help()->isVisible());

    // The settings were read at the board's creation: defaults without a file.
    EXPECT_EQ(program->game()->playerName, "Master");
    EXPECT_EQ(program->game()->programDir, options.programDir);
    EXPECT_EQ(program->game()->pipWhite, 167);
}

TEST_F(StartupTest, ClocksFollowTheDisplayOptionsAndTheSettingsAreSavedAtClose)
{
    program = std::make_unique<Program>(options);
    ASSERT_TRUE(program->start());
    Game& game = *program->game();
    BoardWindow& board = *program->board();

    game.optLocalTime = true;
    game.optGameDuration = false;
    board.vizibile(false);
    EXPECT_TRUE(program->backdrop()->localClockVisible());
    EXPECT_FALSE(program->backdrop()->gameClockVisible());

    // TUNE and CLOSE: the dialog writes the settings file beside the program.
    board.setEnabled(false);
    program->settings()->show();
    program->settings()->closeDialog();
    EXPECT_TRUE(board.isEnabled());
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/kv2.ini")));
}

TEST_F(StartupTest, FarewellFadesOutAndEndsTheEventLoop)
{
    program = std::make_unique<Program>(options);
    ASSERT_TRUE(program->start());
    steps.clear();
    bool quitSeen = false;
    QObject context;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &context, [&] { quitSeen = true; });
    // quit() only ends a running loop: run one around the farewell.
    QTimer::singleShot(0, &context, [&] { program->farewell(); });
    QCoreApplication::exec();
    EXPECT_TRUE(quitSeen);
    EXPECT_FALSE(program->backdrop()->isVisible());
    ASSERT_EQ(steps.size(), 129u);
    EXPECT_EQ(steps.front().second, 25);
    EXPECT_EQ(steps.back().second, 10);
}

}  // namespace
