#include "ui/desktop_setup.h"

#include <QDir>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <vector>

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

double boardScale(const QSize& screenDevicePixels, double desktopScale)
{
    const double fit =
        std::min(screenDevicePixels.width() / kBoardWidth, screenDevicePixels.height() / kBoardHeight);
    if (fit < 1.0 || desktopScale <= fit) return desktopScale;
    return fit;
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
    const QSize device = (QSizeF(screen->geometry().size()) * desktop).toSize();
    const double scale = boardScale(device, desktop);
    if (scale == desktop) return app;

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
