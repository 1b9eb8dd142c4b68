// scoreMessage: the running score of games or matches as the message panel
// shows it for the SCORE command (statistics icon, no YES / NO).
#pragma once

#include "engine/game_state.h"
#include "engine/game_view.h"

namespace kv2 {

Message scoreMessage(const GameState& game);

}  // namespace kv2
