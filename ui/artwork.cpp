#include "ui/artwork.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>

#include "ui/art_names.h"
#include "ui/board_geometry.h"

namespace kv2 {

namespace {

QImage blank(int w, int h, QRgb fill)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Loads a compiled-in picture; a missing one (or one of the wrong size) is
// drawn by `fallback` instead.
QImage picture(const char* resourcePath, int w, int h, const std::function<QImage()>& fallback)
{
    const QString path = QLatin1String(resourcePath);
    if (QFile::exists(path)) {
        QImage image(path);
        if (!image.isNull() && image.width() == w && image.height() == h)
            return image.convertToFormat(QImage::Format_RGB32);
    }
    return fallback();
}

QImage fallbackBoard(bool modern)
{
    QImage image = blank(800, 600, modern ? qRgb(70, 84, 100) : qRgb(96, 56, 24));
    QPainter p(&image);
    const QColor field = modern ? QColor(150, 164, 178) : QColor(40, 110, 60);
    p.fillRect(QRect(51, 30, 318, 540), field);
    p.fillRect(QRect(431, 30, 318, 540), field);
    p.setPen(Qt::NoPen);
    for (int t = 1; t <= 24; ++t) {
        const int x = geometry::columnX[geometry::columnOfTriangle(t)];
        const bool top = t <= 12;
        QColor c = (t % 2) ? (modern ? QColor(220, 225, 230) : QColor(225, 205, 160))
                           : (modern ? QColor(60, 90, 130) : QColor(150, 40, 30));
        p.setBrush(c);
        QPolygon tri;
        if (top)
            tri << QPoint(x, 30) << QPoint(x + 50, 30) << QPoint(x + 25, 280);
        else
            tri << QPoint(x, 570) << QPoint(x + 50, 570) << QPoint(x + 25, 320);
        p.drawPolygon(tri);
    }
    return image;
}

// A disc of radius 21 around (25, 23) on pure white; the rim and the shadow
// are the mask's business.
QImage fallbackSkin(QColor face)
{
    QImage image = blank(51, 51, 0xffffffffu);
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 51; ++x) {
            const double d = std::hypot(x - 25.0, y - 23.0);
            if (d <= 22.5) {
                const int shine = int(20 * (1.0 - d / 22.5));
                image.setPixel(x, y,
                               qRgb(qMin(254, face.red() + shine), qMin(254, face.green() + shine),
                                    qMin(254, face.blue() + shine)));
            }
        }
    return image;
}

QImage fallbackCheckerMask()
{
    QImage image = blank(51, 51, qRgb(255, 255, 255));
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 51; ++x) {
            const double d = std::hypot(x - 25.0, y - 23.0);
            const double ds = std::hypot(x - 27.0, y - 26.0);
            if (d <= 20.5) {
                image.setPixel(x, y, qRgb(0, 0, 0));
            } else if (d <= 22.5) {
                const int opacity = int(255 * (22.5 - d) / 2.0);
                image.setPixel(x, y, qRgb(ds <= 22.5 ? 80 : 0, 0, qMax(1, opacity)));
            } else if (ds <= 23.5) {
                image.setPixel(x, y, qRgb(int(140 * (23.5 - ds) / 3.0) + 1, 0, 0));
            }
        }
    return image;
}

QImage fallbackDie(int value)
{
    QImage image = blank(51, 51, 0xffffffffu);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 246, 236));
    p.drawRect(4, 4, 40, 40);
    p.setBrush(QColor(20, 20, 20));
    static const int pips[7][7][2] = {{},
                                      {{24, 24}},
                                      {{14, 14}, {34, 34}},
                                      {{14, 14}, {24, 24}, {34, 34}},
                                      {{14, 14}, {34, 14}, {14, 34}, {34, 34}},
                                      {{14, 14}, {34, 14}, {24, 24}, {14, 34}, {34, 34}},
                                      {{14, 12}, {34, 12}, {14, 24}, {34, 24}, {14, 36}, {34, 36}}};
    if (value == 0) {
        p.setPen(QColor(20, 20, 20));
        QFont f = p.font();
        f.setPixelSize(28);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(4, 4, 41, 41), Qt::AlignCenter, "?");
    }
    for (int i = 0; i < value; ++i) p.drawEllipse(QPoint(pips[value][i][0], pips[value][i][1]), 4, 4);
    return image;
}

QImage fallbackDieMask()
{
    QImage image = blank(51, 51, qRgb(255, 255, 255));
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 51; ++x) {
            const bool body = x >= 4 && x <= 44 && y >= 4 && y <= 44;
            const bool inner = x >= 5 && x <= 43 && y >= 5 && y <= 43;
            if (body && !inner) image.setPixel(x, y, qRgb(0, 0, 0));
            if (!body && x >= 7 && x <= 47 && y >= 7 && y <= 47) image.setPixel(x, y, qRgb(0, 0, 160));
        }
    return image;
}

QImage fallbackCube(int face, bool modern)
{
    const QRgb corner = qRgb(255, 0, 255);
    QImage image = blank(51, 51, corner);
    QPainter p(&image);
    p.setPen(QColor(40, 30, 20));
    p.setBrush(modern ? QColor(200, 200, 205) : QColor(200, 150, 90));
    p.drawRect(3, 3, 44, 44);
    QFont f = p.font();
    f.setPixelSize(20);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(3, 3, 45, 45), Qt::AlignCenter, QString::number(1 << face));
    return image;
}

