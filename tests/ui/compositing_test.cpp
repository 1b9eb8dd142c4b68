// Pixel tests of the compositing formulas on one-row fixtures. Every expected
// value was worked out by hand from the integer formulas (truncating
// divisions and shifts), so an off-by-one in a rounding shows up here.
#include "ui/compositing.h"

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

using namespace kv2::compositing;

namespace {

QImage rowImage(const std::vector<QRgb>& pixels)
{
    QImage image(int(pixels.size()), 1, QImage::Format_RGB32);
    for (int x = 0; x < int(pixels.size()); ++x) image.setPixel(x, 0, pixels[x]);
    return image;
}

QImage fill(int n, QRgb c)
{
    return rowImage(std::vector<QRgb>(n, c));
}

void expectPixel(const QImage& image, int x, QRgb expected)
{
    const QRgb got = image.pixel(x, 0);
    EXPECT_EQ(qRed(got), qRed(expected)) << "red at x=" << x;
    EXPECT_EQ(qGreen(got), qGreen(expected)) << "green at x=" << x;
    EXPECT_EQ(qBlue(got), qBlue(expected)) << "blue at x=" << x;
}

const QRgb kBoard = qRgb(200, 150, 100);
const QRgb kWhite = qRgb(255, 255, 255);

}  // namespace

TEST(CheckerCompositing, FinalPictureCases)
{
    // x=0: white skin on an edge pixel with shadow strength 100 -> shadow on the board
    //      factor 17850 + 30*155 = 22500: 200*225>>8 = 175, 150*225>>8 = 131, 100*225>>8 = 87
    // x=1: white skin, interior mask -> pure white (transparent)
    // x=2: dark skin on a rim pixel (blue 128, no shadow): blend then shade by 255/256
    //      (128*40 + 127*200)>>8 = 119 -> 119*255>>8 = 118; 94 -> 93; 69 -> 68
    // x=3: dark skin, interior -> the skin itself
    // x=4: mask with green above 0 is never an edge, even with blue and red set
    const QImage skin = rowImage({kWhite, kWhite, qRgb(40, 40, 40), qRgb(40, 40, 40), qRgb(10, 20, 30)});
    const QImage mask =
        rowImage({qRgb(100, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 128), qRgb(0, 0, 0), qRgb(255, 1, 255)});
    const QImage out = finalChecker(skin, mask, fill(5, kBoard));
    expectPixel(out, 0, qRgb(175, 131, 87));
    expectPixel(out, 1, kWhite);
    expectPixel(out, 2, qRgb(118, 93, 68));
    expectPixel(out, 3, qRgb(40, 40, 40));
    expectPixel(out, 4, qRgb(10, 20, 30));
}

TEST(CheckerCompositing, FullShadowAndFullRim)
{
    // Shadow strength 255 scales by 17850/100 = 178.5 -> v*17850/100 truncated, then >>8.
    // 200*17850/100 = 35700 >> 8 = 139; 150 -> 26775 >> 8 = 104; 100 -> 17850 >> 8 = 69.
    // A rim of opacity 255 with shadow 255 over the skin (90,60,30):
    // (255*90 + 0)>>8 = 89 -> 89*17850/100 = 15886 >> 8 = 62; 59 -> 10531 >> 8 = 41; 29 -> 5176 >> 8 = 20.
    const QImage skin = rowImage({kWhite, qRgb(90, 60, 30)});
    const QImage mask = rowImage({qRgb(255, 0, 0), qRgb(255, 0, 255)});
    const QImage out = finalChecker(skin, mask, fill(2, kBoard));
    expectPixel(out, 0, qRgb(139, 104, 69));
    expectPixel(out, 1, qRgb(62, 41, 20));
}

TEST(CheckerCompositing, GhostStepBlendsOnlyTheDisc)
{
    // Disc: (127*40 + 128*200)>>8 = 119, (5080 + 19200)>>8 = 94, (5080 + 12800)>>8 = 69.
    // Edge and outside pixels keep the board.
    const QImage skin = rowImage({qRgb(40, 40, 40), qRgb(40, 40, 40), kWhite});
    const QImage mask = rowImage({qRgb(0, 0, 0), qRgb(0, 0, 200), qRgb(0, 0, 0)});
    const QImage out = ghostChecker(skin, mask, fill(3, kBoard));
    expectPixel(out, 0, qRgb(119, 94, 69));
    expectPixel(out, 1, kBoard);
    expectPixel(out, 2, kBoard);
}

