// The pixel hit test of the board: which triangle a press at a window pixel selects.
#include "ui/board_geometry.h"

#include <gtest/gtest.h>

namespace kv2::geometry {
namespace {

TEST(Cetriu, PixelTable)
{
    struct Case {
        int x, y, triangle;
    };
    const Case cases[] = {
        {51, 30, 1},    {103, 100, 1},  {104, 100, 2},  {368, 294, 6},  {369, 100, 0},
        {400, 100, 0},  {431, 30, 7},   {748, 294, 12}, {749, 100, 0},  {51, 306, 24},
        {368, 569, 19}, {431, 306, 18}, {748, 569, 13}, {200, 300, 0},  {200, 29, 0},
        {200, 570, 0},  {50, 100, 0},   {483, 400, 18}, {484, 400, 17},
    };
    for (const Case& c : cases) EXPECT_EQ(cetriu(c.x, c.y), c.triangle) << c.x << "," << c.y;
}

}  // namespace
}  // namespace kv2::geometry
