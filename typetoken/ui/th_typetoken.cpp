/*
 * Connects the main window's type/token commands to a run. install registers the starter once, and
 * each command call builds a short-lived object. Run copies the object's inputs into a worker task
 * registered as the type/token active run.
 */
#include "typetoken/ui/th_typetoken.h"

#include "core/ui/activerun.h"
#include "mainwindow/otherruns.h"
#include "typetoken/typetokenrun.h"
#include "typetoken/ui/typetokenuihost.h"

void th_typetoken::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    otherRuns::setTypeTokenStarter([](const std::string& words, const std::string& filter) {
        th_typetoken run;
        run.words_to_process_s = words;
        run.regex_filter_s = filter;
        run.Run();
    });
}

void th_typetoken::Run()
{
    // The run owns a copy of everything it needs, so this object may go.
    const TypeTokenInput input{words_to_process_s, regex_filter_s};
    // The task builds its own host on the run's cancel flag; the host's cancel callback goes to
    // the active-run registry.
    activeRun::start(RunKind::TypeToken, [input](const std::atomic<bool>& cancel) {
        TypeTokenUiHost host(cancel, [] { activeRun::cancel(); });
        runTypeToken(input, host);
    });
}

bool th_typetoken::isRunning()
{
    return activeRun::running(RunKind::TypeToken);
}
