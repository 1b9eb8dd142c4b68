// The game's reports to its GameReport: the start of a game, each turn's play
// once the turn is over, cube actions and the end. Nothing here changes the
// game; without a report nothing is computed.
#include "engine/game_report.h"

#include <memory>

#include "engine/candidates.h"
#include "engine/game.h"

namespace kv2 {

bool stepsOfTurn(const Position& start, const Position& end, Side mover, int dieA, int dieB,
                 std::vector<MoveStep>& steps)
{
    steps.clear();
    if (dieA < 1 || dieA > 6 || dieB < 1 || dieB > 6) return false;
    // The candidates are Black's: a White mover is seen mirrored, which also
    // gives its own numbering.
    const Position from = mover == Black ? start : mirrored(start);
    const Position to = normalized(mover == Black ? end : mirrored(end));
    auto list = std::make_unique<CandidateList>();
    collectCandidates(from, Black, dieA, dieB, *list);
    if (list->count == 0) return samePosition(from, to);
    // Plays that reach the same position are listed once; which of them the
    // player's order of moves was does not matter to a record.
    for (int i = 0; i < list->count; ++i) {
        if (!samePosition(list->positions[i], to)) continue;
        steps = stepsOfPlay(from, list->plays[i]);
        return true;
    }
    return false;
}

void Game::reportGameStart(bool fromPosition)
{
    pendingTurn_.active = false;
    if (report_ == nullptr) return;
    GameStartReport r;
    r.fromPosition = fromPosition;
    r.position = pos;
    r.firstToMove = turn;
    r.matchLength = optMatch ? matchLength : 0;
    r.scoreWhite = optMatch ? matchScoreWhite : 0;
    r.scoreBlack = optMatch ? matchScoreBlack : 0;
    r.crawford = crawfordTest();
    report_->gameStarted(r);
}

void Game::noteTurnStart()
{
    if (report_ == nullptr || !gameActive) return;
    const Position start = snap.position();
    // The same roll noted again (a game's first roll is noted twice).
    if (pendingTurn_.active && pendingTurn_.mover == turn && pendingTurn_.dieA == snap.snapDieA &&
        pendingTurn_.dieB == snap.snapDieB && samePosition(pendingTurn_.start, start))
        return;
    reportPendingTurn();
    pendingTurn_.active = true;
    pendingTurn_.mover = turn;
    pendingTurn_.dieA = snap.snapDieA;
    pendingTurn_.dieB = snap.snapDieB;
    pendingTurn_.start = start;
}

void Game::reportPendingTurn()
{
    if (report_ == nullptr || !pendingTurn_.active) return;
    pendingTurn_.active = false;
    std::vector<MoveStep> steps;
    if (stepsOfTurn(pendingTurn_.start, pos, pendingTurn_.mover, pendingTurn_.dieA, pendingTurn_.dieB, steps))
        report_->turnPlayed(pendingTurn_.mover, pendingTurn_.dieA, pendingTurn_.dieB, steps);
}

void Game::reportTake(Side taker)
{
    if (report_ == nullptr) return;
    reportPendingTurn();
    report_->doubled(opponent(taker), cubeValue * 2);
    report_->took(taker);
}

void Game::reportGameEnd(Side winner, int points)
{
    if (report_ == nullptr) {
        pendingTurn_.active = false;
        return;
    }
    reportPendingTurn();
    const Side loser = opponent(winner);
    if (doubleRefused) {
        report_->doubled(winner, cubeValue * 2);
        report_->dropped(loser);
    } else if (pos.off(winner) < 15) {
        report_->resigned(loser);
    }
    report_->gameEnded(winner, points);
}

}  // namespace kv2
