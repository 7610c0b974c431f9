#include "core/ui/backgroundtasks.h"

#include <QCoreApplication>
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

void forget(QThread* thread)
{
    auto& all = threads();
    for (auto it = all.begin(); it != all.end();) {
        if (it->isNull() || it->data() == thread)
            it = all.erase(it);
        else
            ++it;
    }
}

} // namespace

void start(std::function<void()> job)
{
    static const bool joinedAtQuit = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, &waitForAll);
        return true;
    }();
    (void)joinedAtQuit;
    QThread* thread = QThread::create(std::move(job));
    threads().push_back(thread);
    QObject::connect(thread, &QThread::finished, thread, [thread] {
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

void waitForAll()
{
    while (running() > 0) {
        for (const QPointer<QThread>& thread : threads())
            if (thread)
                thread->wait(10);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

} // namespace backgroundTasks
