/*
 * Provides seeded noise, colour arithmetic and the texture painters that write straight into an
 * image's scan lines. An Rng shuffles the table of a Noise2D, whose fbm layers several samples of
 * at, and the painters turn those values into shades. A built Noise2D is read-only, but each Rng
 * draw advances its state, so the order in which pixels are visited is part of the result. The
 * painters clip to the image and treat each pixel as a QRgb, so they need a 32-bit format.
 */
#include "paint_util.h"

#include <algorithm>
#include <cmath>

namespace artgen {

Noise2D::Noise2D(uint32_t seed)
{
    Rng rng(seed);
    uint8_t p[256];
    for (int i = 0; i < 256; ++i) p[i] = static_cast<uint8_t>(i);
    // A Fisher-Yates shuffle: each swap stays within the first i + 1 entries, so p remains a
    // permutation of 0 to 255.
    for (int i = 255; i > 0; --i) std::swap(p[i], p[rng.next() % (i + 1)]);
    // The table is stored twice so that an index of up to 511 can be looked up without wrapping it
    // to 255 first.
    for (int i = 0; i < 512; ++i) perm_[i] = p[i & 255];
}

double Noise2D::grad(int ix, int iy, double dx, double dy) const
{
    // Hashes the lattice point to one of eight gradients. The masks also handle negative cells (-1
    // becomes 255), and the pattern repeats every 256 cells.
    int h = perm_[(perm_[ix & 255] + iy) & 511] & 7;
    // The axis directions use 1.4142 to match the length of the diagonals, so no direction is
    // stronger than another.
    static const double gx[8] = {1, -1, 1, -1, 1.4142, -1.4142, 0, 0};
    static const double gy[8] = {1, 1, -1, -1, 0, 0, 1.4142, -1.4142};
    return gx[h] * dx + gy[h] * dy;
}

double Noise2D::at(double x, double y) const
{
    // floor, unlike a plain cast, keeps the fraction in 0 to 1 for negative input: -0.25 lies in
    // cell -1 with dx = 0.75.
    double fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    double dx = x - fx, dy = y - fy;
    // This curve is flat at 0 and 1, so neighbouring cells join without visible creases.
    auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    double u = fade(dx), v = fade(dy);
    double a = grad(ix, iy, dx, dy), b = grad(ix + 1, iy, dx - 1, dy);
    double c = grad(ix, iy + 1, dx, dy - 1), d = grad(ix + 1, iy + 1, dx - 1, dy - 1);
    double ab = a + u * (b - a), cd = c + u * (d - c);
    // At whole-number coordinates the result is 0 whatever the seed, so sampling needs fractional
    // steps.
    return (ab + v * (cd - ab)) * 0.9;
}

double Noise2D::fbm(double x, double y, int octaves, double gain) const
{
    double sum = 0, amp = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * at(x, y);
        norm += amp;
        amp *= gain;
        // The factor is slightly off 2 and the offsets shift each octave, which keeps the octaves'
        // zero points from coinciding.
        x = x * 2.03 + 17.1;
        y = y * 2.03 + 5.3;
    }
    // Dividing by the summed amplitudes (1.75 for three octaves at gain 0.5) keeps the range
    // independent of the octave count, which must be at least 1.
    return sum / norm;
}

