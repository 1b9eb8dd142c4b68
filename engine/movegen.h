// Move generation: every rule of moving, once.
//
// Which points are open, entering from the bar, a single move, bearing off,
// applying a play, the largest total of dice a roll can use, and the
// exhaustive search over a roll's plays. The person's move checks (rules.cpp),
// the computer (ai/), the network check of a peer's move and kv2-ai all call
// these, so a press, the computer and the peer are held to the same rules.
//
// The play search is a depth-first walk over single-die moves on private
// level positions (level L is the position after the first L moves). Every
// prefix of every legal sequence is recorded: recordMove updates currentPlay
// and maxPipsPlay and calls the search's evaluation hook, which scores level L
// and applies the selection rule (more moves always wins; then the higher
// score; the first found stays on ties). Nothing here touches the live board
// or allocates.
#pragma once

#include <cstdint>

#include "engine/position.h"

namespace kv2 {

// --- Single moves ---

// A point is open for a side when it is empty, holds the side's checkers, or
// holds exactly one opposing checker (a blot that can be hit).
inline bool isOpen(const Position& pos, int q, Side side)
{
    return pos.pointCount[q] == 0 || pos.pointOwner[q] == side || pos.pointCount[q] == 1;
}

// Where a checker of the side enters from the bar with the die.
inline int entryPoint(Side side, int die)
{
    return side == Black ? 25 - die : die;
}

// Where a checker of the side lands from point p with the die (outside 1..24: bearing off).
inline int destination(Side side, int p, int die)
{
    return side == Black ? p - die : p + die;
}

// The phases in which the side may bear off: every remaining checker home.
inline bool bearingOffPhase(Phase phase)
{
    return phase == PhaseAllHome || phase == PhaseBearingOff;
}

inline bool canEnterAt(const Position& pos, Side side, int p, int die)
{
    return p == entryPoint(side, die) && isOpen(pos, p, side);
}

// A move that stays on the board (bearing off is canBearOffFrom).
inline bool canMoveFrom(const Position& pos, Side side, int p, int die)
{
    if (!pos.has(p, side)) return false;
    const int to = destination(side, p, die);
    if (to < 1 || to > 24) return false;
    return isOpen(pos, to, side);
}

// Only meaningful while the side may bear off (bearingOffPhase): an exact
// die, or a larger one from the occupied point farthest from bearing off.
inline bool canBearOffFrom(const Position& pos, Side side, int p, int die)
{
    if (!pos.has(p, side)) return false;
    if (side == Black) {
        if (p == die) return true;
        if (p > die) return false;
        for (int q = p + 1; q <= 6; ++q)
            if (pos.has(q, Black)) return false;
        return true;
    }
    if (p + die == 25) return true;
    if (p + die < 25) return false;
    for (int q = 19; q <= p - 1; ++q)
        if (pos.has(q, White)) return false;
    return true;
}

// The target code of landing on q: q, q + 24 when it hits, TargetIllegal when blocked.
inline TargetCode landingCode(const Position& pos, int q, Side side)
{
    if (!isOpen(pos, q, side)) return TargetIllegal;
    const bool hit = pos.pointCount[q] > 0 && pos.pointOwner[q] != side;
    return static_cast<TargetCode>(hit ? q + 24 : q);
}

// The target code of moving the side's checker on point p by the die, the
// side being in `phase`: a move or hit, a bear-off, or TargetIllegal. The bar
// rule (enter first) is the caller's: this looks at points only.
TargetCode moveTarget(const Position& pos, Side side, int p, int die, Phase phase);

// The target code of entering the side's checker from the bar with the die.
TargetCode entryTarget(const Position& pos, Side side, int die);

// Places one checker of `side` on q, hitting a lone opposing checker.
inline void placeChecker(Position& pos, Side side, int q)
{
    if (pos.pointCount[q] == 0) {
        pos.pointCount[q] = 1;
        pos.pointOwner[q] = side;
    } else if (pos.pointOwner[q] == side) {
        ++pos.pointCount[q];
    } else {
        pos.pointOwner[q] = side;
        ++pos.bar(opponent(side));
    }
}

inline void applyEnter(Position& pos, Side side, int p)
{
    --pos.bar(side);
    placeChecker(pos, side, p);
}

inline void applyMove(Position& pos, Side side, int p, int die)
{
    --pos.pointCount[p];
    placeChecker(pos, side, destination(side, p, die));
}

inline void applyBearOff(Position& pos, Side side, int p)
{
    --pos.pointCount[p];
    ++pos.off(side);
}

// --- The dice still to play (movesLeft[1..4], 0 = played) ---

// The side has a checker on the bar and some die left lets it enter.
bool canEnterFromBar(const Position& pos, Side side, const uint8_t movesLeft[5]);

// Some die left moves one of the side's checkers from a point or bears it off
// (the bar is not considered).
bool hasLegalMove(const Position& pos, Side side, Phase phase, const uint8_t movesLeft[5]);

// --- Plays ---

struct MoveSearch;

// Scores level `level` of the search and ends with applySelection.
using EvalHook = void (*)(MoveSearch& search, int level, void* context);

struct MoveSearch {
    LevelPosition source;    // the start position (turn snapshot or reply source)
    LevelPosition level[5];  // levels 1..4
    uint8_t diceOrder[5] = {};
    Phase phaseWhiteAtLevel = PhaseNormal;
    Phase phaseBlackAtLevel = PhaseNormal;
    Play currentPlay;
    Play maxPipsPlay;
    Play bestPlay;
    int32_t bestScore = INT32_MIN;
    uint8_t bestLevel = 0;
    EvalHook hook = nullptr;  // nullptr: only currentPlay and maxPipsPlay are kept
    void* hookContext = nullptr;

    // Clears best values and plays before a new search (the source stays).
    void reset();
};

void orderDiceHighFirst(MoveSearch& search, int dieA, int dieB);
void orderDiceLowFirst(MoveSearch& search, int dieA, int dieB);
void enumeratePlays(MoveSearch& search, Side side, int level);
void recordMove(MoveSearch& search, int from, int die, int level);
// The selection rule, applied by every hook with its score for level L.
void applySelection(MoveSearch& search, int level, int32_t score);

// Runs both dice orders over `search.source` (as the maximum-dice rule and
// the computer's turn do) with whatever hook is set; the search is reset first.
void searchBothOrders(MoveSearch& search, Side side, int dieA, int dieB);

// The largest total of dice values any legal sequence uses (0: nothing playable).
int maxPlayablePips(const Position& from, Side side, int dieA, int dieB);

// Applies a play to a position, move by move, with the same rules. Returns
// false (position unspecified) if a move is illegal.
bool applyPlay(Position& pos, Side side, const Play& play);

// Whether `play` is one of the roll's legal plays from `start`: the play
// search of the roll reaches it move for move (so it uses the rolled dice,
// each once or up to four of a double, with no gap), and it is complete: it
// uses as many pips as the roll allows, or fewer only when it bears off the
// side's last checker, which ends the game. An empty play is legal only when
// nothing can be played. A move made while the side still has a checker on
// the bar is an entry with its die, whatever its `from` says: entering comes
// first, and nothing the side plays puts its own checker on the bar.
bool isLegalPlay(const Position& start, Side side, int dieA, int dieB, const Play& play);

}  // namespace kv2
