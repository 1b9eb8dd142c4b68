// How the program settles into a desktop: the folder that takes the user's
// own files, and the display scale at which the 800x600 board fits the screen.
// Both are decided once, at start-up, before the first window exists.
#pragma once

#include <QApplication>
#include <QIcon>
#include <QSize>
#include <QString>
#include <memory>

namespace kv2 {

// The name of the desktop entry, icons and metainfo (desktop/), in reverse
// domain form as desktop ids want it. The project owns no domain yet, so it
// sits under the reserved ".invalid" top-level domain, which no one can own.
inline constexpr const char* kDesktopEntryId = "invalid.kv2.kv2";

// Whether the program can create files in dir. It tries, since only a real
// attempt answers for permissions, read-only mounts and access lists alike.
bool folderIsWritable(const QString& dir);

// The folder, with a trailing separator, of kv2.ini, chat.txt and the history
// file: the program's folder when it can be written (a portable copy, a build
// folder), otherwise the user's application data folder, made when missing,
// so that an installation owned by root keeps every user's settings and scores.
// When even that cannot be made, the program's folder, whose writes then fail
// quietly as they always did. Needs the application's name to be set.
QString userFilesFolder(const QString& programDir);

// The display scale for the board: the desktop's own when the 800x600 board
// fits the screen's available area (the screen less the desktop's panels) at
// it, else the largest that fits. An area with fewer than 800x600 device
// pixels keeps the desktop's scale (and the screen check decides).
double boardScale(const QSize& availableDevicePixels, double desktopScale);

// Qt keeps a screen's size in whole logical pixels (device pixels / scale,
// rounded) and sizes a window in device pixels (logical x scale, rounded), so
// at most scales a full-screen window comes out a pixel larger than the
// screen: 1921 wide on a 1920 screen at 1.8. The largest scale from `scale`
// down to 1 % below it at which both round trips give the screen's size
// back; `scale` itself when there is none.
double exactScreenScale(const QSize& screenDevicePixels, double scale);

// The game's icon for its window and task-bar entry: the desktop's icon theme's
// when the desktop entry's icons are installed, else the same pictures
// compiled into the program.
QIcon appIcon();

// The application, made at a display scale where the board fits the primary
// screen. Qt reads its scale factor only when the application is made, so a
// desktop scale that is too large costs making it a second time.
std::unique_ptr<QApplication> makeApplication(int& argc, char** argv);

}  // namespace kv2
