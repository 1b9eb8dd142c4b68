#include "ui/score_message.h"

#include <string>

namespace kv2 {

Message scoreMessage(const GameState& game)
{
    Message m;
    m.kind = KindStatistics;
    m.headLeft = "WHITE";
    m.headRight = "BLACK";
    m.ask = false;
    m.duration = 50;
    if (game.optMatch) {
        m.line1 = "MATCHES SCORE";
        m.caption1 = "Match";
        m.value1Left = std::to_string(game.matchScoreWhite);
        m.value1Right = std::to_string(game.matchScoreBlack);
        m.caption2 = "Total";
        m.value2Left = std::to_string(game.matchesWonWhite);
        m.value2Right = std::to_string(game.matchesWonBlack);
    } else {
        m.line1 = "GAMES SCORE";
        m.caption1 = "Score";
        m.value1Left = std::to_string(game.gamePointsWhite);
        m.value1Right = std::to_string(game.gamePointsBlack);
        m.caption2 = "Games";
        m.value2Left = std::to_string(game.gamesWonWhite);
        m.value2Right = std::to_string(game.gamesWonBlack);
    }
    return m;
}

}  // namespace kv2
