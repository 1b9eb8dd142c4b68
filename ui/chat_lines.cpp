#include "ui/chat_lines.h"

#include <QKeyEvent>

#include "engine/game_state.h"
#include "net/codes.h"
#include "net/connection.h"
#include "ui/board_window.h"

namespace kv2 {

namespace {

// The grey of a line that arrived, and the darker grey of lines opened by C.
constexpr int ArrivedGrey = 240;
constexpr int OpenedGrey = 208;

void setGrey(QLineEdit* line, int grey)
{
    line->setStyleSheet(QStringLiteral("QLineEdit { background-color: rgb(%1,%1,%1); color: black;"
                                       " border: 0px; padding: 0px; font-size: 9pt; }")
                            .arg(grey));
}

}  // namespace

void ChatInput::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    event->accept();  // never on to the board's own keys
    emit activity();
}

void ChatInput::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    event->accept();
    if (!event->isAutoRepeat()) emit keyReleased(event->key());
}

ChatLines::ChatLines(BoardWindow& board, const GameState& game, Connection& connection)
    : QObject(&board), board_(board), game_(game), connection_(connection)
{
    incoming_ = new QLineEdit(&board);
    incoming_->setObjectName(QStringLiteral("chatIncoming"));
    incoming_->setGeometry(48, 577, 323, 15);
    incoming_->setReadOnly(true);
    incoming_->setFocusPolicy(Qt::NoFocus);
    setGrey(incoming_, ArrivedGrey);
    incoming_->hide();

    input_ = new ChatInput(&board);
    input_->setObjectName(QStringLiteral("chatInput"));
    input_->setGeometry(428, 577, 323, 15);
    setGrey(input_, ArrivedGrey);
    input_->hide();

    connect(input_, &QLineEdit::textChanged, this, [this] { board_.commands().chatIdleTicks = 0; });
    connect(input_, &ChatInput::activity, this, [this] { board_.commands().chatIdleTicks = 0; });
    connect(input_, &ChatInput::keyReleased, this, &ChatLines::keyReleased);
    connect(&connection_, &Connection::chatReceived, this, &ChatLines::receive);
    // Said once, in grey in the empty input line, where it stays out of the
    // way of the lines themselves.
    connect(&connection_, &Connection::chatNotLogged, this,
            [this] { input_->setPlaceholderText(QStringLiteral("Some lines from the peer are not saved in chat.txt")); });
}

ChatLines::~ChatLines()
{
    delete incoming_.data();
    delete input_.data();
}

void ChatLines::showBoth(int grey)
{
    setGrey(incoming_, grey);
    incoming_->show();
    input_->show();
    input_->setFocus();
}

void ChatLines::openByKey()
{
    showBoth(OpenedGrey);
    board_.commands().chatIdleTicks = 0;
}

void ChatLines::receive(const QString& text)
{
    incoming_->setText(text);
    board_.commands().chatIdleTicks = 0;
    if (!board_.isEnabled()) return;  // the settings dialog is open: shown and logged only
    showBoth(ArrivedGrey);
    board_.repaint();
    board_.raise();
    board_.activateWindow();
}

void ChatLines::hide()
{
    incoming_->hide();
    input_->hide();
}

void ChatLines::keyReleased(int key)
{
    if (!game_.netConnected || game_.hourglass) {
        if (game_.optSound) board_.playSound(Sound::Error);
        input_->clear();
        return;
    }
    bool send = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!send && input_->text().size() > static_cast<int>(net::MaxChatTyped) - 1) {
        // The 51st character sends the line as it stands.
        if (game_.optSound) board_.playSound(Sound::Error);
        send = true;
    }
    if (!send || input_->text().isEmpty()) return;
    connection_.sendChat(input_->text().toLatin1().toStdString());
    input_->clear();
    input_->repaint();
}

}  // namespace kv2
