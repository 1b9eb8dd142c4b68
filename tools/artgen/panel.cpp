// The message panel template and its five icons. The template is a small
// window: dark title bar, light blue body with a sunken well for the table and
// the buttons, a pure black drop shadow (the game darkens the board there) and
// pure red outside. Icons are anti-aliased against the body they sit on and
// keyed on pure blue.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "paint_util.h"
#include "renderers.h"

namespace artgen {
namespace {

// The full size includes the shadow margin on the right and bottom, so the window itself is
// smaller by kShadow each way.
constexpr int kW = 360, kH = 210;
constexpr int kShadow = 8;
// QRect's right() and bottom() name the last pixel inside, here 351 and 201. The frame lines below
// count on that.
const QRect kWindow(0, 0, kW - kShadow, kH - kShadow);  // 352 x 202
constexpr int kTitleHeight = 27;
const QRect kWell(110, 88, 236, 80);  // behind the table and the YES / NO buttons
// renderIcon cuts its background from this spot, so an icon must be placed exactly here for its
// soft edges to match. The 90 x 109 area covers x 18 to 107 and y 27 to 135, just under the title
// bar and left of the well.
const QPoint kIconAt(18, 27);         // icon position inside the panel
const QRgb kIconKey = qRgb(0, 0, 255);

// Never let an opaque pixel of the template be read as shadow or outside.
QRgb safe(QRgb p)
{
    // Drops the alpha byte so that the two comparisons look at colour alone; the last line puts
    // full alpha back. The replacements differ from black and red by a single step, too little to
    // notice.
    p &= 0xffffff;
    if (p == 0) return qRgb(1, 1, 1);
    if (p == 0xff0000) return qRgb(254, 0, 0);
    return p | 0xff000000;
}

// Switches antialiasing on and leaves its own pen and brush set. It is therefore called after the
// template's one-pixel lines, which would otherwise be smoothed over two rows.
void drawTitleEmblem(QPainter& p)
{
    // A small checker-and-die emblem at the left of the title bar.
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient centre lies up and left of the disc's centre (17.5, 13.5), so the checker looks
    // lit from that side.
    QRadialGradient g(QPointF(15, 10), 9);
    g.setColorAt(0, QColor(250, 246, 236));
    g.setColorAt(1, QColor(176, 170, 160));
    p.setPen(QPen(QColor(10, 20, 40), 1));
    p.setBrush(g);
    p.drawEllipse(QPointF(17.5, 13.5), 8, 8);
    p.setPen(QPen(QColor(150, 146, 136), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(17.5, 13.5), 5, 5);
}

}  // namespace

QImage renderPanelTemplate()
{
    QImage img(kW, kH, QImage::Format_RGB32);
    // Everything starts as outside, then the shadow and the window are laid over it. What stays
    // red is an 8 x 8 square at the top right and another at the bottom left, where the shifted
    // shadow does not reach.
    img.fill(qRgb(255, 0, 0));
    {
        QPainter p(&img);
        // Drop shadow, right and bottom.
        p.fillRect(QRect(kShadow, kShadow, kWindow.width(), kWindow.height()), Qt::black);
        // Body.
        QLinearGradient body(0, kTitleHeight, 0, kWindow.bottom());
        body.setColorAt(0, QColor(222, 232, 248));
        body.setColorAt(1, QColor(186, 204, 236));
        p.fillRect(kWindow, body);
        // Title bar: deep navy with a glassy upper half.
        QLinearGradient title(0, 0, 0, kTitleHeight);
        title.setColorAt(0, QColor(40, 74, 132));
        title.setColorAt(0.5, QColor(18, 44, 96));
        // The stops at 0.5 and 0.52 are about half a pixel apart, which makes a sharp break across
        // the middle of the bar instead of a smooth ramp.
        title.setColorAt(0.52, QColor(8, 30, 74));
        title.setColorAt(1, QColor(12, 38, 86));
        p.fillRect(QRect(0, 0, kWindow.width(), kTitleHeight), title);
        p.setPen(QColor(98, 140, 206));
        p.drawLine(1, 1, kWindow.width() - 2, 1);
        p.setPen(QColor(4, 16, 44));
        // The bar's last row is 26, so the body begins at row 27.
        p.drawLine(0, kTitleHeight - 1, kWindow.width() - 1, kTitleHeight - 1);
        // The countdown bar's slot.
        p.fillRect(QRect(267, 10, 54, 9), QColor(4, 14, 40));
        // The slot fills x 267 to 320 and y 10 to 18. These light lines run just outside it, at y
        // = 19 and x = 321, so the dark area keeps its full 54 x 9 pixels.
        p.setPen(QColor(70, 110, 180));
        p.drawLine(267, 19, 320, 19);
        p.drawLine(321, 10, 321, 19);
        // Sunken well behind the table and buttons.
        QLinearGradient well(0, kWell.top(), 0, kWell.bottom());
        well.setColorAt(0, QColor(150, 174, 216));
        well.setColorAt(1, QColor(168, 190, 228));
        p.fillRect(kWell, well);
        // Dark lines on the top and left and light ones on the bottom and right make the well look
        // sunken. The dark pair lies inside the rectangle, the light pair one pixel outside it, at
        // x = 346 and y = 168.
        p.setPen(QColor(108, 132, 178));
        p.drawLine(kWell.topLeft(), kWell.topRight());
        p.drawLine(kWell.topLeft(), kWell.bottomLeft());
        p.setPen(QColor(238, 244, 252));
        p.drawLine(kWell.bottomLeft() + QPoint(1, 1), kWell.bottomRight() + QPoint(1, 1));
        p.drawLine(kWell.topRight() + QPoint(1, 0), kWell.bottomRight() + QPoint(1, 1));
        // Frame: a light inner bevel and a dark outer line.
        p.setPen(QColor(250, 252, 255));
        p.drawLine(1, kTitleHeight, 1, kWindow.bottom() - 1);
        p.drawLine(1, kTitleHeight, kWindow.right() - 1, kTitleHeight);
        p.setPen(QColor(130, 150, 190));
        // The shaded side of the bevel. These two lines come after the light ones and win the
        // corner pixels they share with them.
        p.drawLine(kWindow.right() - 1, kTitleHeight, kWindow.right() - 1, kWindow.bottom() - 1);
        p.drawLine(1, kWindow.bottom() - 1, kWindow.right() - 1, kWindow.bottom() - 1);
        p.setPen(QColor(6, 20, 52));
        p.setBrush(Qt::NoBrush);
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height. Without the adjustment the right and bottom lines would land in the shadow, at
        // column 352 and row 202.
        p.drawRect(kWindow.adjusted(0, 0, -1, -1));
        drawTitleEmblem(p);
    }
    // Runs after the painter is closed and touches the window alone. The shadow and the outside
    // must keep their exact black and red, because those values carry the meaning.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (kWindow.contains(x, y)) img.setPixel(x, y, safe(img.pixel(x, y)));
    return img;
}

namespace {

void drawDiceIcon(QPainter& p)
{
    // Draws one die around its own centre. Pips are given on a grid from -1 to 1, so the same list
    // works for any size.
    auto die = [&p](QPointF centre, double angle, double size, const QList<QPointF>& pips) {
        // Saving and restoring the painter keeps the shift and rotation of one die from carrying
        // over to the next.
        p.save();
        p.translate(centre);
        p.rotate(angle);
        QRectF r(-size / 2, -size / 2, size, size);
        // shadow
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 20, 60, 60));
        // The offset is applied in the die's rotated frame, so the shadow turns slightly with the
        // die.
        p.drawRoundedRect(r.translated(3, 4), 8, 8);
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, QColor(255, 253, 246));
        g.setColorAt(0.6, QColor(236, 230, 216));
        g.setColorAt(1, QColor(196, 188, 170));
        p.setBrush(g);
        p.setPen(QPen(QColor(90, 80, 70), 1.2));
        p.drawRoundedRect(r, 8, 8);
        p.setPen(Qt::NoPen);
        for (const QPointF& pip : pips) {
            QRadialGradient pg(pip * size / 2 - QPointF(1, 1), 4.5);
            pg.setColorAt(0, QColor(90, 10, 10));
            pg.setColorAt(1, QColor(20, 0, 0));
            p.setBrush(pg);
            // The factor 0.55 pulls the pips in from the edge: for size 40 an outer pip sits 11
            // from the centre and its edge reaches 14.6, well inside the half width of 20.
            p.drawEllipse(pip * size / 2 * 0.55, 3.6, 3.6);
        }
        p.restore();
    };
    // Order matters, as the second die overlaps the first and has to lie in front.
    die(QPointF(36, 44), -14, 40, {QPointF(-1, -1), QPointF(0, 0), QPointF(1, 1)});
    die(QPointF(56, 70), 12, 40,
        {QPointF(-1, -1), QPointF(1, -1), QPointF(-1, 1), QPointF(1, 1), QPointF(0, 0)});
}

