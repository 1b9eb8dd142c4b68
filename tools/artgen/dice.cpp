// Die faces with their mask, the two sets of doubling-cube faces and the
// slide marker. Dice and cubes are rounded squares shaded from a bevel height
// profile with the same top-left light as the checkers.
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "paint_util.h"
#include "renderers.h"

namespace artgen {
namespace {

// Edge length in pixels of dice, cubes and the die mask; the "51x51" entries in the catalogue have
// to agree with it.
constexpr int kSize = 51;
// Samples per axis, so each pixel is averaged from 6 x 6 = 36 points. It is also the scale of the
// pip and numeral layers, which are 51 x 6 = 306 pixels wide, giving every sample point its own
// layer pixel.
constexpr int kSub = 6;

// Rounded rectangle in face pixel coordinates, with y growing downwards. The radius must not
// exceed half the shorter side, or the inner rectangle used by inside() would have a negative
// size.
struct RoundedBox {
    double x0, y0, x1, y1, radius;
    // Signed distance to the outline: positive inside.
    double inside(double x, double y) const
    {
        double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        // Half size of the box after shrinking it by the radius. For kDie this is 22.5 - 8 = 14.5;
        // the outline is the line lying 8 pixels outside that inner rectangle.
        double hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
        double qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
        // The square root covers points beyond the inner rectangle, which is what rounds the
        // corners; the min term covers points within it. The centre of kDie gives 0 - 14.5 - 8 =
        // -22.5, so inside() returns 22.5. Its square corner (2, 2) gives sqrt(8 * 8 + 8 * 8) - 8
        // = 3.3, so inside() returns -3.3.
        double outside =
            std::sqrt(std::max(qx, 0.0) * std::max(qx, 0.0) + std::max(qy, 0.0) * std::max(qy, 0.0)) +
            std::min(std::max(qx, qy), 0.0) - radius;
        return -outside;
    }
};

// Lambert + specular shading of a box with rounded edges of width `bevel`;
// returns the brightness factor and the specular lift.
void bevelLight(const RoundedBox& box, double x, double y, double bevel, double shininess, double& shade,
                double& highlight)
{
    const double e = 0.05;
    // The edge profile is a quarter circle: 0 at the outline, rising to `bevel` at that depth,
    // then flat. With bevel 5 and depth 1, t is 0.8 and the height is 5 * 0.6 = 3.
    auto height = [&](double px, double py) {
        double d = box.inside(px, py);
        if (d >= bevel) return bevel;
        if (d <= 0) return 0.0;
        double t = 1 - d / bevel;
        return bevel * std::sqrt(std::max(0.0, 1 - t * t));
    };
    double gx = (height(x + e, y) - height(x - e, y)) / (2 * e);
    double gy = (height(x, y + e) - height(x, y - e)) / (2 * e);
    // The quarter circle is vertical at the outline, so the slope there becomes very steep; the
    // limit keeps the normal from tipping completely sideways.
    gx = std::max(-5.0, std::min(5.0, gx));
    gy = std::max(-5.0, std::min(5.0, gy));
    double nx = -gx, ny = -gy, nz = 1;
    double n = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= n, ny /= n, nz /= n;
    double lx = -1, ly = -1.2, lz = 1.6;
    double l = std::sqrt(lx * lx + ly * ly + lz * lz);
    lx /= l, ly /= l, lz /= l;
    double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
    // Dividing by lz makes the flat top, whose normal points straight at the viewer, come out at
    // exactly 1, so it keeps its base colour. Slopes turned away from the light fall to 0.45, and
    // those facing it reach about 1.22.
    shade = 0.45 + 0.55 * diffuse / lz;
    // Half vector between the light and a viewer looking straight down the z axis; the closer the
    // normal is to it, the stronger the highlight.
    double hx = lx, hy = ly, hz = lz + 1;
    double h = std::sqrt(hx * hx + hy * hy + hz * hz);
    highlight = std::pow(std::max(0.0, (nx * hx + ny * hy + nz * hz) / h), shininess);
}

// Placed off centre, with 2 pixels free at the top left and 4 at the bottom right, to leave room
// for the shadow. Faces, mask and shadow all derive from this box and so stay aligned.
const RoundedBox kDie{2.0, 2.0, 47.0, 47.0, 8.0};

// Only the alpha of this layer is used; dieSample() picks the ink colour itself.
QImage pipLayer(int value)
{
    // Pips as an alpha layer at 4x, so the per-sample shading below can look them up.
    QImage layer(kSize * kSub, kSize * kSub, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so without this fill stray alpha would show up as ink.
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kSub, kSub);
    // The outer pips reach 24.5 + 11 + 4.3 = 39.8, short of 42 where the 5 pixel bevel begins, so
    // they stay on the flat top.
    const double c = (kDie.x0 + kDie.x1) / 2, o = 11.0, r = 4.3;
    auto pip = [&](double dx, double dy) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(c + dx, c + dy), r, r);
    };
    switch (value) {
        case 1:
            pip(0, 0);
            break;
        case 2:
            pip(-o, -o), pip(o, o);
            break;
        case 3:
            pip(-o, -o), pip(0, 0), pip(o, o);
            break;
        case 4:
            pip(-o, -o), pip(o, -o), pip(-o, o), pip(o, o);
            break;
        case 5:
            pip(-o, -o), pip(o, -o), pip(0, 0), pip(-o, o), pip(o, o);
            break;
        case 6:
            pip(-o, -o), pip(o, -o), pip(-o, 0), pip(o, 0), pip(-o, o), pip(o, o);
            break;
        default: {
            QFont f("DejaVu Sans");
            f.setBold(true);
            f.setPixelSize(36);
            QPainterPath path;
            path.addText(0, 0, f, "?");
            QRectF b = path.boundingRect();
            // Centres the drawn shape of the glyph by its bounding box, because text is positioned
            // by its baseline and would otherwise sit off centre.
            path.translate(c - b.center().x(), c - b.center().y());
            p.setBrush(Qt::black);
            p.drawPath(path);
        }
    }
    return layer;
}

