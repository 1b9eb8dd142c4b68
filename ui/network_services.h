// NetworkServices: the parts of network play the program keeps for the whole
// run (the connection the settings dialog drives, the network game the engine
// talks to, and the chat lines on the board) and their wiring to the board
// window: the lamps, the manual dice buttons, received chat, the C key, the
// chat auto-hide and the network steps of EXIT.
#pragma once

#include <QHostAddress>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "net/connection.h"
#include "ui/chat_lines.h"

namespace kv2 {

class BoardWindow;
class Game;
class NetGame;
struct SecondaryWindows;

// Where the program listens and how long its network waits last: port 6317 on
// every interface with the real waits; tests use a free port on 127.0.0.1
// and short waits.
struct NetworkSetup {
    quint16 port = Connection::DefaultPort;
    QHostAddress listenAddress = QHostAddress(QHostAddress::Any);
    NetTiming timing;
};

class NetworkServices {
public:
    NetworkServices(Game& game, BoardWindow& board, const NetworkSetup& setup = NetworkSetup());
    ~NetworkServices();

    Connection& connection() const { return *connection_; }
    NetGame& netGame() const { return *netGame_; }
    ChatLines* chatLines() const { return chatLines_; }

    // The "Your name" field the commands carry (the settings dialog's).
    void setNameSource(std::function<std::string()> source);
    // The board's hooks: EXIT's network steps and closing of the sockets,
    // the C key and the chat auto-hide.
    void fillHooks(SecondaryWindows& windows);

private:
    BoardWindow& board_;
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<NetGame> netGame_;
    QPointer<ChatLines> chatLines_;
};

}  // namespace kv2
