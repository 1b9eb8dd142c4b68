// Shared helpers of the art generator: deterministic noise, colour ramps,
// wood grain and small pixel utilities. Everything is seeded, so running the
// generator twice gives byte-identical pictures.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <cstdint>

namespace artgen {

// Gradient noise (Perlin style) over the plane; values roughly in -1..1.
class Noise2D {
public:
    explicit Noise2D(uint32_t seed);
    double at(double x, double y) const;
    // Sum of octaves, each twice the frequency and `gain` times the amplitude.
    double fbm(double x, double y, int octaves, double gain = 0.5) const;

private:
    double grad(int ix, int iy, double dx, double dy) const;
    uint8_t perm_[512];
};

// A small deterministic generator for scattered details (pores, speckles).
class Rng {
public:
    explicit Rng(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    uint32_t next();
    double uniform();  // 0..1
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    uint32_t state_;
};

double clamp01(double v);
int clampByte(double v);
QColor mix(const QColor& a, const QColor& b, double t);
QColor scaled(const QColor& c, double f);
double smoothstep(double e0, double e1, double x);

// Parameters of a wood texture: grain along the x axis unless `vertical`.
struct WoodStyle {
    QColor light;
    QColor dark;
    double ringScale = 0.08;   // how many growth lines per pixel across the grain
    double stretch = 0.012;    // noise frequency along the grain
    double warp = 9.0;         // how strongly the lines wander
    double poreAmount = 0.10;  // fine dark streaks
    double figure = 0.15;      // broad light/dark figure
    uint32_t seed = 1;
    bool vertical = false;
};

// Fills `rect` of `img` (Format_RGB32 or ARGB32) with procedural wood grain.
void paintWood(QImage& img, const QRect& rect, const WoodStyle& style);

// Multiplies the pixels of `rect` by a fine fibrous noise (felt, baize).
void paintFelt(QImage& img, const QRect& rect, const QColor& base, double amount, uint32_t seed);

// Adds uniform grain noise of +-amount to every channel inside rect.
void addGrain(QImage& img, const QRect& rect, double amount, uint32_t seed);

// Saves an image as PNG (RGB, without alpha unless `keepAlpha`).
bool savePng(const QImage& img, const QString& path, bool keepAlpha = false);

// Converts to 24-bit RGB the way the game will look at the picture.
QImage toRgb(const QImage& img);

}  // namespace artgen
