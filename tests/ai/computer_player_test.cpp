// The computer's choice of a play: opening book, both dice orders, the
// maximum-dice correction, level 3 with empty nets and the level-2 look-ahead.
#include "ai/computer_player.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "ai/cube_decisions.h"
#include "ai/evaluators.h"
#include "ai/lag.h"
#include "position_builder.h"
#include "ai/neural_net.h"
#include "ai/opening_book.h"

using namespace kv2;

namespace {

using fixtures::makePosition;
using fixtures::Stack;

// A decision past the first roll with live board = snapshot = pos.
ChoiceRequest request(const Position& pos, int dieA, int dieB, int level = 1, Side side = Black)
{
    ChoiceRequest r;
    r.side = side;
    r.snapshot = pos;
    r.live = pos;
    r.dieA = static_cast<uint8_t>(dieA);
    r.dieB = static_cast<uint8_t>(dieB);
    r.pipWhite = static_cast<uint16_t>(pipCount(pos, White));
    r.pipBlack = static_cast<uint16_t>(pipCount(pos, Black));
    r.turnsWhite = 5;
    r.turnsBlack = 5;
    r.options.level = static_cast<uint8_t>(level);
    return r;
}

Play play(std::initializer_list<std::pair<int, int>> moves)
{
    Play p;
    int s = 1;
    for (auto [from, die] : moves) {
        p.from[s] = static_cast<uint8_t>(from);
        p.die[s] = static_cast<uint8_t>(die);
        ++s;
    }
    return p;
}

bool samePlay(const Play& a, const Play& b)
{
    for (int s = 1; s <= 4; ++s)
        if (a.from[s] != b.from[s] || a.die[s] != b.die[s]) return false;
    return true;
}

std::string describe(const Play& p)
{
    std::string out;
    for (int s = 1; s <= 4 && p.die[s] != 0; ++s)
        out += "(" + std::to_string(p.from[s]) + "," + std::to_string(p.die[s]) + ")";
    return out.empty() ? "none" : out;
}

class ComputerPlayer : public ::testing::Test {
protected:
    std::unique_ptr<NeuralNets> nets = std::make_unique<NeuralNets>();  // all weights 0
    std::unique_ptr<AiOpponent> ai = std::make_unique<AiOpponent>(*nets);
};

}  // namespace

// --- Opening book ---

TEST(OpeningBook, ColumnsSplitAtFifty)
{
    ScriptedRandom r;
    r.push(51);
    EXPECT_PRED2(samePlay, openingBook(Black, 2, 1, r), play({{13, 2}, {6, 1}}));
    r.push(50);
    EXPECT_PRED2(samePlay, openingBook(Black, 1, 2, r), play({{24, 1}, {13, 2}}));
    r.push(99);
    EXPECT_PRED2(samePlay, openingBook(Black, 6, 4, r), play({{24, 6}, {18, 4}}));
    r.push(0);
    EXPECT_PRED2(samePlay, openingBook(Black, 4, 6, r), play({{24, 6}, {13, 4}}));
}

TEST(OpeningBook, DoublesFillFourSlots)
{
    ScriptedRandom r;
    r.push(51);
    EXPECT_PRED2(samePlay, openingBook(Black, 2, 2, r), play({{24, 2}, {24, 2}, {22, 2}, {22, 2}}));
    r.push(50);
    EXPECT_PRED2(samePlay, openingBook(Black, 2, 2, r), play({{13, 2}, {13, 2}, {6, 2}, {6, 2}}));
    EXPECT_PRED2(samePlay, openingBook(Black, 5, 5, r), play({{13, 5}, {13, 5}, {8, 5}, {8, 5}}));
}

TEST(OpeningBook, SingleColumnRowsDrawNothing)
{
    ScriptedRandom r;
    r.push(0);  // would select the second column of a two-column row
    EXPECT_PRED2(samePlay, openingBook(Black, 6, 5, r), play({{24, 6}, {18, 5}}));
    EXPECT_PRED2(samePlay, openingBook(Black, 5, 6, r), play({{24, 6}, {18, 5}}));
    EXPECT_PRED2(samePlay, openingBook(Black, 3, 3, r), play({{24, 3}, {24, 3}, {8, 3}, {8, 3}}));
    // The queued 0 is still there for the next two-column row.
    EXPECT_PRED2(samePlay, openingBook(Black, 3, 2, r), play({{13, 3}, {13, 2}}));
}

