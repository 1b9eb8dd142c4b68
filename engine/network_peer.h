// What the turn flow needs from the network connection. The engine decides
// when a command goes out (end of turn, roll, double, resignation, last
// bear-off); the implementation owns the sockets, frames and waiting.
//
// Every send is one command of the wire protocol: it waits (keeping the
// program responsive) for the peer's response and returns its code, or 0 when
// no valid response came. A Game with no peer attached treats a network
// branch as a lost connection and runs its own communication error.
#pragma once

#include <cstdint>

#include "engine/game_state.h"

namespace kv2 {

class NetworkPeer {
public:
    virtual ~NetworkPeer() = default;

    // A connection to the peer is up.
    virtual bool connected() const = 0;
    // This copy accepted the connection (only the other side starts games).
    virtual bool isHost() const = 0;

    // CmdDice (13): the dice this side has just rolled. Expected answer 2.
    virtual uint8_t sendDice(uint8_t dieA, uint8_t dieB) = 0;
    // CmdMove (14): White's moves of the finished turn, pairs 1..4. Expected answer 2.
    virtual uint8_t sendMoves(const MoveRecordEntry (&moves)[5]) = 0;
    // CmdDouble (15): offer a double. Answer 3 taken, 4 refused.
    virtual uint8_t sendDouble() = 0;
    // CmdResign (16): this side resigns. Expected answer 2.
    virtual uint8_t sendResign() = 0;

    // eroare: the communication error. Shows "Communication error!" (with
    // "Game is over." during a game), ends a game in progress without a
    // result (gameActive = false) and hangs up.
    virtual void eroare() = 0;

    // START on the calling side of a connection: name exchange, invitation
    // and, when accepted, the start of the network game.
    virtual void startGame() = 0;
};

}  // namespace kv2
