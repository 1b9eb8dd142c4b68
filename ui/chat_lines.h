// ChatLines: the two single-line fields along the board window's bottom
// edge. On the left the last line received (read-only, never focused), on
// the right the line being typed, which is sent when a key is released on
// Enter or once it holds more than 50 characters. Both stay hidden until a
// line arrives or the player presses C, and hide again after about ten
// seconds without chat activity when "Autohide chat lines" is on.
// The fields are children of the board window and live as long as it does.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>

namespace kv2 {

class BoardWindow;
class Connection;
struct GameState;

// The input line: keys typed here stay here (the board's key handling never
// sees them), and every change counts as chat activity.
class ChatInput : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

signals:
    void activity();
    void keyReleased(int key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

class ChatLines : public QObject {
    Q_OBJECT

public:
    ChatLines(BoardWindow& board, const GameState& game, Connection& connection);
    ~ChatLines() override;

    QLineEdit* incoming() const { return incoming_; }
    ChatInput* input() const { return input_; }

    // Key C on the board (with "Chat lines - C key" on): both lines in the darker grey.
    void openByKey();
    // A line arrived: shown on the left, and both lines come up unless the
    // board is not taking input (the settings dialog is open).
    void receive(const QString& text);
    // Auto-hide.
    void hide();
    // A key was released in the input line (the sending rule).
    void keyReleased(int key);

private:
    void showBoth(int grey);

    BoardWindow& board_;
    const GameState& game_;
    Connection& connection_;
    QPointer<QLineEdit> incoming_;
    QPointer<ChatInput> input_;
};

}  // namespace kv2
