#include "ui/network_services.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>

#include "engine/game.h"
#include "net/connection.h"
#include "net/net_game.h"
#include "ui/board_window.h"
#include "ui/secondary_windows.h"

namespace kv2 {

namespace {

// The board's lamp pictures that show the send and the receive lamp.
constexpr int SendLamp = 0;
constexpr int ReceiveLamp = 2;

}  // namespace

NetworkServices::NetworkServices(Game& game, BoardWindow& board, const NetworkSetup& setup) : board_(board)
{
    connection_ = std::make_unique<Connection>(game, board, setup.port, setup.timing, setup.listenAddress);
    netGame_ = std::make_unique<NetGame>(game, *connection_);
    // The listening socket opens during start-up, long before the board shows.
    netGame_->setBoardShown([&board] { return board.isVisible() && board.commands().clockStarted(); });
    chatLines_ = new ChatLines(board, game, *connection_);

    BoardWindow* b = &board;
    Connection* c = connection_.get();
    QObject::connect(c, &Connection::lampsVisibleChanged, b, [b](bool visible) {
        if (visible) {
            b->setLamp(SendLamp, false);
            b->setLamp(ReceiveLamp, false);
        } else {
            b->hideLamps();
        }
    });
    QObject::connect(c, &Connection::lampsUpdated, b, [b](bool tx, bool rx) {
        b->setLamp(SendLamp, tx);
        b->setLamp(ReceiveLamp, rx);
    });
    // The hourglass pointer while a command waits for its response.
    QObject::connect(c, &Connection::hourglassChanged, b, [](bool on) {
        if (on)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
    QObject::connect(c, &Connection::connectedChanged, b, [b](bool up) {
        // Dice are automatic while connected, so their buttons go away.
        if (!up) return;
        for (int n = 1; n <= 6; ++n)
            if (QPushButton* button = b->diceKeyButton(n)) button->hide();
    });
}

NetworkServices::~NetworkServices()
{
    delete chatLines_.data();
    netGame_.reset();
    connection_.reset();
}

void NetworkServices::setNameSource(std::function<std::string()> source)
{
    connection_->setNameSource(std::move(source));
}

void NetworkServices::fillHooks(SecondaryWindows& windows)
{
    windows.networkExitSteps = [this] { return netGame_->exitSteps(); };
    windows.closeConnections = [this] { connection_->closeAll(); };
    windows.chatKey = [this] {
        if (chatLines_) chatLines_->openByKey();
    };
    windows.hideChatLines = [this] {
        if (chatLines_) chatLines_->hide();
    };
}

}  // namespace kv2
