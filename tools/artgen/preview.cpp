// Previews of the artwork as the game will show it: checkers, dice, cube,
// marker and message panel are composed onto the boards with the game's own
// integer formulas (checker rim and shadow from the mask, die outline and
// shadow from the die mask, panel shadow from the template's black pixels).
#include <QDir>
#include <QPainter>
#include <cstdio>

#include "renderers.h"

namespace artgen {
namespace {

// Indexed by a checker's one-based place in its stack. Places 1 to 5 sit 51 px apart, a full
// checker height. Places 6 to 9 start a second layer half a checker in (26), places 10 to 12 lie
// at 51 to 153, 13 and 14 at 77 and 128, and 15 at 102, so a stack of fifteen never grows beyond
// the reach of five.
constexpr int kStackOffset[16] = {0, 0, 51, 102, 153, 204, 26, 77, 128, 179, 51, 102, 153, 77, 128, 102};

bool isPureWhite(QRgb p)
{
    // The alpha byte is masked off because RGB32 pixels read back with alpha 0xff; comparing the
    // whole value with 0xffffff would never match.
    return (p & 0xffffff) == 0xffffff;
}

// The checker composition: mask blue = rim opacity, mask red = shadow.
void composeChecker(QImage& screen, int x0, int y0, const QImage& skin, const QImage& mask)
{
    // Skin and mask are read over a fixed 51 x 51 square and the screen is not clipped, so the
    // whole square must lie inside the screen.
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 51; ++x) {
            QRgb s = skin.pixel(x, y), m = mask.pixel(x, y), b = screen.pixel(x0 + x, y0 + y);
            int mb = qBlue(m), mr = qRed(m);
            // Green is the switch. A mask pixel with green in it, or a fully black one, is not
            // edge, and the skin there is copied unblended.
            bool edge = (mb > 0 || mr > 0) && qGreen(m) == 0;
            // Integer shadow factor: mask red 0 gives v * 255 >> 8 and red 255 gives v * 178.5 >>
            // 8, about 70 percent. A channel of 200 becomes 199 without shadow and 139 at full
            // shadow. The division comes before the shift, and changing that order changes the
            // rounding.
            auto shade = [mr](int v) { return (v * (17850 + 30 * (255 - mr)) / 100) >> 8; };
            int out[3];
            int sc[3] = {qRed(s), qGreen(s), qBlue(s)}, bc[3] = {qRed(b), qGreen(b), qBlue(b)};
            // White skin marks the area outside the checker. There the board is left alone, or
            // only darkened where the mask carries an edge value, which forms the cast shadow.
            if (isPureWhite(s)) {
                if (!edge) continue;  // transparent
                for (int c = 0; c < 3; ++c) out[c] = shade(bc[c]);
            } else if (edge) {
                // The rim is blended first and shaded afterwards. With blue 128, skin 200 and
                // board 100 the blend gives 149, and shading with red 0 makes it 148.
                for (int c = 0; c < 3; ++c) out[c] = shade((mb * sc[c] + (255 - mb) * bc[c]) >> 8);
            } else {
                for (int c = 0; c < 3; ++c) out[c] = sc[c];
            }
            screen.setPixel(x0 + x, y0 + y, qRgb(out[0], out[1], out[2]));
        }
}

// The die composition; `dim` applies the used-die darkening that many times.
void composeDie(QImage& screen, int x0, int y0, const QImage& face, const QImage& mask, int dim)
{
    // The die is built in a buffer of its own so that the dimming passes and the final white test
    // see the finished mixture, while the screen still supplies untouched background pixels.
    QImage work(51, 51, QImage::Format_RGB32);
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 51; ++x) {
            QRgb f = face.pixel(x, y), m = mask.pixel(x, y), b = screen.pixel(x0 + x, y0 + y);
            int r = qRed(b), g = qGreen(b), bl = qBlue(b);
            // Mask black under a coloured face pixel means a translucent outline, 40 percent board
            // and 60 percent face: board 100 and face 200 give 160. Other mask colours take the
            // face at full strength.
            bool maskBlack = (m & 0xffffff) == 0;
            if (!isPureWhite(f)) {
                if (!maskBlack)
                    r = qRed(f), g = qGreen(f), bl = qBlue(f);
                else {
                    r = (4 * qRed(b) + 6 * qRed(f)) / 10;
                    g = (4 * qGreen(b) + 6 * qGreen(f)) / 10;
                    bl = (4 * qBlue(b) + 6 * qBlue(f)) / 10;
                }
            }
            // Pure blue in the mask is shadow, applied to whatever was chosen above, face or
            // board. The factor runs from nearly 1 at low blue to about one half at 255: a channel
            // of 200 becomes 160 at blue 100 and 99 at blue 255.
            if (qBlue(m) > 0 && qRed(m) == 0 && qGreen(m) == 0) {
                int k = 510 - qBlue(m);
                r = (r * k) >> 9, g = (g * k) >> 9, bl = (bl * k) >> 9;
            } else if (qBlue(m) > 0) {
                // Blue mixed with red or green restores the face pixel, even a white one, which
                // the last loop then treats as transparent.
                r = qRed(f), g = qGreen(f), bl = qBlue(f);
            }
            work.setPixel(x, y, qRgb(r, g, bl));
        }
    for (int i = 0; i < dim; ++i)
        for (int y = 0; y < 51; ++y)
            for (int x = 0; x < 51; ++x) {
                QRgb p = work.pixel(x, y);
                // Each pass keeps 85 percent, rounded down, so 200 becomes 170 and then 144. A
                // channel at 255 is left as it is; otherwise pure white would turn grey and stop
                // being transparent.
                auto d = [](int v) { return v < 255 ? v * 85 / 100 : v; };
                work.setPixel(x, y, qRgb(d(qRed(p)), d(qGreen(p)), d(qBlue(p))));
            }
    // The die element is transparent where pure white.
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 51; ++x)
            if (!isPureWhite(work.pixel(x, y))) screen.setPixel(x0 + x, y0 + y, work.pixel(x, y));
}

