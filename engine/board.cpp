// Position bookkeeping: points and triangles, checker pictures, phases, the
// new game, the turn snapshot and the redraws for SIDE and COLOR.
#include <cstring>

#include "engine/game.h"

namespace kv2 {

namespace {

uint8_t* inUse(GameState& g, Side side)
{
    return side == White ? g.imageInUseWhite : g.imageInUseBlack;
}
uint8_t* barImages(GameState& g, Side side)
{
    return side == White ? g.barImagesWhite : g.barImagesBlack;
}

// The lowest free picture number of the colour, marked used; 0 when all 15 are taken.
int takePicture(uint8_t* used)
{
    for (int s = 1; s <= 15; ++s) {
        if (used[s] == 0) {
            used[s] = static_cast<uint8_t>(s);
            return s;
        }
    }
    return 0;
}

}  // namespace

void Game::setv()
{
    for (int p = 1; p <= 24; ++p) {
        if (!homeRight)
            triangleOfPoint[p] = static_cast<uint8_t>(p);
        else
            triangleOfPoint[p] = static_cast<uint8_t>(p <= 12 ? 13 - p : 37 - p);
    }
}

void Game::addChecker(Side side, int triangle)
{
    int p = triangleOfPoint[triangle];
    int s = takePicture(inUse(*this, side));
    if (s == 0) return;
    pos.pointOwner[p] = side;
    int n = ++pos.pointCount[p];
    pointImages[p][n] = static_cast<uint8_t>(s);
    view_.checkerAdded(side, s, Place::onPoint(p, n));
}

void Game::removeChecker(Side side, int triangle)
{
    int p = triangleOfPoint[triangle];
    if (!pos.has(p, side)) return;
    int n = pos.pointCount[p];
    int s = pointImages[p][n];
    pointImages[p][n] = 0;
    inUse(*this, side)[s] = 0;
    view_.checkerRemoved(side, s, Place::onPoint(p, n));
    slideFrom_ = Place::onPoint(p, n);
    pos.pointCount[p] = static_cast<uint8_t>(n - 1);
}

void Game::addBar(Side side)
{
    int s = takePicture(inUse(*this, side));
    if (s == 0) return;
    uint8_t& count = pos.bar(side);
    ++count;
    barImages(*this, side)[count] = static_cast<uint8_t>(s);
    view_.checkerAdded(side, s, Place::bar(side));
    analizafazaeu();
    analizafazatu();
}

void Game::removeBar(Side side)
{
    uint8_t& count = pos.bar(side);
    if (count == 0) return;
    uint8_t* list = barImages(*this, side);
    int s = list[count];
    list[count] = 0;
    --count;
    inUse(*this, side)[s] = 0;
    view_.checkerRemoved(side, s, Place::bar(side));
    slideFrom_ = Place::bar(side);
    analizafazaeu();
    analizafazatu();
}

void Game::adalb(int triangle)
{
    addChecker(White, triangle);
}
void Game::adnegru(int triangle)
{
    addChecker(Black, triangle);
}
void Game::stergalb(int triangle)
{
    removeChecker(White, triangle);
}
void Game::stergnegru(int triangle)
{
    removeChecker(Black, triangle);
}
void Game::adalbbar()
{
    addBar(White);
}
void Game::adnegrubar()
{
    addBar(Black);
}
void Game::stergalbbar()
{
    removeBar(White);
}
void Game::stergnegrubar()
{
    removeBar(Black);
}

void Game::init()
{
    for (int p = 1; p <= 24; ++p) {
        int t = triangleOfPoint[p];
        while (pos.pointCount[p] > 0) {
            int before = pos.pointCount[p];
            if (pos.pointOwner[p] == White)
                stergalb(t);
            else
                stergnegru(t);
            if (pos.pointCount[p] == before) pos.pointCount[p] = 0;  // owner byte out of range
        }
        pos.pointOwner[p] = 0;
    }
    std::memset(pointImages, 0, sizeof pointImages);
    while (pos.barWhite > 0) stergalbbar();
    while (pos.barBlack > 0) stergnegrubar();
    std::memset(imageInUseWhite, 0, sizeof imageInUseWhite);
    std::memset(imageInUseBlack, 0, sizeof imageInUseBlack);
    std::memset(barImagesWhite, 0, sizeof barImagesWhite);
    std::memset(barImagesBlack, 0, sizeof barImagesBlack);
}

void Game::analizafazaeu()
{
    phaseWhite = phaseOf(pos, White);
}
void Game::analizafazatu()
{
    phaseBlack = phaseOf(pos, Black);
}

int Game::pointOfImage(Side side, int sprite) const
{
    if (sprite < 1 || sprite > 15) return 0;
    for (int p = 1; p <= 24; ++p) {
        if (!pos.has(p, side)) continue;
        for (int h = 1; h <= pos.pointCount[p] && h <= 15; ++h)
            if (pointImages[p][h] == sprite) return p;
    }
    return 0;
}

void Game::tablanoua()
{
    BusyHold hold(busy);
    for (MoveRecordEntry& m : moveRecord) m = MoveRecordEntry();
    view_.clearDice();
    diceShownFor_.reset();
    hideHintDots();
    init();
    view_.setGhostPass(false);
    struct Stack {
        int point, count;
    };
    const Stack white[] = {{1, 2}, {12, 5}, {17, 3}, {19, 5}};
    const Stack black[] = {{24, 2}, {13, 5}, {8, 3}, {6, 5}};
    for (const Stack& s : white)
        for (int i = 0; i < s.count; ++i) adalb(triangleOfPoint[s.point]);
    for (const Stack& s : black)
        for (int i = 0; i < s.count; ++i) adnegru(triangleOfPoint[s.point]);
    view_.setGhostPass(true);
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
    uint8_t count[25], owner[25];
    std::memcpy(count, pos.pointCount, sizeof count);
    std::memcpy(owner, pos.pointOwner, sizeof owner);
    int barW = pos.barWhite, barB = pos.barBlack;
    init();
    view_.setGhostPass(false);
    if (side) {
        homeRight = !homeRight;
        setv();
        view_.labelsChanged();
    }
    for (int p = 1; p <= 24; ++p) {
        for (int i = 0; i < count[p]; ++i) {
            if (owner[p] == White)
                adalb(triangleOfPoint[p]);
            else
                adnegru(triangleOfPoint[p]);
        }
    }
    for (int i = 0; i < barW; ++i) adalbbar();
    for (int i = 0; i < barB; ++i) adnegrubar();
    if (side) calculpunctaj();
    view_.setGhostPass(true);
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
