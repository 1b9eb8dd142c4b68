// The two 800x600 boards. Both share the game's fixed geometry: two playing
// fields of six 53 px triangles (x 51..368 and 431..748, y 30..569), the bar
// between them (369..430) and a bear-off tray in each side rail. The frame
// rails above and below the fields stay light enough for the dark point
// numbers; the bar and the trays stay dark for the light-blue counters.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "paint_util.h"
#include "renderers.h"

namespace artgen {
namespace {

using namespace layout;

const QRect kLeftField(kLeftFieldX, kFieldTop, kFieldWidth, kFieldBottom - kFieldTop);
const QRect kRightField(kRightFieldX, kFieldTop, kFieldWidth, kFieldBottom - kFieldTop);
const QRect kBar(kBarLeft, 0, kBarRight - kBarLeft, 600);
const QRect kLeftTray(6, kFieldTop, 39, kFieldBottom - kFieldTop);
const QRect kRightTray(755, kFieldTop, 39, kFieldBottom - kFieldTop);
constexpr int kDividerTop = 296;  // wood divider between the two tray compartments
constexpr int kDividerHeight = 8;

QPainterPath trianglePath(int fieldX, int column, bool top)
{
    double x0 = fieldX + column * kTriangleWidth + 0.5;
    double x1 = x0 + kTriangleWidth - 1.0;
    double mid = (x0 + x1) / 2;
    QPainterPath p;
    if (top) {
        p.moveTo(x0, kFieldTop);
        p.lineTo(x1, kFieldTop);
        p.lineTo(mid, kTopTip);
    } else {
        p.moveTo(x0, kFieldBottom);
        p.lineTo(x1, kFieldBottom);
        p.lineTo(mid, kBottomTip);
    }
    p.closeSubpath();
    return p;
}

// Calls fn(path, dark) for all 24 triangles; colours alternate along each row
// and differ across the board.
template <typename Fn>
void forEachTriangle(Fn fn)
{
    for (int half = 0; half < 2; ++half) {
        int fieldX = half == 0 ? kLeftFieldX : kRightFieldX;
        for (int c = 0; c < 6; ++c) {
            bool darkTop = c % 2 == 0;
            fn(trianglePath(fieldX, c, true), darkTop);
            fn(trianglePath(fieldX, c, false), !darkTop);
        }
    }
}

void multiplyPixel(QImage& img, int x, int y, double f)
{
    if (!img.rect().contains(x, y)) return;
    QRgb p = img.pixel(x, y);
    img.setPixel(x, y, qRgb(clampByte(qRed(p) * f), clampByte(qGreen(p) * f), clampByte(qBlue(p) * f)));
}

// Lightens (f > 1) or darkens a pixel towards white / black by `amount`.
void lightPixel(QImage& img, int x, int y, double amount)
{
    if (!img.rect().contains(x, y)) return;
    QRgb p = img.pixel(x, y);
    auto ch = [amount](int v) { return amount >= 0 ? v + (255 - v) * amount : v * (1 + amount); };
    img.setPixel(x, y, qRgb(clampByte(ch(qRed(p))), clampByte(ch(qGreen(p))), clampByte(ch(qBlue(p)))));
}

// Shades the frame around a sunken rectangle: the walls facing the top-left
// light (bottom and right sides of the recess) brighten, the others darken.
void recessLip(QImage& img, const QRect& r, int width, double strength)
{
    for (int i = 1; i <= width; ++i) {
        double k = strength * (width - i + 1) / width;
        for (int x = r.left() - i + 1; x <= r.right() + i - 1; ++x) {
            lightPixel(img, x, r.top() - i, -0.55 * k);    // upper wall: in shade
            lightPixel(img, x, r.bottom() + i, 0.45 * k);  // lower wall: lit
        }
        for (int y = r.top() - i; y <= r.bottom() + i; ++y) {
            lightPixel(img, r.left() - i, y, -0.45 * k);  // left wall: in shade
            lightPixel(img, r.right() + i, y, 0.35 * k);  // right wall: lit
        }
    }
}

// The soft shadow the upper and left walls cast into a recess.
void recessShadow(QImage& img, const QRect& r, double depth, double reach)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            double dt = y - r.top() + 0.5, dl = x - r.left() + 0.5;
            double db = r.bottom() - y + 0.5, dr = r.right() - x + 0.5;
            double s = depth * std::exp(-dt / reach) + 0.75 * depth * std::exp(-dl / reach) +
                       0.25 * depth * std::exp(-db / (reach * 0.6)) +
                       0.2 * depth * std::exp(-dr / (reach * 0.6));
            multiplyPixel(img, x, y, 1.0 - std::min(0.6, s));
        }
}

