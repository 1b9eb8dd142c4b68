// Backgrounds and look shared by the three secondary windows (settings,
// statistics, help): the compiled-in 758x600 picture when the resources carry
// it, otherwise a calm gradient drawn in code, so a window never shows a hole.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

class QFont;
class QPainter;
class QPushButton;
class QWidget;

namespace kv2 {

// The size every secondary window and its background picture share.
inline constexpr int kWindowWidth = 758;
inline constexpr int kWindowHeight = 600;

// The background picture at `resource`, or the drawn fallback of the same size.
QPixmap windowBackground(const QString& resource);

// Moves a top-level window to the centre of its screen.
void centreOnScreen(QWidget* window);

// A flat button with the given face colour; bold for the CLOSE buttons.
void styleFlatButton(QPushButton* button, const QColor& face, bool bold);

// The smoothed title font of the windows (Arial, `pixels` high).
QFont titleFont(int pixels);

}  // namespace kv2
