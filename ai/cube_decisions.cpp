#include "ai/cube_decisions.h"

#include "ai/lag.h"

namespace kv2 {

int32_t cubeBalance(const Position& live)
{
    return positionLag(Black, live) - positionLag(White, live) + trapBonusAgainstBlack(live);
}

bool blackTakesDouble(int32_t balance, bool alwaysAccept)
{
    return alwaysAccept || balance < 100;
}

bool blackOffersDouble(int32_t balance, unsigned turnsWhite, unsigned turnsBlack)
{
    return balance >= -20 && balance <= 20 && turnsWhite >= 3 && turnsBlack >= 3;
}

}  // namespace kv2
