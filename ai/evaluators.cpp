#include "ai/evaluators.h"

#include "ai/lag.h"
#include "ai/neural_net.h"

namespace kv2 {

const ReplyRoll replyRolls[21] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 2},
                                  {2, 3}, {2, 4}, {2, 5}, {2, 6}, {3, 3}, {3, 4}, {3, 5},
                                  {3, 6}, {4, 4}, {4, 5}, {4, 6}, {5, 5}, {5, 6}, {6, 6}};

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
    scores.clear();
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
    PositionFeatures f;
    SideState state;
    computeFeatures(pos, Black, f, state);
    ++c.evaluations;
    if (c.options.level == 3 && f.contact == 1) return netScore(*c.nets, pos, c.options.netNormal);

    int32_t s = heuristicScore(f, state, c.blackTerms);
    if (c.options.level != 2) return s;

    c.replySearch.source = pos;
    c.replyTotal = 0;
    c.replyMinimum = 100000;
    // Replies only matter where the look-ahead is added (they are not searched in vain).
    if (!lookAheadPhase(state.phase)) return s;
    if (f.contact == 1 && !c.blackRolledDouble) {
        for (const ReplyRoll& roll : replyRolls) {
            if (roll.a == roll.b && !c.options.slowThinking) continue;
            mutaPCeuv(c, roll.a, roll.b);
            c.replyTotal += c.replyBalance;
            if (c.replyBalance < c.replyMinimum) c.replyMinimum = c.replyBalance;
        }
    }
    return s + c.replyTotal / 80 + c.replyMinimum / 80;
}

void analiza_tabla_pc(MoveSearch& search, int level, void* context)
{
    if (level < search.bestLevel) return;  // a shorter play can no longer be chosen
    EvalContext& c = *static_cast<EvalContext*>(context);
    const Position& pos = search.level[level];
    int32_t s;
    if (c.options.level < 2) {
        s = blackCandidateScore(c, pos);
    } else {
        const PositionKey key = positionKey(pos);
        if (!c.scores.find(key, s)) {
            s = blackCandidateScore(c, pos);
            c.scores.insert(key, s);
        }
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
    if (c.replySeen.seenBefore(positionKey(pos, static_cast<uint8_t>(level)))) return;
    PositionFeatures f;
    SideState state;
    computeFeatures(pos, White, f, state);
    ++c.evaluations;
    const int32_t s = heuristicScore(f, state, c.replyTerms);
    // The measure is taken once the search is over, on the position kept here.
    if (level > search.bestLevel || s > search.bestScore) c.bestReplyPosition = pos;
    applySelection(search, level, s);
}

void mutaPCeuv(EvalContext& c, int a, int b)
{
    c.replySearch.hook = analiza_tabla_euv;
    c.replySearch.hookContext = &c;
    c.replySeen.clear();
    searchBothOrders(c.replySearch, White, a, b);
    // Without a legal reply White passes, and the candidate position itself is measured.
    c.replyBalance = replyMeasure(c.replySearch.bestLevel == 0 ? c.replySearch.source : c.bestReplyPosition);
}

}  // namespace kv2