void drawWarningIcon(QPainter& p)
{
    QPainterPath tri;
    tri.moveTo(45, 18);
    tri.lineTo(84, 88);
    tri.lineTo(6, 88);
    tri.closeSubpath();
    QPainterPathStroker round;
    // The stroke adds 5 on each side of the triangle, and its round joins become the sign's
    // rounded corners once united with the triangle. The base then spans x 1 to 89, and the 2 wide
    // outline takes it to 0 and 90, the full layer width. Moving the corners outwards would cut
    // them off.
    round.setWidth(10);
    round.setJoinStyle(Qt::RoundJoin);
    QPainterPath body = tri.united(round.createStroke(tri));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 20, 60, 60));
    p.drawPath(body.translated(3, 4));
    QLinearGradient g(20, 14, 70, 96);
    g.setColorAt(0, QColor(255, 232, 110));
    g.setColorAt(0.55, QColor(252, 196, 30));
    g.setColorAt(1, QColor(222, 140, 10));
    p.setBrush(g);
    p.setPen(QPen(QColor(120, 60, 0), 2));
    p.drawPath(body);
    // glassy highlight on the upper part
    QPainterPath gloss;
    gloss.moveTo(45, 22);
    gloss.lineTo(66, 58);
    // The control point lies above both ends, so the lower edge of the gloss arches up to y = 54
    // in the middle.
    gloss.quadTo(45, 50, 24, 58);
    gloss.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 240, 80));
    p.drawPath(gloss);
    // exclamation mark
    QPainterPath bar;
    bar.moveTo(40, 40);
    bar.lineTo(50, 40);
    bar.lineTo(47.5, 70);
    bar.lineTo(42.5, 70);
    bar.closeSubpath();
    // The mark is painted after the gloss, which keeps it evenly dark. The dot starts at y = 74.4,
    // leaving a gap of 4.4 below the bar.
    p.setBrush(QColor(40, 20, 0));
    p.drawPath(bar);
    p.drawEllipse(QPointF(45, 79), 4.6, 4.6);
}

