// The record of a session or match as it was played: the players, the rules,
// and for every game the score at its start and each action in order (rolls
// with their moves, dances, cube actions, a resignation, the end).
//
// Players are columns, not sides: player 0 is written in the left column of
// a match file, player 1 in the right. Moves are in the mover's own
// numbering, the way match files write them: points 1..24 counted from the
// mover's own home (its 1-point is where it bears off next to), 25 the bar,
// 0 borne off. ownPoint converts the engine's logical points.
//
// A game may begin from a loaded position instead of the opening; it keeps
// that position (player 0's checkers as White) and its first mover. Match
// files have no way to show a position, so the writer leaves such a game out
// and says so in a comment (storage/mat_file.h).
//
// The event functions (startGame ... won) are what a turn-flow observer
// calls as things happen; they append and do not judge: the rules are checked
// when a record is replayed (engine/match_replay.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/match_rules.h"
#include "engine/position.h"

namespace kv2 {

constexpr int kBarPoint = 25;  // a step from the bar, in the mover's numbering
constexpr int kOffPoint = 0;   // a step that bears off

// The mover's own number of logical point p (1..24): Black moves 24 -> 1 as
// match files count, White's numbers are mirrored.
inline int ownPoint(Side mover, int logicalPoint)
{
    return mover == Black ? logicalPoint : 25 - logicalPoint;
}

// One checker's step, from -> to, in the mover's numbering.
struct MoveStep {
    uint8_t from = 0;  // 1..25 (25: the bar)
    uint8_t to = 0;    // 0..24 (0: borne off)
    bool hit = false;  // an opposing blot stood on `to`
};

enum class ActionKind : uint8_t {
    Roll,    // dice and the steps played; no steps: a dance (no legal play)
    Double,  // offers the cube at cubeValue
    Take,
    Drop,
    Resign,  // the player gives up the game; a Win of the other follows
    Win,     // the game's end: the player wins `points`
};

struct MatchAction {
    ActionKind kind = ActionKind::Roll;
    uint8_t player = 0;           // 0 or 1
    uint8_t dieA = 0, dieB = 0;   // Roll
    std::vector<MoveStep> steps;  // Roll
    int cubeValue = 0;            // Double: the cube's value if taken
    int points = 0;               // Win
    int line = 0;                 // the file line it was read from; 0 when recorded in play
};

struct GameRecord {
    int number = 1;                // the game's number in the session or match, from 1
    int scoreAtStart[2] = {0, 0};  // points of player 0 and 1 before this game
    bool crawford = false;         // the Crawford game: no doubling
    bool fromPosition = false;     // began from startPosition instead of the opening
    Position startPosition;        // player 0 as White, player 1 as Black
    std::vector<MatchAction> actions;
    int line = 0;  // the " Game k" line it was read from
};

// The options that make the match: what the file's comment tags record.
struct MatchRules {
    bool cube = true;
    bool crawford = true;
    bool jacoby = false;
    bool backgammons = true;
    // False when read from a file that does not say: then the replay accepts
    // a game's points under either Jacoby and backgammon setting.
    bool scoringKnown = true;

    ScoringRules scoring() const
    {
        ScoringRules s;
        s.jacoby = jacoby && cube;
        s.backgammons = backgammons;
        return s;
    }
};

class MatchRecord {
public:
    std::string names[2] = {"Player 1", "Player 2"};
    int matchLength = 0;  // 0: a session of single games (money)
    MatchRules rules;
    // Further comment tags, written as `; [Name "value"]` (Site, EventDate, ...).
    std::vector<std::pair<std::string, std::string>> tags;
    std::vector<GameRecord> games;

    // --- Events, in the order they happen ---
    // A game from the opening; scores are the players' points before it.
    void startGame(int scorePlayer0, int scorePlayer1, bool crawford);
    // A game from a loaded position (player 0 as White).
    void startGameFromPosition(int scorePlayer0, int scorePlayer1, bool crawford, const Position& position);
    void rolled(int player, int dieA, int dieB);
    // One step of the player's current roll (after rolled).
    void moved(int player, int from, int to, bool hit);
    void doubled(int player, int newCubeValue);
    void took(int player);
    void dropped(int player);
    void resigned(int player);
    void won(int player, int points);

    // The game being recorded; requires one started.
    GameRecord& currentGame() { return games.back(); }

private:
    MatchAction& append(ActionKind kind, int player);
};

// The steps of a play of Black (the mover, whose logical points are its own
// numbers) from `before`, as a record and a match file show them: an entry
// from the bar reads 25/p, a bear-off p/0, a hit is marked.
std::vector<MoveStep> stepsOfPlay(const Position& before, const Play& play);

// An action in match-file notation: "52: 13/8 24/23*", "53:" (a dance),
// "Doubles => 2", "Takes", "Drops", "Wins 2 points"; a resignation, which
// match files do not show, reads "Resigns". Dice are written higher first.
std::string actionText(const MatchAction& action);

}  // namespace kv2
