// The start-up decisions that fit the program into a desktop: which folder
// takes the user's files, and the display scale at which the board fits.
// This program makes its own applications (one per test), so none may exist
// before a test starts.
#include "ui/desktop_setup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace kv2;

namespace {

TEST(BoardScale, DesktopScaleWhenTheBoardFitsElseTheLargestThatDoes)
{
    const struct {
        QSize screen;  // device pixels
        double desktop;
        double expected;
    } cases[] = {
        {{1920, 1080}, 1.0, 1.0},  {{1920, 1080}, 1.5, 1.5},   {{1920, 1080}, 1.8, 1.8},
        {{1920, 1080}, 2.0, 1.8},  {{3840, 2160}, 2.0, 2.0},   {{3840, 2160}, 4.0, 3.6},
        {{1366, 768}, 1.5, 1.28},  {{800, 600}, 2.0, 1.0},     {{1024, 768}, 1.25, 1.25},
        // Too small in device pixels: the desktop's scale stays and the screen check decides.
        {{640, 480}, 1.0, 1.0},    {{1600, 599}, 2.0, 2.0},
        // A scale below 1 makes the board smaller than 800x600 device pixels; left alone.
        {{800, 600}, 0.5, 0.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(boardScale(c.screen, c.desktop), c.expected)
            << c.screen.width() << "x" << c.screen.height() << " at " << c.desktop;
}

// Qt rounds a screen's size to whole logical pixels and a window's back to
// device pixels: the scale the board gets must make the full-screen window
// exactly the screen's size, and stay within 1 % below the one that fits.
TEST(ExactScreenScale, TheFullScreenWindowComesBackToTheScreensSize)
{
    auto windowWidth = [](int device, double s) { return qRound(qRound(device / s) * s); };
    EXPECT_EQ(windowWidth(1920, 1.8), 1921);  // the fault: 1067 logical pixels at 1.8
    const struct {
        QSize screen;
        double fit;
        bool changes;
    } cases[] = {
        {{1920, 1080}, 1.8, true},  {{3840, 2160}, 3.6, true}, {{1366, 768}, 1.28, false},
        {{1920, 1080}, 1.5, false}, {{2560, 1440}, 2.4, true}, {{1280, 800}, 1.3333, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fit);
        const double s = exactScreenScale(c.screen, c.fit);
        EXPECT_LE(s, c.fit);
        EXPECT_GE(s, c.fit * 0.99);
        EXPECT_EQ(s != c.fit, c.changes);
        EXPECT_EQ(windowWidth(c.screen.width(), s), c.screen.width());
        EXPECT_EQ(windowWidth(c.screen.height(), s), c.screen.height());
        // The board still fills what it filled, to the pixel.
        EXPECT_EQ(qRound(600 * s), qRound(600 * c.fit));
    }
}

// The offscreen platform has one 800x600 screen; QT_SCALE_FACTOR plays the
// desktop's scale.
class MakeApplication : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QCoreApplication::instance(), nullptr);
        // The platform comes from the command line only, so a second
        // application made without it would fail to find a display.
        qunsetenv("QT_QPA_PLATFORM");
    }
    void TearDown() override
    {
        qunsetenv("QT_SCALE_FACTOR");
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    char name[16] = "kvl2";
    char platformOption[16] = "-platform";
    char platform[16] = "offscreen";
    char* argv[4] = {name, platformOption, platform, nullptr};
    int argc = 3;
};

TEST_F(MakeApplication, TheBoardFitsTheScreenAtAnyDesktopScale)
{
    const struct {
        const char* factor;  // nullptr: not set
        double ratio;        // device pixels per logical pixel afterwards
    } cases[] = {{nullptr, 1.0}, {"1", 1.0}, {"2", 1.0}, {"1.25", 1.0}, {"0.5", 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor ? c.factor : "unset");
        if (c.factor)
            qputenv("QT_SCALE_FACTOR", c.factor);
        else
            qunsetenv("QT_SCALE_FACTOR");
        // The previous application took its options out of argv.
        argc = 3;
        argv[1] = platformOption;
        argv[2] = platform;
        {
            const auto app = makeApplication(argc, argv);
            ASSERT_NE(app, nullptr);
            const QScreen* screen = QGuiApplication::primaryScreen();
            ASSERT_NE(screen, nullptr);
            EXPECT_DOUBLE_EQ(screen->devicePixelRatio(), c.ratio);
            const QSize logical = screen->geometry().size();
            EXPECT_GE(logical.width(), 800);
            EXPECT_GE(logical.height(), 600);
            // What the program opens later sees the desktop's own factor again.
            EXPECT_EQ(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"), c.factor != nullptr);
            if (c.factor) {
                EXPECT_EQ(qgetenv("QT_SCALE_FACTOR"), QByteArray(c.factor));
            }
        }
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}

TEST(UserFilesFolder, TheProgramFolderWhenWritableElseTheUsersDataFolder)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("kv2-desktop-test"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_FALSE(data.isEmpty());
    QDir(data).removeRecursively();

    QTemporaryDir portable;
    ASSERT_TRUE(portable.isValid());
    EXPECT_EQ(userFilesFolder(portable.path()), portable.path() + QLatin1Char('/'));
    EXPECT_EQ(userFilesFolder(portable.path() + QLatin1Char('/')), portable.path() + QLatin1Char('/'));
    // The writing test leaves nothing behind in a portable folder.
    EXPECT_TRUE(QDir(portable.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QDir(data).exists()) << "a writable program folder makes no data folder";

    // /proc cannot take new files, not even from root.
    EXPECT_FALSE(folderIsWritable(QStringLiteral("/proc")));
    EXPECT_EQ(userFilesFolder(QStringLiteral("/proc/")), data + QLatin1Char('/'));
    EXPECT_TRUE(QDir(data).exists());
    EXPECT_FALSE(folderIsWritable(portable.path() + QStringLiteral("/missing")));
    QDir(data).removeRecursively();
}

// The id is written in four places (this constant, the desktop entry's file
// name and Icon key, the metainfo, the icon files artgen draws); a mismatch
// leaves the menu without its icon or the window without its entry.
TEST(DesktopFiles, EveryFileCarriesTheEntryId)
{
    const QDir desktop(QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../../desktop")));
    const QString id = QString::fromLatin1(kDesktopEntryId);
    QFile entry(desktop.filePath(id + QStringLiteral(".desktop.in")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << entry.fileName().toStdString();
    EXPECT_TRUE(entry.readAll().split('\n').contains("Icon=" + id.toLatin1()));
    QFile metainfo(desktop.filePath(id + QStringLiteral(".metainfo.xml.in")));
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    const QByteArray xml = metainfo.readAll();
    EXPECT_TRUE(xml.contains("<id>" + id.toLatin1() + "</id>"));
    EXPECT_TRUE(xml.contains("<launchable type=\"desktop-id\">" + id.toLatin1() + ".desktop</launchable>"));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(desktop.filePath(QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(id)));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }
    EXPECT_TRUE(QFile::exists(desktop.filePath(QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(id))));
}

}  // namespace
