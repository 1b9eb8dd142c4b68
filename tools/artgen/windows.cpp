// The splash picture and the backgrounds of the help window, the statistics
// window and the settings dialog. The splash sits on a black backdrop, so its
// edges fade to black; the window backgrounds are light, with sunken frames
// where the windows put their page, table and chart.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "paint_util.h"
#include "renderers.h"

namespace artgen {
namespace {

// Composes a 51x51 checker skin onto `img` with its mask, the way the board does.
void placeChecker(QImage& img, int x0, int y0, const QImage& skin, const QImage& mask)
{
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 51; ++x) {
            QRgb s = skin.pixel(x, y), m = mask.pixel(x, y), b = img.pixel(x0 + x, y0 + y);
            int mb = qBlue(m), mr = qRed(m);
            bool edge = (mb > 0 || mr > 0) && qGreen(m) == 0;
            bool white = (s & 0xffffff) == 0xffffff;
            if (white && !edge) continue;
            auto shade = [mr](int v) { return (v * (17850 + 30 * (255 - mr)) / 100) >> 8; };
            auto ch = [&](int sv, int bv) {
                if (white) return shade(bv);
                if (edge) return shade((mb * sv + (255 - mb) * bv) >> 8);
                return sv;
            };
            img.setPixel(x0 + x, y0 + y,
                         qRgb(ch(qRed(s), qRed(b)), ch(qGreen(s), qGreen(b)), ch(qBlue(s), qBlue(b))));
        }
}

// Draws a die face (pure white outside) with a soft shadow underneath.
void placeDie(QImage& img, int x0, int y0, const QImage& face, const QImage& mask)
{
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 51; ++x) {
            QRgb f = face.pixel(x, y), m = mask.pixel(x, y), b = img.pixel(x0 + x, y0 + y);
            bool outline = (m & 0xffffff) == 0;
            bool shadow = qBlue(m) > 0 && qRed(m) == 0 && qGreen(m) == 0;
            QRgb out = b;
            if ((f & 0xffffff) != 0xffffff) {
                out = outline ? qRgb((4 * qRed(b) + 6 * qRed(f)) / 10, (4 * qGreen(b) + 6 * qGreen(f)) / 10,
                                     (4 * qBlue(b) + 6 * qBlue(f)) / 10)
                              : f;
            }
            if (shadow) {
                int k = 510 - qBlue(m);
                out = qRgb((qRed(out) * k) >> 9, (qGreen(out) * k) >> 9, (qBlue(out) * k) >> 9);
            }
            img.setPixel(x0 + x, y0 + y, out);
        }
}

QPainterPath textPath(const QString& text, const QString& family, int pixelSize, bool bold, QPointF centre,
                      double letterSpacing = 0)
{
    QFont f(family);
    f.setBold(bold);
    f.setPixelSize(pixelSize);
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    QPainterPath p;
    p.addText(0, 0, f, text);
    QRectF b = p.boundingRect();
    p.translate(centre.x() - b.center().x(), centre.y() - b.center().y());
    return p;
}

// Gold lettering: a dark rim, a vertical metallic gradient and a bright top edge.
void drawGoldText(QPainter& p, const QPainterPath& path, double depth)
{
    p.setPen(Qt::NoPen);
    // soft shadow
    for (int i = 4; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawPath(path.translated(depth * 0.6 + i * 0.8, depth * 0.8 + i * 0.8));
    }
    // extrusion
    for (double d = depth; d > 0; d -= 0.5) {
        p.setBrush(mix(QColor(70, 40, 6), QColor(130, 84, 20), 1 - d / depth));
        p.drawPath(path.translated(d * 0.6, d * 0.8));
    }
    QRectF b = path.boundingRect();
    QLinearGradient g(0, b.top(), 0, b.bottom());
    g.setColorAt(0, QColor(255, 246, 200));
    g.setColorAt(0.35, QColor(240, 196, 90));
    g.setColorAt(0.5, QColor(196, 134, 40));
    g.setColorAt(0.62, QColor(232, 180, 70));
    g.setColorAt(1, QColor(255, 226, 140));
    p.setBrush(g);
    p.setPen(QPen(QColor(96, 56, 10), 1.2));
    p.drawPath(path);
    // thin light line just inside the top-left edge
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 250, 225, 140), 0.8));
    p.drawPath(path.translated(-0.6, -0.6));
}

