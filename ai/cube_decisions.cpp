#include "ai/cube_decisions.h"

#include "ai/lag.h"

namespace kv2 {

int32_t cubeBalance(const Position& live)
{
    return positionLag(Black, live) - positionLag(White, live) + trapBonusAgainstBlack(live);
}

}  // namespace kv2