// Draws a picture whose bottom-left colour is transparent.
void drawKeyed(QImage& screen, int x0, int y0, const QImage& pic)
{
    // The key is taken from the picture itself, so its bottom-left pixel must be background, and
    // that colour vanishes wherever else it occurs in the picture.
    QRgb key = pic.pixel(0, pic.height() - 1) & 0xffffff;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x) {
            QRgb p = pic.pixel(x, y);
            // Unlike the checker and die composition, this clips per pixel, so a picture may hang
            // over the screen's edge.
            if ((p & 0xffffff) != key && screen.rect().contains(x0 + x, y0 + y))
                screen.setPixel(x0 + x, y0 + y, p);
        }
}

// The message panel background: template where not black, board at 91/256 where black.
void composePanel(QImage& screen, const QImage& tpl)
{
    for (int y = 0; y < 210; ++y)
        for (int x = 0; x < 360; ++x) {
            QRgb t = tpl.pixel(x, y) & 0xffffff;
            // Pure red in the template is the transparent colour: the board stays at full
            // brightness there.
            if (t == 0xff0000) continue;
            QRgb b = screen.pixel(220 + x, 208 + y);
            // Black areas let the darkened board show through, at about 36 percent: a channel of
            // 200 becomes 71. This reads the screen, so whatever should shimmer through must be
            // drawn before the panel.
            if (t == 0) t = qRgb((qRed(b) * 91) >> 8, (qGreen(b) * 91) >> 8, (qBlue(b) * 91) >> 8);
            screen.setPixel(220 + x, 208 + y, t | 0xff000000);
        }
}

void drawText(QImage& screen, const QRect& r, const QString& text, const QColor& c, int pointSize, int align,
              const QString& family = "DejaVu Sans")
{
    // This opens its own painter on the image, and a QImage takes only one at a time, so callers
    // must have ended theirs first.
    QPainter p(&screen);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(family);
    f.setBold(true);
    // The size is set in pixels, despite the parameter's name, which keeps text the same size
    // whatever the resolution of the output device.
    f.setPixelSize(pointSize);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, align, text);
}

// The indices are a contract with the scenes: board and cube take 0 for classic and 1 for modern,
// checker sets run 0 to 2 for files 1 to 3, die[0] is the unknown face, and cube[..][i] shows 2 to
// the power i + 1.
struct Loaded {
    QImage board[2], white[3], black[3], mask, die[7], dieMask, cube[2][6], marker, panel, icons[5], lamps[4];
};

