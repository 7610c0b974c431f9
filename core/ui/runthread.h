#pragma once

#include "core/ui/app.h"
#include "core/ui/mymodule.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>

// A worker thread for one run. The body gets the run's cancel flag, which
// the progress window's Cancel raises, the run polls once per file and the
// process runner watches while perl works. The flag is the thread's own,
// or the run controller's for the program's runs (activeRun::start).
class RunThread : public QThread {
    Q_OBJECT
public:
    using Body = std::function<void(const std::atomic<bool>& cancel)>;

    explicit RunThread(std::atomic<bool>* sharedCancel = nullptr, QObject* parent = nullptr)
        : QThread(parent), m_flag(sharedCancel ? sharedCancel : &m_cancel)
    {
        // A run still going when the user quits would outlive the windows
        // and module state it reaches: it is cancelled and waited for first.
        if (QCoreApplication* app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, this, &RunThread::finishForQuit);
    }

    // Raises the cancel flag and waits for the run to end, serving the UI
    // thread meanwhile, since the run may be waiting for it.
    void finishForQuit()
    {
        if (!isRunning())
            return;
        cancel();
        while (!wait(10))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Starts body on the worker thread; false when a run is still active.
    bool startRun(Body body)
    {
        if (isRunning())
            return false;
        m_flag->store(false);
        m_body = std::move(body);
        start();
        return true;
    }

    void cancel() { m_flag->store(true); }
    const std::atomic<bool>& cancelFlag() const { return *m_flag; }

protected:
    void run() override
    {
        // A failure that the run did not catch would end the program from a
        // worker thread; it goes to the message window like any other.
        try {
            if (m_body)
                m_body(*m_flag);
        } catch (const std::exception& e) {
            App::Event_UnhandledException(e.what());
        } catch (...) {
            App::Event_UnhandledException("");
        }
    }

private:
    Body m_body;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool>* m_flag;
};
