// The one QApplication of the ui test program, made on first use (the
// offscreen platform comes from the test environment). Every GUI test of the
// dialogs, statistics, help and start-up windows calls qtApp() first; other
// test files that made the application already are left alone.
#pragma once

#include <QApplication>

namespace kv2test {

inline QApplication& qtApp()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace kv2test
