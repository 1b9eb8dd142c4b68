// Shared pieces of the engine tests: a game on a FakeView, positions built
// from a few stacks, and a check that the screen model matches the game.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/game.h"
#include "support/fake_view.h"

namespace kv2 {

struct Stack {
    int point;
    int count;
    Side side;
};

// A position from its stacks and bars; whatever is missing of each side's 15
// checkers counts as borne off.
inline Position board(std::initializer_list<Stack> stacks, int barWhite = 0, int barBlack = 0)
{
    Position p;
    int white = barWhite, black = barBlack;
    for (const Stack& s : stacks) {
        p.pointCount[s.point] = static_cast<uint8_t>(s.count);
        p.pointOwner[s.point] = s.side;
        (s.side == White ? white : black) += s.count;
    }
    p.barWhite = static_cast<uint8_t>(barWhite);
    p.barBlack = static_cast<uint8_t>(barBlack);
    p.offWhite = static_cast<uint8_t>(15 - white);
    p.offBlack = static_cast<uint8_t>(15 - black);
    return p;
}

// Puts a position on the board as a loaded game is: the turn start with
// these dice, restored through the BACK restore, game active.
inline void setUp(Game& g, const Position& p, Side turn, int dieA, int dieB)
{
    g.init();
    for (int i = 1; i <= 24; ++i) {
        g.snap.snapCount[i] = p.pointCount[i];
        g.snap.snapOwner[i] = p.pointOwner[i];
    }
    g.snap.snapBarWhite = p.barWhite;
    g.snap.snapBarBlack = p.barBlack;
    g.snap.snapOffWhite = p.offWhite;
    g.snap.snapOffBlack = p.offBlack;
    g.snap.snapDieA = static_cast<uint8_t>(dieA);
    g.snap.snapDieB = static_cast<uint8_t>(dieB);
    g.snap.snapCubeValue = g.cubeValue;
    g.snap.snapCubeOwner = g.cubeOwner;
    g.turn = turn;
    g.gameActive = false;
    g.refacfast();
    g.gameActive = true;
}

// Every checker of the game stands where the view was told, and nothing else is drawn.
inline void expectViewMatches(const Game& g, const FakeView& v)
{
    EXPECT_TRUE(v.errors.empty()) << (v.errors.empty() ? "" : v.errors.front());
    for (int p = 1; p <= 24; ++p) {
        EXPECT_EQ(v.shown.pointCount[p], g.pos.pointCount[p]) << "point " << p;
        if (g.pos.pointCount[p] > 0) {
            EXPECT_EQ(v.shown.pointOwner[p], g.pos.pointOwner[p]) << "point " << p;
        }
    }
    EXPECT_EQ(v.shown.barWhite, g.pos.barWhite);
    EXPECT_EQ(v.shown.barBlack, g.pos.barBlack);
}

inline int checkers(const Position& p, Side s)
{
    int n = p.bar(s) + p.off(s);
    for (int i = 1; i <= 24; ++i) n += p.count(i, s);
    return n;
}

struct EngineTest : ::testing::Test {
    FakeView view;
    ScriptedRandom random{7};
    Game game{view, random};

    EngineTest() { game.ranmar().init(1802, 9373); }
};

}  // namespace kv2
