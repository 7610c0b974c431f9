#include "core/ui/quitwait.h"

#include "core/ui/activerun.h"

#include <QCoreApplication>
#include <QThread>

namespace quitWait {

void install()
{
    static bool connected = false;
    if (connected)
        return;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &finish);
        connected = true;
    }
}

void finish()
{
    activeRun::cancel();
    while (activeRun::running()) {
        // The run's thread hands its slot back through a queued call; a
        // short sleep keeps the loop from spinning meanwhile.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, 0);
        if (activeRun::running())
            QThread::msleep(5);
    }
}

} // namespace quitWait
