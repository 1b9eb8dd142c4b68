// The computer's choice of a play for one roll (its own turn as Black, or the
// MOVE command for White), and its cube measure.
//
// A decision reads only its ChoiceRequest: lag class from the live board, the
// search from the turn snapshot, the opening book on the first roll of the
// side that began. The workspaces (main search, reply search, score cache)
// are members reused by every decision, so a decision allocates nothing. The
// nets are borrowed and must outlive the opponent.
#pragma once

#include <cstdint>

#include "ai/evaluators.h"
#include "engine/computer.h"
#include "engine/movegen.h"

namespace kv2 {

struct NeuralNets;

class AiOpponent : public ComputerOpponent {
public:
    explicit AiOpponent(const NeuralNets& nets);
    AiOpponent(const AiOpponent&) = delete;
    AiOpponent& operator=(const AiOpponent&) = delete;

    Play choosePlay(const ChoiceRequest& request, RandomSource& random) override;
    int32_t cubeBalance(const Position& live) override;

    // Positions scored since construction (heuristic or net, replies included).
    uint64_t evaluations() const { return context_.evaluations; }
    // The lag class computed for the last decision's side.
    uint8_t lastLagClass() const { return lastLagClass_; }
    // True when the last decision came from the opening book.
    bool lastFromBook() const { return lastFromBook_; }

private:
    EvalContext context_;
    MoveSearch mainSearch_;
    uint8_t lastLagClass_ = 0;
    bool lastFromBook_ = false;
};

}  // namespace kv2