TEST(OpeningBook, WhiteMirrorsThePoints)
{
    ScriptedRandom r;
    EXPECT_PRED2(samePlay, openingBook(White, 6, 5, r), play({{1, 6}, {7, 5}}));
    r.push(51);
    EXPECT_PRED2(samePlay, openingBook(White, 4, 1, r), play({{1, 1}, {12, 4}}));
}

TEST(OpeningBook, EveryBookPlayIsLegalFromTheStart)
{
    for (Side side : {Black, White}) {
        for (int a = 1; a <= 6; ++a) {
            for (int b = 1; b <= a; ++b) {
                for (int r : {51, 50}) {
                    ScriptedRandom random;
                    random.push(r);
                    const Play p = openingBook(side, a, b, random);
                    Position pos = startingPosition();
                    EXPECT_TRUE(applyPlay(pos, side, p)) << a << "-" << b << " r=" << r << " " << describe(p);
                    EXPECT_EQ(p.moves(), a == b ? 4 : 2);
                    EXPECT_EQ(p.playSum(), a == b ? 4 * a : a + b);
                }
            }
        }
    }
}

TEST_F(ComputerPlayer, BookOnlyOnTheFirstRollOfTheSideThatBegan)
{
    ScriptedRandom r;
    ChoiceRequest req = request(startingPosition(), 6, 5);
    req.turnsBlack = 1;
    req.turnsWhite = 0;
    EXPECT_PRED2(samePlay, ai->choosePlay(req, r), play({{24, 6}, {18, 5}}));
    EXPECT_TRUE(ai->lastFromBook());

    req.turnsWhite = 1;  // White began: Black's first roll is searched
    ai->choosePlay(req, r);
    EXPECT_FALSE(ai->lastFromBook());

    ChoiceRequest white = request(startingPosition(), 2, 2, 1, White);
    white.turnsBlack = 0;
    white.turnsWhite = 1;
    r.push(50);
    EXPECT_PRED2(samePlay, ai->choosePlay(white, r), play({{12, 2}, {12, 2}, {19, 2}, {19, 2}}));
    EXPECT_TRUE(ai->lastFromBook());
}

// --- The search ---

TEST_F(ComputerPlayer, OnlyTheHigherDieWhenEitherButNotBothCanBePlayed)
{
    // Black's one free checker on 13; 14 checkers on 1 cannot move or bear off.
    // 6 (13/7) and 5 (13/8, hitting) are each playable, but never both (2 is
    // White's). The hit scores better, yet the 6 must be played.
    const Position p = makePosition({{13, 1}, {1, 14}}, {{8, 1}, {2, 2}, {20, 12}});
    Position run = p, hit = p;
    ASSERT_TRUE(applyPlay(run, Black, play({{13, 6}})));
    ASSERT_TRUE(applyPlay(hit, Black, play({{13, 5}})));
    auto c = std::make_unique<EvalContext>();
    c->nets = nets.get();
    c->prepare(EvalOptions{}, classifyLag(Black, p), 0, pipCount(p, White), pipCount(p, Black), 5, 6);
    ASSERT_GT(blackCandidateScore(*c, hit), blackCandidateScore(*c, run));

    ScriptedRandom r;
    for (int level : {1, 2}) {
        EXPECT_PRED2(samePlay, ai->choosePlay(request(p, 5, 6, level), r), play({{13, 6}}))
            << "level " << level;
    }

    // White's mirror image: White must play 12/18.
    EXPECT_PRED2(samePlay, ai->choosePlay(request(mirrored(p), 6, 5, 1, White), r), play({{12, 6}}));
}

TEST_F(ComputerPlayer, ThePlayOnlyTheLowDieFirstAllows)
{
    // 13/7 is blocked, so the 6 can only follow the 1: 13/12/6.
    const Position p = makePosition({{13, 1}, {1, 14}}, {{7, 2}, {20, 13}});
    ScriptedRandom r;
    EXPECT_PRED2(samePlay, ai->choosePlay(request(p, 6, 1), r), play({{13, 1}, {12, 6}}));
}

TEST_F(ComputerPlayer, NothingPlayableGivesAnEmptyPlay)
{
    // Black on the bar against a closed White board.
    const Position p =
        makePosition({{6, 14}}, {{19, 2}, {20, 2}, {21, 2}, {22, 2}, {23, 2}, {24, 2}, {1, 3}}, 1);
    ScriptedRandom r;
    for (int level : {1, 2, 3}) EXPECT_EQ(ai->choosePlay(request(p, 4, 3, level), r).playSum(), 0);
}

