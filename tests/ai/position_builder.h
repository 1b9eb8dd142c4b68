// Builds small hand-made positions for the evaluation tests.
#pragma once

#include <initializer_list>

#include "engine/position.h"

namespace kv2::fixtures {

struct Stack {
    int point, count;
};

inline Position makePosition(std::initializer_list<Stack> black, std::initializer_list<Stack> white,
                             int barBlack = 0, int barWhite = 0, int offBlack = 0, int offWhite = 0)
{
    Position p;
    for (const Stack& s : black) {
        p.pointCount[s.point] = static_cast<uint8_t>(s.count);
        p.pointOwner[s.point] = Black;
    }
    for (const Stack& s : white) {
        p.pointCount[s.point] = static_cast<uint8_t>(s.count);
        p.pointOwner[s.point] = White;
    }
    p.barBlack = static_cast<uint8_t>(barBlack);
    p.barWhite = static_cast<uint8_t>(barWhite);
    p.offBlack = static_cast<uint8_t>(offBlack);
    p.offWhite = static_cast<uint8_t>(offWhite);
    return p;
}

}  // namespace kv2::fixtures
