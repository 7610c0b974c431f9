/*
 * Each job runs on a QThread of its own, listed by guarded pointer. When a thread finishes, its
 * handler on the UI thread waits for it, drops it from the list and deletes it later. running()
 * clears dead entries before counting, and waitForAll serves the UI thread until that count is
 * zero.
 */
#include "core/ui/backgroundtasks.h"

#include "core/ui/quitwait.h"

#include <QPointer>
#include <QThread>

#include <vector>

namespace backgroundTasks {

namespace {

std::vector<QPointer<QThread>>& threads()
{
    static std::vector<QPointer<QThread>> all;
    return all;
}

std::atomic<bool>& stopFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

void forget(QThread* thread)
{
    auto& all = threads();
    for (auto it = all.begin(); it != all.end();) {
        // A QPointer goes null once its thread is deleted, so a null entry is dropped with the
        // named one; forget(nullptr) drops only those.
        if (it->isNull() || it->data() == thread)
            it = all.erase(it);
        else
            ++it;
    }
}

} // namespace

void start(std::function<void()> job)
{
    start([job = std::move(job)](const std::atomic<bool>&) { job(); });
}

void start(std::function<void(const std::atomic<bool>& stop)> job)
{
    quitWait::install();
    // Every job shares the one flag, and it is never lowered, so a job started after stopAll()
    // sees it raised at once.
    QThread* thread = QThread::create([job = std::move(job)] { job(stopFlag()); });
    threads().push_back(thread);
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        // finished is emitted while the thread is still ending; the wait lets it end fully before
        // it is deleted.
        thread->wait();
        forget(thread);
        thread->deleteLater();
    });
    thread->start();
}

int running()
{
    forget(nullptr);
    return static_cast<int>(threads().size());
}

void stopAll()
{
    stopFlag().store(true);
}

void waitForAll()
{
    quitWait::serveUntil([] { return running() == 0; });
}

} // namespace backgroundTasks
