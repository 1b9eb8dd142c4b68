#include "uninstall/removal.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>

#include "tests/common/hostile_files.h"
#include "tests/uninstall/qt_environment.h"

using namespace kv2uninstall;

namespace {

// Records every message and answers confirmations from a script (Yes when it runs out).
class ScriptedPrompts : public RemovalPrompts {
public:
    std::vector<bool> answers;
    QStringList errors, confirmations, informations;

    void error(const QString& text) override { errors << text; }
    bool confirm(const QString& text) override
    {
        confirmations << text;
        if (answers.empty()) return true;
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    void information(const QString& text) override { informations << text; }
};

class RemovalRun : public ::testing::Test {
protected:
    QTemporaryDir install;
    QTemporaryDir outside;  // a neighbour the list must never reach
    ScriptedPrompts prompts;

    void SetUp() override
    {
        ASSERT_TRUE(install.isValid());
        ASSERT_TRUE(outside.isValid());
    }
    QString at(const QString& name) const { return install.path() + "/" + name; }
    void touch(const QString& path) const
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    void writeList(const QByteArray& content) const
    {
        QFile f(at("files.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    bool exists(const QString& name) const { return QFileInfo::exists(at(name)); }
};

}  // namespace

TEST(RemovalEntries, LinesOfTheListBecomeEntries)
{
    struct Case {
        QByteArray list;
        QStringList entries;
    };
    const Case cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {" spaced name \n", {" spaced name "}},
        {"\n", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        EXPECT_EQ(Removal::entriesOf(c.list), c.entries);
    }
}

TEST_F(RemovalRun, DeletesExactlyTheListedFilesAndKeepsItself)
{
    for (const char* name : {"kvl2", "nn1.bin", "help.htm", "data/nn2.bin", "extra.txt", "last"})
        touch(at(name));
    touch(at(kProtectedEntry));
    writeList(QByteArray("kvl2\nnn1.bin\n\nhelp.htm\ndata/nn2.bin\nmissing.bin\ndata\n") + kProtectedEntry +
              "\nlast");  // no line break after the last entry

    Removal removal(install.path(), prompts);
    EXPECT_EQ(removal.run(), RemovalOutcome::Finished);

    for (const char* gone : {"kvl2", "nn1.bin", "help.htm", "data/nn2.bin", "last", "files.txt"})
        EXPECT_FALSE(exists(gone)) << gone;
    EXPECT_TRUE(exists(kProtectedEntry)) << "the running uninstaller stays";
    EXPECT_TRUE(exists("extra.txt")) << "nothing outside the list is touched";
    EXPECT_TRUE(QFileInfo(at("data")).isDir()) << "folders are not removed";
    EXPECT_TRUE(prompts.errors.isEmpty());
    EXPECT_TRUE(prompts.confirmations.isEmpty()) << "missing files and blank lines pass silently";
    EXPECT_EQ(prompts.informations, QStringList{"Korvela 2 uninstalled."});
}

TEST_F(RemovalRun, TheProtectedNameIsComparedExactly)
{
    const QString self = kProtectedEntry;
    const QString other = self == "uninstall" ? "uninstall.exe" : "uninstall";
    touch(at(self));
    touch(at(other));
    touch(at(self.toUpper()));
    touch(at(self + " "));
    writeList((self + "\n" + other + "\n" + self.toUpper() + "\n" + self + " \n").toUtf8());

    Removal(install.path(), prompts).run();
    EXPECT_TRUE(exists(self));
    EXPECT_FALSE(exists(other));
    EXPECT_FALSE(exists(self.toUpper()));
    EXPECT_FALSE(exists(self + " "));
}

// Other spellings of the uninstaller's own path name the same file: none of
// them deletes it, while the list's other entries still go.
TEST_F(RemovalRun, TheUninstallerStaysUnderAnyPathThatNamesIt)
{
    const QString self = kProtectedEntry;
    touch(at(self));
    touch(at("sub/other"));
    ASSERT_EQ(::link(QFile::encodeName(at(self)).constData(), QFile::encodeName(at("again")).constData()), 0);
    writeList(QStringList{"./" + self, ".//" + self, "././" + self, "sub/../" + self, "sub/./../" + self,
                          "again", "./sub/other"}
                  .join('\n')
                  .toUtf8());

    EXPECT_EQ(Removal(install.path(), prompts).run(), RemovalOutcome::Finished);
    EXPECT_TRUE(exists(self));
    EXPECT_TRUE(exists("again")) << "a second link to the uninstaller is the uninstaller";
    EXPECT_FALSE(exists("sub/other"));
    EXPECT_TRUE(prompts.confirmations.isEmpty());
}

TEST_F(RemovalRun, EntriesThatEscapeTheFolderAreNeverDeleted)
{
    touch(outside.path() + "/victim.txt");
    touch(outside.path() + "/linked.txt");
    touch(at("sub/inner.txt"));
    touch(at("kept-by-dots.txt"));
    ASSERT_TRUE(QFile::link(outside.path() + "/linked.txt", at("link.txt")));
    ASSERT_TRUE(QFile::link(outside.path(), at("escape")));
    const QString outsideName = QFileInfo(outside.path()).fileName();

    writeList(QStringList{
        outside.path() + "/victim.txt",       // absolute
        "../" + outsideName + "/victim.txt",  // climbs out
        "sub/../kept-by-dots.txt",            // any ".." part, even one that comes back
        "link.txt",                           // a link that leads out
        "escape/victim.txt",                  // through a linked folder
        "sub/inner.txt",                      // a plain file in a subfolder
    }
                  .join('\n')
                  .toUtf8());

    EXPECT_EQ(Removal(install.path(), prompts).run(), RemovalOutcome::Finished);
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/victim.txt"));
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/linked.txt"));
    EXPECT_TRUE(QFileInfo(at("link.txt")).isSymLink());
    EXPECT_TRUE(exists("kept-by-dots.txt"));
    EXPECT_FALSE(exists("sub/inner.txt"));
    EXPECT_TRUE(QFileInfo(at("sub")).isDir());
    EXPECT_TRUE(prompts.confirmations.isEmpty());
}

TEST_F(RemovalRun, AMissingListDeletesNothing)
{
    touch(at("kvl2"));
    EXPECT_EQ(Removal(install.path(), prompts).run(), RemovalOutcome::FileListMissing);
    EXPECT_EQ(prompts.errors, QStringList{"Filelist not found! Now exit."});
    EXPECT_TRUE(prompts.informations.isEmpty());
    EXPECT_TRUE(exists("kvl2"));
}

TEST_F(RemovalRun, AnEmptyListOnlyRemovesItself)
{
    touch(at("kvl2"));
    writeList("");
    EXPECT_EQ(Removal(install.path(), prompts).run(), RemovalOutcome::Finished);
    EXPECT_TRUE(exists("kvl2"));
    EXPECT_FALSE(exists("files.txt"));
    EXPECT_EQ(prompts.informations.size(), 1);
}

TEST_F(RemovalRun, AFileThatCannotBeDeletedAsksAndNoStops)
{
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "Yes" : "No");
        for (const char* name : {"a", "stuck", "b", "c"}) touch(at(name));
        writeList("a\nstuck\nb\nc\n");
        ScriptedPrompts asked;
        asked.answers = {answer};
        Removal removal(install.path(), asked);
        removal.setFileRemover(
            [&removal](const QString& entry) { return entry != "stuck" && removal.removeEntry(entry); });

        const RemovalOutcome outcome = removal.run();
        EXPECT_EQ(asked.confirmations, QStringList{"File stuck cannot be deleted! Continue?"});
        EXPECT_FALSE(exists("a"));
        EXPECT_TRUE(exists("stuck"));
        if (answer) {
            EXPECT_EQ(outcome, RemovalOutcome::Finished);
            EXPECT_FALSE(exists("b"));
            EXPECT_FALSE(exists("c"));
            EXPECT_FALSE(exists("files.txt"));
            EXPECT_EQ(asked.informations, QStringList{"Korvela 2 uninstalled."});
        } else {
            EXPECT_EQ(outcome, RemovalOutcome::Stopped);
            EXPECT_TRUE(exists("b"));
            EXPECT_TRUE(exists("c"));
            EXPECT_TRUE(exists("files.txt")) << "the list stays so the uninstaller can run again";
            EXPECT_TRUE(asked.informations.isEmpty());
        }
    }
}

TEST_F(RemovalRun, AReadOnlyFolderMakesTheRealDeletionFail)
{
    touch(at("locked/file.bin"));
    touch(at("after"));
    writeList("locked/file.bin\nafter\n");
    QFile::setPermissions(at("locked"), QFile::ReadOwner | QFile::ExeOwner);
    const bool deletable = QFileInfo(at("locked")).isWritable();
    if (deletable) {
        QFile::setPermissions(at("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "this user may delete in read-only folders (root)";
    }
    prompts.answers = {false};
    EXPECT_EQ(Removal(install.path(), prompts).run(), RemovalOutcome::Stopped);
    QFile::setPermissions(at("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(prompts.confirmations, QStringList{"File locked/file.bin cannot be deleted! Continue?"});
    EXPECT_TRUE(exists("locked/file.bin"));
    EXPECT_TRUE(exists("after"));
    EXPECT_TRUE(exists("files.txt"));
}

TEST_F(RemovalRun, AFolderSwappedForALinkAfterTheChecksLeadsNoDeletionOutside)
{
    touch(at("sub/victim.txt"));
    touch(outside.path() + "/victim.txt");
    touch(at("plain.txt"));
    writeList("sub/victim.txt\nplain.txt\n");

    Removal removal(install.path(), prompts);
    // Between the checks and the deletion the folder becomes a link outside.
    removal.setFileRemover([&](const QString& entry) {
        if (entry.startsWith("sub/")) {
            QDir(at("sub")).removeRecursively();
            if (!QFile::link(outside.path(), at("sub"))) ADD_FAILURE() << "no link";
        }
        return removal.removeEntry(entry);
    });
    EXPECT_EQ(removal.run(), RemovalOutcome::Finished);
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/victim.txt")) << "a deletion went through the link";
    EXPECT_EQ(prompts.confirmations, QStringList{"File sub/victim.txt cannot be deleted! Continue?"});
    EXPECT_FALSE(exists("plain.txt"));
}

TEST_F(RemovalRun, APipeAsTheListIsNoList)
{
    touch(at("kvl2"));
    kv2test::PipeUnderName pipe(at("files.txt").toStdString());
    ASSERT_TRUE(pipe.made());
    EXPECT_EQ(Removal(install.path(), prompts).run(), RemovalOutcome::FileListMissing);
    EXPECT_FALSE(pipe.stalled()) << "the uninstaller waited on the pipe";
    EXPECT_EQ(prompts.errors, QStringList{"Filelist not found! Now exit."});
    EXPECT_TRUE(exists("kvl2"));
}

// Twenty megabytes of blank lines, then one real entry and an overlong line
// that must not hide the entry after it. The list is read a line at a time:
// each test runs in a process of its own, so the peak resident size shows
// what the run held.
TEST_F(RemovalRun, AHugeListIsReadALineAtATime)
{
    touch(at("kvl2"));
    touch(at("last"));
    {
        QFile f(at("files.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray blanks(1 << 20, '\n');
        for (int i = 0; i < 20; ++i) f.write(blanks);
        f.write("kvl2\n");
        f.write(QByteArray(100000, 'x') + "\n");
        f.write("last");
    }
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const long before = usage.ru_maxrss;

    EXPECT_EQ(Removal(install.path(), prompts).run(), RemovalOutcome::Finished);
    ::getrusage(RUSAGE_SELF, &usage);
    const long grownKb = usage.ru_maxrss - before;
    EXPECT_LT(grownKb, 32 * 1024) << "the run held " << grownKb / 1024 << " MB for a list of 20 MB";
    EXPECT_FALSE(exists("kvl2"));
    EXPECT_FALSE(exists("last"));
    EXPECT_FALSE(exists("files.txt"));
    EXPECT_TRUE(prompts.confirmations.isEmpty());
}
