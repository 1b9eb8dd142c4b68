// Backgrounds and look shared by the three secondary windows (settings,
// statistics, help): the compiled-in 758x600 picture when the resources carry
// it, otherwise a calm gradient drawn in code, so a window never shows a hole.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <Qt>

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

// Moves a window to the centre of the screen: a child of the full-screen
// backdrop to the centre of its parent, a top-level window to the centre of
// its screen.
void centreOnScreen(QWidget* window);

// The window flags of a secondary window: a plain child of the backdrop when
// it has a parent, otherwise a frameless window of its own (tests, tools).
Qt::WindowFlags secondaryWindowFlags(const QWidget* parent);

// Shows a secondary window in front of everything else of the game and gives
// it the keyboard: a top-level one is activated, a child of the backdrop gets
// the focus on its first control that takes it, as an activated window would.
void showInFront(QWidget* window);

// A flat button with the given face colour; bold for the CLOSE buttons.
void styleFlatButton(QPushButton* button, const QColor& face, bool bold);

// The smoothed title font of the windows (Arial, `pixels` high).
QFont titleFont(int pixels);

}  // namespace kv2