// Raised outer edge of the board: lit on top and left, shaded bottom and right.
void outerBevel(QImage& img, int width, double strength)
{
    const int w = img.width(), h = img.height();
    for (int i = 0; i < width; ++i) {
        double k = strength * (width - i) / width;
        for (int x = i; x < w - i; ++x) {
            lightPixel(img, x, i, 0.45 * k);
            lightPixel(img, x, h - 1 - i, -0.5 * k);
        }
        for (int y = i; y < h - i; ++y) {
            lightPixel(img, i, y, 0.35 * k);
            lightPixel(img, w - 1 - i, y, -0.5 * k);
        }
    }
}

// Darkens towards the corners a little, as a lamp above the board would.
void vignette(QImage& img, double amount)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            double dx = (x - 360.0) / 520.0, dy = (y - 270.0) / 420.0;
            double d = dx * dx + dy * dy;
            multiplyPixel(img, x, y, 1.0 - amount * smoothstep(0.25, 1.4, d));
        }
}

QImage woodImage(const WoodStyle& s)
{
    QImage img(800, 600, QImage::Format_RGB32);
    paintWood(img, img.rect(), s);
    return img;
}

QImage feltImage(const QColor& base, double amount, uint32_t seed)
{
    QImage img(800, 600, QImage::Format_RGB32);
    paintFelt(img, img.rect(), base, amount, seed);
    return img;
}

// Parchment / leather texture for the triangles: colour with soft mottling
// and a faint lengthwise brush stroke.
QImage triangleTexture(const QColor& base, double mottle, double stroke, uint32_t seed)
{
    QImage img(800, 600, QImage::Format_RGB32);
    Noise2D n1(seed), n2(seed + 1);
    Rng rng(seed + 2);
    for (int y = 0; y < 600; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < 800; ++x) {
            double f = 1.0 + mottle * n1.fbm(x * 0.03, y * 0.03, 4) + stroke * n2.at(x * 0.9, y * 0.04) +
                       0.025 * (rng.uniform() - 0.5);
            line[x] =
                qRgb(clampByte(base.red() * f), clampByte(base.green() * f), clampByte(base.blue() * f));
        }
    }
    return img;
}

// Shades a triangle lengthwise: slightly lighter near the tip, so the points read
// as inlays catching the light rather than flat paint.
void triangleGloss(QImage& img, const QPainterPath& path, bool top, double amount)
{
    QRectF b = path.boundingRect();
    for (int y = int(b.top()); y <= int(b.bottom()); ++y)
        for (int x = int(b.left()); x <= int(b.right()); ++x) {
            if (!path.contains(QPointF(x + 0.5, y + 0.5))) continue;
            double t = top ? (y - b.top()) / b.height() : (b.bottom() - y) / b.height();
            double across = (x + 0.5 - b.center().x()) / (b.width() / 2);
            lightPixel(img, x, y, amount * (0.6 * t - 0.2) - 0.04 * across);
        }
}

void drawTriangles(QImage& img, const QImage& lightTex, const QImage& darkTex, const QColor& lightEdge,
                   const QColor& darkEdge, double gloss)
{
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        forEachTriangle([&](const QPainterPath& path, bool dark) {
            p.setPen(Qt::NoPen);
            p.setBrush(QBrush(dark ? darkTex : lightTex));
            p.drawPath(path);
        });
    }
    if (gloss != 0) {
        forEachTriangle([&](const QPainterPath& path, bool) {
            bool top = path.boundingRect().top() <= kFieldTop + 0.5;
            triangleGloss(img, path, top, gloss);
        });
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    forEachTriangle([&](const QPainterPath& path, bool dark) {
        // Outline only along the two long sides: the base meets the frame.
        const QPointF a = path.elementAt(0), b = path.elementAt(1), tip = path.elementAt(2);
        p.setPen(QPen(dark ? darkEdge : lightEdge, 1.0));
        p.drawLine(a, tip);
        p.drawLine(b, tip);
    });
}

