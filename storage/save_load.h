// The menu commands SAVE and LOAD over the saved-game file, the one path the
// board's menu commands run. SAVE stores the state at the start of the
// current turn; LOAD resigns a game in progress, puts a saved turn start back
// on the board and carries on from there (the computer plays at once when it
// is to move). The file dialogs belong to the board window: a command
// receives a function that shows its dialog and returns the chosen path, or
// nothing when the dialog was cancelled.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/game.h"

namespace kv2 {

using ChooseFile = std::function<std::optional<std::string>()>;

// SAVE runs only while no network command waits, nothing is busy, no
// secondary window is open, a game is in progress and, while a network game
// is connected, it is this player's turn.
bool saveAllowed(const Game& game);
// LOAD runs only while no network command waits, the options do not select a
// network game, nothing is busy and no secondary window is open.
bool loadAllowed(const Game& game);

// savegame: writes the turn start, the side to move and optCube to path.
// Returns false when the file could not be written (its errno value in
// *error when error is given).
bool savegame(const Game& game, const std::string& path, int* error = nullptr);

// loadgame: reads path. A file that is not a saved game (wrong size, or not a
// legal turn start) is refused with "This file is not" / "a saved game!" and
// changes nothing. Otherwise
// the board is emptied, the saved turn start is restored through the BACK
// restore (cube, dice, trays, bar, points), turn and optCube are taken from
// the file and the game is active. Returns true when the game was loaded.
bool loadgame(Game& game, const std::string& path);

// SAVE: the guard, the save dialog, savegame. True when a file was written;
// a file that could not be written is told ("Could not save the game:" and
// the reason).
bool saveCommand(Game& game, const ChooseFile& chooseSaveFile);

// LOAD: the guard, resignation of a game in progress, the open dialog,
// loadgame, then the rest of the load: the history file is deleted, the
// settings are written (so the loaded optCube is kept) and the game carries
// on from the restored roll (Game::finishLoad). The program writes the
// settings with the settings dialog's name and address fields
// (writeSettings); without it, saveopt writes the stored ones. True when a
// game was loaded.
bool loadCommand(Game& game, const ChooseFile& chooseOpenFile,
                 const std::function<void()>& writeSettings = std::function<void()>());

}  // namespace kv2
