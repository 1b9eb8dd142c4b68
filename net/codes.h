// Command and response codes: payload byte 0 of a "cmnd" or "resp" frame.
// Every command waits for exactly one response; 0 is never sent and stands
// for "no valid response" in the sender.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv2::net {

enum CommandCode : uint8_t {
    CmdInvite = 10,   // caller starts a game                 -> RespAccept / RespRefuse / RespBusy
    CmdName = 11,     // caller's name (0..20 characters)      -> RespName
    CmdNewGame = 12,  // 1: the sender moves first, 0: receiver -> RespOk
    CmdDice = 13,     // dieA, dieB                            -> RespOk
    CmdMove = 14,     // four (point, die) pairs               -> RespOk
    CmdDouble = 15,   //                                       -> RespAccept / RespRefuse
    CmdResign = 16,   //                                       -> RespOk
};

enum ResponseCode : uint8_t {
    RespNone = 0,  // never on the wire: no valid response came
    RespOk = 2,
    RespAccept = 3,
    RespRefuse = 4,
    RespBusy = 5,
    RespName = 7,  // the answering player's name
};

constexpr std::size_t MaxNameLength = 20;
constexpr std::size_t MaxChatTyped = 51;  // a typed line is sent at its 51st character

}  // namespace kv2::net
