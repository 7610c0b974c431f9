#include "core/ui/quitwait.h"

#include "core/ui/activerun.h"
#include "core/ui/backgroundtasks.h"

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
    backgroundTasks::stopAll();
    serveUntil([] { return !activeRun::running() && backgroundTasks::running() == 0; });
}

void serveUntil(const std::function<bool()>& done)
{
    while (!done()) {
        // A thread that has ended hands its slot back through a queued
        // call; a short sleep keeps the loop from spinning meanwhile.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, 0);
        if (!done())
            QThread::msleep(5);
    }
}

} // namespace quitWait