void sunkenFrame(QPainter& p, const QRect& r, const QColor& fill)
{
    p.fillRect(r, fill);
    p.setPen(QColor(104, 128, 170));
    p.drawLine(r.left() - 1, r.top() - 1, r.right() + 1, r.top() - 1);
    p.drawLine(r.left() - 1, r.top() - 1, r.left() - 1, r.bottom() + 1);
    p.setPen(QColor(150, 170, 206));
    p.drawLine(r.left() - 2, r.top() - 2, r.right() + 2, r.top() - 2);
    p.drawLine(r.left() - 2, r.top() - 2, r.left() - 2, r.bottom() + 2);
    p.setPen(QColor(252, 253, 255));
    p.drawLine(r.left() - 1, r.bottom() + 1, r.right() + 1, r.bottom() + 1);
    p.drawLine(r.right() + 1, r.top() - 1, r.right() + 1, r.bottom() + 1);
}

// Shared look of the three 758x600 windows: a pale blue page with a soft light
// from the top left, a faint backgammon-point motif along the bottom and a
// bevelled border so the window stands out from the board behind it.
QImage windowBase(uint32_t seed)
{
    QImage img(758, 600, QImage::Format_RGB32);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 300, 700);
        g.setColorAt(0, QColor(240, 245, 252));
        g.setColorAt(1, QColor(204, 218, 240));
        p.fillRect(img.rect(), g);
        // title band
        QLinearGradient band(0, 0, 0, 56);
        band.setColorAt(0, QColor(214, 228, 250));
        band.setColorAt(1, QColor(236, 242, 252));
        p.fillRect(QRect(0, 0, 758, 56), band);
        p.setPen(QColor(170, 190, 226));
        p.drawLine(8, 56, 749, 56);
        p.setPen(QColor(252, 253, 255));
        p.drawLine(8, 57, 749, 57);
        // faint points along the bottom edge
        for (int i = 0; i < 28; ++i) {
            QPainterPath t;
            double x0 = 12 + i * 26.5;
            t.moveTo(x0, 592);
            t.lineTo(x0 + 26.5, 592);
            t.lineTo(x0 + 13.25, 560);
            t.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(i % 2 ? QColor(60, 110, 180, 22) : QColor(180, 40, 40, 18));
            p.drawPath(t);
        }
    }
    addGrain(img, img.rect(), 1.5, seed);
    {
        QPainter p(&img);
        // border: dark outer line, light inner bevel
        p.setPen(QColor(24, 48, 92));
        p.drawRect(0, 0, 757, 599);
        p.setPen(QColor(120, 150, 200));
        p.drawRect(1, 1, 755, 597);
        p.setPen(QColor(255, 255, 255));
        p.drawLine(2, 2, 755, 2);
        p.drawLine(2, 2, 2, 597);
        p.setPen(QColor(150, 170, 206));
        p.drawLine(3, 597, 755, 597);
        p.drawLine(755, 3, 755, 597);
    }
    return img;
}

}  // namespace

