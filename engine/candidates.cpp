#include "engine/candidates.h"

#include <cstring>

namespace kv2 {

namespace {

uint32_t hashPosition(const Position& pos)
{
    // FNV-1a over the normalized bytes that define the position.
    uint32_t h = 2166136261u;
    auto mix = [&h](uint8_t b) {
        h ^= b;
        h *= 16777619u;
    };
    for (int p = 1; p <= 24; ++p) mix(static_cast<uint8_t>(pos.pointCount[p] * 2 + pos.pointOwner[p]));
    mix(pos.barWhite);
    mix(pos.barBlack);
    mix(pos.offWhite);
    mix(pos.offBlack);
    return h;
}

bool sameBytes(const Position& a, const Position& b)
{
    return std::memcmp(a.pointCount, b.pointCount, sizeof a.pointCount) == 0 &&
           std::memcmp(a.pointOwner, b.pointOwner, sizeof a.pointOwner) == 0 && a.barWhite == b.barWhite &&
           a.barBlack == b.barBlack && a.offWhite == b.offWhite && a.offBlack == b.offBlack;
}

void startTable(CandidateList& list)
{
    ++list.stamp;
    if (list.stamp == 0) {  // wrapped: old stamps could collide with new ones
        std::memset(list.tableStamp, 0, sizeof list.tableStamp);
        list.stamp = 1;
    }
}

void collectHook(MoveSearch& search, int level, void* context)
{
    CandidateList& list = *static_cast<CandidateList*>(context);
    const int pips = search.currentPlay.playSum();
    if (pips < list.maxPips) return;
    if (pips > list.maxPips) {
        list.maxPips = pips;
        list.count = 0;
        startTable(list);
    }
    const Position pos = normalized(search.level[level]);
    uint32_t slot = hashPosition(pos) & (CandidateList::tableSize - 1);
    while (list.tableStamp[slot] == list.stamp) {
        if (sameBytes(list.positions[list.tableIndex[slot]], pos)) return;
        slot = (slot + 1) & (CandidateList::tableSize - 1);
    }
    if (list.count >= CandidateList::capacity) return;  // cannot happen in a legal position
    list.tableStamp[slot] = list.stamp;
    list.tableIndex[slot] = static_cast<uint16_t>(list.count);
    list.positions[list.count] = pos;
    list.plays[list.count] = search.currentPlay;
    ++list.count;
}

}  // namespace

Position normalized(const Position& pos)
{
    Position n = pos;
    for (int p = 1; p <= 24; ++p)
        if (n.pointCount[p] == 0) n.pointOwner[p] = 0;
    return n;
}

void collectCandidates(const Position& start, Side side, int dieA, int dieB, CandidateList& out)
{
    out.count = 0;
    out.maxPips = 0;
    out.side = side;
    startTable(out);
    MoveSearch& search = out.search;
    search.source = start;
    search.hook = collectHook;
    search.hookContext = &out;
    searchBothOrders(search, side, dieA, dieB);
    if (out.maxPips == 0) out.count = 0;
}

}  // namespace kv2
