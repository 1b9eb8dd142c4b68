// Move rules and the person's move input: target codes, entering from the
// bar, the maximum-dice rule, press handlers, move hints, BACK and the menu
// guards of the turn commands.
#include <cstdio>
#include <cstring>

#include "engine/game.h"
#include "engine/movegen.h"

namespace kv2 {

// The person's checks are the move generator's, seen through the triangle
// numbering of the display and the phases the game keeps.

TargetCode Game::whiteTarget(int triangle, int die) const
{
    if (triangle < 1 || triangle > 24) return TargetIllegal;
    return moveTarget(pos, White, triangleOfPoint[triangle], die, phaseWhite);
}

TargetCode Game::blackTarget(int triangle, int die) const
{
    if (triangle < 1 || triangle > 24) return TargetIllegal;
    return moveTarget(pos, Black, triangleOfPoint[triangle], die, phaseBlack);
}

TargetCode Game::whiteEntryTarget(int die) const
{
    return entryTarget(pos, White, die);
}

TargetCode Game::blackEntryTarget(int die) const
{
    return entryTarget(pos, Black, die);
}

bool Game::canEnterFromBar() const
{
    return kv2::canEnterFromBar(pos, turn, movesLeft);
}

bool Game::hasLegalMove() const
{
    return kv2::hasLegalMove(pos, turn, turn == White ? phaseWhite : phaseBlack, movesLeft);
}

bool Game::regulimaxime() const
{
    int dice[5] = {};
    int a = snap.snapDieA, b = snap.snapDieB;
    if (a == b) {
        for (int k = 1; k <= 4; ++k) dice[k] = a;
    } else {
        dice[1] = a > b ? a : b;
        dice[2] = a > b ? b : a;
    }
    int max = maxPlayablePips(snap.position(), turn, a, b);
    int played = 0;
    for (int k = 1; k <= 4; ++k)
        if (movesLeft[k] == 0) played += dice[k];
    return max > 0 && max > played;
}

void Game::appendMoveRecord(int point, int die)
{
    for (int k = 1; k <= 4; ++k) {
        if (moveRecord[k].die == 0) {
            moveRecord[k].point = static_cast<uint8_t>(point);
            moveRecord[k].die = static_cast<uint8_t>(die);
            return;
        }
    }
}

void Game::afterMove()
{
    analizafazaeu();
    analizafazatu();
    calculpunctaj();
}

// One checker of `side` leaves point p by the die; the code is already known
// to be legal. A person's move sounds before its slide; the computer's moves
// are sounded by their caller.
void Game::executeMove(Side side, int p, int die, TargetCode code, bool byPerson)
{
    Side other = opponent(side);
    int t = triangleOfPoint[p];
    bool record = byPerson && side == White;
    if (code == TargetBearOff) {
        if (record) appendMoveRecord(p, die);
        removeChecker(side, t);
        ++pos.off(side);
        if (byPerson) sound(Sound::Move);
        view_.slide(slideFrom_, Place::tray(side));
        useDie(die);
        return;
    }
    int q = code > 24 ? code - 24 : code;
    int tq = triangleOfPoint[q];
    if (code > 24) {
        // The White player's hit arrives without the ghost step at both ends.
        bool noGhost = side == White;
        if (noGhost) view_.setGhostPass(false);
        removeChecker(other, tq);
        if (byPerson) sound(Sound::Move);
        view_.slide(slideFrom_, Place::bar(other));
        addBar(other);
        removeChecker(side, t);
        if (record) appendMoveRecord(p, die);
        view_.slide(slideFrom_, Place::onPoint(q, pos.pointCount[q] + 1));
        addChecker(side, tq);
        if (noGhost) view_.setGhostPass(true);
        useDie(die);
        return;
    }
    if (record) appendMoveRecord(p, die);
    removeChecker(side, t);
    if (byPerson) sound(Sound::Move);
    view_.slide(slideFrom_, Place::onPoint(q, pos.pointCount[q] + 1));
    addChecker(side, tq);
    useDie(die);
}

void Game::executeEntry(Side side, int die, TargetCode code, bool byPerson)
{
    Side other = opponent(side);
    int q = code > 24 ? code - 24 : code;
    int tq = triangleOfPoint[q];
    if (byPerson) sound(Sound::Move);
    if (code > 24) {
        removeChecker(other, tq);
        view_.slide(slideFrom_, Place::bar(other));
        addBar(other);
    }
    removeBar(side);
    view_.slide(slideFrom_, Place::onPoint(q, pos.pointCount[q] + 1));
    if (byPerson && side == White) appendMoveRecord(tq, die);
    addChecker(side, tq);
    useDie(die);
}

void Game::humanMove(Side side, int triangle, Button button)
{
    Phase phase = side == White ? phaseWhite : phaseBlack;
    if (phase == PhaseOnBar) {
        if (canEnterFromBar())
            warnBarFirst();
        else
            pasi();
        return;
    }
    if (!hasLegalMove()) {
        pasi();
        return;
    }
    BusyHold hold(busy);
    auto target = [&](int d) { return side == White ? whiteTarget(triangle, d) : blackTarget(triangle, d); };
    int die = pickDie(button != Button::Left);
    TargetCode code = target(die);
    if (code == TargetIllegal) {
        die = pickDie(button == Button::Left);
        code = target(die);
    }
    if (code == TargetIllegal) {
        sound(Sound::Error);
        return;
    }
    executeMove(side, triangleOfPoint[triangle], die, code, true);
    afterMove();
    hold.release();
    if (side == White) view_.refreshHintsAtMouse();
}

void Game::humanEnter(Side side, Button button)
{
    BusyHold hold(busy);
    auto target = [&](int d) { return side == White ? whiteEntryTarget(d) : blackEntryTarget(d); };
    int die = pickDie(button != Button::Left);
    TargetCode code = target(die);
    if (code == TargetIllegal) {
        die = pickDie(button == Button::Left);
        code = target(die);
    }
    if (code == TargetIllegal || code == TargetBearOff) {
        sound(Sound::Error);
        return;
    }
    executeEntry(side, die, code, true);
    afterMove();
    hold.release();
    if (side == White) {
        if (pos.barWhite > 0)
            showEntryHintDots();
        else
            view_.refreshHintsAtMouse();
    }
}

void Game::moveWhiteChecker(int triangle, Button button)
{
    humanMove(White, triangle, button);
}
void Game::moveBlackChecker(int triangle, Button button)
{
    humanMove(Black, triangle, button);
}
void Game::enterWhiteChecker(Button button)
{
    humanEnter(White, button);
}
void Game::enterBlackChecker(Button button)
{
    humanEnter(Black, button);
}

void Game::autoMoveWhite(int triangle, int die)
{
    TargetCode code = whiteTarget(triangle, die);
    if (code == TargetIllegal) {
        sound(Sound::Error);
        return;
    }
    executeMove(White, triangleOfPoint[triangle], die, code, false);
    afterMove();
}

void Game::autoEnterWhite(int die)
{
    TargetCode code = whiteEntryTarget(die);
    if (code == TargetIllegal) {
        sound(Sound::Error);
        return;
    }
    executeEntry(White, die, code, false);
    afterMove();
}

void Game::warnBarFirst()
{
    mesaj(KindWarning, "You have to play first", "your men from the bar!", false);
}

void Game::whiteCheckerClicked(int sprite, Button button)
{
    if (hourglass || busy) return;
    if (!gameActive || turn != White) {
        pasi();
        return;
    }
    int p = pointOfImage(White, sprite);
    if (p != 0)
        moveWhiteChecker(triangleOfPoint[p], button);
    else if (canEnterFromBar())
        enterWhiteChecker(button);
    else
        pasi();
}

void Game::blackCheckerClicked(int sprite, Button button)
{
    if (hourglass || busy) return;
    if (!gameActive || !localTwoPersons() || turn != Black) {
        pasi();
        return;
    }
    int p = pointOfImage(Black, sprite);
    if (p != 0)
        moveBlackChecker(triangleOfPoint[p], button);
    else if (canEnterFromBar())
        enterBlackChecker(button);
    else
        pasi();
}

void Game::boardPressed(int triangle, Button button)
{
    if (hourglass || busy) return;
    if (gameActive && triangle >= 1 && triangle <= 24) {
        int p = triangleOfPoint[triangle];
        if (pos.has(p, White) && turn == White) {
            moveWhiteChecker(triangle, button);
            return;
        }
        if (pos.has(p, Black) && turn == Black && localTwoPersons()) {
            moveBlackChecker(triangle, button);
            return;
        }
    }
    pasi();
}

void Game::refacfast()
{
    view_.setGhostPass(false);
    BusyHold hold(busy);
    cubeValue = snap.snapCubeValue;
    cubeOwner = snap.snapCubeOwner;
    afiscub();
    pos.offWhite = snap.snapOffWhite;
    pos.offBlack = snap.snapOffBlack;
    dieA = snap.snapDieA;
    dieB = snap.snapDieB;
    zar4();
    if (turn == White)
        zar1415eu();
    else
        zar1415tu();
    while (pos.barWhite > snap.snapBarWhite) stergalbbar();
    while (pos.barBlack > snap.snapBarBlack) stergnegrubar();
    for (int p = 1; p <= 24; ++p) {
        if (pos.pointCount[p] == 0) continue;
        Side owner = pos.pointOwner[p] == White ? White : Black;
        int t = triangleOfPoint[p];
        if (snap.snapCount[p] == 0 || snap.snapOwner[p] != pos.pointOwner[p]) {
            while (pos.pointCount[p] > 0) removeChecker(owner, t);
        } else {
            while (pos.pointCount[p] > snap.snapCount[p]) removeChecker(owner, t);
        }
    }
    // A picture that cannot be taken (more than 15 checkers in a damaged
    // saved game) ends the filling instead of looping for ever.
    while (pos.barWhite < snap.snapBarWhite) {
        int before = pos.barWhite;
        adalbbar();
        if (pos.barWhite == before) break;
    }
    while (pos.barBlack < snap.snapBarBlack) {
        int before = pos.barBlack;
        adnegrubar();
        if (pos.barBlack == before) break;
    }
    for (int p = 1; p <= 24; ++p) {
        bool refill = (pos.pointCount[p] == 0 && snap.snapCount[p] > 0) ||
                      (pos.pointCount[p] < snap.snapCount[p] && pos.pointOwner[p] == snap.snapOwner[p]);
        if (!refill) continue;
        Side owner = snap.snapOwner[p] == White ? White : Black;
        while (pos.pointCount[p] < snap.snapCount[p]) {
            int before = pos.pointCount[p];
            addChecker(owner, triangleOfPoint[p]);
            if (pos.pointCount[p] == before) break;
        }
    }
    afterMove();
    hold.release();
    view_.refreshHintsAtMouse();
    view_.setGhostPass(true);
    for (MoveRecordEntry& m : moveRecord) m = MoveRecordEntry();
}

// --- Hints ---

void Game::hintMarks(int p, uint8_t marks[25]) const
{
    std::memset(marks, 0, 25);
    if (p < 1 || p > 24 || !pos.has(p, White) || turn != White) return;
    auto openAt = [&](int q) { return q <= 24 && isOpen(pos, q, White); };
    for (int k = 1; k <= 4; ++k) {
        int d = movesLeft[k];
        if (d > 0 && openAt(p + d)) marks[p + d] = 1;
    }
    int a = movesLeft[1], b = movesLeft[2];
    if (a > 0 && b > 0 && a != b) {
        int s = p + a + b;
        if (s <= 24 && (openAt(p + a) || openAt(p + b)) && openAt(s)) marks[s] = 2;
    }
    if (dieA == dieB && dieA > 0) {
        int f = dieA;
        int m = movesLeft[1] + movesLeft[2] + movesLeft[3] + movesLeft[4];
        if (m >= 2 * f && openAt(p + f) && openAt(p + 2 * f)) {
            marks[p + 2 * f] = 2;
            if (m >= 3 * f && openAt(p + 3 * f)) {
                marks[p + 3 * f] = 2;
                if (m == 4 * f && openAt(p + 4 * f)) marks[p + 4 * f] = 2;
            }
        }
    }
}

void Game::entryHintMarks(uint8_t marks[25]) const
{
    std::memset(marks, 0, 25);
    if (pos.barWhite == 0 || turn != White) return;
    for (int k = 1; k <= 4; ++k) {
        int d = movesLeft[k];
        if (d > 0 && isOpen(pos, d, White)) marks[d] = 1;
    }
}

void Game::showHintDots(int triangle)
{
    if (!optBarDots || pos.barWhite > 0 || triangle < 1 || triangle > 24) return;
    uint8_t marks[25];
    hintMarks(triangleOfPoint[triangle], marks);
    view_.showHints(marks);
}

void Game::showEntryHintDots()
{
    if (!optBarDots || pos.barWhite == 0) return;
    uint8_t marks[25];
    entryHintMarks(marks);
    view_.showHints(marks);
}

void Game::hideHintDots()
{
    uint8_t marks[25] = {};
    view_.showHints(marks);
}

void Game::hoverBoard(int triangle)
{
    if (busy) return;
    if (triangle >= 1 && triangle <= 24)
        showHintDots(triangle);
    else
        hideHintDots();
}

void Game::hoverWhiteChecker(int sprite)
{
    if (busy) return;
    int p = pointOfImage(White, sprite);
    if (p != 0)
        showHintDots(triangleOfPoint[p]);
    else
        showEntryHintDots();
}

void Game::sting()
{
    hideHintDots();
}

// --- Menu guards ---

bool Game::menuGate() const
{
    bool peersTurn = networkGame() && peerConnected() && gameActive && turn == Black;
    return hourglass || peersTurn || busy || secondaryWindowOpen;
}

bool Game::backAllowed() const
{
    if (menuGate() || !gameActive) return false;
    if (againstComputer() && turn == Black) return false;
    if (networkGame() && turn == Black) return false;
    return true;
}

bool Game::moveAllowed() const
{
    if (hourglass || busy || secondaryWindowOpen) return false;
    return gameActive && againstComputer() && turn == White;
}

void Game::backCommand()
{
    if (backAllowed()) refacfast();
}

void Game::moveCommand()
{
    if (moveAllowed()) mutapceu();
}

bool Game::hintAllowed() const
{
    if (!moveAllowed() || computer_ == nullptr) return false;
    return dieA >= 1 && dieB >= 1 && dieA == snap.snapDieA && dieB == snap.snapDieB && movesLeft[1] != 0 &&
           samePosition(pos, snap.position());
}

void Game::hintCommand()
{
    if (!hintAllowed()) return;
    std::vector<HintPlay> plays;
    {
        BusyHold hold(busy);
        view_.setThinkingCursor(true);
        plays = computer_->bestPlays(snap.position(), White, dieA, dieB, 3);
        view_.setThinkingCursor(false);
    }
    // Only a message: no checker moves and nothing is counted.
    Message m;
    m.kind = KindDice;
    if (plays.empty()) m.line1 = "No hint for " + std::to_string(dieA) + "-" + std::to_string(dieB);
    std::string* lines[3] = {&m.line1, &m.line2, &m.line3};
    for (size_t i = 0; i < plays.size() && i < 3; ++i) {
        char equity[16];
        std::snprintf(equity, sizeof equity, "%+.3f", plays[i].equity);
        *lines[i] = plays[i].play + "  " + equity;
    }
    mesaj(m);
}

void Game::abortCommand()
{
    if (hourglass || busy || secondaryWindowOpen || !gameActive) return;
    resignGame();
}

void Game::sideCommand()
{
    if (menuGate() || !gameActive) return;
    relayoutSide();
}

void Game::colorCommand()
{
    if (menuGate()) return;
    relayoutColor();
}

}  // namespace kv2