void drawStatisticsIcon(QPainter& p)
{
    // A little chart: axis, four bars and a trend line.
    QRectF frame(8, 16, 74, 78);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 20, 60, 50));
    p.drawRoundedRect(frame.translated(3, 4), 6, 6);
    QLinearGradient bg(frame.topLeft(), frame.bottomLeft());
    bg.setColorAt(0, QColor(252, 253, 255));
    bg.setColorAt(1, QColor(214, 226, 246));
    p.setBrush(bg);
    p.setPen(QPen(QColor(60, 84, 130), 1.2));
    p.drawRoundedRect(frame, 6, 6);
    p.setPen(QPen(QColor(200, 212, 232), 1));
    // Grid lines at y = 40, 56 and 72. They are drawn before the bars so that the bars cover them.
    for (int i = 1; i < 4; ++i) p.drawLine(QPointF(16, 24 + i * 16), QPointF(76, 24 + i * 16));
    const double heights[4] = {30, 52, 40, 62};
    const QColor colours[4] = {QColor(214, 60, 50), QColor(50, 130, 214), QColor(240, 170, 30),
                               QColor(60, 170, 90)};
    for (int i = 0; i < 4; ++i) {
        // Bars stand on y = 86 and grow upwards, so the top is 86 minus the height. The last one
        // spans x 63 to 74 and y 24 to 86, still 8 below the frame's top edge.
        QRectF bar(18 + i * 15, 86 - heights[i], 11, heights[i]);
        QLinearGradient g(bar.topLeft(), bar.topRight());
        g.setColorAt(0, colours[i].lighter(135));
        g.setColorAt(0.5, colours[i]);
        g.setColorAt(1, colours[i].darker(140));
        p.setBrush(g);
        p.setPen(QPen(colours[i].darker(180), 0.8));
        p.drawRect(bar);
    }
    // The axes come last and cover the lower outlines of the bars.
    p.setPen(QPen(QColor(40, 50, 70), 2));
    p.drawLine(QPointF(14, 86.5), QPointF(78, 86.5));
    p.drawLine(QPointF(14.5, 22), QPointF(14.5, 87));
}

