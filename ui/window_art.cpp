#include "ui/window_art.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace kv2 {

namespace {

// Drawn when the picture is missing: a vertical blue-grey gradient with a thin
// light frame, close to the colours of the controls that sit on it.
QPixmap fallbackBackground()
{
    QPixmap pixmap(kWindowWidth, kWindowHeight);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, 0, kWindowHeight);
    gradient.setColorAt(0.0, QColor(214, 228, 250));
    gradient.setColorAt(0.55, QColor(150, 182, 232));
    gradient.setColorAt(1.0, QColor(72, 112, 178));
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(QPen(QColor(236, 244, 255), 2));
    painter.drawRect(pixmap.rect().adjusted(1, 1, -2, -2));
    painter.setPen(QPen(QColor(30, 60, 110), 1));
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

}  // namespace

QPixmap windowBackground(const QString& resource)
{
    QPixmap pixmap(resource);
    if (pixmap.isNull()) return fallbackBackground();
    if (pixmap.size() != QSize(kWindowWidth, kWindowHeight))
        pixmap = pixmap.scaled(kWindowWidth, kWindowHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}

void centreOnScreen(QWidget* window)
{
    if (const QWidget* parent = window->parentWidget(); parent && !window->isWindow()) {
        window->move((parent->width() - window->width()) / 2, (parent->height() - window->height()) / 2);
        return;
    }
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    window->move(area.x() + (area.width() - window->width()) / 2,
                 area.y() + (area.height() - window->height()) / 2);
}

Qt::WindowFlags secondaryWindowFlags(const QWidget* parent)
{
    return parent ? Qt::WindowFlags(Qt::Widget) : (Qt::Window | Qt::FramelessWindowHint);
}

void showInFront(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
    if (window->isWindow()) return;
    const QWidget* focus = QApplication::focusWidget();
    if (focus && window->isAncestorOf(focus)) return;
    // The control that had the focus when the window was last open, as a
    // window of its own keeps it.
    if (QWidget* last = window->focusWidget(); last && last->isVisibleTo(window) && last->isEnabled()) {
        last->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (window->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) &&
            w->isEnabled()) {
            w->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

void styleFlatButton(QPushButton* button, const QColor& face, bool bold)
{
    button->setFlat(true);
    button->setAutoFillBackground(true);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: black; border: 1px solid %2;"
                       " border-radius: 2px; font-weight: %3; }"
                       "QPushButton:hover { background-color: %4; }"
                       "QPushButton:pressed { background-color: %2; color: white; }"
                       "QPushButton:disabled { color: #6d7f92; background-color: %5; }")
            .arg(face.name(), face.darker(160).name(),
                 bold ? QStringLiteral("bold") : QStringLiteral("normal"), face.lighter(112).name(),
                 face.lighter(108).name()));
}

QFont titleFont(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace kv2
