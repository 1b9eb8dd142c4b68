// The menu panel's pieces (strip, highlight strips, separator, logo) and the
// network lamps. The strip's body varies only across its width, so the
// separator and the logo, painted over a copy of it, fit at any height.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "paint_util.h"
#include "renderers.h"

namespace artgen {
namespace {

// Crops taken from the strip further down rely on this size. The lowest one ends at row 550 + 41 =
// 591 and the widest reaches column 46. QImage::copy fills whatever lies outside the source with
// zero pixels, so a shorter or narrower strip would put black edges into those pieces.
constexpr int kStripW = 49, kStripH = 600;
constexpr int kHeadH = 28;  // dark head behind the title "KV 2"

// Returns the colour of one column. The weight is a bell curve over the pixel centre t, so column
// 18 (t = 0.378) is almost pure mid, while column 47 (t = 0.969) gets about 0.03 and is nearly
// edge.
QColor stripBody(int x)
{
    // A rounded bar lit from the left: light band left of centre, darker edges.
    double t = (x + 0.5) / kStripW;
    double lit = std::exp(-std::pow((t - 0.38) / 0.32, 2));
    QColor edge(70, 128, 186), mid(150, 200, 238);
    QColor c = mix(edge, mid, lit);
    // The two outermost columns ignore the curve and form the rim, dark on the right and light on
    // the left. The crops below start at column 2 or later and stop before column 48, so the rim
    // stays out of them.
    if (x == kStripW - 1) c = QColor(30, 66, 110);
    if (x == 0) c = QColor(120, 176, 226);
    return c;
}

}  // namespace

QImage renderMenuStrip()
{
    // A 32-bit format is required because addGrain walks the scan lines as QRgb values.
    QImage img(kStripW, kStripH, QImage::Format_RGB32);
    for (int y = 0; y < kStripH; ++y)
        for (int x = 0; x < kStripW; ++x) img.setPixel(x, y, stripBody(x).rgb());
    QPainter p(&img);
    QLinearGradient head(0, 0, 0, kHeadH);
    head.setColorAt(0, QColor(30, 64, 120));
    head.setColorAt(0.5, QColor(12, 40, 88));
    head.setColorAt(1, QColor(6, 26, 64));
    p.fillRect(QRect(0, 0, kStripW, kHeadH), head);
    p.setPen(QColor(80, 124, 190));
    p.drawLine(0, 0, kStripW - 1, 0);
    // the head's lower edge throws a little shadow on the strip
    for (int i = 0; i < 4; ++i) {
        // Alpha falls 70, 54, 38, 22 over rows 28 to 31, so the shadow fades out within four rows.
        p.setPen(QColor(0, 20, 60, 70 - i * 16));
        p.drawLine(0, kHeadH + i, kStripW - 1, kHeadH + i);
    }
    p.setPen(QColor(2, 12, 36));
    p.drawLine(0, kHeadH - 1, kStripW - 1, kHeadH - 1);
    // Painting must be finished before addGrain changes the pixels directly through scan lines.
    p.end();
    // Grain starts at row 32, below the head and its shadow, which stay smooth. The fixed seed
    // makes each call produce the same strip, so a crop from a fresh render matches the strip
    // pixel for pixel.
    addGrain(img, QRect(0, kHeadH + 4, kStripW, kStripH - kHeadH - 4), 1.5, 301);
    return img;
}

namespace {

// Renders a whole strip, cuts out 45 x 21 pixels and paints a rounded bar on top. The crop keeps
// the strip's opaque format, so the corners hold real strip pixels instead of transparency. Its x
// must equal the column where the result is placed, or the shading will not line up.
QImage highlight(const QColor& top, const QColor& bottom, const QColor& border)
{
    // Painted over the strip it lies on (x = 2), so the rounded corners blend in.
    QImage img = renderMenuStrip().copy(2, 200, 45, 21);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 21);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.setPen(QPen(border, 1));
    // The half-pixel inset centres the one-pixel pen on pixel centres. The outline then falls
    // exactly on columns 0 and 44 and rows 0 and 20 instead of smearing over two pixels.
    p.drawRoundedRect(QRectF(0.5, 0.5, 44, 20), 4, 4);
    return img;
}

}  // namespace