TEST_F(ComputerPlayer, LevelThreeWithEmptyNets)
{
    ScriptedRandom r;
    // Black's last checker on 24 can pass every White checker with 24/13 (no
    // contact left: scored by the heuristics, far above 0); 24/18 6/1 keeps
    // contact with White's 16 and the empty net scores it 0.
    const Position race = makePosition({{24, 1}, {6, 7}, {5, 7}}, {{16, 2}, {20, 6}, {21, 7}});
    Position after = race;
    ASSERT_TRUE(applyPlay(after, Black, ai->choosePlay(request(race, 6, 5, 3), r)));
    EXPECT_EQ(after.count(13, Black), 1);
    EXPECT_EQ(after.count(24, Black), 0);

    // With a White checker on 10 every play keeps contact: all score 0 and the
    // first complete play found stays (high die first, lowest from point first).
    const Position contact = makePosition({{24, 1}, {6, 7}, {5, 7}}, {{10, 1}, {16, 2}, {20, 6}, {21, 6}});
    EXPECT_PRED2(samePlay, ai->choosePlay(request(contact, 6, 5, 3), r), play({{24, 6}, {6, 5}}));
    // The heuristics would rather run: the net really decided above.
    EXPECT_FALSE(samePlay(ai->choosePlay(request(contact, 6, 5, 1), r), play({{24, 6}, {6, 5}})));
}

TEST_F(ComputerPlayer, CountsEvaluationsAndCubeBalance)
{
    ScriptedRandom r;
    const uint64_t before = ai->evaluations();
    ai->choosePlay(request(startingPosition(), 3, 1, 2), r);
    EXPECT_GT(ai->evaluations(), before + 100);  // level 2 scores White's replies too
    EXPECT_EQ(ai->cubeBalance(startingPosition()), 0);
}

// Level 4 answers the cube from its equity; the other levels by cubeBalance.
TEST_F(ComputerPlayer, CubeByLevel)
{
    // Black, on roll, bears off its last checker: a certain single win.
    const Position winning = makePosition({{1, 1}}, {{19, 1}}, 0, 0, 14, 14);
    // White, on roll, does the same: Black is asked to take a lost game.
    const Position losing = makePosition({{6, 1}}, {{24, 1}}, 0, 0, 14, 14);
    auto query = [](const Position& live, int level) {
        CubeQuery q;
        q.live = live;
        q.options.level = static_cast<uint8_t>(level);
        q.turnsWhite = q.turnsBlack = 5;
        return q;
    };
    EXPECT_DOUBLE_EQ(ai->cubeEquity(winning, true), 1.0);
    EXPECT_DOUBLE_EQ(ai->cubeEquity(losing, false), -1.0);
    EXPECT_TRUE(ai->offersDouble(query(winning, 4)));
    EXPECT_FALSE(ai->takesDouble(query(losing, 4)));
    CubeQuery always = query(losing, 4);
    always.alwaysAccept = true;
    EXPECT_TRUE(ai->takesDouble(always));
    // Level 4 with level 3's cube, and levels 1-3, decide by the measure.
    for (int level = 1; level <= 4; ++level) {
        if (level == 4) {
            LookaheadSettings s;
            s.equityCube = false;
            ai->setLookaheadSettings(s);
        }
        for (const Position& p : {winning, losing, startingPosition()}) {
            EXPECT_EQ(ai->offersDouble(query(p, level)), blackOffersDouble(cubeBalance(p), 5, 5)) << level;
            EXPECT_EQ(ai->takesDouble(query(p, level)), blackTakesDouble(cubeBalance(p), false)) << level;
        }
    }
}

// --- The level-2 look-ahead ---

namespace {

int32_t scoreAt(EvalContext& c, const Position& pos, int level, int dieA, int dieB, bool slow = false)
{
    EvalOptions o;
    o.level = static_cast<uint8_t>(level);
    o.slowThinking = slow;
    c.prepare(o, 2, 2, 150, 150, dieA, dieB);
    return blackCandidateScore(c, pos);
}

}  // namespace

