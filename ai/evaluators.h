// The evaluation hooks of the computer's searches and the level-2 look-ahead.
//
// analiza_tabla_pc scores Black's candidates (by optLevel: heuristics, the
// heuristics plus White's best reply over the reply rolls, or the net while in
// contact); analiza_tabla_eu scores White's candidates for the MOVE command;
// analiza_tabla_euv scores White's replies inside the look-ahead. Each is an
// EvalHook of the enumeration and ends with the selection rule.
//
// A candidate's score depends only on its position and on the settings fixed
// for the whole decision. So a candidate that cannot win the selection (fewer
// moves than the best so far) is not scored; Black's level-2/3 scores are
// remembered per position for the decision; and a reply position met again at
// the same level of one reply search is skipped (its earlier, equal score
// already took part in the selection). None of this changes any choice.
#pragma once

#include <cstdint>
#include <memory>

#include "ai/heuristics.h"
#include "ai/position_table.h"
#include "engine/computer.h"
#include "engine/movegen.h"

namespace kv2 {

struct NeuralNets;

// The 21 distinct rolls (a <= b): 1-1, 1-2, ..., 1-6, 2-2, ..., 6-6.
struct ReplyRoll {
    uint8_t a, b;
};
extern const ReplyRoll replyRolls[21];

// Everything the hooks read: fixed for one decision, plus the reply workspace.
struct EvalContext {
    const NeuralNets* nets = nullptr;
    EvalOptions options;
    uint8_t lagClassBlack = 0, lagClassWhite = 0;
    uint16_t pipWhite = 0, pipBlack = 0;
    bool blackRolledDouble = false;  // snapDieA = snapDieB: no replies are searched
    TermSettings blackTerms, whiteTerms, replyTerms;

    // Level-2 look-ahead (replySearch.source is the reply source).
    MoveSearch replySearch;
    Position bestReplyPosition;  // the position after the best reply so far
    int32_t replyBalance = 0, replyTotal = 0, replyMinimum = 0;

    PositionTable<4096> scores;     // Black's level-2/3 scores by candidate position
    PositionTable<4096> replySeen;  // (position, level) pairs scored in the current reply search
    uint64_t evaluations = 0;       // positions scored (heuristic or net), replies included

    // Sets the per-decision values (lag classes are the caller's, from the live board).
    void prepare(const EvalOptions& opts, uint8_t lagBlack, uint8_t lagWhite, uint16_t pipW, uint16_t pipB,
                 int dieA, int dieB);
};

void analiza_tabla_pc(MoveSearch& search, int level, void* context);
void analiza_tabla_eu(MoveSearch& search, int level, void* context);
void analiza_tabla_euv(MoveSearch& search, int level, void* context);

// mutaPCeuv: White's best reply to the roll (a, b) from context.replySearch.source;
// leaves its measure in replyBalance. A roll White cannot play at all leaves
// the measure of the unchanged position.
void mutaPCeuv(EvalContext& context, int a, int b);

// Black's score of one candidate position by optLevel (what analiza_tabla_pc
// selects with; uncached). Counts one evaluation, plus those of the replies.
int32_t blackCandidateScore(EvalContext& context, const Position& candidate);

}  // namespace kv2