void drawQuestionIcon(QPainter& p)
{
    QPointF c(45, 52);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 20, 60, 60));
    p.drawEllipse(c + QPointF(3, 4), 36, 36);
    // The bright centre is shifted up and left to make the disc look like a ball.
    QRadialGradient g(c - QPointF(12, 14), 52);
    g.setColorAt(0, QColor(120, 190, 255));
    g.setColorAt(0.5, QColor(34, 110, 214));
    g.setColorAt(1, QColor(10, 50, 130));
    p.setBrush(g);
    p.setPen(QPen(QColor(8, 36, 96), 1.5));
    p.drawEllipse(c, 36, 36);
    // The fade runs a little beyond the ellipse on both sides: alpha is about 137 at its top edge
    // and about 12 at its bottom, so the lower rim of the gloss hardly shows.
    QLinearGradient gloss(0, 16, 0, 52);
    gloss.setColorAt(0, QColor(255, 255, 255, 150));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawEllipse(QRectF(20, 19, 50, 30));
    QFont f("DejaVu Serif");
    f.setBold(true);
    // A pixel size, unlike a point size, does not depend on the screen's resolution.
    f.setPixelSize(54);
    QPainterPath q;
    // Text is turned into an outline so that it can be measured, moved and filled like any other
    // shape. addText places the baseline at the origin, not the top left corner.
    q.addText(0, 0, f, "?");
    QRectF b = q.boundingRect();
    // Centres the glyph by its real bounding box, which also works if Qt substitutes another font.
    // The extra 1 lowers it slightly.
    q.translate(c.x() - b.center().x(), c.y() - b.center().y() + 1);
    p.setBrush(QColor(0, 20, 60, 90));
    p.drawPath(q.translated(1.5, 2));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(q);
}

