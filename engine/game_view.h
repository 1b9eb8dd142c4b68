// The engine's only way to the screen and the speakers. The engine keeps the
// logical state (positions, picture numbers, dice, cube); a GameView turns the
// logical places it is given into pixels, sounds and prompts. BoardWindow
// implements it for the real program, FakeView for tests.
#pragma once

#include <string>

#include "engine/position.h"

namespace kv2 {

enum class Sound {
    StartUp,
    Move,
    Menu,
    Error,
    Question,
    Dice,
    Double,
    Settings,
    GameEnd,
    ChatSent,
    ChatReceived,
    Exit,
    Call,          // the settings dialog's connection sounds
    IncomingCall,
    NetError,
};

// Icons of the message panel.
enum MessageKind : uint8_t { KindDice = 0, KindWarning = 1, KindStatistics = 2, KindQuestion = 3, KindCube = 4 };

// One message panel: two lines, an optional two-column table, optional YES/NO.
struct Message {
    uint8_t kind = KindWarning;
    std::string line1, line2;
    std::string line3;  // a third line, in the table's heading row (a message without the table)
    std::string headLeft, headRight;      // column headings
    std::string caption1, caption2;       // row captions
    std::string value1Left, value1Right;  // row 1
    std::string value2Left, value2Right;  // row 2
    bool ask = false;
    int duration = 50;  // countdown position at which the panel closes by itself
};

// A logical place a checker can stand on or travel between.
struct Place {
    enum Kind : uint8_t { Point, Bar, Tray } kind = Point;
    uint8_t point = 0;   // logical point 1..24 (kind Point)
    uint8_t height = 0;  // stack height 1..15 (kind Point)
    Side side = White;   // whose bar or tray (kinds Bar and Tray)

    static Place onPoint(int p, int h) { return {Point, uint8_t(p), uint8_t(h), White}; }
    static Place bar(Side s) { return {Bar, 0, 0, s}; }
    static Place tray(Side s) { return {Tray, 0, 0, s}; }
};

// Where a pair of dice is drawn.
enum class DiceArea : uint8_t {
    WhiteArea,  // right half
    BlackArea,  // left half
    Opening,    // the opening roll: Black's die in Black's first place, White's in White's second
};

class GameView {
public:
    virtual ~GameView() = default;

    // Checker pictures. `sprite` is the picture number 1..15 of that colour.
    // The view composes a new checker (with the ghost step while ghostPass is
    // on) and fades a removed one.
    virtual void checkerAdded(Side side, int sprite, const Place& place) = 0;
    virtual void checkerRemoved(Side side, int sprite, const Place& place) = 0;
    virtual void setGhostPass(bool on) = 0;
    // The slide animation between two places, at the current checker speed.
    virtual void slide(const Place& from, const Place& to) = 0;

    // Dice. A value of 0 draws the "?" face; -1 leaves that die empty.
    virtual void showDice(DiceArea area, int left, int right) = 0;
    virtual void clearDice() = 0;
    // Darkens the left (0) or right (1) die once more.
    virtual void dimDie(int which) = 0;

    virtual void showCube(int value, Side owner) = 0;

    // The counters beside the board (pips, bar counts, borne-off counts) and
    // the point-number labels: the view reads them from the game.
    virtual void countersChanged() = 0;
    virtual void labelsChanged() = 0;
    // Move-hint dots per logical point: 0 none, 1 yellow, 2 cyan.
    virtual void showHints(const uint8_t marks[25]) = 0;
    // Re-runs the hover rules at the current mouse position (after a move).
    virtual void refreshHintsAtMouse() = 0;

    // Shows a message panel and waits for its answer (true = YES) while the
    // program keeps handling events. Game::mesaj calls this: it holds busy
    // and plays the question sound itself, so the view does neither.
    virtual bool mesaj(const Message& message) = 0;
    virtual void playSound(Sound sound) = 0;
    // Waits that long while the program keeps handling events.
    virtual void delay(int ms) = 0;
    // Lets pending window events be handled without waiting.
    virtual void processEvents() = 0;
    // The arrow-with-hourglass cursor while the computer searches at level 2.
    virtual void setThinkingCursor(bool on) = 0;
};

}  // namespace kv2
