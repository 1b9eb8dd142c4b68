// Features and score terms on small hand-made positions. Every expected value
// below was worked out by hand from the rules of the evaluation.
#include "ai/heuristics.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "ai/lag.h"
#include "position_builder.h"

using namespace kv2;

namespace {

using fixtures::makePosition;
using fixtures::Stack;

PositionFeatures featuresOf(const Position& pos, Side side)
{
    PositionFeatures f;
    SideState state;
    computeFeatures(pos, side, f, state);
    return f;
}

TermSettings settings(int lagClass, bool factor15 = false, bool behind = false, bool barHit = true)
{
    TermSettings t;
    t.lagClass = static_cast<uint8_t>(lagClass);
    t.hitFactor15 = factor15;
    t.behindBonus = behind;
    t.barHitBonus = barHit;
    return t;
}

// A middle-game position, Black in PhaseBackChecker, with contact.
Position fixtureA()
{
    return makePosition({{24, 1}, {20, 2}, {12, 3}, {8, 1}, {6, 4}, {5, 1}, {2, 3}},
                        {{22, 2}, {10, 1}, {3, 1}}, 0, 0, 0, 11);
}

// Both sides on the bar; Black has no blots.
Position fixtureB()
{
    return makePosition({{20, 2}, {13, 4}, {8, 3}, {6, 5}}, {{5, 1}, {19, 5}, {12, 5}, {17, 2}}, 1, 2);
}

// Black bearing off (7 off), no contact.
Position fixtureC()
{
    return makePosition({{6, 3}, {5, 2}, {4, 2}, {2, 1}}, {{20, 10}, {22, 5}}, 0, 0, 7, 0);
}

// A race, Black in PhaseNormal.
Position fixtureD()
{
    return makePosition({{8, 2}, {7, 1}, {6, 4}, {3, 3}}, {{20, 10}}, 0, 0, 5, 5);
}

}  // namespace

TEST(SettingScale, SlidersScaleAndTruncateTowardZero)
{
    struct Case {
        int value, slider, expected;
    };
    for (const Case& c : {Case{-7, -1, -3}, Case{-7, -2, -2}, Case{7, -1, 3}, Case{7, -2, 2}, Case{-7, 0, -7},
                          Case{-7, 1, -14}, Case{-7, 2, -21}, Case{100000, 2, 300000}}) {
        EXPECT_EQ(settingScale(c.value, c.slider), c.expected) << c.value << " at " << c.slider;
    }
}

TEST(Features, MiddleGameFixture)
{
    const PositionFeatures f = featuresOf(fixtureA(), Black);
    EXPECT_EQ(f.blots, 3);        // 24, 8, 5
    EXPECT_EQ(f.madePoints, 4);   // 20, 12, 6, 2
    EXPECT_EQ(f.blockSum, 3);     // the best window (6 in front of 3), not the sum with 12 in front of 10
    EXPECT_EQ(f.backBlots, 1);    // 24
    EXPECT_EQ(f.homeBlots, 1);    // 5
    EXPECT_EQ(f.backPoints, 1);   // 20
    EXPECT_EQ(f.homePoints, 2);   // 6, 2
    EXPECT_EQ(f.backWeight, 11);  // 1 x 1 + 5 x 2
    EXPECT_EQ(f.contact, 1);
    EXPECT_EQ(f.shotRisk, 9);        // 24 from 22; 8 from 3; 5 from 3
    EXPECT_EQ(f.keyPoints, 2);       // 6, 20
    EXPECT_EQ(f.stackScore, 16);     // 5 + 4 + 3 + 4
    EXPECT_EQ(f.homeProgress, 67);   // 1 + 10 + 39 + 17, checkers still outside
    EXPECT_EQ(f.homeStackScore, 7);  // 3 + 4
    EXPECT_EQ(f.homeCheckers, 8);
}

