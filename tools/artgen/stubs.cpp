// Temporary placeholders while the real renderers are written.
#include <QPainter>

#include "renderers.h"
namespace artgen {
static QImage flat(int w, int h, QColor c)
{
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(c);
    return i;
}
QImage renderBoardClassic()
{
    return flat(800, 600, QColor(120, 80, 40));
}
QImage renderBoardModern()
{
    return flat(800, 600, QColor(100, 120, 140));
}
QImage renderCheckerMask()
{
    return flat(51, 51, Qt::black);
}
QImage renderChecker(bool white, int)
{
    return flat(51, 51, white ? QColor(240, 240, 230) : QColor(20, 20, 20));
}
QImage renderDieFace(int)
{
    return flat(51, 51, QColor(250, 250, 240));
}
QImage renderDieMask()
{
    return flat(51, 51, Qt::white);
}
QImage renderCube(bool, int)
{
    return flat(51, 51, QColor(200, 180, 150));
}
QImage renderMarkerDot()
{
    return flat(5, 5, Qt::yellow);
}
QImage renderPanelTemplate()
{
    return flat(360, 210, QColor(200, 210, 240));
}
QImage renderIcon(int)
{
    return flat(90, 109, QColor(0, 0, 255));
}
QImage renderLamp(bool, bool)
{
    return flat(14, 14, Qt::green);
}
QImage renderMenuStrip()
{
    return flat(49, 600, QColor(60, 120, 180));
}
QImage renderMenuHover()
{
    return flat(45, 21, QColor(150, 230, 250));
}
QImage renderMenuPressed()
{
    return flat(45, 21, QColor(10, 30, 80));
}
QImage renderMenuSeparator()
{
    return flat(40, 20, QColor(60, 120, 180));
}
QImage renderMenuLogo()
{
    return flat(41, 41, QColor(60, 120, 180));
}
QImage renderSplash()
{
    return flat(420, 280, Qt::black);
}
QImage renderHelpBackground()
{
    return flat(758, 600, QColor(220, 230, 245));
}
QImage renderStatisticsBackground()
{
    return flat(758, 600, QColor(220, 230, 245));
}
QImage renderSettingsBackground()
{
    return flat(758, 600, QColor(220, 230, 245));
}
Wave renderSound(const QString&)
{
    Wave w;
    w.samples.assign(441, 0.0f);
    return w;
}
void writePreviews(const QString&, const QString&) {}
}  // namespace artgen
