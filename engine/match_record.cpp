#include "engine/match_record.h"

#include "engine/movegen.h"

namespace kv2 {

void MatchRecord::startGame(int scorePlayer0, int scorePlayer1, bool crawford)
{
    GameRecord g;
    g.number = games.empty() ? 1 : games.back().number + 1;
    g.scoreAtStart[0] = scorePlayer0;
    g.scoreAtStart[1] = scorePlayer1;
    g.crawford = crawford;
    games.push_back(std::move(g));
}

void MatchRecord::startGameFromPosition(int scorePlayer0, int scorePlayer1, bool crawford,
                                        const Position& position)
{
    startGame(scorePlayer0, scorePlayer1, crawford);
    games.back().fromPosition = true;
    games.back().startPosition = position;
}

MatchAction& MatchRecord::append(ActionKind kind, int player)
{
    // An event before any game starts one, so nothing is lost.
    if (games.empty()) startGame(0, 0, false);
    MatchAction a;
    a.kind = kind;
    a.player = static_cast<uint8_t>(player);
    games.back().actions.push_back(std::move(a));
    return games.back().actions.back();
}

void MatchRecord::rolled(int player, int dieA, int dieB)
{
    MatchAction& a = append(ActionKind::Roll, player);
    a.dieA = static_cast<uint8_t>(dieA);
    a.dieB = static_cast<uint8_t>(dieB);
}

void MatchRecord::moved(int player, int from, int to, bool hit)
{
    if (games.empty() || games.back().actions.empty() ||
        games.back().actions.back().kind != ActionKind::Roll || games.back().actions.back().player != player)
        rolled(player, 0, 0);  // a step without its roll: kept, and the replay refuses it
    MoveStep s;
    s.from = static_cast<uint8_t>(from);
    s.to = static_cast<uint8_t>(to);
    s.hit = hit;
    games.back().actions.back().steps.push_back(s);
}

void MatchRecord::doubled(int player, int newCubeValue)
{
    append(ActionKind::Double, player).cubeValue = newCubeValue;
}

void MatchRecord::took(int player)
{
    append(ActionKind::Take, player);
}

void MatchRecord::dropped(int player)
{
    append(ActionKind::Drop, player);
}

void MatchRecord::resigned(int player)
{
    append(ActionKind::Resign, player);
}

void MatchRecord::won(int player, int points)
{
    append(ActionKind::Win, player).points = points;
}

std::vector<MoveStep> stepsOfPlay(const Position& before, const Play& play)
{
    std::vector<MoveStep> steps;
    Position work = before;
    for (int i = 1; i <= play.moves(); ++i) {
        const int die = play.die[i];
        MoveStep s;
        if (work.barBlack > 0) {
            s.from = kBarPoint;
            s.to = static_cast<uint8_t>(entryPoint(Black, die));
        } else {
            s.from = play.from[i];
            const int to = destination(Black, s.from, die);
            s.to = static_cast<uint8_t>(to < 1 ? kOffPoint : to);
        }
        s.hit = s.to != kOffPoint && work.pointCount[s.to] == 1 && work.pointOwner[s.to] == White;
        if (s.from == kBarPoint)
            applyEnter(work, Black, s.to);
        else if (s.to == kOffPoint)
            applyBearOff(work, Black, s.from);
        else
            applyMove(work, Black, s.from, die);
        steps.push_back(s);
    }
    return steps;
}

std::string actionText(const MatchAction& a)
{
    switch (a.kind) {
        case ActionKind::Roll: {
            const int hi = a.dieA > a.dieB ? a.dieA : a.dieB, lo = a.dieA > a.dieB ? a.dieB : a.dieA;
            std::string s = std::to_string(hi) + std::to_string(lo) + ":";
            for (const MoveStep& m : a.steps) {
                s += ' ' + std::to_string(m.from) + '/' + std::to_string(m.to);
                if (m.hit) s += '*';
            }
            return s;
        }
        case ActionKind::Double:
            return "Doubles => " + std::to_string(a.cubeValue);
        case ActionKind::Take:
            return "Takes";
        case ActionKind::Drop:
            return "Drops";
        case ActionKind::Resign:
            return "Resigns";
        case ActionKind::Win:
            return "Wins " + std::to_string(a.points) + (a.points == 1 ? " point" : " points");
    }
    return std::string();
}

}  // namespace kv2