// Colour of the die at one sample: ivory body, concave black pips.
QColor dieSample(const QImage& pips, double x, double y, bool question)
{
    double shade, highlight;
    bevelLight(kDie, x, y, 5.0, 30, shade, highlight);
    QColor body(240, 236, 224);
    int sx = std::min(kSize * kSub - 1, std::max(0, int(x * kSub))),
        sy = std::min(kSize * kSub - 1, std::max(0, int(y * kSub)));
    double a = qAlpha(pips.pixel(sx, sy)) / 255.0;
    double r = body.red() * shade + 255 * 0.35 * highlight, g = body.green() * shade + 255 * 0.35 * highlight,
           b = body.blue() * shade + 255 * 0.35 * highlight;
    if (a > 0) {
        // Inside a pip: a dimple, darker on its upper-left wall (in shade), a little
        // light caught on the lower-right wall.
        QColor ink = question ? QColor(30, 46, 110) : QColor(24, 22, 26);
        // Stays 0 for the question mark, which is therefore printed flat instead of sunk like a
        // pip.
        double wall = 0;
        if (!question) {
            // Looks kSub layer pixels, that is one face pixel, further right and down. If that
            // point has left the pip, this sample lies on the lower-right wall and gets up to 0.5
            // * 90 = 45 added to each ink channel.
            int sx2 = std::min(kSize * kSub - 1, sx + kSub), sy2 = std::min(kSize * kSub - 1, sy + kSub);
            double ahead = qAlpha(pips.pixel(sx2, sy2)) / 255.0;
            wall = (1 - ahead) * 0.5;
        }
        double ir = ink.red() + 90 * wall, ig = ink.green() + 90 * wall, ib = ink.blue() + 90 * wall;
        r = r * (1 - a) + ir * a;
        g = g * (1 - a) + ig * a;
        b = b * (1 - a) + ib * a;
    }
    return QColor(clampByte(r), clampByte(g), clampByte(b));
}

double dieShadow(int px, int py)
{
    // The same box moved right and down, away from the top-left light.
    RoundedBox s{kDie.x0 + 2.5, kDie.y0 + 3.0, kDie.x1 + 2.5, kDie.y1 + 3.0, kDie.radius};
    double d = s.inside(px + 0.5, py + 0.5);
    // Approximates a Gaussian blur of the box edge with sigma 1.6: close to 1 deep inside, 0.5 on
    // the shadow's outline and about 0.16 at 1.6 pixels outside it.
    return 0.5 * std::erfc(-d / (1.6 * std::sqrt(2.0)));
}

// Share of the pixel's 36 samples that lie inside the box. The die face and the mask both classify
// pixels by this value, so their edges match pixel for pixel.
double coverage(const RoundedBox& box, int px, int py)
{
    int n = 0;
    for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx)
            if (box.inside(px + (sx + 0.5) / kSub, py + (sy + 0.5) / kSub) > 0) ++n;
    return n / double(kSub * kSub);
}

// Coverage thresholds of the die mask: body, outline (blended 60/40 by the game), outside.
constexpr double kBodyCoverage = 0.8;
// In samples, a pixel needs 29 of 36 to count as body (0.8 * 36 = 28.8) and 8 of 36 to count as
// outline (0.2 * 36 = 7.2).
constexpr double kOutlineCoverage = 0.2;

