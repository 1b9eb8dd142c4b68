// Checker skins and the one mask they share. A skin is shaded from a height
// profile (dished centre, groove, raised rim, rounded edge) lit from the top
// left, so all six skins agree on light direction; the mask carries the rim's
// anti-aliasing and the soft drop shadow down-right. Skin and mask are sampled
// from the same disc, so the skin is non-white exactly where the mask says
// "interior" or "rim".
#include <QImage>
#include <cmath>
#include <functional>

#include "paint_util.h"
#include "renderers.h"

namespace artgen {
namespace {

constexpr int kSize = 51;
constexpr int kSub = 8;           // supersamples per axis
constexpr double kCentre = 25.0;  // disc centre, between pixels 24 and 25
constexpr double kRadius = 23.5;

// Drop shadow: the disc moved down-right, blurred.
constexpr double kShadowDx = 1.5;
constexpr double kShadowDy = 2.0;
constexpr double kShadowRadius = 23.2;
constexpr double kShadowSigma = 1.25;
constexpr double kShadowPeak = 1.0;

double discCoverage(int px, int py)
{
    int inside = 0;
    for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
            double x = px + (sx + 0.5) / kSub - kCentre, y = py + (sy + 0.5) / kSub - kCentre;
            if (x * x + y * y <= kRadius * kRadius) ++inside;
        }
    return inside / double(kSub * kSub);
}

double shadowStrength(int px, int py)
{
    double x = px + 0.5 - kCentre - kShadowDx, y = py + 0.5 - kCentre - kShadowDy;
    double d = std::sqrt(x * x + y * y) - kShadowRadius;
    double s = 0.5 * std::erfc(d / (kShadowSigma * std::sqrt(2.0)));
    // Fade out before the picture's border so the shadow never ends in a hard line.
    double border = std::min({px + 0.5, py + 0.5, kSize - px - 0.5, kSize - py - 0.5});
    s *= smoothstep(0.0, 2.5, border);
    return kShadowPeak * s;
}

// Height of the checker's surface at distance r from the centre (pixels).
double profile(double r)
{
    const double R = kRadius;
    if (r > R) return 0;
    double edgeStart = R - 3.2;
    double h;
    if (r >= edgeStart) {
        double t = (r - edgeStart) / (R - edgeStart);
        h = 3.0 * std::sqrt(std::max(0.0, 1 - t * t));
    } else if (r >= R - 7.5) {
        // raised rim, gently domed
        double t = (r - (R - 7.5)) / (edgeStart - (R - 7.5));
        h = 3.0 + 0.35 * std::sin(t * M_PI);
    } else if (r >= R - 9.0) {
        // groove between rim and centre
        double t = (r - (R - 9.0)) / 1.5;
        h = 2.2 + 0.8 * smoothstep(0, 1, t) - 0.45 * std::sin(t * M_PI);
    } else {
        // slightly dished centre
        h = 2.2 + 0.0022 * r * r;
    }
    return h;
}

struct Material {
    std::function<QColor(double x, double y)> albedo;  // x, y relative to the centre
    double ambient = 0.42;
    double specular = 0.5;
    double shininess = 30;
    double gloss = 0.25;  // strength of the soft window reflection on the top
};

QColor shadePoint(const Material& m, double x, double y)
{
    double r = std::sqrt(x * x + y * y);
    const double e = 0.05;
    double dh = (profile(r + e) - profile(std::max(0.0, r - e))) / (2 * e);
    dh = std::max(-6.0, std::min(6.0, dh));
    double nx = 0, ny = 0;
    if (r > 1e-6) {
        nx = -dh * x / r;
        ny = -dh * y / r;
    }
    double nz = 1;
    double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= nl, ny /= nl, nz /= nl;
    // Light from the top left, in front of the board.
    double lx = -1, ly = -1.2, lz = 1.6;
    double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    lx /= ll, ly /= ll, lz /= ll;
    double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
    double flat = lz;
    double shade = m.ambient + (1 - m.ambient) * diffuse / flat;
    double hx = lx, hy = ly, hz = lz + 1;
    double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    double highlight = std::pow(std::max(0.0, (nx * hx + ny * hy + nz * hz) / hl), m.shininess) * m.specular;
    // A soft reflection of a window on the glossy top, up and to the left.
    double gx = (x + 7.5) / 8.5, gy = (y + 8.5) / 6.0;
    double glossSpot = std::exp(-(gx * gx + gy * gy) * 1.6) * m.gloss * (nz > 0.97 ? 1 : nz * nz);
    QColor a = m.albedo(x, y);
    double lift = highlight + glossSpot;
    auto channel = [&](int v) { return v * shade + 255 * lift; };
    return QColor(clampByte(channel(a.red())), clampByte(channel(a.green())), clampByte(channel(a.blue())));
}

Material materialFor(bool white, int set)
{
    Material m;
    if (white && set == 1) {
        m.albedo = [](double, double) { return QColor(226, 223, 212); };
        m.specular = 0.35, m.shininess = 40, m.gloss = 0.18, m.ambient = 0.5;
    } else if (!white && set == 1) {
        m.albedo = [](double, double) { return QColor(34, 34, 38); };
        m.specular = 0.9, m.shininess = 60, m.gloss = 0.18, m.ambient = 0.45;
    } else if (white && set == 2) {
        // Pearl marble: cream with soft grey-brown veins.
        static Noise2D veinNoise(71), cloud(72), fineNoise(73);
        m.albedo = [](double x, double y) {
            // One or two main veins wandering across the face, a few fine ones, soft clouds.
            double t = x * 0.045 + y * 0.03 + 1.3 * veinNoise.fbm(x * 0.05, y * 0.05, 5);
            double vein = std::pow(1 - std::abs(std::sin(t * M_PI)), 14);
            double t2 = x * -0.03 + y * 0.07 + 1.8 * fineNoise.fbm(x * 0.07 + 3, y * 0.07, 5);
            double fine = std::pow(1 - std::abs(std::sin(t2 * M_PI * 1.5)), 28);
            double c = cloud.fbm(x * 0.06 + 5, y * 0.06, 4);
            QColor base = mix(QColor(236, 230, 216), QColor(214, 206, 198), clamp01(0.5 + 1.2 * c));
            base = mix(base, QColor(138, 122, 112), vein * 0.5);
            return mix(base, QColor(160, 146, 136), fine * 0.3);
        };
        m.specular = 0.3, m.shininess = 36, m.gloss = 0.14, m.ambient = 0.5;
    } else if (!white && set == 2) {
        // Red-brown, like polished horn or bakelite, faintly mottled.
        static Noise2D mottle(81);
        m.albedo = [](double x, double y) {
            double n = mottle.fbm(x * 0.09, y * 0.09, 4);
            return mix(QColor(128, 42, 26), QColor(88, 26, 16), clamp01(0.45 + n * 0.9));
        };
        m.specular = 0.45, m.shininess = 34, m.gloss = 0.14, m.ambient = 0.45;
    } else {
        // Wood: maple for White, walnut for Black; grain runs across the face.
        const bool w = white;
        static Noise2D warpA(91), figA(92), warpB(93), figB(94);
        const Noise2D* warp = w ? &warpA : &warpB;
        const Noise2D* fig = w ? &figA : &figB;
        m.albedo = [w, warp, fig](double x, double y) {
            double u = (y + 3.0 * warp->fbm(x * 0.03, y * 0.05, 3) + 0.004 * x * x) * (w ? 0.42 : 0.5);
            double ring = u - std::floor(u);
            double late = std::pow(smoothstep(0.5, 1.0, ring), 2.0);
            double f = fig->fbm(x * 0.05, y * 0.2, 3);
            QColor light = w ? QColor(228, 196, 146) : QColor(104, 66, 40);
            QColor dark = w ? QColor(186, 140, 88) : QColor(52, 30, 18);
            return mix(light, dark, clamp01(0.15 + 0.6 * late + 0.35 * f));
        };
        m.specular = 0.28, m.shininess = 26, m.gloss = 0.10, m.ambient = 0.45;
    }
    return m;
}

}  // namespace