TEST(Features, BlockSumWeightsTheDistance)
{
    // Two made points directly in front of a White checker on 10: 1 + 2.
    EXPECT_EQ(featuresOf(makePosition({{11, 2}, {12, 2}}, {{10, 1}}), Black).blockSum, 3);
    // The same two points five and six pips away: 5 + 6.
    EXPECT_EQ(featuresOf(makePosition({{15, 2}, {16, 2}}, {{10, 1}}), Black).blockSum, 11);
    // Seen by White: its own point 10 is the logical point 15.
    EXPECT_EQ(featuresOf(makePosition({{15, 1}}, {{14, 2}, {13, 2}}), White).blockSum, 3);
    EXPECT_EQ(featuresOf(makePosition({{15, 1}}, {{10, 2}, {9, 2}}), White).blockSum, 11);
    // Blots and points seven pips away block nothing; no opposing checker gives 0.
    EXPECT_EQ(featuresOf(makePosition({{11, 1}, {17, 2}}, {{10, 1}}), Black).blockSum, 0);
    EXPECT_EQ(featuresOf(makePosition({{11, 2}, {12, 2}}, {}), Black).blockSum, 0);
}

TEST(Features, ShotRiskWeightsAndTheBar)
{
    // Blot on 21 against White on 9 (12 away: 2), 8 and 7 (13, 14: 0), 6, 5, 3, 1
    // (15, 16, 18, 20: 1 each) and 2 (19: 0): 6. Blot on 4 against 3, 2, 1 (3 each)
    // plus 3 for a home blot while White is on the bar: 12.
    const Position p =
        makePosition({{21, 1}, {4, 1}, {23, 13}},
                     {{9, 1}, {8, 1}, {7, 1}, {6, 1}, {5, 1}, {3, 1}, {2, 1}, {1, 1}, {24, 6}}, 0, 1);
    EXPECT_EQ(featuresOf(p, Black).shotRisk, 18);
    Position offBar = p;
    offBar.barWhite = 0;
    EXPECT_EQ(featuresOf(offBar, Black).shotRisk, 15);
}

TEST(Features, ContactAndHomeProgress)
{
    // White above every Black checker: no contact; all home gives the 400.
    const PositionFeatures race = featuresOf(makePosition({{6, 5}, {1, 10}}, {{7, 15}}), Black);
    EXPECT_EQ(race.contact, 0);
    EXPECT_EQ(race.homeProgress, 400);
    // One White checker below a Black one is contact, and so is any bar checker.
    EXPECT_EQ(featuresOf(makePosition({{6, 5}, {1, 10}}, {{7, 14}, {5, 1}}), Black).contact, 1);
    EXPECT_EQ(featuresOf(makePosition({{6, 5}, {1, 10}}, {{7, 14}}, 0, 1), Black).contact, 1);
}

TEST(HeuristicTerms, MiddleGame)
{
    const PositionFeatures f = featuresOf(fixtureA(), Black);
    const TermSettings t = settings(2);
    EXPECT_EQ(phaseBonus(PhaseBackChecker), 50);
    EXPECT_EQ(hitTerm(f, 0, t), -22);       // 0 + C 2 - 8 x 3 blots
    EXPECT_EQ(positionTerm(f, 0, t), 306);  // 7 + 160 + 134, + blockSum 3 + homePoints 2
    EXPECT_EQ(riskTerm(f, t), -39);         // -9 - 10 x 3
    EXPECT_EQ(heuristicScore(fixtureA(), Black, t), 295);

    // Behind in the race and still in contact: the 100000 comes before the slider.
    EXPECT_EQ(positionTerm(f, 0, settings(2, false, true)), 100306);
    // White on the bar: + 200 per home point - 100 per home blot.
    EXPECT_EQ(positionTerm(f, 1, t), 606);
    // By lag class: 0 adds no key points while in contact, 3 only blockSum, 4 nothing.
    EXPECT_EQ(positionTerm(f, 0, settings(0)), 306);
    EXPECT_EQ(positionTerm(f, 0, settings(3)), 304);
    EXPECT_EQ(positionTerm(f, 0, settings(4)), 301);
    EXPECT_EQ(hitTerm(f, 0, settings(3)), -24);  // C >= 3: 30 x bar checkers replaces the sum

    TermSettings sliders = t;
    sliders.strategy = -1;
    sliders.attack = 2;
    sliders.risk = -2;
    EXPECT_EQ(positionTerm(f, 0, sliders), 153);
    EXPECT_EQ(hitTerm(f, 0, sliders), -66);
    EXPECT_EQ(riskTerm(f, sliders), -13);
    EXPECT_EQ(heuristicScore(fixtureA(), Black, sliders), 50 - 66 + 153 - 13);
}

