#include "core/ui/activerun.h"

#include "core/ui/mainaccess.h"
#include "core/ui/mymodule.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace activeRun {

namespace {

QPointer<RunThread>& thread()
{
    static QPointer<RunThread> current;
    return current;
}

std::unique_ptr<Snapshot>& currentSnapshot()
{
    static std::unique_ptr<Snapshot> held;
    return held;
}

void joinOnQuit()
{
    static bool connected = false;
    if (connected)
        return;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &finish);
        connected = true;
    }
}

} // namespace

RunController& controller()
{
    static RunController one;
    return one;
}

bool refuseWhileActive()
{
    if (!controller().active())
        return false;
    myModule::output(std::string(RunController::kRefusal));
    return true;
}

bool start(RunKind kind, RunThread::Body body)
{
    if (refuseWhileActive())
        return false;
    // Taken before the run can see anything: a window closed after this
    // point is not reached by the run.
    auto taken = std::make_unique<Snapshot>();
    MainWindowAccess& main = mainWindow();
    taken->prefs = main.self_prefs();
    taken->state = main.mainState();
    if (taken->state.searchFolder.empty())
        taken->state.searchFolder = myModule::searchFolder();

    controller().begin(kind);
    currentSnapshot() = std::move(taken);
    joinOnQuit();

    auto* worker = new RunThread(&controller().cancelFlag());
    thread() = worker;
    QObject::connect(worker, &QThread::finished, worker, [worker] {
        worker->wait();
        if (thread() == worker) {
            currentSnapshot().reset();
            controller().end();
        }
        worker->deleteLater();
    });
    worker->startRun(std::move(body));
    return true;
}

bool running()
{
    return controller().active();
}

bool running(RunKind kind)
{
    return controller().kind() == kind;
}

Snapshot* snapshot()
{
    return controller().active() ? currentSnapshot().get() : nullptr;
}

void cancel()
{
    if (controller().active())
        controller().cancel();
}

const std::atomic<bool>& cancelFlag()
{
    return controller().cancelFlag();
}

void finish()
{
    if (!controller().active())
        return;
    controller().cancel();
    // The finished handler gives the slot back once the thread has ended.
    while (controller().active()) {
        if (RunThread* worker = thread())
            worker->wait(10);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, 0);
    }
}

} // namespace activeRun
