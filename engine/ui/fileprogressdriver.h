#pragma once

#include "engine/ui/wnd_processing_progress.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>


// Drives one run's file progress window from the run's worker thread: every
// window change is carried to the UI thread. The host of every run with a
// progress window (search, sample, type/token, concordance) forwards its
// progress calls here.
class FileProgressDriver {
public:
    using WindowMaker = std::function<wnd_processing_progress*()>;

    // cancelFlag is the run's flag (activeRun::cancelFlag); raiseCancel is
    // called on the UI thread when Cancel is pressed (activeRun::cancel).
    // makeWindow makes the run's own kind of progress window, on the UI
    // thread; without it the window is the searches' one.
    FileProgressDriver(const std::atomic<bool>& cancelFlag, std::function<void()> raiseCancel,
                       WindowMaker makeWindow = {});

    void openProgress(int last, const std::string& ofCaption);
    // Queued without waiting: the run does not stop for a repaint. Called
    // from the run's thread only.
    void updateProgress(int position);
    void setMatchesCaption(const std::string& caption);
    void closeProgress();
    bool cancelled() const;

    // The window of the current run (null before open and after close); UI thread.
    wnd_processing_progress* window() const { return m_window.data(); }

private:
    const std::atomic<bool>& m_cancelFlag;
    std::function<void()> m_raiseCancel;
    WindowMaker m_makeWindow;
    // Written only on the UI thread while the run waits for it, so the run
    // may copy it afterwards; the posted updates check it again there.
    QPointer<wnd_processing_progress> m_window;
    // The window's Cancel as the run sees it: a flag of the driver's own,
    // set from the button, so that the run never reads a window that the
    // UI thread may already have deleted.
    std::shared_ptr<std::atomic<bool>> m_windowCancelled = std::make_shared<std::atomic<bool>>(false);
};
