#include "ai/computer_player.h"

#include "ai/cube_decisions.h"
#include "ai/lag.h"
#include "ai/opening_book.h"

namespace kv2 {

AiOpponent::AiOpponent(const NeuralNets& nets)
{
    context_.nets = &nets;
}

Play AiOpponent::choosePlay(const ChoiceRequest& r, RandomSource& random)
{
    lastFromBook_ = false;
    if (r.dieA < 1 || r.dieA > 6 || r.dieB < 1 || r.dieB > 6) return Play();

    const Side side = r.side;
    lastLagClass_ = classifyLag(side, r.live);
    context_.prepare(r.options, side == Black ? lastLagClass_ : 0, side == White ? lastLagClass_ : 0,
                     r.pipWhite, r.pipBlack, r.dieA, r.dieB);

    const bool firstRollOfStarter =
        side == Black ? r.turnsBlack == 1 && r.turnsWhite == 0 : r.turnsBlack == 0 && r.turnsWhite == 1;
    if (firstRollOfStarter) {
        const Play book = openingBook(side, r.dieA, r.dieB, random);
        // The book assumes the starting position; anything else is searched.
        Position check = r.snapshot;
        if (book.playSum() > 0 && applyPlay(check, side, book)) {
            lastFromBook_ = true;
            return book;
        }
    }

    mainSearch_.source = r.snapshot;
    mainSearch_.hook = side == Black ? analiza_tabla_pc : analiza_tabla_eu;
    mainSearch_.hookContext = &context_;
    searchBothOrders(mainSearch_, side, r.dieA, r.dieB);

    if (mainSearch_.maxPipsPlay.playSum() == 0) return Play();
    // When only one die can be played it must be the higher one: the best
    // single move gives way to the first move found that uses the most pips.
    if (mainSearch_.bestPlay.playSum() < mainSearch_.maxPipsPlay.playSum()) return mainSearch_.maxPipsPlay;
    return mainSearch_.bestPlay;
}

int32_t AiOpponent::cubeBalance(const Position& live)
{
    return kv2::cubeBalance(live);
}

}  // namespace kv2
