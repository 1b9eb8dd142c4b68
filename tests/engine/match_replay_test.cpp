// Replaying records made in play (no file lines): the rules the replay holds
// them to, and what an observer of the replay is shown.
#include "engine/match_replay.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/movegen.h"

using namespace kv2;

namespace {

// A game of a 3-point match that player 0 opens with 31: 8/5 6/5 and then
// resigns or is resigned to.
MatchRecord openedGame(int winner, int points)
{
    MatchRecord r;
    r.matchLength = 3;
    r.startGame(0, 0, false);
    r.rolled(0, 3, 1);
    r.moved(0, 8, 5, false);
    r.moved(0, 6, 5, false);
    r.resigned(1 - winner);
    r.won(winner, points);
    return r;
}

}  // namespace

TEST(MatchReplay, HoldsRecordsMadeInPlayToTheRules)
{
    struct Case {
        const char* what;
        MatchRecord record;
        const char* problem;  // empty: sound
    };
    std::vector<Case> cases;
    cases.push_back({"a resignation for a backgammon", openedGame(0, 3), ""});
    cases.push_back({"a resigner who wins",
                     [] {
                         MatchRecord r = openedGame(0, 1);
                         r.games[0].actions[1].player = 0;
                         return r;
                     }(),
                     "game 1: Player 1 wins after resigning"});
    cases.push_back({"the Crawford game not marked",
                     [] {
                         MatchRecord r = openedGame(0, 2);
                         r.startGame(2, 0, false);
                         return r;
                     }(),
                     "game 2 is the Crawford game but not marked so"});
    cases.push_back({"a game marked Crawford that is not",
                     [] {
                         MatchRecord r = openedGame(0, 1);
                         r.startGame(1, 0, true);
                         return r;
                     }(),
                     "game 2 is marked as the Crawford game but is not"});
    cases.push_back({"a step from an empty point",
                     [] {
                         MatchRecord r;
                         r.startGame(0, 0, false);
                         r.rolled(1, 6, 1);
                         r.moved(1, 7, 1, false);
                         r.moved(1, 8, 7, false);
                         return r;
                     }(),
                     "game 1: \"61: 7/1 8/7\" is not a legal play of this roll"});
    cases.push_back({"a step without its roll",
                     [] {
                         MatchRecord r;
                         r.startGame(0, 0, false);
                         r.moved(0, 8, 5, false);
                         return r;
                     }(),
                     "dice must be 1 to 6"});
    cases.push_back({"a roll after a resignation",
                     [] {
                         MatchRecord r = openedGame(0, 1);
                         r.games[0].actions.pop_back();
                         r.rolled(1, 6, 4);
                         return r;
                     }(),
                     "\"64:\" after the game was decided"});
    cases.push_back({"the same player rolls twice",
                     [] {
                         MatchRecord r = openedGame(0, 1);
                         r.games[0].actions.resize(1);
                         r.rolled(0, 6, 4);
                         r.moved(0, 24, 18, false);
                         r.moved(0, 13, 9, false);
                         return r;
                     }(),
                     "it is Player 2's turn"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReplayResult result = replayMatch(c.record);
        if (*c.problem == '\0') {
            EXPECT_TRUE(result.ok()) << result.problem;
        } else {
            EXPECT_NE(result.problem.find(c.problem), std::string::npos) << result.problem;
            EXPECT_EQ(result.line, 0);
        }
    }
}

TEST(MatchReplay, ShowsEachPlayWithTheMoverAsBlack)
{
    struct Seen : ReplayObserver {
        std::vector<std::pair<Position, Position>> plays;
        void play(const GameRecord&, const MatchAction&, int, const Position& before,
                  const Position& after) override
        {
            plays.emplace_back(before, after);
        }
    } seen;
    MatchRecord r = openedGame(0, 1);
    r.games[0].actions.resize(1);
    r.rolled(1, 6, 4);
    r.moved(1, 24, 18, false);
    r.moved(1, 13, 9, false);
    ASSERT_TRUE(replayMatch(r, &seen).ok());
    ASSERT_EQ(seen.plays.size(), 2u);
    // Player 0's 31: 8/5 6/5 seen from its own side: Black's 5-point made.
    EXPECT_TRUE(samePosition(seen.plays[0].first, startingPosition()));
    EXPECT_EQ(seen.plays[0].second.count(5, Black), 2);
    EXPECT_EQ(seen.plays[0].second.count(8, Black), 2);
    // Player 1 then sees player 0's made point as White's 20-point.
    EXPECT_EQ(seen.plays[1].first.count(20, White), 2);
    EXPECT_EQ(seen.plays[1].second.count(18, Black), 1);
    EXPECT_EQ(seen.plays[1].second.count(9, Black), 1);
}

namespace {

// Tells the cube decisions the replay shows, in order.
struct CubeSeen : ReplayObserver {
    std::vector<CubeDecision> decisions;
    void play(const GameRecord&, const MatchAction&, int, const Position&, const Position&) override {}
    void cube(const GameRecord&, const CubeDecision& d) override { decisions.push_back(d); }
};

// A game of a 3-point match: player 1 doubles, is taken, redoubles as the
// owner and is dropped; then the Crawford game, which player 1 wins by
// resignation. `cubeActions` false leaves the cube alone (player 0 resigns).
MatchRecord cubeGame(int matchLength, bool cubeActions)
{
    MatchRecord r;
    r.matchLength = matchLength;
    r.startGame(0, 0, false);
    auto roll = [&r](int player, int a, int b, std::initializer_list<std::pair<int, int>> steps) {
        r.rolled(player, a, b);
        for (auto [from, to] : steps) r.moved(player, from, to, false);
    };
    roll(0, 3, 1, {{8, 5}, {6, 5}});
    roll(1, 6, 4, {{24, 18}, {13, 9}});
    if (cubeActions) {
        r.doubled(0, 2);
        r.took(1);
    }
    roll(0, 2, 1, {{13, 11}, {6, 5}});
    roll(1, 5, 3, {{13, 8}, {13, 10}});
    roll(0, 4, 2, {{8, 4}, {6, 4}});
    if (cubeActions) {
        r.doubled(1, 4);
        r.dropped(0);
        r.won(1, 2);
    } else {
        r.resigned(0);
        r.won(1, 1);
    }
    if (matchLength == 3 && cubeActions) {
        r.startGame(0, 2, true);
        roll(0, 3, 1, {{8, 5}, {6, 5}});
        roll(1, 6, 4, {{24, 18}, {13, 9}});
        r.resigned(0);
        r.won(1, 1);
    }
    return r;
}

}  // namespace

TEST(MatchReplay, ShowsTheCubeDecisionsWhereTheRulesAllowThem)
{
    using Kind = CubeDecision::Kind;
    CubeSeen seen;
    const MatchRecord r = cubeGame(3, true);
    ASSERT_TRUE(replayMatch(r, &seen).ok());
    struct Expected {
        Kind kind;
        int player, turn, cube;
        bool centred;
        int doubler;  // the side on roll in the position shown
    };
    // Not before the opening roll, not after a double taken in the same
    // turn, not for the side without the cube, and nothing in the Crawford game.
    const Expected expected[] = {
        {Kind::NoDouble, 1, 1, 1, true, 1}, {Kind::Double, 0, 2, 1, true, 0},  {Kind::Take, 1, 2, 1, true, 0},
        {Kind::NoDouble, 1, 2, 2, false, 1}, {Kind::Double, 1, 3, 2, false, 1}, {Kind::Drop, 0, 4, 2, false, 1},
    };
    ASSERT_EQ(seen.decisions.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const CubeDecision& d = seen.decisions[i];
        const Expected& e = expected[i];
        EXPECT_EQ(d.kind, e.kind);
        EXPECT_EQ(d.player, e.player);
        EXPECT_EQ(d.turn, e.turn);
        EXPECT_EQ(d.cubeValue, e.cube);
        EXPECT_EQ(d.centred, e.centred);
        ASSERT_NE(d.action, nullptr);
        // The side on roll as Black: player 0's 5-point, made at its first
        // roll, is Black's 5-point or White's 20-point.
        if (e.doubler == 0)
            EXPECT_GE(d.onRoll.count(5, Black), 2);
        else
            EXPECT_GE(d.onRoll.count(20, White), 2);
    }
    EXPECT_EQ(seen.decisions[1].action->kind, ActionKind::Double);
    EXPECT_EQ(seen.decisions[0].action->kind, ActionKind::Roll);  // the roll that followed

    // Without the cube, or in a match to one point, no turn is a cube decision.
    for (const MatchRecord& plain : {[] {
             MatchRecord m = cubeGame(3, false);
             m.rules.cube = false;
             return m;
         }(),
                                     cubeGame(1, false)}) {
        CubeSeen none;
        ASSERT_TRUE(replayMatch(plain, &none).ok());
        EXPECT_TRUE(none.decisions.empty());
    }
}
