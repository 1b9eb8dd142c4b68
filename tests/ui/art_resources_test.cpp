// The compiled-in pictures and sounds keep the conventions the board's
// compositing relies on: sizes, the pure-white outside of checkers and dice,
// a checker mask that agrees with every skin, key colours in the bottom-left
// corner, the message panel's red outside and black shadow, and playable WAV
// headers. A regenerated picture that breaks one of them would show as holes,
// halos or a missing shadow on the board.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QtEndian>

#include "ui/art_names.h"

namespace art = kv2::art;

namespace {

QImage load(const char* path)
{
    QImage image(QString::fromLatin1(path));
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

bool pureWhite(QRgb p)
{
    return (p & 0xffffff) == 0xffffff;
}
bool isEdge(QRgb m)
{
    return (qBlue(m) > 0 || qRed(m) > 0) && qGreen(m) == 0;
}

}  // namespace

TEST(ArtResources, EveryPictureHasItsSize)
{
    struct Case {
        const char* path;
        int w, h;
    };
    std::vector<Case> cases = {{art::boardClassic, 800, 600},
                               {art::boardModern, 800, 600},
                               {art::checkerMask, 51, 51},
                               {art::dieMask, 51, 51},
                               {art::markerDot, 5, 5},
                               {art::panelTemplate, 360, 210},
                               {art::lampSendOn, 14, 14},
                               {art::lampSendOff, 14, 14},
                               {art::lampReceiveOn, 14, 14},
                               {art::lampReceiveOff, 14, 14},
                               {art::menuStrip, 49, 600},
                               {art::menuHover, 45, 21},
                               {art::menuPressed, 45, 21},
                               {art::menuSeparator, 40, 20},
                               {art::menuLogo, 41, 41},
                               {art::splash, 420, 280},
                               {art::helpBackground, 758, 600},
                               {art::statisticsBackground, 758, 600},
                               {art::settingsBackground, 758, 600}};
    for (int i = 0; i < 3; ++i)
        cases.push_back({art::checkerWhite[i], 51, 51}), cases.push_back({art::checkerBlack[i], 51, 51});
    for (const char* p : art::dieFace) cases.push_back({p, 51, 51});
    for (int i = 0; i < 6; ++i)
        cases.push_back({art::cubeClassic[i], 51, 51}), cases.push_back({art::cubeModern[i], 51, 51});
    for (const char* p : art::messageIcon) cases.push_back({p, 90, 109});
    for (const Case& c : cases) {
        QImage image = load(c.path);
        ASSERT_FALSE(image.isNull()) << c.path << " is not in the compiled resources";
        EXPECT_EQ(image.size(), QSize(c.w, c.h)) << c.path;
    }
}

TEST(ArtResources, CheckerSkinsMatchTheMask)
{
    const QImage mask = load(art::checkerMask);
    ASSERT_FALSE(mask.isNull());
    int interior = 0, rim = 0, shadow = 0;
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 51; ++x) {
            QRgb m = mask.pixel(x, y);
            if ((m & 0xffffff) == 0)
                ++interior;
            else if (isEdge(m) && qBlue(m) > 0)
                ++rim;
            else if (isEdge(m))
                ++shadow;
            else
                EXPECT_TRUE(pureWhite(m))
                    << "mask pixel " << x << "," << y << " is neither black, edge nor white";
        }
    EXPECT_GT(interior, 1500);  // a disc of most of the 51x51 square
    EXPECT_GT(rim, 100);        // an anti-aliased rim all around
    EXPECT_GT(shadow, 40);      // a drop shadow outside the disc
    EXPECT_TRUE(pureWhite(mask.pixel(0, 50))) << "the bottom-left corner must be outside disc and shadow";

    for (int set = 0; set < 3; ++set)
        for (const char* path : {art::checkerWhite[set], art::checkerBlack[set]}) {
            const QImage skin = load(path);
            ASSERT_FALSE(skin.isNull()) << path;
            for (int y = 0; y < 51; ++y)
                for (int x = 0; x < 51; ++x) {
                    QRgb m = mask.pixel(x, y);
                    bool disc = (m & 0xffffff) == 0 || (isEdge(m) && qBlue(m) > 0);
                    EXPECT_EQ(!pureWhite(skin.pixel(x, y)), disc) << path << " at " << x << "," << y;
                }
        }
}