TEST_F(ComputerPlayer, LookAheadOnADoubleAddsExactly1250InThePlayingPhases)
{
    auto c = std::make_unique<EvalContext>();
    c->nets = nets.get();
    const Position normal = makePosition({{8, 3}, {6, 5}, {13, 7}}, {{1, 2}, {12, 13}});
    const Position backChecker = startingPosition();
    const Position onBar =
        makePosition({{20, 2}, {13, 4}, {8, 3}, {6, 5}}, {{5, 1}, {19, 5}, {12, 5}, {17, 2}}, 1, 2);
    const Position allHome = makePosition({{6, 5}, {5, 5}, {4, 5}}, {{1, 1}, {12, 14}});
    const Position bearingOff = makePosition({{6, 5}, {5, 5}}, {{1, 1}, {12, 14}}, 0, 0, 5);
    ASSERT_EQ(phaseOf(normal, Black), PhaseNormal);
    ASSERT_EQ(phaseOf(onBar, Black), PhaseOnBar);
    ASSERT_EQ(phaseOf(allHome, Black), PhaseAllHome);
    ASSERT_EQ(phaseOf(bearingOff, Black), PhaseBearingOff);

    for (const Position& p : {normal, backChecker, onBar})
        EXPECT_EQ(scoreAt(*c, p, 2, 4, 4) - scoreAt(*c, p, 1, 4, 4), 1250);
    for (const Position& p : {allHome, bearingOff})
        EXPECT_EQ(scoreAt(*c, p, 2, 4, 4), scoreAt(*c, p, 1, 4, 4));

    // Without contact no replies are searched either, whatever the roll.
    const Position race = makePosition({{8, 3}, {6, 5}, {3, 7}}, {{12, 15}});
    EXPECT_EQ(scoreAt(*c, race, 2, 4, 3) - scoreAt(*c, race, 1, 4, 3), 1250);
    // A non-double roll with contact does search them.
    EXPECT_NE(scoreAt(*c, backChecker, 2, 4, 3) - scoreAt(*c, backChecker, 1, 4, 3), 1250);
}

TEST_F(ComputerPlayer, ARollWhiteCannotPlayCountsTheCandidateItself)
{
    // White on the bar against Black's closed board: no reply roll can be
    // played. The candidate's own measure: White lag 400 + 1500 - 140 = 1760,
    // Black lag 1500 - 3 - 120 = 1377, bar trap 6 x 200 = 1200 -> 1583.
    auto c = std::make_unique<EvalContext>();
    c->nets = nets.get();
    const Position closed = makePosition({{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {8, 3}},
                                         {{19, 5}, {20, 5}, {21, 4}}, 0, 1);
    ASSERT_EQ(replyMeasure(closed), 1583);
    // Fast: 15 rolls, 15 x 1583 / 80 + 1583 / 80 = 296 + 19.
    EXPECT_EQ(scoreAt(*c, closed, 2, 3, 1) - scoreAt(*c, closed, 1, 3, 1), 315);
    // Slow (best): 21 rolls, 33243 / 80 + 19 = 415 + 19.
    EXPECT_EQ(scoreAt(*c, closed, 2, 3, 1, true) - scoreAt(*c, closed, 1, 3, 1, true), 434);
}

TEST_F(ComputerPlayer, ReplyMeasureIsTakenAfterTheBestReply)
{
    auto c = std::make_unique<EvalContext>();
    c->nets = nets.get();
    c->prepare(EvalOptions{}, 2, 2, 150, 150, 3, 1);

    // Forced reply to 3-1: bar/3, 19/20. After it: White lag 1500 + 20 - 130 - 10
    // = 1380, Black lag 1500 - 100 - 5 = 1395, the checker on 3 faces Black's
    // 4, 5, 6 and 8: 800 -> 785.
    c->replySearch.source = makePosition({{1, 2}, {2, 2}, {4, 2}, {5, 2}, {6, 2}, {8, 5}}, {{19, 14}}, 0, 1);
    mutaPCeuv(*c, 3, 1);
    EXPECT_EQ(c->replyBalance, 785);

    // 6-5 with one White checker free on 10: 10/16 hits (found first) or 10/15
    // (found later); neither can go on. The hit is the better reply, and the
    // measure is of it: White lag 1500 - 1 - 140 = 1359, Black lag
    // 400 + 1500 + 40 - 120 = 1820 -> -461 (the quiet reply would give -62).
    c->replySearch.source = makePosition({{21, 2}, {16, 1}, {6, 12}}, {{10, 1}, {24, 14}});
    mutaPCeuv(*c, 5, 6);
    EXPECT_EQ(c->replyBalance, -461);
}