void drawCubeIcon(QPainter& p)
{
    // A doubling cube in three-quarter view: front face "2", top and right faces.
    const QPointF f0(12, 38), f1(62, 38), f2(62, 90), f3(12, 90);  // front face
    // Adding d to a front corner gives the matching back corner, 18 to the right and 16 up, as y
    // grows downwards.
    const QPointF d(18, -16);                                      // depth offset
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 20, 60, 60));
    QPolygonF shadow(
        {f0 + QPointF(4, 5), f1 + d + QPointF(4, 5), f2 + d + QPointF(4, 5), f3 + QPointF(4, 5)});
    p.drawPolygon(shadow);
    // The three faces are built from the same corner points, so their edges meet without gaps.
    QPolygonF top({f0, f1, f1 + d, f0 + d});
    QPolygonF right({f1, f1 + d, f2 + d, f2});
    QPolygonF front({f0, f1, f2, f3});
    QPen edge(QColor(90, 60, 30), 1.3);
    edge.setJoinStyle(Qt::RoundJoin);
    p.setPen(edge);
    QLinearGradient tg(f0, f1 + d);
    tg.setColorAt(0, QColor(255, 238, 200));
    tg.setColorAt(1, QColor(236, 210, 160));
    p.setBrush(tg);
    p.drawPolygon(top);
    QLinearGradient rg(f1, f2 + d);
    // The right face is the darkest and the top the lightest, which suggests light from above
    // left.
    rg.setColorAt(0, QColor(186, 150, 96));
    rg.setColorAt(1, QColor(150, 112, 64));
    p.setBrush(rg);
    p.drawPolygon(right);
    QLinearGradient fg(f0, f2);
    fg.setColorAt(0, QColor(246, 222, 172));
    fg.setColorAt(1, QColor(214, 180, 122));
    p.setBrush(fg);
    p.drawPolygon(front);
    QFont font("DejaVu Serif");
    font.setBold(true);
    font.setPixelSize(40);
    QPainterPath two;
    two.addText(0, 0, font, "2");
    QRectF b = two.boundingRect();
    // (37, 64) is the centre of the front face, halfway between 12 and 62 and between 38 and 90.
    // It has to change along with the corners.
    two.translate(37 - b.center().x(), 64 - b.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 200));
    // A light copy shifted by 0.8 shows below and right of the dark digit, so the digit looks
    // engraved.
    p.drawPath(two.translated(0.8, 0.8));
    p.setBrush(QColor(80, 40, 14));
    p.drawPath(two);
    // the "64" on the top face, foreshortened
    QFont small("DejaVu Serif");
    small.setBold(true);
    small.setPixelSize(14);
    QPainterPath sixty;
    sixty.addText(0, 0, small, "64");
    QRectF sb = sixty.boundingRect();
    QTransform t;
    // Points pass through these steps in reverse order: the text is centred on the origin,
    // squashed to 55 percent height, slanted, then moved to (46, 30), the centre of the top face.
    // The shear of -1.1 moves a point 10 higher by 11 to the right, close to the slope of the
    // depth edges (18 across for 16 up).
    t.translate(46, 30);
    t.shear(-1.1, 0);
    t.scale(1.0, 0.55);
    t.translate(-sb.center().x(), -sb.center().y());
    p.setBrush(QColor(110, 64, 24));
    p.drawPath(t.map(sixty));
}

}  // namespace

QImage renderIcon(int kind)
{
    // The size is repeated in the crop, the output and the loops below, so they must change
    // together.
    QImage layer(90, 109, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        switch (kind) {
            case 0:
                drawDiceIcon(p);
                break;
            case 1:
                drawWarningIcon(p);
                break;
            case 2:
                drawStatisticsIcon(p);
                break;
            case 3:
                drawQuestionIcon(p);
                break;
            // Kinds other than 0 to 3, negative ones included, give the cube.
            default:
                drawCubeIcon(p);
                break;
        }
    }
    // Blend onto the panel body it will stand on; untouched pixels become the key.
    QImage body = renderPanelTemplate().copy(QRect(kIconAt, QSize(90, 109)));
    QImage out(90, 109, QImage::Format_RGB32);
    // Straight alpha is needed because ch applies the alpha itself.
    QImage straight = layer.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 109; ++y)
        for (int x = 0; x < 90; ++x) {
            QRgb s = straight.pixel(x, y);
            int a = qAlpha(s);
            // Even the faintest painted pixel is blended, so shadows keep their soft edge, and the
            // key is left for pixels nothing has touched.
            if (a == 0) {
                out.setPixel(x, y, kIconKey);
                continue;
            }
            QRgb b = body.pixel(x, y);
            // Adding 127 rounds to nearest: 0 over 222 at alpha 128 gives 111, and alpha 255
            // returns the icon's own value.
            auto ch = [a](int sv, int bv) { return (sv * a + bv * (255 - a) + 127) / 255; };
            QRgb c = qRgb(ch(qRed(s), qRed(b)), ch(qGreen(s), qGreen(b)), ch(qBlue(s), qBlue(b)));
            // A blended colour that happens to equal the key would turn transparent, so it moves
            // one step of blue away.
            if ((c & 0xffffff) == (kIconKey & 0xffffff)) c = qRgb(0, 0, 254);
            out.setPixel(x, y, c);
        }
    // The bottom-left pixel names the transparent colour.
    out.setPixel(0, 108, kIconKey);
    return out;
}

}  // namespace artgen