QImage fallbackPanelTemplate()
{
    QImage image = blank(360, 210, qRgb(255, 0, 0));
    QPainter p(&image);
    p.fillRect(QRect(8, 8, 352, 202), QColor(0, 0, 0));
    p.fillRect(QRect(0, 0, 352, 202), QColor(20, 40, 80));
    p.fillRect(QRect(3, 26, 346, 173), QColor(225, 232, 242));
    return image;
}

QImage fallbackIcon(int kind)
{
    QImage image = blank(90, 109, qRgb(0, 0, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    QFont f = p.font();
    f.setPixelSize(54);
    f.setBold(true);
    p.setFont(f);
    static const char* glyphs[5] = {"\xe2\x9a\x82", "!", "#", "?", "2"};
    p.setPen(kind == 1 ? QColor(200, 150, 0) : QColor(30, 60, 140));
    p.drawText(QRect(0, 0, 90, 109), Qt::AlignCenter, QString::fromUtf8(glyphs[kind]));
    return image;
}

QImage fallbackMarker()
{
    QImage image = blank(5, 5, 0xffffffffu);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            if ((x - 2) * (x - 2) + (y - 2) * (y - 2) <= 5) image.setPixel(x, y, qRgb(255, 220, 0));
    return image;
}

}  // namespace

int Artwork::cubeFace(int value)
{
    switch (value) {
        case 2:
            return 1;
        case 4:
            return 2;
        case 8:
            return 3;
        case 16:
            return 4;
        case 32:
            return 5;
        default:
            return 6;  // 1 and 64
    }
}

Artwork Artwork::load()
{
    Artwork a;
    a.boardClassic = picture(art::boardClassic, 800, 600, [] { return fallbackBoard(false); });
    a.boardModern = picture(art::boardModern, 800, 600, [] { return fallbackBoard(true); });
    static const QColor whiteFaces[4] = {
        {}, QColor(230, 230, 224), QColor(220, 205, 180), QColor(215, 180, 130)};
    static const QColor blackFaces[4] = {{}, QColor(30, 30, 34), QColor(120, 40, 25), QColor(80, 50, 30)};
    for (int i = 1; i <= 3; ++i) {
        a.whiteSkin[i] =
            picture(art::checkerWhite[i - 1], 51, 51, [i] { return fallbackSkin(whiteFaces[i]); });
        a.blackSkin[i] =
            picture(art::checkerBlack[i - 1], 51, 51, [i] { return fallbackSkin(blackFaces[i]); });
    }
    a.checkerMask = picture(art::checkerMask, 51, 51, fallbackCheckerMask);
    for (int v = 0; v <= 6; ++v)
        a.dieFace[v] = picture(art::dieFace[v], 51, 51, [v] { return fallbackDie(v); });
    a.dieMask = picture(art::dieMask, 51, 51, fallbackDieMask);
    for (int f = 1; f <= 6; ++f) {
        a.cubeClassic[f] = picture(art::cubeClassic[f - 1], 51, 51, [f] { return fallbackCube(f, false); });
        a.cubeModern[f] = picture(art::cubeModern[f - 1], 51, 51, [f] { return fallbackCube(f, true); });
    }
    a.marker = picture(art::markerDot, 5, 5, fallbackMarker);
    a.panelTemplate = picture(art::panelTemplate, 360, 210, fallbackPanelTemplate);
    for (int k = 0; k < 5; ++k)
        a.icons[k] = picture(art::messageIcon[k], 90, 109, [k] { return fallbackIcon(k); });
    static const char* lampNames[4] = {art::lampSendOn, art::lampSendOff, art::lampReceiveOn,
                                       art::lampReceiveOff};
    static const QRgb lampColours[4] = {qRgb(40, 220, 40), qRgb(20, 60, 20), qRgb(240, 120, 20),
                                        qRgb(70, 35, 10)};
    for (int k = 0; k < 4; ++k)
        a.lamps[k] = picture(lampNames[k], 14, 14, [k] { return blank(14, 14, lampColours[k]); });
    a.menuBackground = picture(art::menuStrip, 49, 600, [] {
        QImage image = blank(49, 600, qRgb(60, 130, 190));
        QPainter(&image).fillRect(QRect(0, 0, 49, 28), QColor(20, 50, 90));
        return image;
    });
    a.menuHover = picture(art::menuHover, 45, 21, [] { return blank(45, 21, qRgb(170, 235, 250)); });
    a.menuPressed = picture(art::menuPressed, 45, 21, [] { return blank(45, 21, qRgb(10, 30, 80)); });
    a.menuSeparator = picture(art::menuSeparator, 40, 20, [] {
        QImage image = blank(40, 20, qRgb(60, 130, 190));
        QPainter(&image).fillRect(QRect(4, 9, 32, 2), QColor(20, 50, 90));
        return image;
    });
    a.menuLogo = picture(art::menuLogo, 41, 41, [] {
        QImage image = blank(41, 41, qRgb(60, 130, 190));
        QPainter p(&image);
        p.setPen(QColor(154, 226, 241));
        p.drawText(QRect(0, 0, 41, 41), Qt::AlignCenter, "KV2");
        return image;
    });
    return a;
}

const Artwork& Artwork::instance()
{
    static const Artwork artwork = load();
    return artwork;
}

}  // namespace kv2