// A small brass hinge plate let into the bar.
void drawHinge(QPainter& p, int y)
{
    QRectF r(392.5, y, 15, 40);
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, QColor(236, 200, 120));
    g.setColorAt(0.45, QColor(196, 150, 70));
    g.setColorAt(1, QColor(120, 84, 34));
    p.setPen(QPen(QColor(70, 46, 20), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 2, 2);
    // knuckle down the middle
    QLinearGradient k(QPointF(397, 0), QPointF(403, 0));
    k.setColorAt(0, QColor(150, 110, 50));
    k.setColorAt(0.4, QColor(250, 222, 150));
    k.setColorAt(1, QColor(110, 76, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(k);
    p.drawRect(QRectF(397, y + 1, 6, 38));
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(90, 60, 24), 1));
        p.drawLine(QPointF(397, y + 10.5 + i * 10), QPointF(403, y + 10.5 + i * 10));
    }
    // two screws
    for (int s = 0; s < 2; ++s) {
        QPointF c(r.left() + 2.8 + s * 9.4, y + (s ? 33.0 : 7.0));
        QRadialGradient sg(c - QPointF(0.6, 0.6), 2.2);
        sg.setColorAt(0, QColor(250, 230, 170));
        sg.setColorAt(1, QColor(120, 86, 36));
        p.setBrush(sg);
        p.setPen(QPen(QColor(80, 54, 22), 0.6));
        p.drawEllipse(c, 1.7, 1.7);
    }
}

// Copies `src` into `dst` inside the polygon.
void fillFrom(QImage& dst, const QImage& src, const QPainterPath& region)
{
    QPainter p(&dst);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QBrush(src));
    p.drawPath(region);
}

}  // namespace

QImage renderBoardClassic()
{
    QImage img(800, 600, QImage::Format_RGB32);

    // Frame: honey-coloured oak, grain along each rail; the side rails are mitred.
    WoodStyle rail;
    rail.light = QColor(206, 152, 92);
    rail.dark = QColor(142, 88, 44);
    rail.ringScale = 0.11;
    rail.warp = 7;
    rail.seed = 11;
    QImage railWood = woodImage(rail);
    {
        QPainter p(&img);
        p.drawImage(0, 0, railWood);
    }
    WoodStyle side = rail;
    side.vertical = true;
    side.seed = 12;
    QImage sideWood = woodImage(side);
    QPainterPath leftRail, rightRail;
    leftRail.addPolygon(QPolygonF({QPointF(0, 0), QPointF(kLeftFieldX, kFieldTop),
                                   QPointF(kLeftFieldX, kFieldBottom), QPointF(0, 600), QPointF(0, 0)}));
    rightRail.addPolygon(QPolygonF({QPointF(800, 0), QPointF(749, kFieldTop), QPointF(749, kFieldBottom),
                                    QPointF(800, 600), QPointF(800, 0)}));
    fillFrom(img, sideWood, leftRail);
    fillFrom(img, sideWood, rightRail);
    {
        // mitre joints
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(90, 52, 22, 150), 1.0));
        p.drawLine(QPointF(0, 0), QPointF(kLeftFieldX, kFieldTop));
        p.drawLine(QPointF(0, 600), QPointF(kLeftFieldX, kFieldBottom));
        p.drawLine(QPointF(800, 0), QPointF(749, kFieldTop));
        p.drawLine(QPointF(800, 600), QPointF(749, kFieldBottom));
    }

    // Bar: a darker walnut piece across the middle, grain running lengthwise.
    WoodStyle walnut;
    walnut.light = QColor(112, 70, 42);
    walnut.dark = QColor(60, 34, 18);
    walnut.vertical = true;
    walnut.ringScale = 0.16;
    walnut.warp = 5;
    walnut.seed = 21;
    QImage barWood = woodImage(walnut);
    {
        QPainter p(&img);
        p.drawImage(kBar, barWood, kBar);
    }

    // Playing fields: green baize; trays: a darker baize.
    QImage felt = feltImage(QColor(40, 98, 60), 0.16, 31);
    QImage trayFelt = feltImage(QColor(30, 72, 44), 0.16, 32);
    {
        QPainter p(&img);
        p.drawImage(kLeftField, felt, kLeftField);
        p.drawImage(kRightField, felt, kRightField);
        p.drawImage(kLeftTray, trayFelt, kLeftTray);
        p.drawImage(kRightTray, trayFelt, kRightTray);
        // divider between the tray compartments, in the rail's wood
        p.drawImage(QRect(kLeftTray.left(), kDividerTop, kLeftTray.width(), kDividerHeight), sideWood,
                    QRect(kLeftTray.left(), kDividerTop, kLeftTray.width(), kDividerHeight));
        p.drawImage(QRect(kRightTray.left(), kDividerTop, kRightTray.width(), kDividerHeight), sideWood,
                    QRect(kRightTray.left(), kDividerTop, kRightTray.width(), kDividerHeight));
    }

    // Points: ivory and oxblood leather inlays.
    QImage ivory = triangleTexture(QColor(234, 216, 172), 0.06, 0.025, 41);
    QImage oxblood = triangleTexture(QColor(150, 32, 30), 0.10, 0.04, 42);
    drawTriangles(img, ivory, oxblood, QColor(150, 120, 76), QColor(80, 14, 12), 0.10);

    // Depth: recess shadows first, then the frame lips around them.
    recessShadow(img, kLeftField, 0.30, 4.0);
    recessShadow(img, kRightField, 0.30, 4.0);
    for (const QRect& tray : {kLeftTray, kRightTray}) {
        QRect upper(tray.left(), tray.top(), tray.width(), kDividerTop - tray.top());
        QRect lower(tray.left(), kDividerTop + kDividerHeight, tray.width(),
                    tray.bottom() + 1 - kDividerTop - kDividerHeight);
        recessShadow(img, upper, 0.38, 3.5);
        recessShadow(img, lower, 0.38, 3.5);
        recessLip(img, upper, 2, 0.7);
        recessLip(img, lower, 2, 0.7);
    }
    recessLip(img, kLeftField, 3, 0.8);
    recessLip(img, kRightField, 3, 0.8);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        drawHinge(p, 200);
        drawHinge(p, 360);
    }
    outerBevel(img, 4, 0.8);
    vignette(img, 0.12);
    return img;
}

