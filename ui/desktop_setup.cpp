#include "ui/desktop_setup.h"

#include <QDir>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <vector>

// Q_INIT_RESOURCE names a global function, so it is called outside the
// namespace: the icon's resources live in a static library, whose linker
// keeps them only when something refers to them.
static void initAppIconResource()
{
    Q_INIT_RESOURCE(app_icon);
}

namespace kv2 {

namespace {

constexpr double kBoardWidth = 800.0;
constexpr double kBoardHeight = 600.0;
const char* const kScaleVariable = "QT_SCALE_FACTOR";

QString withSeparator(const QString& dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

}  // namespace

bool folderIsWritable(const QString& dir)
{
    QTemporaryFile probe(withSeparator(dir) + QStringLiteral(".kv2-write-test-XXXXXX"));
    return probe.open();  // removed again when probe goes
}

QString userFilesFolder(const QString& programDir)
{
    if (folderIsWritable(programDir)) return withSeparator(programDir);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data)) return withSeparator(programDir);
    return withSeparator(data);
}

double boardScale(const QSize& availableDevicePixels, double desktopScale)
{
    const double fit =
        std::min(availableDevicePixels.width() / kBoardWidth, availableDevicePixels.height() / kBoardHeight);
    if (fit < 1.0 || desktopScale <= fit) return desktopScale;
    return fit;
}

double exactScreenScale(const QSize& screenDevicePixels, double scale)
{
    auto comesBack = [](int device, double s) { return qRound(qRound(device / s) * s) == device; };
    // Steps of 1/10000: the first exact scale lies within a few of them at
    // the screen sizes in use; the board shrinks by a fraction of a pixel.
    for (int step = 0; step <= 100; ++step) {
        const double s = scale * (1.0 - step * 1e-4);
        if (s < 1.0) break;
        if (comesBack(screenDevicePixels.width(), s) && comesBack(screenDevicePixels.height(), s)) return s;
    }
    return scale;
}

QIcon appIcon()
{
    initAppIconResource();
    QIcon compiled;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        compiled.addFile(QStringLiteral(":/app-icon/%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QString::fromLatin1(kDesktopEntryId), compiled);
}

std::unique_ptr<QApplication> makeApplication(int& argc, char** argv)
{
    // QApplication takes its own options out of argv; a second application
    // must see them again.
    const int givenArgc = argc;
    const std::vector<char*> givenArgv(argv, argv + argc + 1);
    const QByteArray givenFactor = qgetenv(kScaleVariable);

    auto app = std::make_unique<QApplication>(argc, argv);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return app;
    const double desktop = screen->devicePixelRatio();
    const QSize available = (QSizeF(screen->availableGeometry().size()) * desktop).toSize();
    const QSize device = (QSizeF(screen->geometry().size()) * desktop).toSize();
    const double fit = boardScale(available, desktop);
    if (fit == desktop) return app;
    const double scale = exactScreenScale(device, fit);

    app.reset();
    argc = givenArgc;
    std::copy(givenArgv.begin(), givenArgv.end(), argv);
    // The factor multiplies whatever scale the platform reports.
    bool valid = false;
    double given = givenFactor.toDouble(&valid);
    if (!valid || given <= 0) given = 1.0;
    const double factor = given * scale / desktop;
    qputenv(kScaleVariable, QByteArray::number(factor, 'g', 17));
    app = std::make_unique<QApplication>(argc, argv);
    // Programs opened from the game (browser, mail) keep the desktop's scale.
    if (givenFactor.isNull())
        qunsetenv(kScaleVariable);
    else
        qputenv(kScaleVariable, givenFactor);
    return app;
}

}  // namespace kv2
