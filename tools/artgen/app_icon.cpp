// The application icon for the desktop menu: a corner of the Classic board
// (walnut frame, green baize, red and cream points) with a white and a black
// checker and a die, in the colours of the game's own pictures. It is kept as
// a short list of vector shapes, so the same drawing gives the PNG sizes of
// the hicolor theme (QPainter) and the scalable SVG (written as text).
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <utility>
#include <vector>

#include "renderers.h"

namespace artgen {
namespace {

// Shapes live on a 256x256 canvas.
constexpr double kCanvas = 256.0;

struct Stop {
    double at;
    QColor colour;
};

struct Paint {
    enum Kind { Solid, Linear, Radial } kind = Solid;
    QColor colour;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // linear: from, to; radial: centre, (radius, unused)
    std::vector<Stop> stops;
};

struct Shape {
    enum Kind { RoundRect, Circle, Polygon } kind;
    std::vector<double> geometry;  // rect x, y, w, h, radius | circle cx, cy, r | polygon x0, y0, x1, y1...
    Paint fill;
    QColor stroke;  // invalid: none
    double strokeWidth = 0;
};

Paint solid(QColor c)
{
    Paint p;
    p.colour = c;
    return p;
}

Paint linear(double x1, double y1, double x2, double y2, std::vector<Stop> stops)
{
    Paint p;
    p.kind = Paint::Linear;
    p.x1 = x1, p.y1 = y1, p.x2 = x2, p.y2 = y2;
    p.stops = std::move(stops);
    return p;
}

Paint radial(double cx, double cy, double r, std::vector<Stop> stops)
{
    Paint p;
    p.kind = Paint::Radial;
    p.x1 = cx, p.y1 = cy, p.x2 = r;
    p.stops = std::move(stops);
    return p;
}

void addChecker(std::vector<Shape>& shapes, double cx, double cy, double r, bool white)
{
    // Shadow down and to the right, as everywhere in the game's pictures.
    shapes.push_back({Shape::Circle, {cx + 4, cy + 6, r}, solid(QColor(0, 0, 0, 90)), QColor(), 0});
    const QColor light = white ? QColor(255, 255, 255) : QColor(96, 96, 96);
    const QColor body = white ? QColor(232, 230, 224) : QColor(40, 40, 40);
    const QColor rim = white ? QColor(160, 156, 148) : QColor(10, 10, 10);
    shapes.push_back({Shape::Circle,
                      {cx, cy, r},
                      radial(cx - r * 0.35, cy - r * 0.35, r * 1.4, {{0, light}, {1, body}}),
                      rim,
                      r * 0.08});
    // The raised ring of the game's checkers.
    shapes.push_back({Shape::Circle, {cx, cy, r * 0.68}, solid(QColor(0, 0, 0, 0)),
                      white ? QColor(196, 192, 184) : QColor(70, 70, 70), r * 0.08});
}

std::vector<Shape> iconShapes()
{
    std::vector<Shape> s;
    // Walnut frame and the baize inside it.
    s.push_back({Shape::RoundRect,
                 {12, 12, 232, 232, 30},
                 linear(0, 12, 0, 244, {{0, QColor(176, 118, 64)}, {1, QColor(112, 66, 30)}}),
                 QColor(70, 40, 18),
                 4});
    s.push_back({Shape::RoundRect,
                 {34, 34, 188, 188, 10},
                 linear(0, 34, 0, 222, {{0, QColor(40, 118, 66)}, {1, QColor(24, 86, 46)}}),
                 QColor(30, 60, 34),
                 3});
    // Three points from the top and three from the bottom, red and cream in turn.
    const QColor red(178, 30, 26), cream(238, 226, 190);
    for (int i = 0; i < 3; ++i) {
        const double left = 38 + i * 60, right = left + 60, mid = (left + right) / 2;
        s.push_back({Shape::Polygon, {left, 36, right, 36, mid, 122}, solid(i % 2 ? cream : red), QColor(), 0});
        s.push_back(
            {Shape::Polygon, {left, 220, right, 220, mid, 134}, solid(i % 2 ? red : cream), QColor(), 0});
    }
    addChecker(s, 88, 168, 44, true);
    addChecker(s, 166, 84, 44, false);
    // A die showing five, lying on the board in front.
    s.push_back({Shape::RoundRect, {150, 150, 78, 78, 14}, solid(QColor(0, 0, 0, 90)), QColor(), 0});
    s.push_back({Shape::RoundRect,
                 {144, 142, 78, 78, 14},
                 linear(144, 142, 222, 220, {{0, QColor(255, 255, 250)}, {1, QColor(214, 210, 198)}}),
                 QColor(120, 116, 108),
                 3});
    const double pips[][2] = {{164, 162}, {202, 162}, {183, 181}, {164, 200}, {202, 200}};
    for (const auto& p : pips) s.push_back({Shape::Circle, {p[0], p[1], 8}, solid(QColor(24, 24, 24)), QColor(), 0});
    return s;
}

QBrush brushOf(const Paint& p)
{
    if (p.kind == Paint::Solid) return QBrush(p.colour);
    QGradientStops stops;
    for (const Stop& s : p.stops) stops.push_back({s.at, s.colour});
    if (p.kind == Paint::Linear) {
        QLinearGradient g(p.x1, p.y1, p.x2, p.y2);
        g.setStops(stops);
        return QBrush(g);
    }
    QRadialGradient g(p.x1, p.y1, p.x2);
    g.setStops(stops);
    return QBrush(g);
}

QPainterPath pathOf(const Shape& shape)
{
    const std::vector<double>& g = shape.geometry;
    QPainterPath path;
    switch (shape.kind) {
        case Shape::RoundRect:
            path.addRoundedRect(QRectF(g[0], g[1], g[2], g[3]), g[4], g[4]);
            break;
        case Shape::Circle:
            path.addEllipse(QPointF(g[0], g[1]), g[2], g[2]);
            break;
        case Shape::Polygon: {
            QPolygonF polygon;
            for (size_t i = 0; i + 1 < g.size(); i += 2) polygon << QPointF(g[i], g[i + 1]);
            path.addPolygon(polygon);
            path.closeSubpath();
            break;
        }
    }
    return path;
}

QString svgColour(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

QString svgOpacity(const char* attribute, const QColor& c)
{
    if (c.alpha() == 255) return {};
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(attribute)).arg(c.alphaF(), 0, 'g', 3);
}

}  // namespace

QImage renderAppIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kCanvas, size / kCanvas);
    for (const Shape& shape : iconShapes()) {
        const QPainterPath path = pathOf(shape);
        p.fillPath(path, brushOf(shape.fill));
        if (shape.stroke.isValid()) p.strokePath(path, QPen(shape.stroke, shape.strokeWidth));
    }
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QByteArray renderAppIconSvg()
{
    QString defs, body;
    QTextStream d(&defs), b(&body);
    int gradients = 0;
    for (const Shape& shape : iconShapes()) {
        const Paint& f = shape.fill;
        QString fill;
        if (f.kind == Paint::Solid) {
            fill = QStringLiteral("fill=\"%1\"%2").arg(svgColour(f.colour), svgOpacity("fill-opacity", f.colour));
            if (f.colour.alpha() == 0) fill = QStringLiteral("fill=\"none\"");
        } else {
            const QString id = QStringLiteral("g%1").arg(++gradients);
            if (f.kind == Paint::Linear)
                d << "    <linearGradient id=\"" << id << "\" gradientUnits=\"userSpaceOnUse\" x1=\"" << f.x1
                  << "\" y1=\"" << f.y1 << "\" x2=\"" << f.x2 << "\" y2=\"" << f.y2 << "\">\n";
            else
                d << "    <radialGradient id=\"" << id << "\" gradientUnits=\"userSpaceOnUse\" cx=\"" << f.x1
                  << "\" cy=\"" << f.y1 << "\" r=\"" << f.x2 << "\">\n";
            for (const Stop& s : f.stops)
                d << "      <stop offset=\"" << s.at << "\" stop-color=\"" << svgColour(s.colour) << "\"/>\n";
            d << (f.kind == Paint::Linear ? "    </linearGradient>\n" : "    </radialGradient>\n");
            fill = QStringLiteral("fill=\"url(#%1)\"").arg(id);
        }
        QString stroke;
        if (shape.stroke.isValid())
            stroke = QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\"%3")
                         .arg(svgColour(shape.stroke))
                         .arg(shape.strokeWidth)
                         .arg(svgOpacity("stroke-opacity", shape.stroke));
        const std::vector<double>& g = shape.geometry;
        switch (shape.kind) {
            case Shape::RoundRect:
                b << "  <rect x=\"" << g[0] << "\" y=\"" << g[1] << "\" width=\"" << g[2] << "\" height=\"" << g[3]
                  << "\" rx=\"" << g[4] << "\" " << fill << stroke << "/>\n";
                break;
            case Shape::Circle:
                b << "  <circle cx=\"" << g[0] << "\" cy=\"" << g[1] << "\" r=\"" << g[2] << "\" " << fill << stroke
                  << "/>\n";
                break;
            case Shape::Polygon: {
                b << "  <polygon points=\"";
                for (size_t i = 0; i + 1 < g.size(); i += 2) b << (i ? " " : "") << g[i] << "," << g[i + 1];
                b << "\" " << fill << stroke << "/>\n";
                break;
            }
        }
    }
    QString svg;
    QTextStream out(&svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- KV2's icon, generated by tools/artgen; change the generator, not this file. -->\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
           "  <defs>\n"
        << defs << "  </defs>\n"
        << body << "</svg>\n";
    return svg.toUtf8();
}

}  // namespace artgen
