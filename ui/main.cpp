// Start-up: reads the network weights and the settings, creates the windows,
// shows the board and starts its clock; the first game is offered by the
// clock timer shortly after.
#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QScreen>
#include <memory>

#include "ai/computer_player.h"
#include "ai/neural_net.h"
#include "engine/game.h"
#include "engine/random.h"
#include "storage/settings_file.h"
#include "ui/board_window.h"
#include "ui/connection_control.h"
#include "ui/help_window.h"
#include "ui/settings_dialog.h"
#include "ui/sounds.h"
#include "ui/statistics_window.h"

int main(int argc, char** argv)
{
    using namespace kv2;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvela 2"));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        if (screen->geometry().width() < 800 || screen->geometry().height() < 600) {
            QMessageBox::critical(nullptr, QStringLiteral("Korvela 2"),
                                  QStringLiteral("Minimum video mode required is 800x600!"));
            return 1;
        }
    }
    const std::string programDir = (QCoreApplication::applicationDirPath() + QLatin1Char('/')).toStdString();

    auto nets = std::make_unique<NeuralNets>();
    loadNets(*nets, programDir);
    auto computer = std::make_unique<AiOpponent>(*nets);
    SeededRandom random(static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch()));

    BoardWindow board;
    Game game(board, random, computer.get());
    loadSettings(game, programDir);
    game.seedGenerators();
    game.stat();
    game.busy = true;
    game.setv();
    board.setGame(&game);
    game.cubeValue = 1;
    game.cubeOwner = Black;
    game.afiscub();
    game.busy = false;
    board.playSound(Sound::StartUp);

    OfflineConnection connection;
    HelpWindow help(QString::fromStdString(programDir));
    help.setMainWindow(&board);
    StatisticsWindow statistics(game);
    statistics.setMainWindow(&board);
    SettingsDialog settings(game, connection);
    settings.setMainWindow(&board);
    settings.setApplyDisplay([&board](bool skinChanged) { board.vizibile(skinChanged); });

    SecondaryWindows windows;
    windows.openSettings = [&settings] {
        settings.show();
        settings.raise();
        settings.activateWindow();
    };
    windows.openStatistics = [&statistics] { statistics.showAndFill(); };
    windows.openHelp = [&help] { help.openHelp(); };
    windows.saveSettings = [&game, &settings] { saveopt(game, settings.nameFieldText(), settings.addressFieldText()); };
    board.setSecondaryWindows(windows);

    board.show();
    board.activateWindow();
    board.setFocus();
    return app.exec();
}
