// The scoring and doubling rules of a game within a session or match, as pure
// functions: the game (terminare, the cube operations), the replay of a match
// record and the computer-against-computer matches of kv2-ai all decide by
// these, so a recorded match is judged by the rules it was played with.
#pragma once

#include <cstdint>

#include "engine/position.h"

namespace kv2 {

// The options that change what a finished game is worth.
struct ScoringRules {
    bool jacoby = false;      // the Jacoby rule with the cube in use (optJacoby and optCube)
    bool backgammons = true;  // backgammons count triple (not optNoBackgammon)
};

// 1 single, 2 gammon (the loser has borne off nothing), 3 backgammon (a
// gammon with a loser's checker on the bar or in the winner's home board).
// A refused double is always a single, and so is every game the Jacoby rule
// covers (the cube never turned), in a match as well as in a session.
inline int gameResultType(int loserOff, Phase loserPhase, bool byRefusedDouble, int cubeValue,
                          const ScoringRules& rules)
{
    int type = 1;
    if (loserOff == 0) {
        type = 2;
        if (rules.backgammons && (loserPhase == PhaseOnBar || loserPhase == PhaseBackChecker)) type = 3;
    }
    if (byRefusedDouble) type = 1;
    if (rules.jacoby && cubeValue == 1) type = 1;
    return type;
}

// After a match game the winner, now at winnerScore, has the lead one point
// short of the match: the next game is the Crawford game. A match to one
// point has none.
inline bool startsCrawfordGame(int matchLength, int winnerScore, int loserScore)
{
    return matchLength > 1 && winnerScore + 1 == matchLength && winnerScore > loserScore;
}

// No double in the Crawford game nor in a match to one point (matchLength 0:
// a session of single games).
inline bool matchForbidsDoubling(int matchLength, bool crawfordGame)
{
    return crawfordGame || matchLength == 1;
}

// The side may turn the cube: it is centred or the side owns it, and it has
// not reached the game's top value of 64.
inline bool cubeAvailable(int cubeValue, bool ownedByDoubler)
{
    return cubeValue < 64 && (cubeValue == 1 || ownedByDoubler);
}

}  // namespace kv2