// The bar colour a cube's soft edge and shadow blend into, per skin.
QColor barColour(bool modern)
{
    static QColor cached[2];
    static bool done[2] = {false, false};
    // The average needs a fully rendered board, so it is worked out once per skin and kept; false
    // and true serve as indices 0 and 1.
    if (!done[modern]) {
        QImage board = modern ? renderBoardModern() : renderBoardClassic();
        double r = 0, g = 0, b = 0;
        int n = 0;
        // Averages the vertical strip x 375 to 425, y 120 to 479 of the board picture. If the bar
        // moves in the board renderers, these limits have to move with it.
        for (int y = 120; y < 480; ++y)
            for (int x = 375; x < 426; ++x) {
                QRgb p = board.pixel(x, y);
                r += qRed(p), g += qGreen(p), b += qBlue(p);
                ++n;
            }
        cached[modern] = QColor(int(r / n), int(g / n), int(b / n));
        done[modern] = true;
    }
    return cached[modern];
}

}  // namespace

// Takes 1 to 6 for pips and 0 for the question mark, matching the index order of the dieFace
// group.
QImage renderDieFace(int value)
{
    QImage pips = pipLayer(value);
    QImage img(kSize, kSize, QImage::Format_RGB32);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px) {
            double cov = coverage(kDie, px, py);
            // Besides marking the outside, this guarantees that at least 8 samples remain, so the
            // division by n below cannot divide by zero.
            if (cov < kOutlineCoverage) {
                img.setPixel(px, py, qRgb(255, 255, 255));
                continue;
            }
            double r = 0, g = 0, b = 0;
            int n = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    double x = px + (sx + 0.5) / kSub, y = py + (sy + 0.5) / kSub;
                    if (kDie.inside(x, y) <= 0) continue;
                    QColor c = dieSample(pips, x, y, value == 0);
                    r += c.red(), g += c.green(), b += c.blue();
                    ++n;
                }
            r /= n, g /= n, b /= n;
            if (cov < kBodyCoverage) r *= 0.7, g *= 0.7, b *= 0.7;  // the outline ring: a crisp darker edge
            // Pure white is the key for outside, so channels stop at 254 and a bright highlight
            // cannot be mistaken for it.
            img.setPixel(
                px, py,
                qRgb(std::min(254, clampByte(r)), std::min(254, clampByte(g)), std::min(254, clampByte(b))));
        }
    return img;
}

QImage renderDieMask()
{
    QImage img(kSize, kSize, QImage::Format_RGB32);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px) {
            double cov = coverage(kDie, px, py);
            QRgb c;
            if (cov >= kBodyCoverage)
                c = qRgb(255, 255, 255);
            else if (cov >= kOutlineCoverage)
                c = qRgb(0, 0, 0);
            else {
                // Shadow strength: 255 would halve the board's brightness. The faint tail
                // is cut off: a dimmed die darkens its whole shadow area, which must stay
                // a tight band along the lower right.
                double s = dieShadow(px, py);
                double border = std::min({px + 0.5, py + 0.5, kSize - px - 0.5, kSize - py - 0.5});
                s *= smoothstep(0.0, 2.0, border);
                // The cut-off at 0.12 makes the weakest shadow about 0.12 * 170 = 20, and the
                // strongest is 170.
                int blue = s >= 0.12 ? clampByte(s * 170) : 0;
                // A blue of 0 has to become white, because qRgb(0, 0, 0) would read as outline.
                c = blue > 0 ? qRgb(0, 0, blue) : qRgb(255, 255, 255);
            }
            img.setPixel(px, py, c);
        }
    return img;
}