TEST(HeuristicTerms, OnTheBar)
{
    const PositionFeatures f = featuresOf(fixtureB(), Black);
    EXPECT_EQ(f.backWeight, 10);
    EXPECT_EQ(hitTerm(f, 2, settings(2)), 4);         // 1 x 2 + 2
    EXPECT_EQ(hitTerm(f, 2, settings(2, true)), 32);  // 15 x 2 + 2
    EXPECT_EQ(hitTerm(f, 2, settings(3, true)), 60);  // 30 x 2
    EXPECT_EQ(barTerm(f, 2, settings(2)), 20001);     // backPoints 1 + 10000 x 2
    EXPECT_EQ(barTerm(f, 2, settings(1)), 20011);     // + backWeight
    EXPECT_EQ(barTerm(f, 2, settings(3)), 19991);     // - backWeight
    EXPECT_EQ(barTerm(f, 2, settings(2, false, false, false)), 1);
    // Phase bonus 10, no positionTerm while on the bar, no risk (no blots).
    EXPECT_EQ(heuristicScore(fixtureB(), Black, settings(2)), 10 + 4 + 20001);
}

TEST(HeuristicTerms, BearingOff)
{
    const TermSettings t = settings(0);
    // No contact: 610 per borne-off checker + 100 per home blot.
    EXPECT_EQ(bearOffTerm(featuresOf(fixtureC(), Black), 7), 4370);
    EXPECT_EQ(heuristicScore(fixtureC(), Black, t), 100005 - 8 + 4370);
    // A White checker left on point 1: contact, and the blot on 2 is now shot at.
    Position c = fixtureC();
    c.pointCount[20] = 9;
    c.pointCount[1] = 1;
    c.pointOwner[1] = White;
    EXPECT_EQ(bearOffTerm(featuresOf(c, Black), 7), 0);  // 3 home points + 7 off - 10
    EXPECT_EQ(heuristicScore(c, Black, t), 100005 - 8 - 3 + 0);
}

TEST(HeuristicTerms, RaceWithoutContact)
{
    const PositionFeatures f = featuresOf(fixtureD(), Black);
    // 7 + 100 x 52 + 4000 x 7 + 10 x 12 + 2 x 52, then by class.
    EXPECT_EQ(positionTerm(f, 0, settings(0)), 33434);  // + homePoints 2 + keyPoints 1
    EXPECT_EQ(positionTerm(f, 0, settings(2)), 33433);
    EXPECT_EQ(positionTerm(f, 0, settings(3)), 33431);
    // The behind bonus needs contact.
    EXPECT_EQ(positionTerm(f, 0, settings(0, true, true)), 33434);
    EXPECT_EQ(heuristicScore(fixtureD(), Black, settings(0)), 100 - 8 + 33434);

    // A last checker behind White's but past every White checker: -5000 per back point or blot.
    const Position e = makePosition({{22, 1}, {6, 14}}, {{23, 15}});
    EXPECT_EQ(positionTerm(featuresOf(e, Black), 0, settings(0)), 1 + 300 + 56000 - 5000 + 10 + 6 + 1 + 1);
}

TEST(HeuristicTerms, PhaseBonuses)
{
    EXPECT_EQ(phaseBonus(PhaseNormal), 100);
    EXPECT_EQ(phaseBonus(PhaseOnBar), 10);
    EXPECT_EQ(phaseBonus(PhaseBackChecker), 50);
    EXPECT_EQ(phaseBonus(PhaseAllHome), 100000);
    EXPECT_EQ(phaseBonus(PhaseBearingOff), 100005);
}

TEST(HeuristicTerms, WhiteIsJudgedInItsOwnNumbering)
{
    const TermSettings t = settings(1, true, true);
    for (const Position& p : {fixtureA(), fixtureB(), fixtureC(), fixtureD(), startingPosition()}) {
        PositionFeatures fb, fw;
        const int32_t black = heuristicScore(p, Black, t, &fb);
        const int32_t white = heuristicScore(mirrored(p), White, t, &fw);
        EXPECT_EQ(black, white);
        EXPECT_EQ(fb.shotRisk, fw.shotRisk);
        EXPECT_EQ(fb.blockSum, fw.blockSum);
        EXPECT_EQ(fb.homeProgress, fw.homeProgress);
    }
}

