#include "ui/compositing.h"

namespace kv2::compositing {

namespace {

QImage asRgb32(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

inline const QRgb* row(const QImage& image, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}
inline QRgb* row(QImage& image, int y)
{
    return reinterpret_cast<QRgb*>(image.scanLine(y));
}

}  // namespace

QImage ghostChecker(const QImage& skinIn, const QImage& maskIn, const QImage& backgroundIn)
{
    const QImage skin = asRgb32(skinIn), mask = asRgb32(maskIn);
    QImage out = asRgb32(backgroundIn).copy();
    const int w = out.width(), h = out.height();
    for (int y = 0; y < h; ++y) {
        const QRgb* s = row(skin, y);
        const QRgb* m = row(mask, y);
        QRgb* o = row(out, y);
        for (int x = 0; x < w; ++x) {
            if (isPureWhite(s[x]) || isEdge(m[x])) continue;
            const QRgb b = o[x];
            o[x] = qRgb((127 * qRed(s[x]) + 128 * qRed(b)) >> 8, (127 * qGreen(s[x]) + 128 * qGreen(b)) >> 8,
                        (127 * qBlue(s[x]) + 128 * qBlue(b)) >> 8);
        }
    }
    return out;
}

QImage finalChecker(const QImage& skinIn, const QImage& maskIn, const QImage& backgroundIn)
{
    const QImage skin = asRgb32(skinIn), mask = asRgb32(maskIn), background = asRgb32(backgroundIn);
    QImage out(background.size(), QImage::Format_RGB32);
    const int w = out.width(), h = out.height();
    for (int y = 0; y < h; ++y) {
        const QRgb* s = row(skin, y);
        const QRgb* m = row(mask, y);
        const QRgb* b = row(background, y);
        QRgb* o = row(out, y);
        for (int x = 0; x < w; ++x) {
            const bool white = isPureWhite(s[x]);
            const bool edge = isEdge(m[x]);
            const int shadow = qRed(m[x]);
            if (white && edge) {
                o[x] =
                    qRgb(shade(qRed(b[x]), shadow), shade(qGreen(b[x]), shadow), shade(qBlue(b[x]), shadow));
            } else if (white) {
                o[x] = kPureWhite;
            } else if (edge) {
                const int a = qBlue(m[x]);
                const int r = (a * qRed(s[x]) + (255 - a) * qRed(b[x])) >> 8;
                const int g = (a * qGreen(s[x]) + (255 - a) * qGreen(b[x])) >> 8;
                const int bl = (a * qBlue(s[x]) + (255 - a) * qBlue(b[x])) >> 8;
                o[x] = qRgb(shade(r, shadow), shade(g, shadow), shade(bl, shadow));
            } else {
                o[x] = s[x] | 0xff000000u;
            }
        }
    }
    return out;
}

QImage fadeChecker(const QImage& currentIn, const QImage& backgroundIn)
{
    const QImage background = asRgb32(backgroundIn);
    QImage out = asRgb32(currentIn).copy();
    const int w = out.width(), h = out.height();
    for (int y = 0; y < h; ++y) {
        const QRgb* b = row(background, y);
        QRgb* o = row(out, y);
        for (int x = 0; x < w; ++x) {
            if (isPureWhite(o[x])) {
                o[x] = b[x] | 0xff000000u;
            } else {
                o[x] = qRgb((45 * qRed(b[x]) + 55 * qRed(o[x])) / 100,
                            (45 * qGreen(b[x]) + 55 * qGreen(o[x])) / 100,
                            (45 * qBlue(b[x]) + 55 * qBlue(o[x])) / 100);
            }
        }
    }
    return out;
}

QImage composeDie(const QImage& faceIn, const QImage& maskIn, const QImage& backgroundIn)
{
    const QImage face = asRgb32(faceIn), mask = asRgb32(maskIn);
    QImage out = asRgb32(backgroundIn).copy();
    const int w = out.width(), h = out.height();
    for (int y = 0; y < h; ++y) {
        const QRgb* f = row(face, y);
        const QRgb* m = row(mask, y);
        QRgb* o = row(out, y);
        for (int x = 0; x < w; ++x) {
            int r = qRed(o[x]), g = qGreen(o[x]), b = qBlue(o[x]);
            if (!isPureWhite(f[x])) {
                if (!isPureBlack(m[x])) {
                    r = qRed(f[x]), g = qGreen(f[x]), b = qBlue(f[x]);
                } else {  // the outline lets a little of the board through
                    r = (4 * r + 6 * qRed(f[x])) / 10;
                    g = (4 * g + 6 * qGreen(f[x])) / 10;
                    b = (4 * b + 6 * qBlue(f[x])) / 10;
                }
            }
            const int mb = qBlue(m[x]);
            if (mb > 0 && qRed(m[x]) == 0 && qGreen(m[x]) == 0) {  // drop shadow
                r = (r * (510 - mb)) >> 9;
                g = (g * (510 - mb)) >> 9;
                b = (b * (510 - mb)) >> 9;
            } else if (mb > 0) {  // the body
                r = qRed(f[x]), g = qGreen(f[x]), b = qBlue(f[x]);
            }
            o[x] = qRgb(r, g, b);
        }
    }
    return out;
}

void dimDie(QImage& die)
{
    if (die.format() != QImage::Format_RGB32) die = die.convertToFormat(QImage::Format_RGB32);
    auto dim = [](int v) { return v < 255 ? v * 85 / 100 : v; };
    const int w = die.width(), h = die.height();
    for (int y = 0; y < h; ++y) {
        QRgb* o = row(die, y);
        for (int x = 0; x < w; ++x) o[x] = qRgb(dim(qRed(o[x])), dim(qGreen(o[x])), dim(qBlue(o[x])));
    }
}

QImage composePanel(const QImage& templateIn, const QImage& boardIn)
{
    const QImage board = asRgb32(boardIn);
    QImage out = asRgb32(templateIn).copy();
    const int w = out.width(), h = out.height();
    for (int y = 0; y < h; ++y) {
        const QRgb* b = row(board, y);
        QRgb* o = row(out, y);
        for (int x = 0; x < w; ++x) {
            if (isPureBlack(o[x]))
                o[x] = qRgb((qRed(b[x]) * 91) >> 8, (qGreen(b[x]) * 91) >> 8, (qBlue(b[x]) * 91) >> 8);
        }
    }
    return out;
}

QImage keyedTransparent(const QImage& picture)
{
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    if (out.isNull()) return out;
    const QRgb key = out.pixel(0, out.height() - 1) & 0xffffffu;
    for (int y = 0; y < out.height(); ++y) {
        QRgb* o = row(out, y);
        for (int x = 0; x < out.width(); ++x)
            if ((o[x] & 0xffffffu) == key) o[x] = 0;
    }
    return out;
}

}  // namespace kv2::compositing
