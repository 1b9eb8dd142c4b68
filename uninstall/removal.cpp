#include "uninstall/removal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace kv2uninstall {

namespace {

QString withTrailingSeparator(QString dir)
{
    if (!dir.endsWith('/') && !dir.endsWith('\\')) dir += '/';
    return dir;
}

}  // namespace

Removal::Removal(const QString& installDir, RemovalPrompts& prompts)
    : dir_(withTrailingSeparator(installDir)),
      prompts_(prompts),
      remove_([](const QString& path) { return QFile::remove(path); })
{
}

QStringList Removal::entriesOf(const QByteArray& list)
{
    QList<QByteArray> lines = list.split('\n');
    // A final line break ends the last line; it does not start another one.
    if (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();
    QStringList entries;
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) line.chop(1);  // a list written with CR LF line ends
        entries << QFile::decodeName(line);
    }
    return entries;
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

RemovalOutcome Removal::run()
{
    QFile listFile(dir_ + kFileListName);
    if (!QFileInfo(listFile.fileName()).isFile() || !listFile.open(QIODevice::ReadOnly)) {
        prompts_.error(QStringLiteral("Filelist not found! Now exit."));
        return RemovalOutcome::FileListMissing;
    }
    const QStringList entries = entriesOf(listFile.readAll());

    for (const QString& entry : entries) {
        if (entry == QLatin1String(kProtectedEntry)) continue;
        const QString path = dir_ + entry;
        if (!QFileInfo(path).isFile()) continue;  // gone already, a folder, or a blank line
        if (!staysInside(entry)) continue;
        if (remove_(path)) continue;
        if (!prompts_.confirm(QStringLiteral("File ") + entry +
                              QStringLiteral(" cannot be deleted! Continue?")))
            return RemovalOutcome::Stopped;  // the list stays so the run can be repeated
    }

    listFile.close();
    listFile.remove();  // a list that cannot be deleted is left; the run still succeeded
    prompts_.information(QStringLiteral("Korvela 2 uninstalled."));
    return RemovalOutcome::Finished;
}

}  // namespace kv2uninstall
