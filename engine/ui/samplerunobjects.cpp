// The two sample run objects: Run starts the run's logic on a worker thread
// with a host that carries every window, setting and module access to the
// UI thread.
#include "engine/ui/runobjects.h"

#include "core/ui/mymodule.h"
#include "core/ui/runthread.h"
#include "core/ui/uihost.h"
#include "core/ui/uithread.h"
#include "engine/samplerun.h"
#include "engine/ui/fileprogressdriver.h"
#include "engine/ui/wnd_processing_progress.h"
#include "engine/ui/wnd_samples.h"

#include <QString>

namespace {

class SampleUiHost : public SampleRunHost {
public:
    SampleUiHost(const std::atomic<bool>& cancelFlag, std::function<void()> raiseCancel)
        : m_progress(cancelFlag, std::move(raiseCancel))
    {
    }

    void output(const std::string& text) override { m_ui.output(text); }
    void put(const std::string& text) override { m_ui.put(text); }
    void messageBox(const std::string& text) override { m_ui.messageBox(text); }
    class_wnd_main_prefs prefs() override { return m_ui.prefs(); }
    void setRandomSample(bool on) override { m_ui.setRandomSample(on); }
    MainState mainState() override { return m_ui.mainState(); }

    void openProgress(int last, const std::string& ofCaption) override { m_progress.openProgress(last, ofCaption); }
    void updateProgress(int position) override { m_progress.updateProgress(position); }
    void setMatchesCaption(const std::string& caption) override { m_progress.setMatchesCaption(caption); }
    void closeProgress() override { m_progress.closeProgress(); }
    bool cancelled() override { return m_progress.cancelled(); }

    // The run hands over text it has already converted for display, so it
    // goes to the window as it is, not through the channel's relabelling
    // by the corpus encoding.
    void put_sample(const std::string& utf8Text) override
    {
        onUiThread([&] { wnd_samples::showSample(QString::fromUtf8(utf8Text)); });
    }

private:
    UiRunHost m_ui;
    FileProgressDriver m_progress;
};

// One worker thread per run object, alive as long as the program (a run
// may still be going when the program ends).
RunThread& sampleRunner()
{
    static RunThread* thread = new RunThread;
    return *thread;
}

RunThread& regexContextSampleRunner()
{
    static RunThread* thread = new RunThread;
    return *thread;
}

void refuseSecondRun()
{
    myModule::output("A sample is still being taken; wait for it to end or cancel it.");
}

} // namespace

void th_2::Run()
{
    RunThread& thread = sampleRunner();
    const std::string pattern = searchPattern;
    const bool started = thread.startRun([this, &thread, pattern](const std::atomic<bool>& cancel) {
        SampleUiHost host(cancel, [&thread] { thread.cancel(); });
        const std::string used = sampleRun::runSample(pattern, host);
        // After a run the object holds the pattern that run used: the
        // rewritten one when auto parsing changed it.
        if (used != pattern)
            onUiThread([this, &used] { searchPattern = used; });
    });
    if (!started)
        refuseSecondRun();
}

bool th_2::isRunning() const
{
    return sampleRunner().isRunning();
}

void th_2_regex_context::Run()
{
    RunThread& thread = regexContextSampleRunner();
    const SampleFilterInput input{searchPattern, searchPatternPretext, searchPatternPosttext};
    const bool started = thread.startRun([&thread, input](const std::atomic<bool>& cancel) {
        SampleUiHost host(cancel, [&thread] { thread.cancel(); });
        sampleRun::runSampleRegexContext(input, host);
    });
    if (!started)
        refuseSecondRun();
}

bool th_2_regex_context::isRunning() const
{
    return regexContextSampleRunner().isRunning();
}