QImage renderCube(bool modern, int value)
{
    const RoundedBox box{2.0, 2.0, 48.0, 48.0, 6.5};
    const QColor key(255, 0, 255);  // plain corner colour, transparent in the game
    const QColor bar = barColour(modern);

    // Numerals as an alpha layer at supersampled resolution.
    QImage text(kSize * kSub, kSize * kSub, QImage::Format_ARGB32);
    text.fill(Qt::transparent);
    {
        // The inner block ends the painter before the sampler below reads the layer.
        QPainter p(&text);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(kSub, kSub);
        QFont f(modern ? "DejaVu Sans" : "DejaVu Serif");
        f.setBold(true);
        QString s = QString::number(value);
        // Two-digit values get a smaller size so that they fit the same face.
        f.setPixelSize(s.size() == 1 ? 30 : 24);
        QPainterPath path;
        path.addText(0, 0, f, s);
        QRectF b = path.boundingRect();
        path.translate(25.0 - b.center().x(), 25.0 - b.center().y());
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(path);
    }
    static Noise2D grain(611);
    auto sample = [&](double x, double y) -> QColor {
        double shade, highlight;
        bevelLight(box, x, y, 4.5, 24, shade, highlight);
        QColor base;
        if (modern) {
            base = QColor(206, 211, 218);
        } else {
            // Boxwood with a fine grain.
            double u = y * 0.55 + 1.5 * grain.fbm(x * 0.05, y * 0.12, 3);
            // Fractional part of u, a sawtooth that restarts with each grain line; u = 7.3 gives
            // 0.3, and floor keeps it in range for negative u as well.
            double ring = u - std::floor(u);
            base = mix(QColor(232, 204, 148), QColor(204, 166, 104), smoothstep(0.55, 0.95, ring) * 0.8);
        }
        double lift = (modern ? 0.3 : 0.2) * highlight;
        auto at = [&text](double sx, double sy) {
            int ix = std::min(kSize * kSub - 1, std::max(0, int(sx * kSub)));
            int iy = std::min(kSize * kSub - 1, std::max(0, int(sy * kSub)));
            return qAlpha(text.pixel(ix, iy)) / 255.0;
        };
        double a = at(x, y);
        double r = base.red() * shade + 255 * lift, g = base.green() * shade + 255 * lift,
               b = base.blue() * shade + 255 * lift;
        if (a > 0) {
            QColor ink = modern ? QColor(34, 52, 72) : QColor(70, 36, 14);
            if (!modern) {
                // Carved numerals: the lower-right wall of the cut catches the light.
                double edge = std::max(0.0, a - at(x + 0.8, y + 0.8));
                ink = mix(ink, QColor(250, 226, 176), edge * 0.8);
            }
            r = r * (1 - a) + ink.red() * a;
            g = g * (1 - a) + ink.green() * a;
            b = b * (1 - a) + ink.blue() * a;
        }
        return QColor(clampByte(r), clampByte(g), clampByte(b));
    };

    QImage img(kSize, kSize, QImage::Format_RGB32);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px) {
            double r = 0, g = 0, b = 0;
            int n = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    double x = px + (sx + 0.5) / kSub, y = py + (sy + 0.5) / kSub;
                    if (box.inside(x, y) <= 0) continue;
                    QColor c = sample(x, y);
                    r += c.red(), g += c.green(), b += c.blue();
                    ++n;
                }
            // Unlike the die, a cube has no mask: its soft edge is blended into the bar colour
            // here, using this coverage as the weight.
            double cov = n / double(kSub * kSub);
            // Outside the cube: the bar in the cube's shadow, or the transparent key.
            RoundedBox shadowBox{box.x0 + 2, box.y0 + 2.5, box.x1 + 2, box.y1 + 2.5, box.radius};
            // The final factor limits the shadow to darkening the bar by half; on the shadow's own
            // outline it is 0.25.
            double sh = 0.5 * std::erfc(-shadowBox.inside(px + 0.5, py + 0.5) / (1.3 * std::sqrt(2.0))) * 0.5;
            QColor under = scaled(bar, 1.0 - sh);
            // Pixels without cube samples but with visible shadow stay opaque. The bottom-left
            // pixel lies more than 5 pixels outside the shadow box, so it receives the key, as the
            // catalogue's transparency rule requires.
            if (n == 0 && sh < 0.04) {
                img.setPixel(px, py, key.rgb());
                continue;
            }
            // Shadow-only pixels have n = 0 and keep r, g and b at 0, which their zero coverage
            // then cancels.
            if (n > 0) r /= n, g /= n, b /= n;
            QColor out(clampByte(r * cov + under.red() * (1 - cov)),
                       clampByte(g * cov + under.green() * (1 - cov)),
                       clampByte(b * cov + under.blue() * (1 - cov)));
            // A blended pixel that happened to equal the key would turn into a hole, so its red is
            // lowered by one.
            if (out.rgb() == key.rgb()) out = QColor(254, 0, 255);
            img.setPixel(px, py, out.rgb());
        }
    return img;
}

QImage renderMarkerDot()
{
    const QRgb W = qRgb(255, 255, 255), o = qRgb(96, 52, 0), h = qRgb(255, 246, 190), y = qRgb(255, 204, 40),
               d = qRgb(226, 150, 20);
    // Drawn by hand as rows of columns, lit from the top left like the dice; the white corners are
    // transparent and round off the dot.
    const QRgb px[5][5] = {
        {W, o, o, o, W}, {o, h, y, y, o}, {o, y, y, d, o}, {o, y, d, d, o}, {W, o, o, o, W}};
    QImage img(5, 5, QImage::Format_RGB32);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) img.setPixel(c, r, px[r][c]);
    return img;
}

}  // namespace artgen
