// The chat log on its own: the pace at which received lines may be logged,
// and a pipe or a link under the log's name.
#include "net/chat_log.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "tests/common/hostile_files.h"

namespace kv2 {
namespace {

using std::chrono::seconds;

TEST(ChatLogBudget, AReserveOfAConversationRefillingAtTypingPace)
{
    ChatLogBudget budget;
    const auto t0 = ChatLogBudget::Clock::time_point{} + std::chrono::hours(1);
    constexpr std::size_t line = 57;  // "O - ", 51 characters, CR LF
    const int fit = static_cast<int>(ChatLogBudget::kBurstBytes) / static_cast<int>(line);
    for (int i = 0; i < fit; ++i) ASSERT_TRUE(budget.take(line, t0)) << i;
    EXPECT_FALSE(budget.take(line, t0)) << "a flood goes past the reserve";
    EXPECT_TRUE(budget.take(ChatLogBudget::kBurstBytes - fit * line, t0))
        << "a refused line takes nothing from the reserve";

    const double refill = line / ChatLogBudget::kBytesPerSecond;  // seconds for one more line
    EXPECT_FALSE(budget.take(line, t0 + std::chrono::duration_cast<ChatLogBudget::Clock::duration>(
                                            std::chrono::duration<double>(refill * 0.9))));
    EXPECT_TRUE(budget.take(line, t0 + std::chrono::duration_cast<ChatLogBudget::Clock::duration>(
                                           std::chrono::duration<double>(refill * 1.1))));

    // A long pause refills the reserve, never beyond it.
    const auto later = t0 + std::chrono::hours(10);
    for (int i = 0; i < fit; ++i) ASSERT_TRUE(budget.take(line, later)) << i;
    EXPECT_FALSE(budget.take(line, later));
}

TEST(ChatLog, APipeUnderTheLogsNameIsNotWaitedOn)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    kv2test::PipeUnderName pipe(folder + "chat.txt");
    ASSERT_TRUE(pipe.made());
    addchatlog(folder, "O - hello");
    EXPECT_FALSE(pipe.stalled()) << "the log writer waited for a reader";
}

TEST(ChatLog, ALinkUnderTheLogsNameIsNotFollowed)
{
    QTemporaryDir dir, elsewhere;
    const std::string folder = dir.path().toStdString() + "/";
    const QString target = elsewhere.path() + QStringLiteral("/precious");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    ASSERT_TRUE(QFile::link(target, QString::fromStdString(folder + "chat.txt")));
    addchatlog(folder, "O - the peer's text");
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep")) << "the line went through the link";
}

}  // namespace
}  // namespace kv2
