// Pixel compositing of the board's small pictures: checkers, dice and the
// message panel background. Pure functions over QImage in Format_RGB32, all
// integer arithmetic with the truncations of the formulas below, so the same
// inputs always give the same bytes. Inputs of one call have equal sizes
// (51x51 for checkers and dice, 360x210 for the panel); images in another
// format are converted first.
#pragma once

#include <QImage>
#include <QRgb>

namespace kv2::compositing {

constexpr int kPictureSize = 51;
constexpr QRgb kPureWhite = 0xffffffffu;

inline bool isPureWhite(QRgb c)
{
    return (c & 0xffffffu) == 0xffffffu;
}
inline bool isPureBlack(QRgb c)
{
    return (c & 0xffffffu) == 0;
}
// An edge pixel of the checker mask: blue (rim opacity) or red (shadow
// strength) above 0 and green at 0.
inline bool isEdge(QRgb m)
{
    return (qBlue(m) > 0 || qRed(m) > 0) && qGreen(m) == 0;
}
// The drop shadow of a checker: v * (17850 + 30 * (255 - shadow)) / 100 >> 8.
inline int shade(int v, int maskRed)
{
    return (v * (17850 + 30 * (255 - maskRed)) / 100) >> 8;
}

// The half-transparent first frame of a checker fading in: inside the disc
// (skin not white, mask not edge) (127*S + 128*B) >> 8, elsewhere B.
QImage ghostChecker(const QImage& skin, const QImage& mask, const QImage& background);

// The finished checker: skin inside, anti-aliased rim with shadow on the edge,
// the shadow alone on the board, pure white (transparent) outside.
QImage finalChecker(const QImage& skin, const QImage& mask, const QImage& background);

// One fade-out frame: white pixels show the background, the rest
// (45*background + 55*current) / 100.
QImage fadeChecker(const QImage& current, const QImage& background);

// A die face over the board copy B with the die mask (white body, black
// outline, pure blue drop shadow).
QImage composeDie(const QImage& face, const QImage& dieMask, const QImage& background);

// Darkens a shown die in place: every channel below 255 becomes v*85/100.
void dimDie(QImage& die);

// The message panel background: template pixels except pure black, which
// show the board at about 36 % brightness (board * 91 >> 8).
QImage composePanel(const QImage& panelTemplate, const QImage& board);

// A copy of `picture` with alpha 0 wherever the colour equals its bottom-left
// pixel: how a transparent picture element is drawn.
QImage keyedTransparent(const QImage& picture);

}  // namespace kv2::compositing
