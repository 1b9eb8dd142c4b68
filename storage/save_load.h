// The menu commands SAVE and LOAD over the saved-game file. SAVE stores the
// state at the start of the current turn; LOAD resigns a game in progress,
// puts a saved turn start back on the board and carries on from there (the
// computer plays at once when it is to move). The file dialogs belong to the
// board window: a command receives a function that shows its dialog and
// returns the chosen path, or nothing when the dialog was cancelled.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/game.h"

namespace kv2 {

using ChooseFile = std::function<std::optional<std::string>()>;

// The refusal shown for a file that is not a well-formed saved game.
inline constexpr const char* kNotASavedGame = "This file is not a saved game!";

// SAVE runs only while no network command waits, nothing is busy, no
// secondary window is open, a game is in progress and, in a network game,
// it is this player's turn.
bool saveAllowed(const Game& game);
// LOAD runs only while no network command waits, the options do not select a
// network game, nothing is busy and no secondary window is open.
bool loadAllowed(const Game& game);

// savegame: writes the turn start, the side to move and optCube to path.
// Returns false when the file could not be written.
bool savegame(const Game& game, const std::string& path);

// loadgame: reads path. A file that is not a saved game (wrong size, or not a
// legal turn start) is refused with a message and changes nothing. Otherwise
// the board is emptied, the saved turn start is restored through the BACK
// restore (cube, dice, trays, bar, points), turn and optCube are taken from
// the file and the game is active. Returns true when the game was loaded.
bool loadgame(Game& game, const std::string& path);

// SAVE: the guard, the save dialog, savegame. True when a file was written.
bool saveCommand(const Game& game, const ChooseFile& chooseSaveFile);

// LOAD: the guard, resignation of a game in progress, the open dialog,
// loadgame, then the rest of the load: the history file is deleted, the
// settings are written (so the loaded optCube is kept; nameField and
// addressField are the settings dialog's fields, as saveopt takes them) and
// the game carries on from the restored roll (Game::finishLoad). True when a
// game was loaded.
bool loadCommand(Game& game, const ChooseFile& chooseOpenFile,
                 const std::optional<std::string>& nameField = std::nullopt,
                 const std::optional<std::string>& addressField = std::nullopt);

}  // namespace kv2
