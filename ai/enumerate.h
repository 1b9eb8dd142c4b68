// Exhaustive enumeration of one side's plays for a roll.
//
// A depth-first walk over single-die moves on private level positions (level
// L is the position after the first L moves). Every prefix of every legal
// sequence is recorded: recordMove updates currentPlay and maxPipsPlay and
// calls the search's evaluation hook, which scores level L and applies the
// selection rule (more moves always wins; then the higher score; the first
// found stays on ties). Nothing here touches the live board or allocates.
#pragma once

#include <cstdint>

#include "engine/position.h"

namespace kv2 {

struct MoveSearch;

// Scores level `level` of the search and ends with applySelection.
using EvalHook = void (*)(MoveSearch& search, int level, void* context);

struct MoveSearch {
    LevelPosition source;     // the start position (turn snapshot or reply source)
    LevelPosition level[5];   // levels 1..4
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

// Applies a play to a position, move by move, with the rules of the
// enumeration. Returns false (position unspecified) if a move is illegal.
bool applyPlay(Position& pos, Side side, const Play& play);

}  // namespace kv2
