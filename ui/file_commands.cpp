#include "ui/file_commands.h"

#include "engine/file_access.h"
#include "storage/save_load.h"
#include "storage/settings_file.h"

namespace kv2 {

bool saveAllowed(const Game& game)
{
    if (game.hourglass || game.busy || game.secondaryWindowOpen || !game.gameActive) return false;
    return !(game.networkGame() && game.netConnected && game.turn == Black);
}

bool loadAllowed(const Game& game)
{
    return !game.hourglass && !game.networkGame() && !game.busy && !game.secondaryWindowOpen;
}

bool saveCommand(Game& game, const ChooseFile& chooseSaveFile)
{
    if (!saveAllowed(game)) return false;
    const std::optional<std::string> path = chooseSaveFile();
    if (!path) return false;
    int error = 0;
    if (savegame(game, *path, &error)) return true;
    // The old file, if there was one, is still whole; the player must know
    // the game is not in it.
    game.mesaj(KindWarning, "Could not save the game:", errorText(error), false);
    return false;
}

bool loadCommand(Game& game, const ChooseFile& chooseOpenFile, const std::function<void()>& writeSettings)
{
    if (!loadAllowed(game)) return false;
    if (game.gameActive && !game.resignGame()) return false;
    const std::optional<std::string> path = chooseOpenFile();
    if (!path) return false;
    if (!loadgame(game, *path)) {
        game.mesaj(KindWarning, "This file is not", "a saved game!", false);
        return false;
    }
    game.deleteHistoryFile();
    if (writeSettings)
        writeSettings();
    else
        saveopt(game);
    game.finishLoad();
    return true;
}

}  // namespace kv2
