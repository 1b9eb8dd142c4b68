// The whole start-up of a copy that listens for calls, with a caller that
// invites while the splash is still up. The board is not shown yet, so
// nobody could answer a question: the invitation is answered busy, start-up
// carries on, and once the board is up an invitation is asked as usual.
#include <QFile>
#include <QPushButton>

#include "net_fixture.h"
#include "storage/settings_file.h"
#include "ui/message_panel.h"
#include "ui/settings_dialog.h"
#include "ui/splash_backdrop.h"
#include "ui/startup.h"

namespace kv2 {
namespace {

void writeListeningSettings(const std::string& folder)
{
    GameState s;
    applySettingsDefaults(s);
    s.optHumanOpponent = true;  // offsets 38, 39, 40: human, network, listen
    s.optLocal = false;
    s.optListen = true;
    const std::vector<uint8_t> bytes = encodeSettings(s);
    QFile file(QString::fromStdString(folder + kSettingsFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

TEST_F(NetTest, InvitationDuringStartUpIsAnsweredBusyAndStartUpFinishes)
{
    const std::string folder = dirOf(dirA);
    writeListeningSettings(folder);

    StartupOptions options;
    options.programDir = folder;
    options.boardConfig.sounds = false;
    options.boardConfig.startupAction = false;
    options.boardConfig.timeScale = 0.0;
    options.boardConfig.clockIntervalMs = 4;  // prompts close in a fifth of a second
    options.messageBoxes = false;
    options.network.port = port;
    options.network.listenAddress = QHostAddress(QHostAddress::LocalHost);
    options.network.timing = testTiming();

    std::unique_ptr<Program> program;
    RawPeer raw;
    std::optional<net::Frame> duringStartUp;
    options.wait = [&](int) {
        // The first pause after the listening socket opened: call and invite.
        if (!program || !program->network() || raw.everConnected) return;
        ASSERT_TRUE(program->network()->connection().isListening());
        ASSERT_TRUE(raw.connectTo(port));
        raw.command({net::CmdName, 'E', 'v', 'e'}, 0x21);
        ASSERT_TRUE(raw.next(net::FrameKind::Response));
        raw.command({net::CmdInvite}, 0x22);
        duringStartUp = raw.next(net::FrameKind::Response);
    };

    // A question on the hidden board would wait forever on old code; the
    // watchdog answers it so that the test fails instead of hanging.
    bool rescued = false;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (!program || !program->board()) return;
        MessagePanel* panel = program->board()->messagePanel();
        if (!panel->yesButton()->isHidden()) {  // shown, on a board that may not be
            rescued = true;
            panel->yesButton()->click();
        }
    });
    watchdog.start(8000);

    program = std::make_unique<Program>(options);
    ASSERT_TRUE(program->start());
    watchdog.stop();
    EXPECT_FALSE(rescued) << "a question waited on the hidden board";
    EXPECT_TRUE(program->board()->isVisible());
    ASSERT_TRUE(duringStartUp);
    EXPECT_EQ(duringStartUp->key, 0x22);
    EXPECT_EQ(duringStartUp->payload[0], net::RespBusy);
    EXPECT_FALSE(program->game()->gameActive);

    // With the board up, the invitation is asked; unanswered, it is accepted.
    raw.command({net::CmdInvite}, 0x24);
    auto later = raw.next(net::FrameKind::Response, 5000);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->payload[0], net::RespAccept);
    EXPECT_EQ(program->board()->messagePanel()->openedCount(), 1);
}

}  // namespace
}  // namespace kv2