QImage renderCheckerMask()
{
    QImage img(kSize, kSize, QImage::Format_RGB32);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px) {
            double a = discCoverage(px, py);
            int blue = clampByte(a * 255);
            int red = clampByte(shadowStrength(px, py) * (1 - a) * 255);
            QRgb c;
            if (a >= 1.0)
                c = qRgb(0, 0, 0);  // interior
            else if (a > 0)
                c = qRgb(red, 0, std::max(1, std::min(254, blue)));
            else if (red > 0)
                c = qRgb(red, 0, 0);
            else
                c = qRgb(255, 255, 255);  // outside
            img.setPixel(px, py, c);
        }
    return img;
}

QImage renderChecker(bool white, int colourSet)
{
    const Material m = materialFor(white, colourSet);
    QImage img(kSize, kSize, QImage::Format_RGB32);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px) {
            double r = 0, g = 0, b = 0;
            int n = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    double x = px + (sx + 0.5) / kSub - kCentre, y = py + (sy + 0.5) / kSub - kCentre;
                    if (x * x + y * y > kRadius * kRadius) continue;
                    // Sample slightly inside the edge so the steep rim stays well defined.
                    QColor c = shadePoint(m, x, y);
                    r += c.red(), g += c.green(), b += c.blue();
                    ++n;
                }
            if (n == 0) {
                img.setPixel(px, py, qRgb(255, 255, 255));
                continue;
            }
            // Pure white means "outside" to the game, so the disc stops at 254.
            img.setPixel(px, py,
                         qRgb(std::min(254, clampByte(r / n)), std::min(254, clampByte(g / n)),
                              std::min(254, clampByte(b / n))));
        }
    return img;
}

}  // namespace artgen
