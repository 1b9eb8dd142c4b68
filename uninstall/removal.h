// The removal run of the uninstaller: reads the list file "files.txt" in the
// installation folder and deletes every file it names, then the list itself.
// Entries are relative names used unchanged; the uninstaller's own file is
// never deleted, under whatever name the list gives it, and an entry that
// would reach outside the installation folder (absolute, with a ".." part, or
// through a link that leads out) is skipped.
// The list is read a line at a time, so its size costs no memory. Deletion
// walks from the opened installation folder one folder at a time without
// following links, so a folder swapped for a link after the checks still
// cannot lead a deletion outside.
// Questions and notices go through RemovalPrompts so tests can answer them.
#pragma once

#include <QString>
#include <functional>
#include <string>

namespace kv2uninstall {

// The entry that names the running uninstaller; compared as a path (see
// Removal::namesUninstaller), not as text.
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

    // Replaces the deletion of one entry (tests use it for files that cannot
    // be deleted, or to change the folder just before the real deletion).
    void setFileRemover(std::function<bool(const QString& entry)> remover) { remove_ = std::move(remover); }

    RemovalOutcome run();

    // The real deletion of one entry during run(): every folder on the way is
    // opened from the installation folder without following a link, and the
    // last part is unlinked there if it is a file or a link (a link's target
    // is never touched). False when anything on the way is not what it was
    // when the entry was checked, or the deletion fails.
    bool removeEntry(const QString& entry) const;

    // The list file's lines: one entry per line, the last line with or without
    // a line break, an empty list giving one empty entry.
    static QStringList entriesOf(const QByteArray& list);

    // True when installDir + entry stays inside the installation folder.
    bool staysInside(const QString& entry) const;

    // True when the entry names the uninstaller's own file, however it is
    // spelt ("uninstall", "./uninstall", ".//uninstall", another link to it).
    bool namesUninstaller(const std::string& line) const;

private:
    // The handling of one entry; false when the run stops there.
    bool handle(const std::string& line);

    QString dir_;  // with a trailing separator
    int dirFd_ = -1;  // the installation folder, open during run()
    RemovalPrompts& prompts_;
    std::function<bool(const QString&)> remove_;
};

}  // namespace kv2uninstall
