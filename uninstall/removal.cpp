#include "uninstall/removal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv2uninstall {

namespace {

QString withTrailingSeparator(QString dir)
{
    if (!dir.endsWith('/') && !dir.endsWith('\\')) dir += '/';
    return dir;
}

// No path the system accepts is longer; a longer line names no file.
constexpr std::size_t kLongestEntry = 4096;

// Cuts the list into lines as it arrives in pieces, keeping only the line in
// progress. Each line goes to `each` with a trailing carriage return dropped
// (a list written with CR LF line ends); a line that grew past kLongestEntry
// is passed as overlong, with what was kept of it. A final line break ends
// the last line without starting another, and an empty list is one empty
// line. `each` returns false to stop.
class LineSplitter {
public:
    template <class Each>
    bool feed(const char* data, std::size_t size, Each each)
    {
        while (size > 0) {
            const char* end = static_cast<const char*>(std::memchr(data, '\n', size));
            const std::size_t part = end ? static_cast<std::size_t>(end - data) : size;
            append(data, part);
            if (!end) return true;
            if (!endLine(each)) return false;
            data += part + 1;
            size -= part + 1;
        }
        return true;
    }

    template <class Each>
    bool finish(Each each)
    {
        if (!line_.empty() || overlong_ || !anyLine_) return endLine(each);
        return true;
    }

private:
    void append(const char* data, std::size_t size)
    {
        const std::size_t room = kLongestEntry + 1 - std::min(line_.size(), kLongestEntry + 1);
        if (size > room) overlong_ = true;
        line_.append(data, std::min(size, room));
    }

    template <class Each>
    bool endLine(Each each)
    {
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        const bool overlong = overlong_ || line_.size() > kLongestEntry;
        const bool goOn = each(line_, overlong);
        line_.clear();
        overlong_ = false;
        anyLine_ = true;
        return goOn;
    }

    std::string line_;
    bool overlong_ = false;
    bool anyLine_ = false;
};

// The list file, only when it is a regular file: a pipe under its name must
// not leave the uninstaller waiting for a writer.
int openListFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

Removal::Removal(const QString& installDir, RemovalPrompts& prompts)
    : dir_(withTrailingSeparator(installDir)),
      prompts_(prompts),
      remove_([this](const QString& entry) { return removeEntry(entry); })
{
}

QStringList Removal::entriesOf(const QByteArray& list)
{
    QStringList entries;
    auto each = [&entries](const std::string& line, bool overlong) {
        if (!overlong) entries << QFile::decodeName(QByteArray::fromStdString(line));
        return true;
    };
    LineSplitter lines;
    lines.feed(list.constData(), static_cast<std::size_t>(list.size()), each);
    lines.finish(each);
    return entries;
}

bool Removal::removeEntry(const QString& entry) const
{
    if (dirFd_ < 0) return false;
    QList<QByteArray> parts = QFile::encodeName(entry).split('/');
    parts.removeAll(QByteArray());
    parts.removeAll(QByteArray("."));
    if (parts.isEmpty() || parts.contains(QByteArray(".."))) return false;

    int folder = dirFd_;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(folder, parts[i].constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder != dirFd_) ::close(folder);
        if (next < 0) return false;  // gone, or no longer a real folder
        folder = next;
    }
    struct stat st;
    const char* name = parts.back().constData();
    const bool removed = ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                         (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) && ::unlinkat(folder, name, 0) == 0;
    if (folder != dirFd_) ::close(folder);
    return removed;
}

bool Removal::namesUninstaller(const std::string& line) const
{
    // "./uninstall", ".//uninstall" and the like are the same name once the
    // empty and "." parts are gone (".." never gets this far).
    QList<QByteArray> parts = QByteArray::fromStdString(line).split('/');
    parts.removeAll(QByteArray());
    parts.removeAll(QByteArray("."));
    if (parts.size() == 1 && parts.front() == kProtectedEntry) return true;
    // Any other name for the same file (a second hard link, another spelling
    // on a file system that ignores case) is the uninstaller as well.
    struct stat self, named;
    return dirFd_ >= 0 && ::fstatat(dirFd_, kProtectedEntry, &self, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstatat(dirFd_, line.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && self.st_dev == named.st_dev &&
           self.st_ino == named.st_ino;
}

bool Removal::staysInside(const QString& entry) const
{
    if (QDir::isAbsolutePath(entry) || entry.startsWith('/') || entry.startsWith('\\')) return false;
#ifdef Q_OS_WIN
    if (entry.contains(':')) return false;  // a drive letter or a stream name
#endif
    const QStringList parts = entry.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    if (parts.contains(QStringLiteral(".."))) return false;

    // Links: where the path really leads must still be inside the folder.
    const QString root = QFileInfo(dir_).canonicalFilePath();
    const QString target = QFileInfo(dir_ + entry).canonicalFilePath();
    if (root.isEmpty() || target.isEmpty()) return false;
    return target.startsWith(withTrailingSeparator(root));
}

bool Removal::handle(const std::string& line)
{
    // An empty line names the folder itself; one with a zero byte names no file.
    if (line.empty() || line.find('\0') != std::string::npos) return true;
    const QString entry = QFile::decodeName(QByteArray::fromStdString(line));
    if (namesUninstaller(line)) return true;
    struct stat st;
    if (dirFd_ < 0 || ::fstatat(dirFd_, line.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))
        return true;  // gone already, a folder, or a link to no file
    if (!staysInside(entry)) return true;
    if (remove_(entry)) return true;
    return prompts_.confirm(QStringLiteral("File ") + entry + QStringLiteral(" cannot be deleted! Continue?"));
}

RemovalOutcome Removal::run()
{
    const QString listPath = dir_ + kFileListName;
    const int list = openListFile(listPath);
    if (list < 0) {
        prompts_.error(QStringLiteral("Filelist not found! Now exit."));
        return RemovalOutcome::FileListMissing;
    }
    dirFd_ = ::open(QFile::encodeName(dir_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    LineSplitter lines;
    auto each = [this](const std::string& line, bool overlong) { return overlong || handle(line); };
    bool goOn = true;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(list, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the end, or a read error that ends the list here
        if (!lines.feed(buffer, static_cast<std::size_t>(n), each)) {
            goOn = false;
            break;
        }
    }
    if (goOn) goOn = lines.finish(each);
    ::close(list);
    if (dirFd_ >= 0) ::close(dirFd_);
    dirFd_ = -1;
    if (!goOn) return RemovalOutcome::Stopped;  // the list stays so the run can be repeated

    QFile::remove(listPath);  // a list that cannot be deleted is left; the run still succeeded
    prompts_.information(QStringLiteral("Korvela 2 uninstalled."));
    return RemovalOutcome::Finished;
}

}  // namespace kv2uninstall
