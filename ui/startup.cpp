#include "ui/startup.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "ai/computer_player.h"
#include "ai/neural_net.h"
#include "engine/file_access.h"
#include "engine/game.h"
#include "engine/random.h"
#include "net/connection.h"
#include "net/connection_control.h"
#include "net/event_wait.h"
#include "storage/file_io.h"
#include "storage/settings_file.h"
#include "ui/command_line.h"
#include "ui/desktop_setup.h"
#include "ui/help_window.h"
#include "ui/network_services.h"
#include "ui/settings_dialog.h"
#include "ui/splash_backdrop.h"
#include "ui/statistics_window.h"

namespace kv2 {

namespace {

const QString kTitle = QStringLiteral("Korvela 2");

}  // namespace

QString videoModeProblem(const QSize& screen)
{
    if (screen.width() < 800 || screen.height() < 600)
        return QStringLiteral("Minimum video mode required is 800x600!");
    return {};
}

QString colourDepthProblem(int bitsPerPixel)
{
    if (bitsPerPixel < 16) return QStringLiteral("Minimum color quality is 16 bits per pixel!");
    return {};
}

Program::Program(StartupOptions options) : options_(std::move(options)) {}

Program::~Program()
{
    // Windows that refer to the game go before it, the game before the board it draws on.
    settings_.reset();
    statistics_.reset();
    help_.reset();
    network_.reset();
    if (board_) board_->setGame(nullptr);
    game_.reset();
    board_.reset();
    backdrop_.reset();
}

void Program::wait(int ms)
{
    if (options_.wait)
        options_.wait(ms);
    else
        waitWithEvents(ms);
}

bool Program::failCheck(const QString& problem)
{
    if (problem.isEmpty()) return false;
    if (options_.messageBoxes) QMessageBox::critical(nullptr, kTitle, problem, QMessageBox::Ok);
    return true;
}

bool Program::start()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize();
    if (failCheck(videoModeProblem(screenSize))) return false;

    backdrop_ = std::make_unique<SplashBackdrop>();
    // The weights are read before the board exists; a missing file leaves
    // its network at zero, which the computer survives (it just plays worse).
    nets_ = std::make_unique<NeuralNets>();
    loadNets(*nets_, options_.programDir);

    backdrop_->layOut(screenSize);
    backdrop_->setProgress(0);
    backdrop_->setProgress(22);
    backdrop_->show();
    QCoreApplication::processEvents();

    if (failCheck(colourDepthProblem(backdrop_->depth()))) return false;

    createBoardAndGame();
    backdrop_->setProgress(45);
    board_->playSound(Sound::StartUp);  // whatever FX says
    QCoreApplication::processEvents();
    wait(150);

    // The menu panel belongs to the board and was made with it.
    backdrop_->setProgress(68);
    wait(150);

    help_ = std::make_unique<HelpWindow>(QString::fromStdString(game_->programDir));
    backdrop_->setProgress(91);

    statistics_ = std::make_unique<StatisticsWindow>(*game_);
    backdrop_->setProgress(114);
    wait(150);

    network_ = std::make_unique<NetworkServices>(*game_, *board_, options_.network);
    settings_ = std::make_unique<SettingsDialog>(*game_, network_->connection());
    network_->setNameSource([this] { return settings_->nameFieldText(); });
    backdrop_->setProgress(137);
    wait(150);

    connectWindows();
    backdrop_->setProgress(160);
    for (int i = 8; i <= 15; ++i) {
        backdrop_->setProgress(23 * i - 1);  // 183, 206, ..., 344
        wait(100);
    }

    QCoreApplication::processEvents();
    wait(1200);
    backdrop_->hideProgress();

    board_->show();
    board_->raise();
    board_->activateWindow();
    board_->setFocus();
    // After the board's first paint, before the first game is offered.
    QTimer::singleShot(0, board_.get(), [this] { checkUserFolder(); });
    return true;
}

void Program::checkUserFolder()
{
    const QString folder = QString::fromStdString(game_->userFilesDir());
    if (folderIsWritable(folder)) return;
    settingsFailureSaid_ = true;  // EXIT and CLOSE will fail the same way: once is enough
    QFont font = board_->font();
    font.setBold(true);
    font.setPointSize(10);
    const QString shown = QFontMetrics(font).elidedText(folder, Qt::ElideMiddle, 220);
    game_->mesaj(KindWarning, "Settings will not be kept in", shown.toStdString(), false);
}

