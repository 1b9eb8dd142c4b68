#include "engine/movegen.h"

namespace kv2 {

TargetCode moveTarget(const Position& pos, Side side, int p, int die, Phase phase)
{
    if (p < 1 || p > 24 || die < 1 || !pos.has(p, side)) return TargetIllegal;
    const int to = destination(side, p, die);
    if (to >= 1 && to <= 24) return landingCode(pos, to, side);
    if (!bearingOffPhase(phase)) return TargetIllegal;
    return canBearOffFrom(pos, side, p, die) ? TargetBearOff : TargetIllegal;
}

TargetCode entryTarget(const Position& pos, Side side, int die)
{
    if (die < 1 || die > 6) return TargetIllegal;
    return landingCode(pos, entryPoint(side, die), side);
}

bool canEnterFromBar(const Position& pos, Side side, const uint8_t movesLeft[5])
{
    if (pos.bar(side) < 1) return false;
    for (int k = 1; k <= 4; ++k)
        if (entryTarget(pos, side, movesLeft[k]) != TargetIllegal) return true;
    return false;
}

bool hasLegalMove(const Position& pos, Side side, Phase phase, const uint8_t movesLeft[5])
{
    for (int k = 1; k <= 4; ++k) {
        if (movesLeft[k] == 0) continue;
        for (int p = 1; p <= 24; ++p)
            if (moveTarget(pos, side, p, movesLeft[k], phase) != TargetIllegal) return true;
    }
    return false;
}

namespace {

inline void copyLevel(MoveSearch& search, int level)
{
    search.level[level] = level == 1 ? search.source : search.level[level - 1];
}

}  // namespace

void MoveSearch::reset()
{
    for (uint8_t& d : diceOrder) d = 0;
    currentPlay.clear();
    maxPipsPlay.clear();
    bestPlay.clear();
    bestScore = INT32_MIN;
    bestLevel = 0;
}

void orderDiceHighFirst(MoveSearch& search, int dieA, int dieB)
{
    int high = dieA > dieB ? dieA : dieB;
    int low = dieA > dieB ? dieB : dieA;
    bool doubles = dieA == dieB;
    search.diceOrder[1] = static_cast<uint8_t>(high);
    search.diceOrder[2] = static_cast<uint8_t>(low);
    search.diceOrder[3] = static_cast<uint8_t>(doubles ? high : 0);
    search.diceOrder[4] = static_cast<uint8_t>(doubles ? high : 0);
}

void orderDiceLowFirst(MoveSearch& search, int dieA, int dieB)
{
    int high = dieA > dieB ? dieA : dieB;
    int low = dieA > dieB ? dieB : dieA;
    bool doubles = dieA == dieB;
    search.diceOrder[1] = static_cast<uint8_t>(low);
    search.diceOrder[2] = static_cast<uint8_t>(high);
    search.diceOrder[3] = static_cast<uint8_t>(doubles ? high : 0);
    search.diceOrder[4] = static_cast<uint8_t>(doubles ? high : 0);
}

// Every tried point starts from a fresh copy of level L-1, so the walk is an
// exhaustive depth-first search without pruning. A copy is only made when the
// previous try changed the level; the content it restores is the same, and so
// is the phase, which therefore is computed once per call.
void enumeratePlays(MoveSearch& search, Side side, int level)
{
    copyLevel(search, level);
    LevelPosition& pos = search.level[level];
    const Phase phase = phaseOf(pos, side);
    (side == Black ? search.phaseBlackAtLevel : search.phaseWhiteAtLevel) = phase;
    const int die = search.diceOrder[level];
    const bool deeper = level < 4 && search.diceOrder[level + 1] != 0;

    if (phase == PhaseOnBar) {
        // Of the six entry points only the one matching the die can take the checker.
        int p = entryPoint(side, die);
        if (canEnterAt(pos, side, p, die)) {
            applyEnter(pos, side, p);
            recordMove(search, p, die, level);
            if (deeper) enumeratePlays(search, side, level + 1);
        }
        return;
    }

    const bool mayBearOff = bearingOffPhase(phase);
    bool dirty = false;
    for (int p = 1; p <= 24; ++p) {
        if (dirty) {
            copyLevel(search, level);
            dirty = false;
        }
        if (canMoveFrom(pos, side, p, die)) {
            applyMove(pos, side, p, die);
        } else if (mayBearOff && canBearOffFrom(pos, side, p, die)) {
            applyBearOff(pos, side, p);
        } else {
            continue;
        }
        dirty = true;
        recordMove(search, p, die, level);
        if (deeper) enumeratePlays(search, side, level + 1);
    }
}

void recordMove(MoveSearch& search, int from, int die, int level)
{
    Play& play = search.currentPlay;
    play.from[level] = static_cast<uint8_t>(from);
    play.die[level] = static_cast<uint8_t>(die);
    for (int s = level + 1; s <= 4; ++s) {
        play.from[s] = 0;
        play.die[s] = 0;
    }
    if (play.playSum() > search.maxPipsPlay.playSum()) search.maxPipsPlay = play;
    if (search.hook) search.hook(search, level, search.hookContext);
}

void applySelection(MoveSearch& search, int level, int32_t score)
{
    if (level > search.bestLevel) {
        search.bestScore = score;
        search.bestLevel = static_cast<uint8_t>(level);
        search.bestPlay = search.currentPlay;
    } else if (level == search.bestLevel && score > search.bestScore) {
        search.bestScore = score;
        search.bestPlay = search.currentPlay;
    }
}

void searchBothOrders(MoveSearch& search, Side side, int dieA, int dieB)
{
    search.reset();
    orderDiceHighFirst(search, dieA, dieB);
    enumeratePlays(search, side, 1);
    if (dieA != dieB) {
        orderDiceLowFirst(search, dieA, dieB);
        enumeratePlays(search, side, 1);
    }
}

int maxPlayablePips(const Position& from, Side side, int dieA, int dieB)
{
    if (dieA < 1 || dieA > 6 || dieB < 1 || dieB > 6) return 0;
    MoveSearch search;
    search.source = from;
    searchBothOrders(search, side, dieA, dieB);
    return search.maxPipsPlay.playSum();
}

namespace {

struct WantedPlay {
    Play play;
    int moves = 0;
    bool reached = false;
};

void reachHook(MoveSearch& search, int level, void* context)
{
    WantedPlay& wanted = *static_cast<WantedPlay*>(context);
    if (level != wanted.moves || wanted.reached) return;
    for (int s = 1; s <= level; ++s)
        if (search.currentPlay.from[s] != wanted.play.from[s] ||
            search.currentPlay.die[s] != wanted.play.die[s])
            return;
    wanted.reached = true;
}

}  // namespace

bool isLegalPlay(const Position& start, Side side, int dieA, int dieB, const Play& play)
{
    if (dieA < 1 || dieA > 6 || dieB < 1 || dieB > 6) return false;
    WantedPlay wanted;
    wanted.play = play;
    wanted.moves = play.moves();
    for (int s = wanted.moves + 1; s <= 4; ++s)
        if (play.die[s] != 0) return false;  // a move after an empty one
    for (int s = 1; s <= wanted.moves && s <= start.bar(side); ++s)
        wanted.play.from[s] = static_cast<uint8_t>(entryPoint(side, play.die[s]));
    for (int s = wanted.moves + 1; s <= 4; ++s) wanted.play.from[s] = 0;

    MoveSearch search;
    search.source = start;
    search.hook = reachHook;
    search.hookContext = &wanted;
    searchBothOrders(search, side, dieA, dieB);
    const int most = search.maxPipsPlay.playSum();
    if (wanted.moves == 0) return most == 0;
    if (!wanted.reached) return false;
    if (wanted.play.playSum() == most) return true;
    Position after = start;
    applyPlay(after, side, wanted.play);
    return after.off(side) == 15;
}

bool applyPlay(Position& pos, Side side, const Play& play)
{
    for (int s = 1; s <= 4; ++s) {
        const int die = play.die[s];
        if (die == 0) break;
        const int p = play.from[s];
        if (die > 6 || p < 1 || p > 24) return false;
        const Phase phase = phaseOf(pos, side);
        if (phase == PhaseOnBar) {
            if (!canEnterAt(pos, side, p, die)) return false;
            applyEnter(pos, side, p);
        } else if (canMoveFrom(pos, side, p, die)) {
            applyMove(pos, side, p, die);
        } else if (bearingOffPhase(phase) && canBearOffFrom(pos, side, p, die)) {
            applyBearOff(pos, side, p);
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace kv2