TEST(CheckerCompositing, FadeOutFrame)
{
    // (45*200 + 55*100)/100 = 145, (6750 + 2750)/100 = 95, (4500 + 0)/100 = 45; white shows the board.
    const QImage current = rowImage({qRgb(100, 50, 0), kWhite, qRgb(255, 255, 254)});
    const QImage out = fadeChecker(current, fill(3, kBoard));
    expectPixel(out, 0, qRgb(145, 95, 45));
    expectPixel(out, 1, kBoard);
    // Almost white is not white: (9000 + 14025)/100 = 230, (6750 + 14025)/100 = 207, (4500 + 13970)/100 = 184
    expectPixel(out, 2, qRgb(230, 207, 184));
}

TEST(DieCompositing, OutlineShadowAndBody)
{
    const QRgb grey = qRgb(100, 100, 100);
    // x=0: outline (mask black) under a coloured face: (4*100 + 6*250)/10 = 190, (400+1440)/10 = 184,
    // (400+60)/10 = 46 x=1: shadow (pure blue 200) under a white face: board * 310 >> 9
    //      100*310>>9 = 60, 150*310>>9 = 90, 200*310>>9 = 121 (board (100,150,200) here)
    // x=2: shadow under a coloured face: the face darkened, 20*310>>9 = 12, 24, 36
    // x=3: body (mask white): the face, even a white one (transparent)
    // x=4: body under a coloured face
    // x=5: outside (mask black, face white): the board copy stays
    const QImage face =
        rowImage({qRgb(250, 240, 10), kWhite, qRgb(20, 40, 60), kWhite, qRgb(200, 10, 10), kWhite});
    const QImage mask =
        rowImage({qRgb(0, 0, 0), qRgb(0, 0, 200), qRgb(0, 0, 200), kWhite, kWhite, qRgb(0, 0, 0)});
    const QImage board = rowImage({grey, qRgb(100, 150, 200), grey, grey, grey, grey});
    const QImage out = composeDie(face, mask, board);
    expectPixel(out, 0, qRgb(190, 184, 46));
    expectPixel(out, 1, qRgb(60, 90, 121));
    expectPixel(out, 2, qRgb(12, 24, 36));
    expectPixel(out, 3, kWhite);
    expectPixel(out, 4, qRgb(200, 10, 10));
    expectPixel(out, 5, grey);
}

TEST(DieCompositing, DimmingTwiceKeepsFullChannels)
{
    QImage die = rowImage({qRgb(200, 255, 100), kWhite, qRgb(1, 2, 0)});
    dimDie(die);
    expectPixel(die, 0, qRgb(170, 255, 85));
    dimDie(die);
    // 170*85/100 = 144, 85*85/100 = 72: about 72 % of the start
    expectPixel(die, 0, qRgb(144, 255, 72));
    expectPixel(die, 1, kWhite);
    // Small channels reach 0: (1, 2, 0) -> (0, 1, 0) -> (0, 0, 0)
    expectPixel(die, 2, qRgb(0, 0, 0));
}

TEST(PanelCompositing, BlackTemplatePixelsShadeTheBoard)
{
    // 200*91>>8 = 71, 100*91>>8 = 35, 50*91>>8 = 17; other template pixels pass through, red included.
    const QImage tmpl = rowImage({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(30, 40, 50), qRgb(1, 0, 0)});
    const QImage board = fill(4, qRgb(200, 100, 50));
    const QImage out = composePanel(tmpl, board);
    expectPixel(out, 0, qRgb(71, 35, 17));
    expectPixel(out, 1, qRgb(255, 0, 0));
    expectPixel(out, 2, qRgb(30, 40, 50));
    expectPixel(out, 3, qRgb(1, 0, 0));
}

TEST(Transparency, BottomLeftColourIsKeyedOut)
{
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(9, 9, 9));
    picture.setPixel(1, 0, qRgb(255, 0, 0));
    picture.setPixel(0, 1, qRgb(255, 0, 0));  // bottom-left: the key
    picture.setPixel(1, 1, qRgb(255, 0, 1));
    const QImage keyed = keyedTransparent(picture);
    EXPECT_EQ(qAlpha(keyed.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(keyed.pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(keyed.pixel(0, 1)), 0);
    EXPECT_EQ(qAlpha(keyed.pixel(1, 1)), 255);
}

TEST(CheckerCompositing, AcceptsRgb888Pictures)
{
    // Pictures loaded from files may come in another format: the result is the same.
    QImage skin = rowImage({qRgb(40, 40, 40)}).convertToFormat(QImage::Format_RGB888);
    QImage mask = rowImage({qRgb(0, 0, 128)}).convertToFormat(QImage::Format_RGB888);
    const QImage out = finalChecker(skin, mask, fill(1, kBoard).convertToFormat(QImage::Format_RGB888));
    expectPixel(out, 0, qRgb(118, 93, 68));
}
