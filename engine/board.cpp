// Position bookkeeping: emptying and placing the checkers, phases, the new
// game, the turn snapshot and the redraws for SIDE and COLOR.
#include "engine/game.h"

namespace kv2 {

void Game::init()
{
    const bool hadBar = pos.barWhite > 0 || pos.barBlack > 0;
    for (int p = 1; p <= 24; ++p) {
        pos.pointCount[p] = 0;
        pos.pointOwner[p] = 0;
    }
    pos.barWhite = pos.barBlack = 0;
    view_.clearCheckers();
    if (hadBar) {
        analizafazaeu();
        analizafazatu();
    }
}

void Game::placeCheckers(const Position& target)
{
    const bool barChanged = pos.barWhite != target.barWhite || pos.barBlack != target.barBlack;
    for (int p = 1; p <= 24; ++p) {
        pos.pointCount[p] = target.pointCount[p];
        if (target.pointCount[p] > 0) pos.pointOwner[p] = target.pointOwner[p] == White ? White : Black;
    }
    pos.barWhite = target.barWhite;
    pos.barBlack = target.barBlack;
    view_.showCheckers(pos);
    if (barChanged) {
        analizafazaeu();
        analizafazatu();
    }
}

void Game::analizafazaeu()
{
    phaseWhite = phaseOf(pos, White);
}
void Game::analizafazatu()
{
    phaseBlack = phaseOf(pos, Black);
}

void Game::tablanoua()
{
    BusyHold hold(busy);
    for (MoveRecordEntry& m : moveRecord) m = MoveRecordEntry();
    view_.clearDice();
    diceShownFor_.reset();
    hideHintDots();
    init();
    placeCheckers(startingPosition());
    centreCube();
    lastGamePoints = 0;
    phaseWhite = phaseBlack = PhaseNormal;
    pos.offWhite = pos.offBlack = pos.barWhite = pos.barBlack = 0;
    analizafazaeu();
    analizafazatu();
    calculpunctaj();
    gameNumber = gameNumber == 255 ? 1 : static_cast<uint8_t>(gameNumber + 1);
}

void Game::saveTurnSnapshot()
{
    for (int p = 1; p <= 24; ++p) {
        snap.snapCount[p] = pos.pointCount[p];
        snap.snapOwner[p] = pos.pointOwner[p];
    }
    snap.snapDieA = dieA;
    snap.snapDieB = dieB;
    snap.snapHomeRight = homeRight;
    snap.snapOffWhite = pos.offWhite;
    snap.snapOffBlack = pos.offBlack;
    snap.snapBarWhite = pos.barWhite;
    snap.snapBarBlack = pos.barBlack;
    snap.snapCubeValue = cubeValue;
    snap.snapCubeOwner = cubeOwner;
    snap.snapColourSet = colourSet;
}

void Game::relayout(bool side)
{
    BusyHold hold(busy);
    if (!side) colourSet = colourSet >= 3 ? 1 : static_cast<uint8_t>(colourSet + 1);
    if (side) hideHintDots();
    const Position shown = pos;
    init();
    if (side) {
        homeRight = !homeRight;
        view_.labelsChanged();
    }
    placeCheckers(shown);
    if (side) calculpunctaj();
}

void Game::relayoutSide()
{
    relayout(true);
}
void Game::relayoutColor()
{
    relayout(false);
}

}  // namespace kv2
