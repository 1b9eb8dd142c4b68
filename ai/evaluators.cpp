#include "ai/evaluators.h"

#include <cstring>

#include "ai/lag.h"
#include "ai/neural_net.h"

namespace kv2 {

const ReplyRoll replyRolls[21] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 2},
                                  {2, 3}, {2, 4}, {2, 5}, {2, 6}, {3, 3}, {3, 4}, {3, 5},
                                  {3, 6}, {4, 4}, {4, 5}, {4, 6}, {5, 5}, {5, 6}, {6, 6}};

// --- ScoreCache ---

ScoreCache::ScoreCache() : entries_(new Entry[size]())
{
    for (int i = 0; i < size; ++i) entries_[i].stamp = 0;
}

bool ScoreCache::Key::operator==(const Key& o) const
{
    return std::memcmp(this, &o, sizeof(Key)) == 0;
}

ScoreCache::Key ScoreCache::keyOf(const Position& pos)
{
    Key k;
    for (int p = 1; p <= 24; ++p) {
        const int n = pos.pointCount[p];
        k.points[p - 1] = static_cast<int8_t>(n == 0 ? 0 : pos.pointOwner[p] == Black ? n : -n);
    }
    k.bars[0] = pos.barBlack;
    k.bars[1] = pos.barWhite;
    k.offs[0] = pos.offBlack;
    k.offs[1] = pos.offWhite;
    return k;
}

uint32_t ScoreCache::hashOf(const Key& key)
{
    static_assert(sizeof(Key) == 28, "the key is hashed as 28 bytes");
    uint64_t w[4] = {};
    std::memcpy(w, &key, sizeof(Key));
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint64_t x : w) {
        h ^= x;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    return static_cast<uint32_t>(h);
}

bool ScoreCache::find(const Position& pos, int32_t& score) const
{
    const Key key = keyOf(pos);
    for (uint32_t i = hashOf(key) & (size - 1);; i = (i + 1) & (size - 1)) {
        const Entry& e = entries_[i];
        if (e.stamp != stamp_) return false;
        if (e.key == key) {
            score = e.score;
            return true;
        }
    }
}

void ScoreCache::store(const Position& pos, int32_t score)
{
    if (stored_ >= size * 3 / 4) return;  // full enough: later positions are simply recomputed
    const Key key = keyOf(pos);
    uint32_t i = hashOf(key) & (size - 1);
    while (entries_[i].stamp == stamp_) {
        if (entries_[i].key == key) return;
        i = (i + 1) & (size - 1);
    }
    entries_[i].key = key;
    entries_[i].score = score;
    entries_[i].stamp = stamp_;
    ++stored_;
}

// --- EvalContext ---

void EvalContext::prepare(const EvalOptions& opts, uint8_t lagBlack, uint8_t lagWhite, uint16_t pipW,
                          uint16_t pipB, int dieA, int dieB)
{
    options = opts;
    lagClassBlack = lagBlack;
    lagClassWhite = lagWhite;
    pipWhite = pipW;
    pipBlack = pipB;
    blackRolledDouble = dieA == dieB;
    blackTerms = blackTermSettings(lagBlack, pipW, pipB, opts);
    whiteTerms = whiteTermSettings(lagWhite, pipW, pipB, opts);
    replyTerms = replyTermSettings();
    replySearch.hook = analiza_tabla_euv;
    replySearch.hookContext = this;
    cache.clear();
}

// --- Scores ---

namespace {

inline bool lookAheadPhase(Phase phase)
{
    return phase == PhaseNormal || phase == PhaseOnBar || phase == PhaseBackChecker;
}

}  // namespace

int32_t blackCandidateScore(EvalContext& c, const Position& pos)
{
    const SideView view = makeSideView(pos, Black);
    PositionFeatures f;
    computeFeatures(view, f);
    ++c.evaluations;
    if (c.options.level == 3 && f.contact == 1) return netScore(*c.nets, pos, c.options.netNormal);

    int32_t s = heuristicScore(view, f, c.blackTerms);
    if (c.options.level != 2) return s;

    c.replySearch.source = pos;
    c.replyTotal = 0;
    c.replyMinimum = 100000;
    if (f.contact == 1 && !c.blackRolledDouble) {
        for (const ReplyRoll& roll : replyRolls) {
            if (roll.a == roll.b && !c.options.slowThinking) continue;
            mutaPCeuv(c, roll.a, roll.b);
            c.replyTotal += c.replyBalance;
            if (c.replyBalance < c.replyMinimum) c.replyMinimum = c.replyBalance;
        }
    }
    if (lookAheadPhase(ownPhase(view, f))) s += c.replyTotal / 80 + c.replyMinimum / 80;
    return s;
}

void analiza_tabla_pc(MoveSearch& search, int level, void* context)
{
    if (level < search.bestLevel) return;  // a shorter play can no longer be chosen
    EvalContext& c = *static_cast<EvalContext*>(context);
    const Position& pos = search.level[level];
    int32_t s;
    if (c.options.level < 2) {
        s = blackCandidateScore(c, pos);
    } else if (!c.cache.find(pos, s)) {
        s = blackCandidateScore(c, pos);
        c.cache.store(pos, s);
    }
    applySelection(search, level, s);
}

void analiza_tabla_eu(MoveSearch& search, int level, void* context)
{
    if (level < search.bestLevel) return;
    EvalContext& c = *static_cast<EvalContext*>(context);
    ++c.evaluations;
    applySelection(search, level, heuristicScore(search.level[level], White, c.whiteTerms));
}

void analiza_tabla_euv(MoveSearch& search, int level, void* context)
{
    if (level < search.bestLevel) return;
    EvalContext& c = *static_cast<EvalContext*>(context);
    const Position& pos = search.level[level];
    const SideView view = makeSideView(pos, White);
    PositionFeatures f;
    computeFeatures(view, f);
    ++c.evaluations;
    const int32_t s = heuristicScore(view, f, c.replyTerms);
    // The measure is taken once the search is over, on the position kept here.
    if (level > search.bestLevel || s > search.bestScore) c.bestReplyPosition = pos;
    applySelection(search, level, s);
}

void mutaPCeuv(EvalContext& c, int a, int b)
{
    c.replySearch.hook = analiza_tabla_euv;
    c.replySearch.hookContext = &c;
    searchBothOrders(c.replySearch, White, a, b);
    // Without a legal reply White passes, and the candidate position itself is measured.
    c.replyBalance = replyMeasure(c.replySearch.bestLevel == 0 ? c.replySearch.source : c.bestReplyPosition);
}

}  // namespace kv2
