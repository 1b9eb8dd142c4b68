// The uninstaller: asks once, then deletes the files listed in "files.txt"
// beside it. It shares nothing with the game.
#include <QApplication>

#include "uninstall/uninstall_dialog.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Uninstall KV2"));
    kv2uninstall::UninstallDialog dialog(QCoreApplication::applicationDirPath());
    dialog.exec();
    return 0;
}