TEST(ArtResources, DiceFacesMatchTheDieMask)
{
    const QImage mask = load(art::dieMask);
    ASSERT_FALSE(mask.isNull());
    for (const char* path : art::dieFace) {
        const QImage face = load(path);
        ASSERT_FALSE(face.isNull()) << path;
        for (int y = 0; y < 51; ++y)
            for (int x = 0; x < 51; ++x) {
                QRgb m = mask.pixel(x, y) & 0xffffff, f = face.pixel(x, y);
                bool shadow = qBlue(m) > 0 && qRed(m) == 0 && qGreen(m) == 0;
                if (m == 0)
                    EXPECT_FALSE(pureWhite(f))
                        << path << ": outline pixel without die colour at " << x << "," << y;
                else if (shadow)
                    EXPECT_TRUE(pureWhite(f)) << path << ": die colour in the shadow at " << x << "," << y;
                else
                    EXPECT_EQ(m, 0xffffffu)
                        << "die mask pixel " << x << "," << y << " is not white, black or blue";
            }
        EXPECT_TRUE(pureWhite(face.pixel(0, 50))) << path;
        EXPECT_FALSE(pureWhite(face.pixel(25, 25))) << path;
    }
}

TEST(ArtResources, KeyedPicturesHaveAPlainCorner)
{
    // Cubes and icons are transparent where they have their bottom-left colour: it must
    // fill the corners and leave the middle alone.
    std::vector<const char*> keyed(std::begin(art::cubeClassic), std::end(art::cubeClassic));
    keyed.insert(keyed.end(), std::begin(art::cubeModern), std::end(art::cubeModern));
    keyed.insert(keyed.end(), std::begin(art::messageIcon), std::end(art::messageIcon));
    for (const char* path : keyed) {
        const QImage image = load(path);
        ASSERT_FALSE(image.isNull()) << path;
        const QRgb key = image.pixel(0, image.height() - 1);
        EXPECT_EQ(image.pixel(0, 0), key) << path;
        EXPECT_NE(image.pixel(image.width() / 2, image.height() / 2), key) << path;
    }
    EXPECT_TRUE(pureWhite(load(art::markerDot).pixel(0, 4)));
    EXPECT_FALSE(pureWhite(load(art::markerDot).pixel(2, 2)));
}

TEST(ArtResources, PanelTemplateHasRedOutsideAndBlackShadow)
{
    const QImage panel = load(art::panelTemplate);
    ASSERT_FALSE(panel.isNull());
    const QRgb red = 0xff0000, black = 0;
    EXPECT_EQ(panel.pixel(359, 0) & 0xffffff, red);      // top-right corner, beside the shadow
    EXPECT_EQ(panel.pixel(0, 209) & 0xffffff, red);      // bottom-left corner
    EXPECT_EQ(panel.pixel(359, 209) & 0xffffff, black);  // shadow, bottom right
    int shadow = 0;
    for (int y = 0; y < 210; ++y)
        for (int x = 0; x < 360; ++x)
            if ((panel.pixel(x, y) & 0xffffff) == black) {
                ++shadow;
                // the shadow is only at the right and the bottom
                EXPECT_TRUE(x >= 300 || y >= 150) << "black pixel inside the panel at " << x << "," << y;
            }
    EXPECT_GT(shadow, 1000);
    // the title bar is dark and the body light, where the texts go
    EXPECT_LT(qGray(panel.pixel(150, 12)), 80);
    EXPECT_GT(qGray(panel.pixel(200, 60)), 170);
}

TEST(ArtResources, SoundsArePcmWaves)
{
    const char* sounds[] = {art::soundStartup,  art::soundMove,         art::soundMenu,
                            art::soundError,    art::soundQuestion,     art::soundDice,
                            art::soundDouble,   art::soundSettings,     art::soundGameEnd,
                            art::soundChatSent, art::soundChatReceived, art::soundExit,
                            art::soundCall,     art::soundIncomingCall, art::soundConnectionError};
    for (const char* path : sounds) {
        QFile f(QString::fromLatin1(path));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path;
        const QByteArray d = f.readAll();
        ASSERT_GE(d.size(), 46) << path;
        EXPECT_EQ(d.left(4), QByteArray("RIFF")) << path;
        EXPECT_EQ(d.mid(8, 8), QByteArray("WAVEfmt ")) << path;
        EXPECT_EQ(qFromLittleEndian<quint16>(d.constData() + 20), 1) << path << " is not PCM";
        EXPECT_EQ(qFromLittleEndian<quint16>(d.constData() + 34), 16) << path << " is not 16-bit";
        const quint32 rate = qFromLittleEndian<quint32>(d.constData() + 24);
        EXPECT_TRUE(rate == 44100 || rate == 22050) << path;
        EXPECT_EQ(qFromLittleEndian<quint32>(d.constData() + 40), quint32(d.size() - 44)) << path;
        // starts and ends in silence, so playing it never clicks
        EXPECT_EQ(qFromLittleEndian<qint16>(d.constData() + 44), 0) << path;
        EXPECT_EQ(qFromLittleEndian<qint16>(d.constData() + d.size() - 2), 0) << path;
    }
    QFile startup(QString::fromLatin1(art::soundStartup));
    ASSERT_TRUE(startup.open(QIODevice::ReadOnly));
    EXPECT_EQ(qFromLittleEndian<quint16>(startup.readAll().constData() + 22), 2)
        << "the start-up sound is stereo";
}
