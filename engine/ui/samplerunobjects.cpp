// The two sample run objects: Run starts the run's logic on a worker thread
// with a host that carries every window and module access to the UI thread
// and reads the settings and the main window's state from the run's live
// inputs.
#include "engine/ui/runobjects.h"

#include "core/textvalue.h"
#include "core/ui/activerun.h"
#include "core/ui/mymodule.h"
#include "core/ui/uithread.h"
#include "engine/samplerun.h"
#include "engine/ui/uiprogressrunhost.h"
#include "engine/ui/wnd_samples.h"

#include <QString>

namespace {

class SampleUiHost : public UiProgressRunHost<SampleRunHost> {
public:
    using UiProgressRunHost::UiProgressRunHost;

    void setMatchesCaption(const std::string& caption) override { progress().setMatchesCaption(caption); }

    // The run hands over text it has already converted to UTF-8; a byte
    // that is not shows as U+FFFD, like everywhere else.
    void put_sample(const std::string& utf8Text) override
    {
        onUiThread([&] { wnd_samples::showSample(QString::fromStdString(toUtf8(utf8Text, Encoding::Utf8))); });
    }
};

} // namespace

void th_2::Run()
{
    const std::string pattern = searchPattern;
    activeRun::start(RunKind::Sample, [this, pattern](const std::atomic<bool>& cancel) {
        SampleUiHost host(cancel, [] { activeRun::cancel(); });
        const std::string used = sampleRun::runSample(pattern, host);
        // After a run the object holds the pattern that run used: the
        // rewritten one when auto parsing changed it.
        if (used != pattern)
            onUiThread([this, &used] { searchPattern = used; });
    });
}

bool th_2::isRunning() const
{
    return activeRun::running(RunKind::Sample);
}

void th_2_regex_context::Run()
{
    const SampleFilterInput input{searchPattern, searchPatternPretext, searchPatternPosttext};
    activeRun::start(RunKind::Sample, [this, input](const std::atomic<bool>& cancel) {
        SampleUiHost host(cancel, [] { activeRun::cancel(); });
        const std::string used = sampleRun::runSampleRegexContext(input, host);
        if (used != input.searchPattern)
            onUiThread([this, &used] { searchPattern = used; });
    });
}

bool th_2_regex_context::isRunning() const
{
    return activeRun::running(RunKind::Sample);
}
