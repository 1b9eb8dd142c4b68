// Pixel geometry of the 800x600 board: which triangle shows a logical point
// (SIDE mirrors the board), where a checker of a logical place is drawn, where
// dice and cube stand, and which triangle a press selects. The engine speaks
// in logical points; only this file knows the triangles and their pixels.
// All tables are indexed from 1 like the rules that use them.
#pragma once

#include <QPoint>

#include "engine/game_state.h"
#include "engine/game_view.h"

namespace kv2 {

// A logical place a checker stands on or travels between.
struct Place {
    enum Kind : uint8_t { Point, Bar, Tray } kind = Point;
    uint8_t point = 0;   // logical point 1..24 (kind Point)
    uint8_t height = 0;  // stack height 1..15 (kind Point)
    Side side = White;   // whose bar or tray (kinds Bar and Tray)

    static Place onPoint(int p, int h) { return {Point, uint8_t(p), uint8_t(h), White}; }
    static Place bar(Side s) { return {Bar, 0, 0, s}; }
    static Place tray(Side s) { return {Tray, 0, 0, s}; }
};

}  // namespace kv2

namespace kv2::geometry {

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;
constexpr int kCheckerSize = 51;

// Left x of a checker in display column 1..12, left to right.
constexpr int columnX[13] = {0, 52, 105, 158, 211, 264, 317, 432, 485, 538, 591, 644, 697};
// A stack of 15 is a pyramid 5 + 4 + 3 + 2 + 1: each layer sits in the gaps
// of the one below, half a checker further in.
constexpr int stackOffset[16] = {0, 0, 51, 102, 153, 204, 26, 77, 128, 179, 51, 102, 153, 77, 128, 102};

constexpr int kTopEdge = 30;
constexpr int kBottomBase = 519;  // 572 - 53
constexpr QPoint kBarWhite{374, 30};
constexpr QPoint kBarBlack{374, 520};
constexpr int kDiceY = 285;
constexpr int kCubeX = 375;

// The triangle 1..24 that shows logical point p: with the home board on the
// right, point 1 is drawn on triangle 12 and point 24 on triangle 13. The
// mapping is its own inverse, so it also gives the point shown on a triangle;
// 0 stays 0 (no point, no triangle).
inline int triangleOfPoint(bool homeRight, int p)
{
    if (p < 1 || p > 24) return 0;
    if (!homeRight) return p;
    return p <= 12 ? 13 - p : 37 - p;
}
inline int pointOfTriangle(bool homeRight, int t)
{
    return triangleOfPoint(homeRight, t);
}

// Display column 1..12 of a triangle 1..24.
inline int columnOfTriangle(int t)
{
    return t <= 12 ? t : 25 - t;
}

// Top-left corner of the checker at stack height h on triangle t.
inline QPoint checkerOnTriangle(int t, int h)
{
    const int x = columnX[columnOfTriangle(t)];
    return t <= 12 ? QPoint(x, kTopEdge + stackOffset[h]) : QPoint(x, kBottomBase - stackOffset[h]);
}

// Top-left corner of a checker at a logical place; the slide's end points too.
inline QPoint placeToPixel(const GameState& state, const Place& place)
{
    switch (place.kind) {
        case Place::Point: {
            const int h = place.height < 1 ? 1 : (place.height > 15 ? 15 : place.height);
            return checkerOnTriangle(triangleOfPoint(state.homeRight, place.point), h);
        }
        case Place::Bar:
            return place.side == White ? kBarWhite : kBarBlack;
        case Place::Tray:
            return QPoint(state.homeRight ? 780 : 0, place.side == White ? 400 : 200);
    }
    return {};
}

// Dice places: left and right die x for a pair shown in an area.
inline void diceX(DiceArea area, int& left, int& right)
{
    switch (area) {
        case DiceArea::WhiteArea:
            left = 550, right = 603;
            return;
        case DiceArea::BlackArea:
            left = 169, right = 222;
            return;
        case DiceArea::Opening:
            left = 169, right = 603;
            return;
    }
}

inline int cubeY(int value, Side owner)
{
    return value == 1 ? 275 : (owner == White ? 425 : 125);
}

// cetriu: the triangle (1..24) under window pixel (x, y), or 0 for the bar,
// the borders, the trays and the dice. Presses and hovers on the board reach
// the engine as triangles through it.
int cetriu(int x, int y);

}  // namespace kv2::geometry
