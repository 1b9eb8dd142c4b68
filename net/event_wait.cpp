#include "net/event_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace kv2 {

void waitWithEvents(int ms)
{
    if (ms <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace kv2
