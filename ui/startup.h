// The program's start and end: the screen checks, the splash backdrop with
// its progress bar, the weight files, every window in its order, the board
// shown with the first game offered by its clock, and the farewell at EXIT.
// Program owns everything created here for the whole run; runKorvela is the
// one entry point of main().
#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "ui/board_window.h"
#include "ui/network_services.h"

namespace kv2 {

class AiOpponent;
class Game;
class HelpWindow;
struct NeuralNets;
class RandomSource;
class SettingsDialog;
class SplashBackdrop;
class StatisticsWindow;

// The two screen checks: the message of the box that ends the program, or
// an empty text when the screen will do.
QString videoModeProblem(const QSize& screen);
QString colourDepthProblem(int bitsPerPixel);

struct StartupOptions {
    std::string programDir;            // weights and help pages; trailing separator
    std::string userDir;               // settings, chat log, history; empty: programDir
    std::function<void(int ms)> wait;  // the start-up's pauses (waitWithEvents when empty)
    BoardWindow::Config boardConfig;   // the board's timers, sounds and start-up action
    bool messageBoxes = true;          // a failed screen check shows its box
    NetworkSetup network;              // the listening port, its address and the network's waits
};

class Program {
public:
    explicit Program(StartupOptions options);
    ~Program();

    // Runs the start-up up to the board being shown; false when a screen
    // check ended it (after its message box).
    bool start();
    // The farewell animation at EXIT; ends the event loop.
    void farewell();
    // saveopt with the settings dialog's fields: the one settings write of
    // EXIT, CLOSE and LOAD. A write that fails is told once, until a write
    // succeeds again; the old file stays as it was. False when it failed.
    bool saveSettings();

    SplashBackdrop* backdrop() const { return backdrop_.get(); }
    BoardWindow* board() const { return board_.get(); }
    Game* game() const { return game_.get(); }
    SettingsDialog* settings() const { return settings_.get(); }
    StatisticsWindow* statistics() const { return statistics_.get(); }
    HelpWindow* help() const { return help_.get(); }
    NetworkServices* network() const { return network_.get(); }

private:
    void wait(int ms);
    bool failCheck(const QString& problem);
    void createBoardAndGame();
    void connectWindows();
    // Start-up, once the board is shown: says so when the settings cannot be
    // kept in the user's folder.
    void checkUserFolder();
    void cleanUpInterruptedWrites();

    StartupOptions options_;
    std::unique_ptr<NeuralNets> nets_;
    std::unique_ptr<AiOpponent> computer_;
    std::unique_ptr<RandomSource> random_;
    std::unique_ptr<SplashBackdrop> backdrop_;
    std::unique_ptr<BoardWindow> board_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<NetworkServices> network_;
    std::unique_ptr<HelpWindow> help_;
    std::unique_ptr<StatisticsWindow> statistics_;
    std::unique_ptr<SettingsDialog> settings_;
    bool settingsFailureSaid_ = false;
};

// main(): the application, the start-up and the event loop.
int runKorvela(int argc, char** argv);

}  // namespace kv2