// Hover and pressed differ in colours alone. Both come out of highlight with the same size and
// outline, so one can replace the other without a visible shift.
QImage renderMenuHover()
{
    return highlight(QColor(214, 248, 255), QColor(140, 226, 248), QColor(70, 160, 200));
}

QImage renderMenuPressed()
{
    return highlight(QColor(14, 34, 86), QColor(4, 18, 52), QColor(0, 8, 30));
}

QImage renderMenuSeparator()
{
    // The crop starts at column 5, so the piece matches the strip's shading when it is placed at x
    // = 5.
    QImage img = renderMenuStrip().copy(5, 300, 40, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // An engraved line with a diamond in the middle: dark cut, light lower lip.
    auto line = [&p](double dy, const QColor& c) {
        // The gradient spans x = 2 to 38, so the stops at 0.25 and 0.75 fall on x = 11 and 29. The
        // line is at full strength between them and fades in alpha towards both ends.
        QLinearGradient g(2, 0, 38, 0);
        QColor clear = c;
        clear.setAlpha(0);
        g.setColorAt(0, clear);
        g.setColorAt(0.25, c);
        g.setColorAt(0.75, c);
        g.setColorAt(1, clear);
        p.setPen(QPen(QBrush(g), 1));
        p.drawLine(QPointF(2, 10 + dy), QPointF(38, 10 + dy));
    };
    // The offsets put the dark line at y = 9.5 and the light one at 10.5, which fills rows 9 and
    // 10 exactly and leaves no gap between them.
    line(-0.5, QColor(20, 60, 110, 220));
    line(0.5, QColor(220, 240, 255, 200));
    // Centred on (20, 10), the middle of the 40 x 20 piece, and drawn after the lines so that it
    // covers their crossing.
    QPainterPath diamond;
    diamond.moveTo(20, 5.5);
    diamond.lineTo(24.5, 10);
    diamond.lineTo(20, 14.5);
    diamond.lineTo(15.5, 10);
    diamond.closeSubpath();
    QLinearGradient dg(15, 5, 25, 15);
    dg.setColorAt(0, QColor(230, 248, 255));
    dg.setColorAt(1, QColor(40, 100, 170));
    p.setBrush(dg);
    p.setPen(QPen(QColor(16, 50, 96), 0.8));
    p.drawPath(diamond);
    return img;
}

QImage renderMenuLogo()
{
    // A rounded badge holding a tiny board corner: two points and a checker.
    QImage img = renderMenuStrip().copy(4, 550, 41, 41);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // With its 2.2 wide frame the badge spans 1.4 to 38.6, and the shifted shadow reaches 39 by
    // 39.5, so both fit the 41 pixel square.
    QRectF badge(2.5, 2.5, 35, 35);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 20, 60, 70));
    p.drawRoundedRect(badge.translated(1.5, 2), 7, 7);
    QLinearGradient bg(badge.topLeft(), badge.bottomLeft());
    bg.setColorAt(0, QColor(48, 112, 70));
    bg.setColorAt(1, QColor(24, 70, 42));
    p.setBrush(bg);
    p.setPen(QPen(QColor(140, 96, 48), 2.2));
    p.drawRoundedRect(badge, 7, 7);
    p.setPen(Qt::NoPen);
    // The two triangles share the corner (17, 5) and hang from the same base line down to y = 28.
    QPainterPath a, b;
    a.moveTo(6, 5);
    a.lineTo(17, 5);
    a.lineTo(11.5, 28);
    a.closeSubpath();
    b.moveTo(17, 5);
    b.lineTo(28, 5);
    b.lineTo(22.5, 28);
    b.closeSubpath();
    p.setBrush(QColor(160, 34, 30));
    p.drawPath(a);
    p.setBrush(QColor(236, 220, 176));
    p.drawPath(b);
    QPointF c(26, 26);
    // The gradient centre sits 3 pixels up and left of the checker, which puts the highlight off
    // centre. Beyond radius 10 the last stop's colour continues, so the far rim stays evenly dark.
    QRadialGradient cg(c - QPointF(3, 3), 10);
    cg.setColorAt(0, QColor(255, 252, 244));
    cg.setColorAt(0.7, QColor(226, 222, 210));
    cg.setColorAt(1, QColor(170, 164, 150));
    p.setBrush(QColor(0, 0, 0, 80));
    p.drawEllipse(c + QPointF(1.2, 1.5), 8, 8);
    p.setBrush(cg);
    p.setPen(QPen(QColor(110, 104, 94), 0.8));
    p.drawEllipse(c, 8, 8);
    p.setPen(QPen(QColor(170, 164, 150), 0.8));
    // Without clearing the brush, the inner ring would be filled and hide the shaded checker face.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 5, 5);
    return img;
}