TEST(HeuristicTerms, EvaluatorSettings)
{
    EvalOptions o;
    o.attack = 1;
    o.risk = -1;
    o.strategy = 2;
    const TermSettings black = blackTermSettings(3, 100, 120, o);  // Black behind
    EXPECT_EQ(black.lagClass, 3);
    EXPECT_TRUE(black.hitFactor15);
    EXPECT_TRUE(black.behindBonus);
    EXPECT_TRUE(black.barHitBonus);
    EXPECT_EQ(black.attack, 1);
    EXPECT_EQ(black.risk, -1);
    EXPECT_EQ(black.strategy, 2);
    EXPECT_FALSE(blackTermSettings(3, 120, 120, o).hitFactor15);

    const TermSettings white = whiteTermSettings(4, 130, 120, o);  // White behind
    EXPECT_EQ(white.lagClass, 4);
    EXPECT_TRUE(white.hitFactor15);
    EXPECT_FALSE(white.behindBonus);
    EXPECT_FALSE(white.barHitBonus);
    EXPECT_EQ(white.strategy, 2);
    EXPECT_FALSE(whiteTermSettings(4, 100, 120, o).hitFactor15);

    const TermSettings reply = replyTermSettings();
    EXPECT_EQ(reply.lagClass, 0);
    EXPECT_TRUE(reply.hitFactor15);
    EXPECT_FALSE(reply.behindBonus);
    EXPECT_FALSE(reply.barHitBonus);
    EXPECT_EQ(reply.attack, 0);
    EXPECT_EQ(reply.risk, 0);
    EXPECT_EQ(reply.strategy, 0);
}

TEST(PositionLag, QuartersBarAndTray)
{
    // 1500 + 20 x 2 (24) + 5 (13) - 3 (8) - 10 x 5 (6)
    EXPECT_EQ(positionLag(Black, startingPosition()), 1492);
    EXPECT_EQ(positionLag(White, startingPosition()), 1492);
    EXPECT_EQ(positionLag(Black, makePosition({}, {}, 15)), 7500);
    EXPECT_EQ(positionLag(White, makePosition({}, {}, 0, 0, 0, 15)), 0);
    // White's quarters are counted from its side: its checker on 1 is on its own 24.
    EXPECT_EQ(positionLag(White, makePosition({}, {{1, 1}, {19, 1}}, 0, 1, 0, 13)),
              400 + 1500 + 20 - 10 - 1300);
}

TEST(LagClass, DifferenceBoundaries)
{
    struct Case {
        int d, lagClass;
    };
    for (const Case& c : {Case{-402, 0}, Case{-401, 0}, Case{-400, 1}, Case{-51, 1}, Case{-50, 2},
                          Case{49, 2}, Case{50, 3}, Case{425, 3}, Case{426, 4}}) {
        EXPECT_EQ(lagClassOfDifference(c.d), c.lagClass) << c.d;
    }
}

TEST(LagClass, ShutInCheckersAreClassFour)
{
    // Starting position: equal lags, class 2 for both.
    EXPECT_EQ(classifyLag(Black, startingPosition()), 2);
    EXPECT_EQ(classifyLag(White, startingPosition()), 2);

    // Black's checker on 24 behind White points 18..22 (five of the six in front).
    Position trapped =
        makePosition({{24, 1}, {6, 14}}, {{22, 2}, {21, 2}, {20, 2}, {19, 2}, {18, 2}, {1, 5}});
    EXPECT_EQ(classifyLag(Black, trapped), 4);
    // Four points in front are not enough (the lag difference then decides).
    trapped.pointCount[18] = 1;
    EXPECT_LT(classifyLag(Black, trapped), 4);

    // On the bar against five made points of the entry board.
    const Position bar = makePosition({{6, 14}}, {{24, 2}, {23, 2}, {22, 2}, {21, 2}, {20, 2}, {1, 5}}, 1);
    EXPECT_EQ(classifyLag(Black, bar), 4);

    // White's checker on 1 behind Black points 2..6.
    const Position whiteTrapped =
        makePosition({{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {24, 5}}, {{1, 1}, {19, 14}});
    EXPECT_EQ(classifyLag(White, whiteTrapped), 4);
}
