// The whole process-wide game state under the names the rest of the program
// uses: the position with its picture bookkeeping, dice, turn, cube, options,
// scores and per-game statistics. One Game object (which derives from this)
// exists in the program; every test makes its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/position.h"

namespace kv2 {

struct TurnSnapshot {
    uint8_t snapCount[25] = {};
    uint8_t snapOwner[25] = {};
    uint8_t snapDieA = 0, snapDieB = 0;
    bool snapHomeRight = true;
    uint8_t snapOffWhite = 0, snapOffBlack = 0;
    uint8_t snapBarWhite = 0, snapBarBlack = 0;
    uint8_t snapCubeValue = 1;
    Side snapCubeOwner = Black;
    uint8_t snapColourSet = 1;

    // The snapshot's position as a Position (the search's source).
    Position position() const
    {
        Position p;
        for (int i = 1; i <= 24; ++i) {
            p.pointCount[i] = snapCount[i];
            p.pointOwner[i] = snapOwner[i];
        }
        p.offWhite = snapOffWhite;
        p.offBlack = snapOffBlack;
        p.barWhite = snapBarWhite;
        p.barBlack = snapBarBlack;
        return p;
    }
};

struct MoveRecordEntry {
    uint8_t point = 0;
    uint8_t die = 0;  // 0: free
};

struct GameState {
    // --- Position (pointCount, pointOwner, bars, trays) ---
    Position pos;
    uint8_t triangleOfPoint[25] = {};  // its own inverse: also triangle -> point

    // --- Checker picture bookkeeping (1..15 per colour; 0 = none) ---
    uint8_t pointImages[25][16] = {};  // [point][height 1..15]
    uint8_t barImagesWhite[16] = {};   // [1..15] in arrival order
    uint8_t barImagesBlack[16] = {};
    uint8_t imageInUseWhite[16] = {};  // slot i holds i while picture i is in use
    uint8_t imageInUseBlack[16] = {};

    // --- Turn and dice ---
    Side turn = Black;
    uint8_t dieA = 0, dieB = 0;
    uint8_t movesLeft[5] = {};  // [1] higher, [2] lower, [3],[4] for doubles; 0 = used
    char diceKey = 0;           // last dice key or button ('1'..'6'); 0 = consumed
    uint8_t clockTicks = 0;     // advanced by the 107 ms clock timer
    uint8_t slideTicks = 0;     // advanced by the 15 ms menu-slide timer
    bool blackBeginsNext = false;
    Phase phaseWhite = PhaseNormal, phaseBlack = PhaseNormal;
    TurnSnapshot snap;
    MoveRecordEntry moveRecord[5];  // [1..4]

    // --- Flow ---
    bool gameActive = false;
    bool busy = false;
    bool netWaiting = false;        // network: waiting for the peer's moves
    bool netConnected = false;      // network: a connection is up
    bool hourglass = false;         // a network command awaits its response
    bool secondaryWindowOpen = false;  // statistics, help or settings window open
    std::chrono::system_clock::time_point gameStartTime{};
    uint8_t gameNumber = 1;         // 255 wraps to 1, never 0
    uint8_t crawfordGame = 0;
    bool doubleRefused = false;
    uint8_t lastGamePoints = 0;
    uint8_t promptAnswer = 1;       // 1 YES, 2 NO

    // --- Cube ---
    uint8_t cubeValue = 1;
    Side cubeOwner = Black;

    // --- Pips and derived values ---
    uint16_t pipWhite = 0, pipBlack = 0;
    uint16_t prevPipWhite = 0, prevPipBlack = 0;
    double chanceWhite = 0.5, chanceBlack = 0.5;
    double gammonChanceWhite = 0, gammonChanceBlack = 0;
    double backgammonChanceWhite = 0, backgammonChanceBlack = 0;
    double cubeEquityWhite = 0.5, cubeEquityBlack = 0.5;
    double prevChanceWhite = 0.5, prevChanceBlack = 0.5;
    double prevGammonChanceWhite = 0, prevGammonChanceBlack = 0;
    double prevBackgammonChanceWhite = 0, prevBackgammonChanceBlack = 0;
    double prevCubeEquityWhite = 0.5, prevCubeEquityBlack = 0.5;

    // --- Per-game statistics ---
    uint16_t turnsWhite = 0, turnsBlack = 0;
    uint16_t doublesWhite = 0, doublesBlack = 0;
    float avgDiceWhite = 0, avgDiceBlack = 0;
    // Rolls behind each average. Not the turn counters: a loaded game starts
    // those at 1 before any roll, and the game's end adds one more.
    uint16_t diceRollsWhite = 0, diceRollsBlack = 0;
    uint16_t pipHistoryWhite[661] = {};  // [1..660]
    uint16_t pipHistoryBlack[661] = {};

    // --- Scores (kept in the settings file) ---
    uint16_t matchScoreWhite = 0, matchScoreBlack = 0;
    uint16_t matchesWonWhite = 0, matchesWonBlack = 0;
    uint32_t gamePointsWhite = 0, gamePointsBlack = 0;
    uint16_t gamesWonWhite = 0, gamesWonBlack = 0;

    // --- Options (kept in the settings file; defaults for a missing file) ---
    uint16_t slideStep = 10;
    uint8_t colourSet = 1;
    bool homeRight = true;
    bool optBarDots = true;
    bool optBarNumbers = true;
    bool optCube = true;
    bool optCrawford = true;
    bool optJacoby = false;
    bool optMatch = false;
    uint8_t matchLength = 3;
    bool optAlternate = false;
    bool optSkinModern = false;
    bool optNetNormal = true;
    bool optShowBorneOff = true;
    bool optShowPips = true;
    bool optSound = true;
    bool optHumanOpponent = false;
    bool optLocal = true;
    bool optListen = false;
    bool optAutoDice = true;
    bool optLocalTime = false;
    bool optGameDuration = false;
    bool optChatLines = false;
    bool optAutoHideChat = false;
    int8_t optAttack = 0, optRisk = 0, optStrategy = 0;
    uint8_t optLevel = 1;
    bool optAlwaysAccept = false;
    bool optNoBackgammon = false;
    bool optSlowThinking = false;
    std::string playerName = "Master";
    std::string peerAddress;

    // The program's folder with a trailing separator (weights, help pages, the
    // saved-game dialogs' first folder).
    std::string programDir;
    // The folder of the user's own files (settings, chat log, history file),
    // with a trailing separator; empty means programDir. Start-up sets it to a
    // folder of the user's when the program's folder cannot be written.
    std::string userDir;
    const std::string& userFilesDir() const { return userDir.empty() ? programDir : userDir; }
};

}  // namespace kv2