QImage renderLamp(bool receive, bool lit)
{
    // A round LED in a dark bezel; anti-aliased against the dark tray it sits on.
    const QColor tray(40, 62, 58);
    // The lamp is painted on a transparent layer first so that its coverage survives as alpha. The
    // loop at the end uses that alpha to tell lamp pixels from empty ones.
    QImage layer(14, 14, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        QPointF c(7, 7);
        QLinearGradient bezel(0, 0, 14, 14);
        bezel.setColorAt(0, QColor(196, 200, 204));
        bezel.setColorAt(1, QColor(40, 42, 46));
        p.setPen(Qt::NoPen);
        p.setBrush(bezel);
        p.drawEllipse(c, 6.8, 6.8);
        QColor hot = receive ? QColor(255, 190, 80) : QColor(170, 255, 150);
        QColor mid = receive ? QColor(236, 80, 20) : QColor(40, 200, 60);
        QColor deep = receive ? QColor(120, 20, 0) : QColor(0, 96, 20);
        // An unlit lamp swaps in darker tones of the same hue; the geometry is unchanged, so lit
        // and unlit images overlay exactly.
        if (!lit) {
            hot = receive ? QColor(110, 50, 36) : QColor(50, 96, 56);
            mid = receive ? QColor(70, 24, 14) : QColor(22, 56, 28);
            deep = receive ? QColor(36, 10, 6) : QColor(8, 28, 12);
        }
        QRadialGradient lens(c + QPointF(-0.8, -0.8), 5.5);
        lens.setColorAt(0, hot);
        lens.setColorAt(0.55, mid);
        lens.setColorAt(1, deep);
        p.setBrush(lens);
        p.drawEllipse(c, 5.0, 5.0);
        p.setBrush(QColor(255, 255, 255, lit ? 200 : 110));
        p.drawEllipse(QPointF(5.3, 5.0), 1.6, 1.1);
    }
    // The blend below multiplies by alpha itself, so it needs straight colour values.
    // Premultiplied ones would be weighted twice and darken the rim.
    QImage straight = layer.convertToFormat(QImage::Format_ARGB32);
    QImage out(14, 14, QImage::Format_RGB32);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) {
            QRgb s = straight.pixel(x, y);
            int a = qAlpha(s);
            // Pure white marks the pixels outside the lamp, and very faint edge pixels are counted
            // as outside too.
            if (a < 8) {
                out.setPixel(x, y, qRgb(255, 255, 255));
                continue;
            }
            // Blends over the tray colour, with 127 added to round to nearest: 255 over 40 at
            // alpha 128 gives 148. The cap at 254 keeps a lamp pixel from ever equalling the white
            // marker.
            auto ch = [a](int sv, int bv) { return std::min(254, (sv * a + bv * (255 - a) + 127) / 255); };
            out.setPixel(
                x, y, qRgb(ch(qRed(s), tray.red()), ch(qGreen(s), tray.green()), ch(qBlue(s), tray.blue())));
        }
    return out;
}

}  // namespace artgen