bool Program::saveSettings()
{
    int error = 0;
    if (saveopt(*game_, settings_->nameFieldText(), settings_->addressFieldText(), &error)) {
        settingsFailureSaid_ = false;
        return true;
    }
    if (!settingsFailureSaid_) {
        settingsFailureSaid_ = true;
        game_->mesaj(KindWarning, "Settings and scores not saved:", errorText(error), false);
    }
    return false;
}

void Program::createBoardAndGame()
{
    computer_ = std::make_unique<AiOpponent>(*nets_);
    random_ = std::make_unique<SeededRandom>(static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch()));
    board_ = std::make_unique<BoardWindow>(options_.boardConfig);
    game_ = std::make_unique<Game>(*board_, *random_, computer_.get());
    loadSettings(*game_, options_.programDir, options_.userDir);
    cleanUpInterruptedWrites();
    game_->seedGenerators();
    game_->resetGameStatistics();
    BusyHold hold(game_->busy);
    game_->setv();
    board_->setGame(game_.get());
    game_->centreCube();
}

// The temporary files of writes a crash or a kill cut short, in the folders
// the game writes: the user's (settings, saved games) and the program's,
// where the save dialog starts.
void Program::cleanUpInterruptedWrites()
{
    removeLeftoverWrites(game_->userFilesDir());
    if (game_->programDir != game_->userFilesDir()) removeLeftoverWrites(game_->programDir);
}

void Program::connectWindows()
{
    BoardWindow* board = board_.get();
    help_->setMainWindow(board);
    statistics_->setMainWindow(board);
    settings_->setMainWindow(board);
    settings_->setApplyDisplay([board](bool skinChanged) { board->vizibile(skinChanged); });

    SecondaryWindows windows;
    windows.openSettings = [this] {
        settings_->show();
        settings_->raise();
        settings_->activateWindow();
    };
    windows.openStatistics = [this] { statistics_->showAndFill(); };
    windows.openHelp = [this] { help_->openHelp(); };
    windows.writeClocks = [this](const QString& localTime, const QString& gameTime) {
        if (backdrop_->localClockText() != localTime) backdrop_->setLocalClockText(localTime);
        if (!gameTime.isEmpty() && backdrop_->gameClockText() != gameTime)
            backdrop_->setGameClockText(gameTime);
    };
    windows.applyClockVisibility = [this] {
        backdrop_->setClocksVisible(game_->optLocalTime, game_->optGameDuration);
    };
    windows.saveSettings = [this] { saveSettings(); };
    settings_->setSaveSettings([this] { saveSettings(); });
    windows.farewell = [this] { farewell(); };
    network_->fillHooks(windows);
    board_->setSecondaryWindows(windows);
}

void Program::farewell()
{
    backdrop_->dropStartupElements();
    backdrop_->setClocksVisible(false, false);
    QCoreApplication::processEvents();
    backdrop_->farewell([this](int ms) { wait(ms); });
    QCoreApplication::processEvents();
    wait(10);
    backdrop_->hide();
    // exit, not quit: quit would first send close requests to the windows,
    // and the board answers a close request with EXIT.
    QCoreApplication::exit(0);
}

int runKorvela(int argc, char** argv)
{
    // Before the application: building it needs a display, and --help must not.
    const int answered = answerCommandLine(argc, argv);
    if (answered >= 0) return answered;

    // The name gives the user's data folder (~/.local/share/kv2) and the
    // desktop entry the windows belong to; the title stays the game's.
    QApplication::setApplicationName(QStringLiteral("kv2"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntryId));
    const std::unique_ptr<QApplication> app = makeApplication(argc, argv);
    QApplication::setApplicationDisplayName(kTitle);

    StartupOptions options;
    const QString programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    options.programDir = programDir.toStdString();
    options.userDir = userFilesFolder(programDir).toStdString();
    Program program(options);
    if (!program.start()) return 1;
    return app->exec();
}

}  // namespace kv2
