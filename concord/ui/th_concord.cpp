/*
 * Connects a concordance run to the Qt windows. Run copies the file names and the embedded
 * "concord" script into the inputs. It then hands a job to activeRun, which calls the job with the
 * run's cancel flag. Inside that job, UiConcordHost passes the progress calls to a
 * FileProgressDriver and opens the results in a new concordance window on the UI thread.
 */
#include "concord/ui/th_concord.h"

#include "concord/concordrun.h"
#include "concord/ui/wnd_concord.h"
#include "concord/ui/wnd_processing_concord.h"
#include "core/ui/activerun.h"
#include "core/ui/mymodule.h"
#include "core/ui/uihost.h"
#include "core/ui/uithread.h"
#include "engine/embeddedscripts.h"
#include "engine/ui/fileprogressdriver.h"
#include "mainwindow/otherruns.h"

#include <QPointer>

#include <atomic>
#include <memory>

namespace {

// The run's windows, reached from the worker thread through the UI thread.
class UiConcordHost : public UiRunHostOf<concord::ConcordHost> {
public:
    // The driver gets the flag, a cancel action that goes through activeRun, and a factory for the
    // progress window.
    explicit UiConcordHost(const std::atomic<bool>& cancel)
        : m_progress(cancel, [] { activeRun::cancel(); },
                     []() -> wnd_processing_progress* { return new wnd_processing_concord; })
    {
    }

    void openProgress(int maximum, const std::string& st_max) override
    {
        // A negative maximum becomes 0.
        m_progress.openProgress(maximum < 0 ? 0 : maximum, st_max);
    }
    void updateProgress(int i) override { m_progress.updateProgress(i); }
    void closeProgress() override { m_progress.closeProgress(); }

    void showResults(std::shared_ptr<class_db> mydb, const std::string& finalQuery) override
    {
        // The window stays hidden while showRunResult takes the database and the query.
        onUiThread([&] {
            auto* window = new wnd_concord;
            window->hide();
            window->showRunResult(std::move(mydb), finalQuery);
        });
    }

private:
    // The run polls the thread's cancel flag itself; the driver only keeps the window.
    FileProgressDriver m_progress;
};

} // namespace

bool th_concord::isRunning()
{
    return activeRun::running(RunKind::Concordance);
}

void th_concord::install()
{
    otherRuns::setConcordStarter([](const std::vector<std::string>& names) {
        // A local object is enough here, because Run copies the names into the job.
        th_concord run;
        run.a_fileNames = names;
        run.Run();
    });
}

void th_concord::Run()
{
    concord::ConcordInputs inputs;
    inputs.a_fileNames = a_fileNames;
    inputs.scriptTemplate = engine::scriptTemplate("concord");
    // The lambda is mutable so that the captured inputs can be moved into concord::run.
    activeRun::start(RunKind::Concordance, [inputs = std::move(inputs)](const std::atomic<bool>& cancel) mutable {
        UiConcordHost host(cancel);
        concord::run(std::move(inputs), host, cancel);
    });
}
