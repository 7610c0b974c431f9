/*
 * Carries one run's progress calls from its worker thread to the UI thread: opening and closing
 * wait there, while bar updates and the matches caption are posted without waiting. The window is
 * held in a QPointer, so a post that arrives after the window was deleted finds null and does
 * nothing.
 */
#include "engine/ui/fileprogressdriver.h"

#include "core/ui/labelfit.h"
#include "core/ui/uithread.h"
#include "engine/ui/wnd_processing_progress.h"

#include <QLabel>
#include <QProgressBar>

FileProgressDriver::FileProgressDriver(const std::atomic<bool>& cancelFlag, std::function<void()> raiseCancel,
                                       WindowMaker makeWindow)
    : m_cancelFlag(cancelFlag), m_raiseCancel(std::move(raiseCancel)), m_makeWindow(std::move(makeWindow))
{
}

void FileProgressDriver::openProgress(int last, const std::string& ofCaption)
{
    onUiThread([&] {
        wnd_processing_progress* window = m_makeWindow ? m_makeWindow() : new wnd_processing_progress;
        window->PB()->setMaximum(last);
        setLabelText(window->st_max(), QString::fromStdString(ofCaption));
        // Reset on each open, so a Cancel pressed in an earlier window does not stop this run.
        m_windowCancelled->store(false);
        // The slot keeps the shared flag and a copy of raiseCancel rather than the driver, and the
        // window is its context.
        QObject::connect(window, &wnd_processing_progress::cancelRequested, window,
                         [flag = m_windowCancelled, raise = m_raiseCancel] {
                             flag->store(true);
                             if (raise)
                                 raise();
                         });
        m_window = window;
    });
}

void FileProgressDriver::updateProgress(int position)
{
    postToUiThread([window = m_window, position] {
        if (window)
            window->update(position);
    });
}

void FileProgressDriver::setMatchesCaption(const std::string& caption)
{
    postToUiThread([window = m_window, text = QString::fromStdString(caption)] {
        if (window)
            setLabelText(window->st_matches(), text);
    });
}

void FileProgressDriver::closeProgress()
{
    // Queued after any pending update, so the window is gone for good.
    onUiThread([&] {
        if (m_window)
            m_window->close();
        m_window = nullptr;
    });
}

bool FileProgressDriver::cancelled() const
{
    return m_cancelFlag.load() || m_windowCancelled->load();
}
