// A whole match (or a session of single games) between two computer players,
// with the game's own doubling cube, Crawford and Jacoby rules, written into
// a MatchRecord as it is played.
//
// Both sides decide their cube actions as the game's computer does at their
// level (ArenaPlayer::offersDouble and takesDouble): it offers before its roll
// and answers a double, each side seeing the board as the computer sees it,
// as Black, with the cube and the match score as its stakes. The game's
// computer never resigns, so neither does a player here. The dice of game k
// come from a stream fixed by (seed, k), so a seed replays a match exactly.
#pragma once

#include <cstdint>

#include "coach/arena.h"
#include "engine/match_record.h"

namespace kv2 {

struct MatchSettings {
    int matchLength = 7;  // 0: a session of `games` single games
    int games = 1;        // the session's length (matchLength 0 only)
    MatchRules rules;     // cube, Crawford, Jacoby, backgammons
    uint64_t seed = 1;
};

// Plays the match; `a` is player 0 (the left column), `b` player 1.
MatchRecord playMatch(ArenaPlayer& a, ArenaPlayer& b, const MatchSettings& settings);

}  // namespace kv2
