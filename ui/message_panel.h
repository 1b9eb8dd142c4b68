// MessagePanel: the prompt drawn over the centre of the board (360x210 at
// (220, 208)): composed background, title, countdown bar, icon, two lines, a
// small two-column table and optional YES / NO. It only shows what it is
// given and reports presses; the wait itself (mesaj) belongs to the board
// window, which owns the busy flag and the clock timer.
#pragma once

#include <QImage>
#include <QWidget>

#include "engine/game_view.h"

class QPushButton;

namespace kv2 {

class MessagePanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLeft = 220, kTop = 208, kWidth = 360, kHeight = 210;
    static constexpr int kCountdownMax = 50;

    explicit MessagePanel(QWidget* board);

    // mt: the panel background from the template and the board as shown under it.
    void setBackground(const QImage& composed);
    // Steps of opening: each part is shown in turn.
    void showFrame();  // background, title, countdown at 0
    void showIcon(int kind);
    void showTexts(const Message& message);
    void showButtons(bool ask);
    void showCountdown();
    void hideAll();

    int countdown() const { return countdown_; }
    void setCountdown(int position);
    bool countdownVisible() const { return countdownVisible_; }
    void hideCountdown();
    void advanceCountdown();  // + 1, at most 50, only while visible
    bool buttonsVisible() const;

    QPushButton* yesButton() const { return yes_; }
    QPushButton* noButton() const { return no_; }
    // The text shown in a line (tests read it).
    QString line1() const { return texts_[0]; }
    QString line2() const { return texts_[1]; }
    QString line3() const { return texts_[2]; }
    int iconKind() const { return icon_; }
    // How many messages have been opened so far.
    int openedCount() const { return opened_; }

signals:
    void yesClicked();
    void noClicked();
    void pressed();   // pauza: any button on the panel outside YES / NO
    void released();  // inchid

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage background_;
    bool frameVisible_ = false, textsVisible_ = false;
    int icon_ = -1;
    int countdown_ = 0;
    int opened_ = 0;
    bool countdownVisible_ = false;
    // line 1, line 2, head left, head right, caption 1, caption 2, value 1 left/right, value 2 left/right
    QString texts_[11];
    QPushButton* yes_;
    QPushButton* no_;
};

}  // namespace kv2
