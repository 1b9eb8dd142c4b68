// MenuPanel: the narrow strip (49x600) of fourteen commands that lies over the
// board's left frame. It slides in, hides itself again when the mouse goes
// back to the board, and can be dragged away, after which it stays until HIDE.
// It is a sibling of the board (a child of the board's parent, the
// full-screen backdrop in the game), so the two share their coordinates, and
// a drag keeps it inside that parent.
// The panel knows nothing of the game: a click reports its command, and the
// board window decides whether the command runs.
#pragma once

#include <QWidget>
#include <functional>

class QTimer;

namespace kv2 {

class CommandLabel;

enum class MenuCommand {
    Start,
    Load,
    Save,
    Back,
    Move,
    Abort,
    Side,
    Color,
    Score,
    Hide,
    Tune,
    Stat,
    Help,
    Exit
};

class MenuPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 49, kHeight = 600;
    static constexpr int kCommandCount = 14;

    // `board` is the widget the panel docks to; the panel becomes a child of
    // the board's parent (a window of its own when the board has none). The intervals are 15 ms and
    // 1000 ms in the program; tests shorten them.
    explicit MenuPanel(QWidget* board, int slideIntervalMs = 15, int hideIntervalMs = 1000);

    // Slides in from behind the board's left edge (12 steps).
    void slideIn();
    // Esc: at the board's top-left corner at once, no slide.
    void showAtCorner();
    // scheduleMenuHide: a visible docked panel hides after the hide interval.
    void scheduleMenuHide();
    // Hides the panel when it is docked (a press on the board, the end of a prompt, TUNE, STAT, HELP).
    void hideWhenDocked();
    // HIDE: hides the panel only when it is not docked.
    void hideUndocked();
    void hidePanel();

    // docked: the left edge is at most 49 px left of the board's left edge.
    bool docked() const;
    bool sliding() const;
    bool hideScheduled() const;

    void setCommandHandler(std::function<void(MenuCommand)> handler) { onCommand_ = std::move(handler); }
    // Called on every slide tick (slideTicks feeds the dice) and when the panel is shown (menu sound).
    void setSlideTickHook(std::function<void()> hook) { onSlideTick_ = std::move(hook); }
    void setShownHook(std::function<void()> hook) { onShown_ = std::move(hook); }

    // The label of a command (tests press it).
    CommandLabel* label(MenuCommand command) const { return labels_[int(command)]; }
    static const char* caption(MenuCommand command);
    // Runs a command as a click on its label would.
    void runCommand(MenuCommand command);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class CommandLabel;
    void slideTick();
    void stopHideTimer();

    QWidget* board_;
    QTimer* slideTimer_;
    QTimer* hideTimer_;
    int slideOffset_ = 48;
    bool dragging_ = false;
    QPoint dragAnchor_;
    CommandLabel* labels_[kCommandCount] = {};
    std::function<void(MenuCommand)> onCommand_;
    std::function<void()> onSlideTick_, onShown_;
};

// One command: a centred bold caption with a highlight strip behind it.
class CommandLabel : public QWidget {
    Q_OBJECT

public:
    enum Strip { None, Hover, Pressed };
    CommandLabel(MenuPanel* panel, MenuCommand command, int y);
    Strip strip() const { return strip_; }
    bool whiteText() const { return white_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    MenuPanel* panel_;
    MenuCommand command_;
    Strip strip_ = None;
    bool white_ = false;
};

}  // namespace kv2
