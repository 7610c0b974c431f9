#pragma once

#include "core/ui/uihost.h"
#include "engine/ui/fileprogressdriver.h"
#include "engine/ui/wnd_processing_progress.h"

#include <atomic>
#include <functional>
#include <string>

// The host of a run with a file progress window: the RunHost calls through
// UiRunHostOf, the progress window through FileProgressDriver. Base is the
// run's host interface (RunHost and ProgressHost); Window is the run's kind
// of progress window. The matches line is left to the hosts whose window
// shows one. Lives on the run's worker thread for one run.
template <class Base, class Window = wnd_processing_progress>
class UiProgressRunHost : public UiRunHostOf<Base> {
public:
    // cancelFlag is the run's flag; raiseCancel is called on the UI thread
    // when the progress window's Cancel is pressed.
    UiProgressRunHost(const std::atomic<bool>& cancelFlag, std::function<void()> raiseCancel)
        : m_cancelFlag(cancelFlag),
          m_progress(cancelFlag, std::move(raiseCancel), []() -> wnd_processing_progress* { return new Window; })
    {
    }

    const std::atomic<bool>* cancelFlag() override { return &m_cancelFlag; }

    void openProgress(int last, const std::string& ofCaption) override { m_progress.openProgress(last, ofCaption); }
    void updateProgress(int position) override { m_progress.updateProgress(position); }
    void closeProgress() override { m_progress.closeProgress(); }
    bool cancelled() override { return m_progress.cancelled(); }

    FileProgressDriver& progress() { return m_progress; }
    // The run's progress window (null before open and after close); UI thread.
    Window* progressWindow() const { return static_cast<Window*>(m_progress.window()); }

private:
    const std::atomic<bool>& m_cancelFlag;
    FileProgressDriver m_progress;
};
