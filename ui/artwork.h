// Every picture the board, the message panel and the menu panel draw, loaded
// once from the compiled-in resources. A picture that is missing from the
// resources is replaced by a plain one drawn here with the same size and the
// same mask colour conventions, so the game stays playable.
#pragma once

#include <QImage>

namespace kv2 {

struct Artwork {
    QImage boardClassic, boardModern;      // 800x600
    QImage whiteSkin[4], blackSkin[4];     // [colourSet 1..3], 51x51, pure white outside
    QImage checkerMask;                    // 51x51: black disc, blue rim opacity, red shadow
    QImage dieFace[7];                     // [0] "?", [1..6], 51x51
    QImage dieMask;                        // white body, black outline, pure blue shadow
    QImage cubeClassic[7], cubeModern[7];  // [1..6] = faces 2, 4, 8, 16, 32, 64
    QImage marker;                         // 5x5
    QImage panelTemplate;                  // 360x210, pure red outside, black shadow
    QImage icons[5];                       // 90x109, kinds 0..4
    QImage lamps[4];                       // 14x14
    QImage menuBackground;                 // 49x600
    QImage menuHover, menuPressed;         // 45x21
    QImage menuSeparator;                  // 40x20
    QImage menuLogo;                       // 41x41

    // Index into cubeClassic / cubeModern for a cube value: 1 and 64 show the 64 face.
    static int cubeFace(int value);

    static const Artwork& instance();
    static Artwork load();
};

}  // namespace kv2