QImage renderBoardModern()
{
    QImage img(800, 600, QImage::Format_RGB32);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Frame: light blue-grey, a soft top-to-bottom sheen.
        QLinearGradient frame(0, 0, 0, 600);
        frame.setColorAt(0, QColor(196, 207, 218));
        frame.setColorAt(1, QColor(170, 183, 197));
        p.fillRect(img.rect(), frame);
        // Bar and trays: dark slate.
        QLinearGradient bar(kBarLeft, 0, kBarRight, 0);
        bar.setColorAt(0, QColor(58, 72, 88));
        bar.setColorAt(0.5, QColor(50, 63, 78));
        bar.setColorAt(1, QColor(42, 54, 68));
        p.fillRect(kBar, bar);
        for (const QRect& tray : {kLeftTray, kRightTray}) p.fillRect(tray, QColor(52, 66, 82));
        for (const QRect& tray : {kLeftTray, kRightTray})
            p.fillRect(QRect(tray.left(), kDividerTop, tray.width(), kDividerHeight), QColor(170, 183, 197));
        // Fields: mid slate with a faint diagonal light.
        QLinearGradient field(0, 30, 800, 570);
        field.setColorAt(0, QColor(92, 110, 130));
        field.setColorAt(1, QColor(78, 95, 114));
        p.fillRect(kLeftField, field);
        p.fillRect(kRightField, field);
    }
    // Triangles: pale grey and steel blue, flat with a hairline edge.
    QImage pale(800, 600, QImage::Format_RGB32), steel(800, 600, QImage::Format_RGB32);
    pale.fill(QColor(214, 222, 230));
    steel.fill(QColor(62, 118, 160));
    drawTriangles(img, pale, steel, QColor(160, 172, 186), QColor(40, 84, 120), 0.06);
    recessShadow(img, kLeftField, 0.22, 3.0);
    recessShadow(img, kRightField, 0.22, 3.0);
    for (const QRect& tray : {kLeftTray, kRightTray}) {
        QRect upper(tray.left(), tray.top(), tray.width(), kDividerTop - tray.top());
        QRect lower(tray.left(), kDividerTop + kDividerHeight, tray.width(),
                    tray.bottom() + 1 - kDividerTop - kDividerHeight);
        recessShadow(img, upper, 0.25, 3.0);
        recessShadow(img, lower, 0.25, 3.0);
        recessLip(img, upper, 1, 0.5);
        recessLip(img, lower, 1, 0.5);
    }
    recessLip(img, kLeftField, 2, 0.5);
    recessLip(img, kRightField, 2, 0.5);
    outerBevel(img, 2, 0.5);
    // A whisper of grain noise keeps the large flat areas from banding.
    addGrain(img, img.rect(), 1.2, 51);
    return img;
}

}  // namespace artgen
