#include "ui/board_geometry.h"

namespace kv2::geometry {

int cetriu(int x, int y)
{
    bool top = y >= 30 && y <= 294;
    bool bottom = y >= 306 && y <= 569;
    if (!top && !bottom) return 0;
    if (x >= 51 && x <= 368) {
        int c = (x - 51) / 53;
        return top ? c + 1 : 24 - c;
    }
    if (x >= 431 && x <= 748) {
        int c = (x - 431) / 53;
        return top ? c + 7 : 18 - c;
    }
    return 0;
}

}  // namespace kv2::geometry
