// How the program settles into a desktop: the folder that takes the user's
// own files, and the display scale at which the 800x600 board fits the screen.
// Both are decided once, at start-up, before the first window exists.
#pragma once

#include <QApplication>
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
// fits the screen at it, else the largest that fits. A screen with fewer than
// 800x600 device pixels keeps the desktop's scale (and fails the screen check).
double boardScale(const QSize& screenDevicePixels, double desktopScale);

// The application, made at a display scale where the board fits the primary
// screen. Qt reads its scale factor only when the application is made, so a
// desktop scale that is too large costs making it a second time.
std::unique_ptr<QApplication> makeApplication(int& argc, char** argv);

}  // namespace kv2