Loaded load(const QString& dir)
{
    Loaded l;
    auto img = [&dir](const QString& name) {
        QImage i(dir + "/" + name);
        // A missing picture is reported but does not stop loading; the null image is passed on in
        // its place.
        if (i.isNull()) std::fprintf(stderr, "preview: missing %s\n", qPrintable(name));
        // One common format lets the compositions rely on colour keys alone, with no alpha to
        // consider.
        return i.convertToFormat(QImage::Format_RGB32);
    };
    l.board[0] = img("board_classic.png");
    l.board[1] = img("board_modern.png");
    for (int s = 0; s < 3; ++s) {
        l.white[s] = img(QString("checker_white_%1.png").arg(s + 1));
        l.black[s] = img(QString("checker_black_%1.png").arg(s + 1));
    }
    l.mask = img("checker_mask.png");
    l.die[0] = img("die_unknown.png");
    for (int v = 1; v <= 6; ++v) l.die[v] = img(QString("die_%1.png").arg(v));
    l.dieMask = img("die_mask.png");
    const int values[6] = {2, 4, 8, 16, 32, 64};
    for (int i = 0; i < 6; ++i) {
        l.cube[0][i] = img(QString("cube_classic_%1.png").arg(values[i]));
        l.cube[1][i] = img(QString("cube_modern_%1.png").arg(values[i]));
    }
    l.marker = img("marker_dot.png");
    l.panel = img("panel_template.png");
    const char* icons[5] = {"icon_dice", "icon_warning", "icon_statistics", "icon_question", "icon_cube"};
    for (int i = 0; i < 5; ++i) l.icons[i] = img(QString(icons[i]) + ".png");
    // Order matters, since scenes pick lamps by number: 0 is send lit, 3 is receive unlit.
    const char* lamps[4] = {"lamp_send_on", "lamp_send_off", "lamp_receive_on", "lamp_receive_off"};
    for (int i = 0; i < 4; ++i) l.lamps[i] = img(QString(lamps[i]) + ".png");
    return l;
}

// Stacks n checkers on a display column 1..12, top or bottom row.
void stack(QImage& screen, const Loaded& l, int set, bool white, int column, bool top, int n)
{
    const QImage& skin = white ? l.white[set] : l.black[set];
    // Checkers are laid from the first to the last, each composed over the screen as it then
    // stands, so upper layers cover the lower ones and cast their shadows on them. The offset
    // table allows n up to 15.
    for (int k = 1; k <= n; ++k) {
        int x = layout::kColumnX[column - 1];
        // Bottom stacks mirror the top ones, growing upwards from 519, where a 51 px checker ends
        // exactly at the field's lower edge of 570. The eighth checker there lands at 519 - 128 =
        // 391.
        int y = top ? 30 + kStackOffset[k] : 519 - kStackOffset[k];
        composeChecker(screen, x, y, skin, l.mask);
    }
}

QImage boardScene(const Loaded& l, int skin, int set)
{
    // The scene draws on a copy, so the loaded boards can serve many scenes.
    QImage s = l.board[skin].copy();
    // A middle-game position with a tall stack, a blot and checkers on the bar.
    stack(s, l, set, true, 1, true, 2);
    stack(s, l, set, false, 3, true, 1);
    stack(s, l, set, false, 5, true, 3);
    stack(s, l, set, false, 7, true, 5);
    stack(s, l, set, true, 12, true, 4);
    stack(s, l, set, false, 1, false, 4);
    stack(s, l, set, true, 5, false, 3);
    stack(s, l, set, true, 7, false, 8);
    stack(s, l, set, true, 8, false, 2);
    stack(s, l, set, false, 12, false, 2);
    stack(s, l, set, false, 11, false, 1);
    composeChecker(s, 374, 30, l.white[set], l.mask);
    composeChecker(s, 374, 520, l.black[set], l.mask);
    composeDie(s, 550, 285, l.die[5], l.dieMask, 0);
    // The last argument shows this die as used, darkened once, beside the unused one.
    composeDie(s, 603, 285, l.die[3], l.dieMask, 1);
    composeDie(s, 169, 285, l.die[0], l.dieMask, 0);
    // The classic board shows cube index 5, the 64, in the middle of the bar; the modern one shows
    // index 0, the 2, further down.
    drawKeyed(s, 375, skin == 0 ? 275 : 425, l.cube[skin][skin == 0 ? 5 : 0]);
    drawKeyed(s, 640, 230, l.marker);
    drawKeyed(s, 782, 139, l.lamps[0]);
    drawKeyed(s, 782, 159, l.lamps[3]);
    // Frame labels as the window draws them, so their legibility shows too.
    QColor numbers(64, 32, 0), counts(153, 180, 230);
    for (int c = 0; c < 12; ++c) {
        // Points run 13 to 24 from left to right along the top and 12 down to 1 along the bottom.
        // The 20 px box starts 15 px into the column, which centres it on the checkers.
        drawText(s, QRect(layout::kColumnX[c] + 15, 9, 20, 15), QString::number(13 + c), numbers, 11,
                 Qt::AlignCenter);
        drawText(s, QRect(layout::kColumnX[c] + 15, 578, 20, 15), QString::number(12 - c), numbers, 11,
                 Qt::AlignCenter);
    }
    drawText(s, QRect(400, 9, 29, 15), "2", counts, 11, Qt::AlignCenter);
    drawText(s, QRect(776, 32, 24, 17), "3", counts, 12, Qt::AlignCenter);
    drawText(s, QRect(776, 548, 24, 17), "5", counts, 12, Qt::AlignCenter);
    drawText(s, QRect(748, 9, 29, 15), "131", QColor(0, 0, 0), 11, Qt::AlignCenter);
    drawText(s, QRect(748, 578, 29, 15), "118", QColor(0, 0, 0), 11, Qt::AlignCenter);
    drawText(s, QRect(16 + layout::kColumnX[9], 559, 20, 20), ".", QColor(255, 255, 0), 19, Qt::AlignCenter);
    return s;
}

