#include "ui/board_window.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "engine/game.h"

namespace kv2 {

BoardWindow::BoardWindow() : BoardWindow(Config()) {}

BoardWindow::BoardWindow(const Config& config, QWidget* parent) : BoardView(config, parent)
{
    auto* menu = new MenuPanel(this, config.menuSlideIntervalMs, config.menuHideIntervalMs);
    setMenu(menu);
    commands_ = new BoardCommands(*this, *menu, config);
    menu->setCommandHandler([this](MenuCommand c) { runCommand(c); });
    menu->setSlideTickHook([this] {
        if (game_) game_->menuSlideTick();
    });
    menu->setShownHook([this] {
        if (state().optSound) playSound(Sound::Menu);
    });
}

BoardWindow::~BoardWindow()
{
    delete menu_;
}

void BoardWindow::setGame(Game* game)
{
    commands_->setGame(game);
    BoardView::setGame(game);
}

void BoardWindow::keyPressEvent(QKeyEvent* event)
{
    QChar c;
    if (event->key() == Qt::Key_Escape)
        c = QChar(27);
    else if (event->key() == Qt::Key_Backspace)
        c = QChar(8);
    else if (!event->text().isEmpty())
        c = event->text().at(0);
    if (c.isNull()) {
        QWidget::keyPressEvent(event);
        return;
    }
    formKeyPress(c);
}

void BoardWindow::closeEvent(QCloseEvent* event)
{
    // The system's close command is EXIT; EXIT ends the program itself.
    event->ignore();
    if (!commands_->exiting()) runCommand(MenuCommand::Exit);
}

void BoardWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!commands_->clockStarted()) startClock();
}

void BoardWindow::changeEvent(QEvent* event)
{
    // A secondary window disables the board while it is open; that is the
    // menu gate's "a window is open".
    if (event->type() == QEvent::EnabledChange && game_) game_->secondaryWindowChanged(!isEnabled());
    QWidget::changeEvent(event);
}

}  // namespace kv2