QImage renderSplash()
{
    const int W = 420, H = 280;
    QImage img(W, H, QImage::Format_RGB32);
    // Background: a slab of dark walnut lit from above, fading to the black backdrop.
    WoodStyle walnut;
    walnut.light = QColor(88, 55, 31);
    walnut.dark = QColor(54, 31, 16);
    walnut.ringScale = 0.06;
    walnut.warp = 5;
    walnut.seed = 401;
    paintWood(img, img.rect(), walnut);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double dx = (x - W * 0.5) / (W * 0.55), dy = (y - H * 0.42) / (H * 0.62);
            double light = 1.0 - smoothstep(0.15, 1.0, dx * dx + dy * dy);
            double edge = smoothstep(0.0, 26.0, std::min({x + 0.5, y + 0.5, W - x - 0.5, H - y - 0.5}));
            double f = (0.25 + 0.85 * light) * edge;
            QRgb c = img.pixel(x, y);
            img.setPixel(x, y,
                         qRgb(clampByte(qRed(c) * f), clampByte(qGreen(c) * f), clampByte(qBlue(c) * f)));
        }

    // A strip of green baize with points, like the edge of a board, under the title.
    {
        QImage felt(W, H, QImage::Format_RGB32);
        paintFelt(felt, felt.rect(), QColor(36, 90, 54), 0.16, 402);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QRectF field(40, 176, 340, 70);
        QPainterPath clip;
        clip.addRoundedRect(field, 6, 6);
        p.setClipPath(clip);
        p.drawImage(field.topLeft(), felt, field);
        for (int i = 0; i < 13; ++i) {
            QPainterPath t;
            double x0 = 40 + i * 26.2;
            t.moveTo(x0, 246);
            t.lineTo(x0 + 26.2, 246);
            t.lineTo(x0 + 13.1, 190);
            t.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(i % 2 ? QColor(232, 214, 170) : QColor(150, 32, 30));
            p.drawPath(t);
        }
        // inner shadow of the recess
        QLinearGradient sh(0, field.top(), 0, field.top() + 10);
        sh.setColorAt(0, QColor(0, 0, 0, 120));
        sh.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(field, sh);
        p.setClipping(false);
        p.setPen(QPen(QColor(170, 120, 60), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(field.adjusted(-1, -1, 1, 1), 7, 7);
    }
    // Checkers and dice from the game's own pictures, resting on the baize.
    QImage mask = renderCheckerMask();
    placeChecker(img, 66, 189, renderChecker(false, 1), mask);
    placeChecker(img, 114, 189, renderChecker(true, 1), mask);
    placeChecker(img, 303, 189, renderChecker(true, 1), mask);
    QImage dieMask = renderDieMask();
    placeDie(img, 196, 191, renderDieFace(6), dieMask);
    placeDie(img, 245, 193, renderDieFace(5), dieMask);

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Title.
    QPainterPath title = textPath("KV2", "DejaVu Serif", 118, true, QPointF(W / 2.0, 92), 4);
    // warm glow behind the letters
    QRadialGradient glow(QPointF(W / 2.0, 92), 170);
    glow.setColorAt(0, QColor(255, 200, 100, 70));
    glow.setColorAt(1, QColor(255, 200, 100, 0));
    p.fillRect(QRect(0, 0, W, 180), glow);
    drawGoldText(p, title, 5);
    // Subtitle with rules either side.
    QPainterPath sub =
        textPath("K O R V E L A   B A C K G A M M O N", "DejaVu Sans", 13, true, QPointF(W / 2.0, 160));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 140));
    p.drawPath(sub.translated(1, 1));
    p.setBrush(QColor(244, 226, 186));
    p.drawPath(sub);
    QRectF sb = sub.boundingRect();
    QLinearGradient rule(0, 0, W, 0);
    rule.setColorAt(0, QColor(230, 180, 80, 0));
    rule.setColorAt(0.5, QColor(230, 180, 80, 255));
    rule.setColorAt(1, QColor(230, 180, 80, 0));
    p.setPen(QPen(QBrush(rule), 1.2));
    p.drawLine(QPointF(30, sb.center().y()), QPointF(sb.left() - 10, sb.center().y()));
    p.drawLine(QPointF(sb.right() + 10, sb.center().y()), QPointF(W - 30, sb.center().y()));
    return img;
}

QImage renderHelpBackground()
{
    QImage img = windowBase(501);
    QPainter p(&img);
    // Sidebar behind the page buttons (x = 34, y 100..520).
    QRect side(22, 80, 94, 460);
    QLinearGradient sg(side.topLeft(), side.topRight());
    sg.setColorAt(0, QColor(196, 214, 244));
    sg.setColorAt(1, QColor(214, 228, 250));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(160, 184, 222), 1));
    p.setBrush(sg);
    p.drawRoundedRect(QRectF(side).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The page (white) and the scroll track for the "=" thumb.
    sunkenFrame(p, QRect(136, 58, 586, 525), QColor(255, 255, 255));
    QRect track(733, 57, 16, 530);
    QLinearGradient tg(track.topLeft(), track.topRight());
    tg.setColorAt(0, QColor(170, 190, 222));
    tg.setColorAt(1, QColor(206, 220, 244));
    p.fillRect(track, tg);
    sunkenFrame(p, track, QColor(0, 0, 0, 0));
    p.fillRect(track, tg);
    return img;
}

QImage renderStatisticsBackground()
{
    QImage img = windowBase(502);
    QPainter p(&img);
    sunkenFrame(p, QRect(49, 80, 660, 273), QColor(208, 224, 255));
    sunkenFrame(p, QRect(49, 368, 661, 181), QColor(0, 128, 224));
    return img;
}

QImage renderSettingsBackground()
{
    QImage img = windowBase(503);
    QPainter p(&img);
    // A quiet panel behind the group boxes and a groove above the CLOSE button.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(176, 196, 230), 1));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawRoundedRect(QRectF(16.5, 62.5, 725, 478), 10, 10);
    p.setPen(QColor(160, 180, 216));
    p.drawLine(QPointF(60, 546.5), QPointF(698, 546.5));
    p.setPen(QColor(252, 253, 255));
    p.drawLine(QPointF(60, 547.5), QPointF(698, 547.5));
    return img;
}

}  // namespace artgen
