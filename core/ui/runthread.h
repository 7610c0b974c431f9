#pragma once

#include "core/ui/app.h"

#include <QThread>

#include <atomic>
#include <exception>
#include <functional>

// The worker thread of one run. The body gets the run's cancel flag, which
// belongs to the run's owner (activeRun: the progress window's Cancel and
// Quit raise it); the run polls it once per file and the process runner
// watches it while perl works. The owner also waits for the thread, at
// Quit in the one quit-time wait (quitWait).
class RunThread : public QThread {
    Q_OBJECT
public:
    using Body = std::function<void(const std::atomic<bool>& cancel)>;

    explicit RunThread(const std::atomic<bool>& cancel, QObject* parent = nullptr)
        : QThread(parent), m_cancel(cancel)
    {
    }

    // Starts body on the worker thread; false when a run is still active or
    // the system gave no thread (too many processes for the user, too
    // little memory): then the thread never runs and never finishes.
    bool startRun(Body body)
    {
        if (isRunning())
            return false;
        m_body = std::move(body);
        start();
        return isRunning() || isFinished();
    }

    const std::atomic<bool>& cancelFlag() const { return m_cancel; }

protected:
    void run() override
    {
        // A failure that the run did not catch would end the program from a
        // worker thread; it goes to the message window like any other.
        try {
            if (m_body)
                m_body(m_cancel);
        } catch (const std::exception& e) {
            App::Event_UnhandledException(e.what());
        } catch (...) {
            App::Event_UnhandledException("");
        }
    }

private:
    Body m_body;
    const std::atomic<bool>& m_cancel;
};
