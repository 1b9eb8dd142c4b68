// Which checker picture stands where: the board's record of its 15 pictures
// a colour, kept in step with the moves the engine reports, so a press on a
// picture finds its point. A new checker takes the lowest free picture of its
// colour; a stack gives up its top one, the bar its last arrival.
#pragma once

#include <cstdint>

#include "engine/position.h"

namespace kv2 {

class PictureBook {
public:
    // Checkers of either side on point p (the side is owner(p)).
    int height(int p) const { return p >= 1 && p <= 24 ? count_[p] : 0; }
    Side owner(int p) const { return owner_[p]; }
    int barCount(Side side) const { return barCount_[side]; }

    // Picture number 1..15 of the checker at height h on point p, or 0.
    int pictureOn(int p, int h) const
    {
        return p >= 1 && p <= 24 && h >= 1 && h <= count_[p] ? pointPictures_[p][h] : 0;
    }
    // Picture of the checker that arrived n-th among those on the side's bar, or 0.
    int pictureOnBar(Side side, int n) const
    {
        return n >= 1 && n <= barCount_[side] ? barPictures_[side][n] : 0;
    }
    // The point whose stack holds that picture of the side, 0 when it stands
    // on the bar or nowhere.
    int pointOf(Side side, int picture) const
    {
        if (picture < 1 || picture > 15) return 0;
        for (int p = 1; p <= 24; ++p) {
            if (count_[p] == 0 || owner_[p] != side) continue;
            for (int h = 1; h <= count_[p]; ++h)
                if (pointPictures_[p][h] == picture) return p;
        }
        return 0;
    }

    // A checker of the side arrives on p; its picture, 0 when all 15 are in use.
    int push(Side side, int p)
    {
        const int picture = take(side);
        if (picture == 0) return 0;
        owner_[p] = side;
        pointPictures_[p][++count_[p]] = static_cast<uint8_t>(picture);
        return picture;
    }
    // The top checker of p leaves; its picture, 0 when p is empty.
    int pop(int p)
    {
        if (count_[p] == 0) return 0;
        const int picture = pointPictures_[p][count_[p]];
        pointPictures_[p][count_[p]--] = 0;
        inUse_[owner_[p]][picture] = false;
        return picture;
    }
    int pushBar(Side side)
    {
        const int picture = take(side);
        if (picture == 0) return 0;
        barPictures_[side][++barCount_[side]] = static_cast<uint8_t>(picture);
        return picture;
    }
    int popBar(Side side)
    {
        if (barCount_[side] == 0) return 0;
        const int picture = barPictures_[side][barCount_[side]];
        barPictures_[side][barCount_[side]--] = 0;
        inUse_[side][picture] = false;
        return picture;
    }

private:
    int take(Side side)
    {
        for (int s = 1; s <= 15; ++s) {
            if (!inUse_[side][s]) {
                inUse_[side][s] = true;
                return s;
            }
        }
        return 0;
    }

    uint8_t count_[25] = {};
    Side owner_[25] = {};
    uint8_t pointPictures_[25][16] = {};  // [point][height 1..15]
    uint8_t barCount_[2] = {};
    uint8_t barPictures_[2][16] = {};  // [side][1..15] in arrival order
    bool inUse_[2][16] = {};
};

}  // namespace kv2
