// The person's move checks (Game::whiteTarget, blackTarget, the entry targets,
// hasLegalMove, canEnterFromBar) and the move generator that the computer, the
// network check and the maximum-dice rule use must accept exactly the same
// single moves, with the same result. Random positions, biased toward the
// bear-off and the bar where the two kinds of check differ most in shape.
#include <random>
#include <sstream>
#include <string>

#include "engine/movegen.h"
#include "engine_fixture.h"

namespace kv2 {
namespace {

// A legal position: 15 checkers a side, no point shared. Each side gets its own
// style (anywhere, home board and tray only, or home with a few stragglers).
Position randomPosition(std::mt19937& rng)
{
    Position p;
    for (Side side : {White, Black}) {
        const int style = static_cast<int>(rng() % 3);
        auto home = [&]() {
            return side == White ? 19 + static_cast<int>(rng() % 6) : 1 + static_cast<int>(rng() % 6);
        };
        for (int i = 0; i < 15; ++i) {
            bool placed = false;
            for (int attempt = 0; attempt < 8 && !placed; ++attempt) {
                int where;  // 1..24 a point, 25 the bar, 26 the tray
                const int r = static_cast<int>(rng() % 32);
                if (style == 0)
                    where = r < 24 ? r + 1 : (r < 27 ? 25 : 26);
                else if (style == 1)
                    where = r < 26 ? home() : 26;
                else
                    where =
                        r < 22 ? home() : (r < 26 ? 1 + static_cast<int>(rng() % 24) : (r < 28 ? 25 : 26));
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

std::string describe(const Position& p, Side side, int point, int die)
{
    std::ostringstream s;
    s << (side == White ? "White" : "Black") << " from " << point << " by " << die << " on";
    for (int q = 1; q <= 24; ++q)
        s << ' ' << (p.pointCount[q] == 0 ? 0 : (p.pointOwner[q] == White ? -1 : 1) * p.pointCount[q]);
    s << " bar W" << int(p.barWhite) << " B" << int(p.barBlack) << " off W" << int(p.offWhite) << " B"
      << int(p.offBlack);
    return s.str();
}

// The generator's verdict on one single move, as a target code: it applies the
// move and the code is read off what changed.
TargetCode generatorCode(const Position& p, Side side, int from, int die)
{
    Play single;
    single.from[1] = static_cast<uint8_t>(from);
    single.die[1] = static_cast<uint8_t>(die);
    Position after = p;
    if (!applyPlay(after, side, single)) return TargetIllegal;
    if (after.off(side) > p.off(side)) return TargetBearOff;
    const bool entry = p.bar(side) > 0;
    const int to = entry ? from : (side == White ? from + die : from - die);
    const bool hit = after.bar(opponent(side)) > p.bar(opponent(side));
    return static_cast<TargetCode>(hit ? to + 24 : to);
}

TEST_F(EngineTest, PersonsMoveChecksAgreeWithTheGenerator)
{
    std::mt19937 rng(20240516);
    int seen[4] = {};  // plain, hit, bear-off, entry accepted: the sample reaches every kind
    for (int n = 0; n < 20000; ++n) {
        const Position p = randomPosition(rng);
        game.pos = p;
        game.analizafazaeu();
        game.analizafazatu();
        for (Side side : {White, Black}) {
            const bool onBar = p.bar(side) > 0;
            bool anyEntry[7] = {}, anyMove[7] = {};
            for (int die = 1; die <= 6; ++die) {
                if (onBar) {
                    // While a checker is on the bar the generator only enters.
                    const int entry = side == White ? die : 25 - die;
                    const TargetCode person =
                        side == White ? game.whiteEntryTarget(die) : game.blackEntryTarget(die);
                    ASSERT_EQ(person, generatorCode(p, side, entry, die))
                        << "entry " << describe(p, side, entry, die);
                    anyEntry[die] = person != TargetIllegal;
                    seen[3] += anyEntry[die];
                    continue;
                }
                for (int point = 1; point <= 24; ++point) {
                    const TargetCode person =
                        side == White ? game.whiteTarget(point, die) : game.blackTarget(point, die);
                    ASSERT_EQ(person, generatorCode(p, side, point, die)) << describe(p, side, point, die);
                    anyMove[die] = anyMove[die] || person != TargetIllegal;
                    if (person == TargetBearOff)
                        ++seen[2];
                    else if (person > 24)
                        ++seen[1];
                    else if (person != TargetIllegal)
                        ++seen[0];
                }
            }

            // The turn-level questions with a random set of dice still to play.
            game.turn = side;
            for (int k = 1; k <= 4; ++k) game.movesLeft[k] = static_cast<uint8_t>(rng() % 7);
            bool enter = false, move = false;
            for (int k = 1; k <= 4; ++k) {
                enter = enter || anyEntry[game.movesLeft[k]];
                move = move || anyMove[game.movesLeft[k]];
            }
            ASSERT_EQ(game.canEnterFromBar(), enter) << describe(p, side, 0, 0);
            if (!onBar) {
                ASSERT_EQ(game.hasLegalMove(), move) << describe(p, side, 0, 0);
            }
        }
    }
    for (int kind = 0; kind < 4; ++kind) EXPECT_GT(seen[kind], 1000) << "kind " << kind;
}

}  // namespace
}  // namespace kv2