// The kind selects the icon and both text lines together, so those three arrays must keep the same
// order. Buttons and score table occupy overlapping areas; a caller should ask for one of them at
// most.
QImage panelScene(const Loaded& l, int skin, int kind, bool ask, bool table)
{
    QImage s = l.board[skin].copy();
    stack(s, l, 0, true, 5, false, 3);
    stack(s, l, 0, false, 7, true, 5);
    // Composed after the checkers so that they show darkened through the panel.
    composePanel(s, l.panel);
    drawText(s, QRect(260, 215, 193, 16), "KORVELA  2", QColor(154, 226, 241), 12,
             Qt::AlignLeft | Qt::AlignVCenter);
    // countdown bar, about a third gone
    {
        // The enclosing block ends this painter before the icon and texts are written to the same
        // image.
        QPainter p(&s);
        p.fillRect(QRect(488, 219, 52, 7), QColor(0, 8, 32));
        p.fillRect(QRect(489, 220, 50, 5), QColor(0, 32, 80));
        p.fillRect(QRect(489, 220, 17, 5), QColor(32, 89, 211));
    }
    drawKeyed(s, 238, 235, l.icons[kind]);
    QColor maroon(128, 0, 0), navy(0, 0, 128);
    const char* line1[5] = {"Rolling dice...White begins!", "You have to play all dice",
                            "White player won the GAME!", "Do you want to resign?",
                            "Computer wants to double."};
    const char* line2[5] = {"Start a new game?", "or the higher one!", "Single game: 1 point", "",
                            "Do you accept?"};
    drawText(s, QRect(332, 256, 225, 18), line1[kind], maroon, 12, Qt::AlignCenter);
    drawText(s, QRect(332, 276, 225, 18), line2[kind], maroon, 12, Qt::AlignCenter);
    if (table) {
        drawText(s, QRect(416, 302, 53, 18), "WHITE", Qt::white, 12, Qt::AlignRight | Qt::AlignVCenter);
        drawText(s, QRect(492, 302, 53, 18), "BLACK", Qt::black, 12, Qt::AlignRight | Qt::AlignVCenter);
        drawText(s, QRect(336, 328, 69, 18), "Score", maroon, 12, Qt::AlignLeft | Qt::AlignVCenter);
        drawText(s, QRect(336, 348, 69, 18), "Games", maroon, 12, Qt::AlignLeft | Qt::AlignVCenter);
        drawText(s, QRect(416, 328, 53, 18), "7", navy, 12, Qt::AlignRight | Qt::AlignVCenter);
        drawText(s, QRect(492, 328, 53, 18), "4", navy, 12, Qt::AlignRight | Qt::AlignVCenter);
        drawText(s, QRect(416, 348, 53, 18), "5", navy, 12, Qt::AlignRight | Qt::AlignVCenter);
        drawText(s, QRect(492, 348, 53, 18), "3", navy, 12, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (ask) {
        QPainter p(&s);
        for (int i = 0; i < 2; ++i) {
            QRect r(i ? 452 : 360, 304, 77, 33);
            p.fillRect(r, QColor(185, 206, 247));
            p.setPen(QColor(120, 140, 180));
            // An outline with a one-pixel pen extends one pixel past the rectangle's size, so it
            // is shrunk to stay on the filled button.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        // Ended by hand because the labels below open painters of their own while this one is
        // still in scope.
        p.end();
        drawText(s, QRect(360, 304, 77, 33), "YES", QColor(9, 49, 89), 12, Qt::AlignCenter);
        drawText(s, QRect(452, 304, 77, 33), "NO", Qt::black, 12, Qt::AlignCenter);
    }
    return s;
}

}  // namespace

void writePreviews(const QString& resourceDir, const QString& docsDir)
{
    QDir().mkpath(docsDir);
    // The pictures are loaded once and shared by all the sheets, so the resource files must exist
    // before this runs.
    Loaded l = load(resourceDir);
    boardScene(l, 0, 0).save(docsDir + "/art-preview-classic.png");
    boardScene(l, 1, 0).save(docsDir + "/art-preview-modern.png");

    // The other colour sets, and the panel with each icon, as a contact sheet at half size
    // next to full-size close-ups of the checkers.
    QImage sheet(800, 600, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so each sheet is filled before anything is drawn on it.
    sheet.fill(QColor(40, 40, 40));
    {
        QPainter p(&sheet);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Together with the two full-size pictures above, which use set 0, these four cover all
        // six pairings of board and checker set.
        QImage a = boardScene(l, 0, 1), b = boardScene(l, 1, 2), c = boardScene(l, 0, 2),
               d = boardScene(l, 1, 1);
        p.drawImage(QRect(0, 0, 400, 300), a);
        p.drawImage(QRect(400, 0, 400, 300), b);
        p.drawImage(QRect(0, 300, 400, 300), c);
        p.drawImage(QRect(400, 300, 400, 300), d);
    }
    sheet.save(docsDir + "/art-preview-sets.png");

    // A grid of two columns and three rows of 400 x 240 cells. Five panels leave the sixth cell,
    // at (400, 480), free for the dice.
    QImage panels(800, 720, QImage::Format_RGB32);
    panels.fill(QColor(40, 40, 40));
    {
        QPainter p(&panels);
        // Each panel scene cropped around the panel, at full size.
        QRect crop(200, 195, 400, 240);
        for (int k = 0; k < 5; ++k) {
            // Boards alternate with k. Kinds 0, 3 and 4 get the buttons, kind 2 the score table,
            // and kind 1 text alone.
            QImage sc = panelScene(l, k % 2, k, k == 3 || k == 4 || k == 0, k == 2);
            p.drawImage(QPoint((k % 2) * 400, (k / 2) * 240), sc.copy(crop));
        }
        // close-up of two dice, three times enlarged
        QImage close = boardScene(l, 0, 0).copy(QRect(540, 275, 124, 70));
        // The 124 x 70 cut becomes 372 x 210, exactly three times as large, and the fast
        // transformation turns each pixel into a sharp 3 x 3 block.
        p.drawImage(QPoint(414, 510), close.scaled(372, 210, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    panels.save(docsDir + "/art-preview-panel.png");

    // Close-up, twice enlarged: the six skins on each board, then dice and a cube.
    QImage closeup(780, 2 * (224 + 124), QImage::Format_RGB32);
    closeup.fill(QColor(40, 40, 40));
    {
        QPainter p(&closeup);
        for (int skin = 0; skin < 2; ++skin) {
            QImage s = l.board[skin].copy();
            // Two rows of checkers across the left field, over both triangle colours.
            for (int i = 0; i < 6; ++i) {
                // Neighbouring columns share a set, giving 0, 0, 1, 1, 2, 2. The colours swap
                // between columns and again in the second row, so every skin appears on both
                // triangle colours.
                int set = i / 2;
                composeChecker(s, 52 + i * 53, 30, i % 2 == 0 ? l.white[set] : l.black[set], l.mask);
                composeChecker(s, 52 + i * 53, 81, i % 2 == 0 ? l.black[set] : l.white[set], l.mask);
            }
            // Each board takes a band of 348 px: 224 for the checkers and 124 for the dice and
            // cube, both cut at half that size.
            const int top = skin * (224 + 124);
            p.drawImage(QRect(0, top, 660, 224), s.copy(QRect(45, 24, 330, 112)).scaled(660, 224));
            QImage t = l.board[skin].copy();
            composeDie(t, 52, 285, l.die[6], l.dieMask, 0);
            // Dimmed twice, to about 72 percent, to compare with the undimmed dice on either side.
            composeDie(t, 105, 285, l.die[2], l.dieMask, 2);
            composeDie(t, 158, 285, l.die[0], l.dieMask, 0);
            drawKeyed(t, 375, 275, l.cube[skin][3]);
            p.drawImage(QRect(0, top + 224, 780, 124), t.copy(QRect(45, 278, 390, 62)).scaled(780, 124));
        }
    }
    closeup.save(docsDir + "/art-preview-closeup.png");
}

}  // namespace artgen
