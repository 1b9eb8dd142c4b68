// SplashBackdrop: the first window of the program and its main window. Black,
// full screen and deaf to input, it carries the splash picture and the
// progress bar during start-up, stays behind the board for the whole run with
// the optional "Time" and "Game" clocks below the board, and shows the
// farewell text at EXIT.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;

namespace kv2 {

// The progress bar's range: full at 344.
inline constexpr int kProgressMaximum = 344;

class ProgressStrip;

class SplashBackdrop : public QWidget {
    Q_OBJECT

public:
    explicit SplashBackdrop(QWidget* parent = nullptr);

    // Covers a screen of that size and places the picture, the progress bar,
    // the clock panel and the farewell text from it.
    void layOut(const QSize& screen);

    void setProgress(int value);
    int progress() const;
    void hideProgress();
    bool progressVisible() const;

    // The clocks below the board, written by the board's clock timer.
    QString localClockText() const;
    void setLocalClockText(const QString& text);
    QString gameClockText() const;
    void setGameClockText(const QString& text);
    // "Time" and its clock exactly when localTime, "Game" and its clock
    // exactly when gameDuration.
    void setClocksVisible(bool localTime, bool gameDuration);
    bool localClockVisible() const;
    bool gameClockVisible() const;

    // EXIT: the splash picture, progress bar and clock panel go away.
    void dropStartupElements();
    // The farewell animation: "Come BackGammon !" brightens, dims and fades
    // to black; `wait` is a pause that keeps handling events.
    void farewell(const std::function<void(int ms)>& wait);
    // The colours the farewell text takes, the first one included.
    static std::vector<QColor> farewellColours();

    QLabel* farewellLabel() const { return farewell_; }
    QWidget* clockPanel() const { return clockPanel_; }
    QRect splashGeometry() const;
    QRect progressGeometry() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setFarewellColour(const QColor& colour);

    QPixmap splash_;
    QRect splashRect_;
    bool showSplash_ = true;
    ProgressStrip* progress_ = nullptr;
    QWidget* clockPanel_ = nullptr;
    QLabel* timeCaption_ = nullptr;
    QLabel* localClock_ = nullptr;
    QLabel* gameCaption_ = nullptr;
    QLabel* gameClock_ = nullptr;
    QLabel* farewell_ = nullptr;
};

}  // namespace kv2