// A zero state would repeat forever, while a nonzero one never becomes zero. The constructor's + 1
// makes seed 0 start at 1.
uint32_t Rng::next()
{
    // xorshift32: plenty for scattering texture details.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

double Rng::uniform()
{
    // Uses the upper 24 bits, so the result can be 0 but stays below 1.
    return (next() >> 8) / double(1 << 24);
}

double clamp01(double v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

int clampByte(double v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(std::lround(v)));
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    // t is not clamped here; values outside 0 to 1 extrapolate and each channel is then limited to
    // a byte.
    return QColor(
        clampByte(a.red() + (b.red() - a.red()) * t), clampByte(a.green() + (b.green() - a.green()) * t),
        clampByte(a.blue() + (b.blue() - a.blue()) * t), clampByte(a.alpha() + (b.alpha() - a.alpha()) * t));
}

QColor scaled(const QColor& c, double f)
{
    return QColor(clampByte(c.red() * f), clampByte(c.green() * f), clampByte(c.blue() * f), c.alpha());
}

double smoothstep(double e0, double e1, double x)
{
    // e0 and e1 must differ. Halfway between them the result is 0.5, with a level slope at both
    // ends.
    double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

void paintWood(QImage& img, const QRect& rect, const WoodStyle& s)
{
    // Separate seeds keep the four fields unrelated; with a shared seed the fibres would follow
    // the warp.
    Noise2D warpNoise(s.seed), figureNoise(s.seed + 101), fibreNoise(s.seed + 202), detailNoise(s.seed + 303);
    const QRect r = rect.intersected(img.rect());
    for (int py = r.top(); py <= r.bottom(); ++py) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(py));
        for (int px = r.left(); px <= r.right(); ++px) {
            // Work in grain coordinates: `a` runs along the fibres, `b` across them.
            double a = s.vertical ? py : px;
            double b = s.vertical ? px : py;
            // Growth rings of a flat-sawn board: long, gently wandering lines whose
            // spacing drifts, cut at a slight angle.
            double w = warpNoise.fbm(a * s.stretch * 0.3, b * 0.006, 4);
            double u = b * s.ringScale + s.warp * 0.25 * w + 0.3 * detailNoise.fbm(a * 0.01, b * 0.04, 3);
            // The position within a ring, 0 to 1. At the default ringScale of 0.08 a ring is about
            // 12.5 pixels wide before the noise bends it.
            double ring = u - std::floor(u);
            // Late wood: a soft darker band towards the end of each ring.
            double late = smoothstep(0.45, 0.9, ring) * (1.0 - smoothstep(0.9, 1.0, ring));
            // Fibres: fine streaks along the grain.
            double fibre = fibreNoise.fbm(a * 0.012, b * 0.55, 3);
            double fig = figureNoise.fbm(a * 0.004, b * 0.02, 3);
            // Without noise t runs from 0.3 to 0.72 across a ring; fibre and figure push it either
            // way, hence the clamp.
            double t = 0.3 + 0.42 * late + s.poreAmount * 2.2 * fibre + s.figure * 1.4 * fig;
            QColor c = mix(s.light, s.dark, clamp01(t));
            line[px] = qRgb(c.red(), c.green(), c.blue());
        }
    }
}

void paintFelt(QImage& img, const QRect& rect, const QColor& base, double amount, uint32_t seed)
{
    Noise2D coarse(seed), fine(seed + 7);
    Rng rng(seed + 13);
    const QRect r = rect.intersected(img.rect());
    for (int py = r.top(); py <= r.bottom(); ++py) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(py));
        for (int px = r.left(); px <= r.right(); ++px) {
            // Blotches, fine mottling and per-pixel speckle are added up. Earlier pixel contents
            // are not read, so the result depends on base alone.
            double n = 0.55 * coarse.fbm(px * 0.045, py * 0.045, 3) + 0.30 * fine.at(px * 0.6, py * 0.6) +
                       0.35 * (rng.uniform() - 0.5);
            double f = 1.0 + amount * n;
            line[px] =
                qRgb(clampByte(base.red() * f), clampByte(base.green() * f), clampByte(base.blue() * f));
        }
    }
}

void addGrain(QImage& img, const QRect& rect, double amount, uint32_t seed)
{
    Rng rng(seed);
    const QRect r = rect.intersected(img.rect());
    for (int py = r.top(); py <= r.bottom(); ++py) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(py));
        for (int px = r.left(); px <= r.right(); ++px) {
            // One offset is shared by the three channels, so grain changes brightness and hardly
            // the hue.
            double d = (rng.uniform() - 0.5) * 2 * amount;
            QRgb p = line[px];
            line[px] =
                qRgba(clampByte(qRed(p) + d), clampByte(qGreen(p) + d), clampByte(qBlue(p) + d), qAlpha(p));
        }
    }
}

QImage toRgb(const QImage& img)
{
    return img.convertToFormat(QImage::Format_RGB888);
}

bool savePng(const QImage& img, const QString& path, bool keepAlpha)
{
    // For PNG the quality value affects compression, not the pixels. The result is false when
    // saving fails.
    QImage out = keepAlpha ? img.convertToFormat(QImage::Format_ARGB32) : toRgb(img);
    return out.save(path, "PNG", 9);
}

}  // namespace artgen
