#include "ai/opening_book.h"

namespace kv2 {

namespace {

// A book row: the high and low die, then the from points of each column in
// execution order, each with its die (non-doubles) or the four from points of
// a double. `same` rows have one column only and draw no random number.
struct BookMove {
    uint8_t from, die;
};
struct BookRow {
    uint8_t high, low;
    bool same;
    BookMove first[4];   // r > 50
    BookMove second[4];  // r <= 50
};

constexpr BookRow book[] = {
    {1, 1, true, {{8, 1}, {8, 1}, {6, 1}, {6, 1}}, {}},
    {2, 2, false, {{24, 2}, {24, 2}, {22, 2}, {22, 2}}, {{13, 2}, {13, 2}, {6, 2}, {6, 2}}},
    {3, 3, true, {{24, 3}, {24, 3}, {8, 3}, {8, 3}}, {}},
    {4, 4, true, {{24, 4}, {24, 4}, {13, 4}, {13, 4}}, {}},
    {5, 5, true, {{13, 5}, {13, 5}, {8, 5}, {8, 5}}, {}},
    {6, 6, true, {{24, 6}, {24, 6}, {13, 6}, {13, 6}}, {}},
    {2, 1, false, {{13, 2}, {6, 1}}, {{24, 1}, {13, 2}}},
    {3, 1, true, {{8, 3}, {6, 1}}, {}},
    {4, 1, false, {{24, 1}, {13, 4}}, {{13, 4}, {6, 1}}},
    {5, 1, false, {{24, 1}, {13, 5}}, {{13, 5}, {6, 1}}},
    {6, 1, true, {{13, 6}, {8, 1}}, {}},
    {3, 2, false, {{24, 3}, {13, 2}}, {{13, 3}, {13, 2}}},
    {4, 2, true, {{8, 4}, {6, 2}}, {}},
    {5, 2, false, {{13, 2}, {13, 5}}, {{24, 2}, {13, 5}}},
    {6, 2, false, {{24, 6}, {13, 2}}, {{24, 6}, {18, 2}}},
    {4, 3, false, {{13, 3}, {13, 4}}, {{24, 4}, {13, 3}}},
    {5, 3, true, {{8, 5}, {6, 3}}, {}},
    {6, 3, false, {{24, 6}, {13, 3}}, {{24, 6}, {18, 3}}},
    {5, 4, false, {{24, 4}, {13, 5}}, {{13, 5}, {13, 4}}},
    {6, 4, false, {{24, 6}, {18, 4}}, {{24, 6}, {13, 4}}},
    {6, 5, true, {{24, 6}, {18, 5}}, {}},
};

}  // namespace

Play openingBook(Side side, int dieA, int dieB, RandomSource& random)
{
    Play play;
    const int high = dieA > dieB ? dieA : dieB;
    const int low = dieA > dieB ? dieB : dieA;
    for (const BookRow& row : book) {
        if (row.high != high || row.low != low) continue;
        const BookMove* moves = row.first;
        if (!row.same && random.random(100) <= 50) moves = row.second;
        const int slots = high == low ? 4 : 2;
        for (int s = 1; s <= slots; ++s) {
            const int from = moves[s - 1].from;
            play.from[s] = static_cast<uint8_t>(side == Black ? from : 25 - from);
            play.die[s] = moves[s - 1].die;
        }
        break;
    }
    return play;
}

}  // namespace kv2
