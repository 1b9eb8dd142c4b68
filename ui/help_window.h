// HelpWindow: the help pages in an HTML viewer with page buttons, a scroll
// thumb of our own (the viewer shows no scroll bars) and the Website and Mail
// links. Created hidden at start-up; HELP shows it with the first page.
// The thumb and the viewer follow each other: a drag scrolls the page at
// once, and a timer moves the thumb after wheel or keyboard scrolling.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QPushButton;
class QTextBrowser;
class QTimer;
class QUrl;

namespace kv2 {

// The product's addresses, opened through the desktop. The project has no web
// site or support mailbox of its own yet: the Website button opens the README
// delivered beside the game (a name without a scheme is a file in the program
// folder), and an empty address hides its button, since a dead link is worse
// than none.
inline constexpr const char* kWebsiteUrl = "README.md";
inline constexpr const char* kSupportMail = "";

// What Website and Mail open for these settings; an empty URL (no address, or
// a file that is not there) hides the button.
QUrl websiteAddress(const QString& setting, const QString& programDir);
QUrl mailAddress(const QString& setting);

// The page files in the program folder, in the order of their buttons.
inline constexpr const char* kHelpPages[] = {"help.htm", "help2.htm", "help3.htm", "help4.htm", "neural.htm"};

// The thumb's track: its top moves between these two positions.
inline constexpr int kThumbTop = 57;
inline constexpr int kThumbBottom = 555;
inline constexpr int kThumbTrack = kThumbBottom - kThumbTop;  // 498

// Thumb position for a viewer scroll position, and the reverse.
int thumbTopForScroll(int position, int maximum);
int scrollForThumbTop(int top, int maximum);

class HelpWindow : public QWidget {
    Q_OBJECT

public:
    // programDir: the folder of the page files, with a trailing separator.
    // followIntervalMs: how often the thumb checks the viewer (757 ms).
    explicit HelpWindow(const QString& programDir, QWidget* parent = nullptr, int followIntervalMs = 757);

    void setMainWindow(QWidget* window) { mainWindow_ = window; }

    // HELP: first page, thumb on top, viewer focused, window in front.
    void openHelp();
    // A page button: empties the viewer, puts the thumb on top and loads the
    // page; a missing or empty file leaves the viewer empty.
    void showPage(const QString& fileName);
    // CLOSE and a close request: hide, give the main window back its input.
    void closeWindow();

    QTextBrowser* viewer() const { return viewer_; }
    QPushButton* thumb() const { return thumb_; }
    // Moves the thumb as a drag would, to the given top, and scrolls to match.
    void dragThumbTo(int top);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void loadPage(const QString& fileName);
    void followViewer();

    QString programDir_;
    QWidget* mainWindow_ = nullptr;
    QPixmap background_;
    QTextBrowser* viewer_ = nullptr;
    QPushButton* thumb_ = nullptr;
    QTimer* followTimer_ = nullptr;
    bool dragging_ = false;
    int dragAnchorY_ = 0;
    int lastScroll_ = 0;
    int lastMaximum_ = 0;  // a long page is laid out in steps, so the range grows after loading
};

}  // namespace kv2
