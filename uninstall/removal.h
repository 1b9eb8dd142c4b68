// The removal run of the uninstaller: reads the list file "files.txt" in the
// installation folder and deletes every file it names, then the list itself.
// Entries are relative names used unchanged; the uninstaller's own file is
// never deleted, and an entry that would reach outside the installation folder
// (absolute, with a ".." part, or through a link that leads out) is skipped.
// Questions and notices go through RemovalPrompts so tests can answer them.
#pragma once

#include <QString>
#include <functional>

namespace kv2uninstall {

// The entry that names the running uninstaller; compared exactly.
#ifdef Q_OS_WIN
inline const char* const kProtectedEntry = "uninstall.exe";
#else
inline const char* const kProtectedEntry = "uninstall";
#endif
inline const char* const kFileListName = "files.txt";

// The three messages of a removal run, each a standard message box.
class RemovalPrompts {
public:
    virtual ~RemovalPrompts() = default;
    // An error box with an OK button.
    virtual void error(const QString& text) = 0;
    // A confirmation box with Yes and No; true for Yes.
    virtual bool confirm(const QString& text) = 0;
    // An information box with an OK button.
    virtual void information(const QString& text) = 0;
};

enum class RemovalOutcome {
    FileListMissing,  // nothing was deleted
    Stopped,          // "No" to a failed deletion: the rest and the list remain
    Finished,         // every entry handled, the list deleted (or not deletable)
};

class Removal {
public:
    // installDir: the uninstaller's folder, with or without a trailing separator.
    Removal(const QString& installDir, RemovalPrompts& prompts);

    // Replaces the file deletion (tests use it for files that cannot be deleted).
    void setFileRemover(std::function<bool(const QString& path)> remover) { remove_ = std::move(remover); }

    RemovalOutcome run();

    // The list file's lines: one entry per line, the last line with or without
    // a line break, an empty list giving one empty entry.
    static QStringList entriesOf(const QByteArray& list);

    // True when installDir + entry stays inside the installation folder.
    bool staysInside(const QString& entry) const;

private:
    QString dir_;  // with a trailing separator
    RemovalPrompts& prompts_;
    std::function<bool(const QString&)> remove_;
};

}  // namespace kv2uninstall
