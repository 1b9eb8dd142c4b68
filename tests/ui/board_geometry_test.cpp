// The board's geometry: which triangle shows a logical point (mirrored by
// SIDE), and which triangle a press at a window pixel selects.
#include "ui/board_geometry.h"

#include <gtest/gtest.h>

namespace kv2::geometry {
namespace {

TEST(TriangleOfPoint, MirrorsWithTheHomeBoardAndIsItsOwnInverse)
{
    for (bool right : {true, false})
        for (int p = 1; p <= 24; ++p)
            EXPECT_EQ(pointOfTriangle(right, triangleOfPoint(right, p)), p) << "homeRight " << right;
    for (int p = 1; p <= 24; ++p) EXPECT_EQ(triangleOfPoint(false, p), p);
    // Home board on the right: White's start point 1 on the top right triangle.
    EXPECT_EQ(triangleOfPoint(true, 1), 12);
    EXPECT_EQ(triangleOfPoint(true, 12), 1);
    EXPECT_EQ(triangleOfPoint(true, 13), 24);
    EXPECT_EQ(triangleOfPoint(true, 24), 13);
    // No point, no triangle: a press beside the triangles stays no point.
    EXPECT_EQ(pointOfTriangle(true, 0), 0);
    EXPECT_EQ(triangleOfPoint(false, 25), 0);
}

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
