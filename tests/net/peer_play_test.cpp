// The check of a peer's move: the engine's isLegalPlay, given the play that
// peerPlay reads from the frame, must accept and refuse exactly what the
// checks receiveMove kept of its own accepted and refused (the reference
// below is that code as it was, with the frame's dice matching, bar entry
// and maximum-dice rule). Random positions and rolls, with every play the
// generator makes (as a real peer sends them: an entry's point is whatever
// the sender's screen gave), near misses made from them, and noise.
//
// Every accepted play, replayed on a board as the network game replays it,
// must end on the position the check worked out: that is why receiveMove
// no longer compares the board with its own result afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_fixture.h"
#include "engine/movegen.h"
#include "net/net_game.h"

namespace kv2 {
namespace {

using Payload = std::vector<uint8_t>;

// The check receiveMove made before it asked the engine, kept as the reference.
bool formerCheck(const Position& start, int peerDieA, int peerDieB, const Payload& p)
{
    Position expected = start;
    bool valid = true, emptySeen = false, usedA = false, usedB = false;
    int played = 0;
    for (int i = 1; i <= 4 && valid; ++i) {
        const int point = p[2 * i - 1], die = p[2 * i];
        if (die == 0) {
            emptySeen = true;
            continue;
        }
        if (emptySeen) {
            valid = false;
        } else if (peerDieA == peerDieB) {
            valid = die == peerDieA;
        } else if (die == peerDieA && !usedA) {
            usedA = true;
        } else if (die == peerDieB && !usedB) {
            usedB = true;
        } else {
            valid = false;
        }
        if (!valid) break;
        Play single;
        single.die[1] = static_cast<uint8_t>(die);
        const int from = phaseOf(expected, Black) == PhaseOnBar ? 25 - die : 25 - point;
        if (from < 1 || from > 24) {
            valid = false;
            break;
        }
        single.from[1] = static_cast<uint8_t>(from);
        valid = applyPlay(expected, Black, single);
        played += die;
    }
    if (valid && expected.offBlack < 15 && played < maxPlayablePips(start, Black, peerDieA, peerDieB))
        valid = false;
    return valid;
}

// A legal position, 15 checkers a side; Black (the peer) is often on the bar
// or bearing off, where the two checks differ most in shape.
Position randomPosition(std::mt19937& rng)
{
    Position p;
    for (Side side : {White, Black}) {
        const int style = static_cast<int>(rng() % 4);
        auto home = [&] {
            return side == White ? 19 + static_cast<int>(rng() % 6) : 1 + static_cast<int>(rng() % 6);
        };
        for (int i = 0; i < 15; ++i) {
            bool placed = false;
            for (int attempt = 0; attempt < 8 && !placed; ++attempt) {
                const int r = static_cast<int>(rng() % 32);
                int where;  // 1..24 a point, 25 the bar, 26 the tray
                if (style == 0)
                    where = r < 24 ? r + 1 : (r < 28 ? 25 : 26);
                else if (style == 1)
                    where = r < 24 ? home() : 26;
                else if (style == 2)
                    where = r < 10 ? home() : 26;  // the last few checkers
                else
                    where =
                        r < 20 ? home() : (r < 26 ? 1 + static_cast<int>(rng() % 24) : (r < 29 ? 25 : 26));
                if (where == 25) {
                    ++p.bar(side);
                    placed = true;
                } else if (where == 26) {
                    ++p.off(side);
                    placed = true;
                } else if (p.pointCount[where] == 0 || p.pointOwner[where] == side) {
                    ++p.pointCount[where];
                    p.pointOwner[where] = side;
                    placed = true;
                }
            }
            if (!placed) ++p.off(side);
        }
    }
    return p;
}

void collectHook(MoveSearch& search, int, void* context)
{
    static_cast<std::vector<Play>*>(context)->push_back(search.currentPlay);
}

// Every play and part of a play the generator makes for the roll, both orders.
std::vector<Play> generatedPlays(const Position& start, int a, int b)
{
    std::vector<Play> plays;
    MoveSearch search;
    search.source = start;
    search.hook = collectHook;
    search.hookContext = &plays;
    searchBothOrders(search, Black, a, b);
    return plays;
}

// The frame a peer sends for a play of Black here (its point q is 25 - q there).
Payload frameOf(const Play& play)
{
    Payload p(9, 0);
    p[0] = 14;
    for (int i = 1; i <= 4; ++i) {
        if (play.die[i] == 0) break;
        p[2 * i - 1] = static_cast<uint8_t>(25 - play.from[i]);
        p[2 * i] = play.die[i];
    }
    return p;
}

std::string describe(const Position& pos, int a, int b, const Payload& p)
{
    std::ostringstream s;
    for (int q = 1; q <= 24; ++q)
        s << ' ' << (pos.pointCount[q] == 0 ? 0 : (pos.pointOwner[q] == White ? -1 : 1) * pos.pointCount[q]);
    s << " bar W" << int(pos.barWhite) << " B" << int(pos.barBlack) << " off W" << int(pos.offWhite) << " B"
      << int(pos.offBlack) << " roll " << a << b << " frame";
    for (size_t i = 1; i < p.size(); ++i) s << ' ' << int(p[i]);
    return s.str();
}

TEST(PeerPlayCheck, TheEnginesVerdictIsTheFormerChecksOnEveryKindOfPlay)
{
    std::mt19937 rng(27);
    struct {
        int accepted = 0, refused = 0;
        int entries = 0, partial = 0, lowFirst = 0, bearOffHigher = 0, lastCheckerEarly = 0;
    } seen;
    int mismatches = 0;
    for (int round = 0; round < 4000; ++round) {
        const Position start = randomPosition(rng);
        const int a = 1 + static_cast<int>(rng() % 6), b = 1 + static_cast<int>(rng() % 6);
        const int most = maxPlayablePips(start, Black, a, b);
        std::vector<Payload> frames;
        std::vector<Play> plays = generatedPlays(start, a, b);
        std::shuffle(plays.begin(), plays.end(), rng);
        if (plays.size() > 16) plays.resize(16);  // a double can give thousands
        for (const Play& play : plays) {
            Payload f = frameOf(play);
            // An entry's point comes from the sender's screen (a triangle), not a point.
            for (int i = 1; i <= play.moves() && i <= start.barBlack; ++i)
                f[2 * i - 1] = static_cast<uint8_t>(rng() % 26);
            frames.push_back(f);
            // Near misses: the steps swapped, one die or point changed, a step dropped or added.
            Payload m = f;
            const int i = 1 + static_cast<int>(rng() % 4), j = 1 + static_cast<int>(rng() % 4);
            std::swap(m[2 * i - 1], m[2 * j - 1]);
            std::swap(m[2 * i], m[2 * j]);
            frames.push_back(m);
            m = f;
            m[2 * i] = static_cast<uint8_t>(rng() % 8);
            frames.push_back(m);
            m = f;
            m[2 * i - 1] = static_cast<uint8_t>(m[2 * i - 1] + (rng() % 2 ? 1 : -1));
            frames.push_back(m);
            m = f;
            const int n = play.moves();
            if (n > 0 && rng() % 2 == 0) {
                m[2 * n] = 0;
            } else if (n < 4) {
                m[2 * n + 1] = static_cast<uint8_t>(1 + rng() % 24);
                m[2 * n + 2] = static_cast<uint8_t>(rng() % 2 ? a : b);
            }
            frames.push_back(m);
        }
        for (int k = 0; k < 8; ++k) {
            Payload noise(9, 0);
            noise[0] = 14;
            const int n = static_cast<int>(rng() % 5);
            for (int i = 1; i <= 4; ++i) {
                const uint32_t r = rng() % 10;
                noise[2 * i - 1] = static_cast<uint8_t>(r == 0 ? rng() % 256 : rng() % 27);
                noise[2 * i] = static_cast<uint8_t>(i > n   ? (rng() % 6 == 0 ? a : 0)
                                                    : r < 4 ? a
                                                    : r < 8 ? b
                                                            : rng() % 9);
            }
            frames.push_back(noise);
        }

        for (const Payload& f : frames) {
            const bool former = formerCheck(start, a, b, f);
            const Play play = peerPlay(f);
            const bool now = isLegalPlay(start, Black, a, b, play);
            if (former != now && ++mismatches <= 10)
                ADD_FAILURE() << "former " << former << ", now " << now << " on" << describe(start, a, b, f);
            if (!now) {
                ++seen.refused;
                continue;
            }
            ++seen.accepted;
            const int n = play.moves();
            if (n > 0 && start.barBlack > 0) ++seen.entries;
            if (play.playSum() > 0 && play.playSum() < a + b && a != b && n == 1) ++seen.partial;
            if (a != b && n == 2 && play.die[1] < play.die[2]) ++seen.lowFirst;
            if (play.playSum() < most) ++seen.lastCheckerEarly;
            for (int i = 1; i <= n; ++i)
                if (play.from[i] >= 1 && play.from[i] < play.die[i] && start.barBlack == 0)
                    ++seen.bearOffHigher;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The hard cases were there to be judged, not only the plain ones.
    EXPECT_GT(seen.refused, 0);
    EXPECT_GT(seen.entries, 0);
    EXPECT_GT(seen.partial, 0);
    EXPECT_GT(seen.lowFirst, 0);
    EXPECT_GT(seen.bearOffHigher, 0);
    EXPECT_GT(seen.lastCheckerEarly, 0);
    std::cout << "accepted " << seen.accepted << ", refused " << seen.refused << ", entries " << seen.entries
              << ", one die of two " << seen.partial << ", low die first " << seen.lowFirst
              << ", bear-offs with a higher die " << seen.bearOffHigher << ", last checker off early "
              << seen.lastCheckerEarly << '\n';
}

TEST(PeerPlayCheck, AnAcceptedPlayReplayedOnTheBoardEndsWhereTheCheckSaid)
{
    std::mt19937 rng(2701);
    FakeView view;
    ScriptedRandom random{7};
    Game game{view, random};
    const int noPauses[5] = {};
    int replayed = 0;
    for (int round = 0; round < 400; ++round) {
        const Position start = randomPosition(rng);
        if (start.offBlack == 15 || start.offWhite == 15) continue;
        const int a = 1 + static_cast<int>(rng() % 6), b = 1 + static_cast<int>(rng() % 6);
        const std::vector<Play> plays = generatedPlays(start, a, b);
        if (plays.empty()) continue;
        const Payload f = frameOf(plays[rng() % plays.size()]);
        const Play play = peerPlay(f);
        if (!isLegalPlay(start, Black, a, b, play)) continue;
        Position expected = start;
        Play entered = play;
        for (int i = 1; i <= play.moves() && i <= start.barBlack; ++i)
            entered.from[i] = static_cast<uint8_t>(25 - play.die[i]);
        ASSERT_TRUE(applyPlay(expected, Black, entered));
        setUp(game, start, Black, a, b);
        game.replayBlackMoves(play, noPauses);
        EXPECT_TRUE(samePosition(game.pos, expected)) << describe(start, a, b, f);
        ++replayed;
    }
    EXPECT_GT(replayed, 100);
}

}  // namespace
}  // namespace kv2

namespace kv2 {
namespace {

// What the engine hears for each response code: a double is the only command
// with a decision, and it ignores an answer it cannot have; every other
// command is broken by anything but RespOk.
TEST(PeerAnswer, ResponseCodesAsTheEngineHearsThem)
{
    using namespace net;
    struct Case {
        CommandCode command;
        uint8_t response;
        PeerAnswer heard;
    };
    const Case cases[] = {
        {CmdDouble, RespAccept, PeerAnswer::Accepted},
        {CmdDouble, RespRefuse, PeerAnswer::Refused},
        {CmdDouble, RespNone, PeerAnswer::Lost},
        {CmdDouble, RespOk, PeerAnswer::Ok},
        {CmdDouble, RespBusy, PeerAnswer::Ok},
        {CmdDouble, 200, PeerAnswer::Ok},
        {CmdDice, RespOk, PeerAnswer::Ok},
        {CmdDice, RespNone, PeerAnswer::Lost},
        {CmdDice, RespAccept, PeerAnswer::Lost},
        {CmdMove, RespOk, PeerAnswer::Ok},
        {CmdMove, RespRefuse, PeerAnswer::Lost},
        {CmdMove, RespNone, PeerAnswer::Lost},
        {CmdResign, RespOk, PeerAnswer::Ok},
        {CmdResign, RespName, PeerAnswer::Lost},
    };
    for (const Case& c : cases)
        EXPECT_EQ(peerAnswer(c.command, c.response), c.heard)
            << "command " << int(c.command) << ", response " << int(c.response);
}

}  // namespace
}  // namespace kv2
