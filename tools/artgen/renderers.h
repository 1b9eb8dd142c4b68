// Entry points of the individual renderers, one file each. Every function is
// deterministic: the same call gives the same pixels or samples.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace artgen {

// Board layout shared by the boards, the cube faces (which blend into the bar)
// and the preview.
namespace layout {
constexpr int kColumnX[12] = {52, 105, 158, 211, 264, 317, 432, 485, 538, 591, 644, 697};
constexpr int kLeftFieldX = 51;    // first pixel of the left playing field
constexpr int kRightFieldX = 431;  // first pixel of the right playing field
constexpr int kFieldWidth = 318;   // six triangles of 53 px
constexpr int kTriangleWidth = 53;
constexpr int kFieldTop = 30;
constexpr int kFieldBottom = 570;  // one past the last field row
constexpr int kTopTip = 282;       // tip of the top row's triangles
constexpr int kBottomTip = 318;    // tip of the bottom row's triangles
constexpr int kBarLeft = 369;
constexpr int kBarRight = 431;  // one past the bar
}  // namespace layout

// boards.cpp
QImage renderBoardClassic();
QImage renderBoardModern();

// checkers.cpp
QImage renderCheckerMask();
QImage renderChecker(bool white, int colourSet);  // colourSet 1..3

// dice.cpp
QImage renderDieFace(int value);  // 0 = "?"
QImage renderDieMask();
QImage renderCube(bool modern, int value);
QImage renderMarkerDot();

// panel.cpp
QImage renderPanelTemplate();
QImage renderIcon(int kind);

// menu.cpp
QImage renderLamp(bool receive, bool lit);
QImage renderMenuStrip();
QImage renderMenuHover();
QImage renderMenuPressed();
QImage renderMenuSeparator();
QImage renderMenuLogo();

// windows.cpp
QImage renderSplash();
QImage renderHelpBackground();
QImage renderStatisticsBackground();
QImage renderSettingsBackground();

// app_icon.cpp: the desktop menu's icon, at a square size in pixels and as SVG.
QImage renderAppIcon(int size);
QByteArray renderAppIconSvg();

// sounds.cpp: 16-bit PCM WAV files, complete with header.
struct Wave {
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1..1
};
QByteArray encodeWav(const Wave& w);
Wave renderSound(const QString& name);  // name = file name without ".wav"

// preview.cpp: composes checkers, dice and the panel onto both boards with the
// game's own integer formulas and writes docs/art-preview-*.png.
void writePreviews(const QString& resourceDir, const QString& docsDir);

}  // namespace artgen
