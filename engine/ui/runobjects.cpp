// The two search run objects: Run starts the run's logic on a worker
// thread with a host that carries every window, setting and module access
// to the UI thread.
#include "engine/ui/runobjects.h"

#include "core/ui/mymodule.h"
#include "core/ui/uithread.h"
#include "engine/searchrun.h"
#include "engine/ui/runobjectthread.h"
#include "engine/ui/uisearchhost.h"

namespace {

void refuseSecondRun()
{
    myModule::output("A search is still running; wait for it to end or cancel it.");
}

// Starts one search; afterwards the object's searchPattern holds the
// pattern the run searched for (rewritten when auto parsing was on).
bool startSearch(RunThread& thread, SearchInputs inputs, std::string* searchPattern)
{
    return thread.startRun([&thread, inputs, searchPattern](const std::atomic<bool>& cancel) {
        UiSearchHost host(cancel, [&thread] { thread.cancel(); });
        SearchRun run(inputs);
        run.run(host);
        const std::string used = run.searchPattern();
        onUiThread([&] { *searchPattern = used; });
    });
}

} // namespace

void th_1::Run()
{
    SearchInputs inputs;
    inputs.searchPattern = searchPattern;
    inputs.f = f;
    if (!startSearch(runThreadOf<th_1>(), inputs, &searchPattern))
        refuseSecondRun();
}

bool th_1::isRunning() const
{
    return runThreadOf<th_1>().isRunning();
}

void th_1_regex_context::Run()
{
    SearchInputs inputs;
    inputs.searchPattern = searchPattern;
    inputs.f = f;
    inputs.contextFilters = true;
    inputs.searchPatternPretext = searchPatternPretext;
    inputs.searchPatternPosttext = searchPatternPosttext;
    if (!startSearch(runThreadOf<th_1_regex_context>(), inputs, &searchPattern))
        refuseSecondRun();
}

bool th_1_regex_context::isRunning() const
{
    return runThreadOf<th_1_regex_context>().isRunning();
}

namespace myModule {
th_1& searchThread() { static th_1 t; return t; }
th_1_regex_context& searchRegexContextThread() { static th_1_regex_context t; return t; }
th_2& sampleThread() { static th_2 t; return t; }
th_2_regex_context& searchRegexContextSampleThread() { static th_2_regex_context t; return t; }
bool searchOrSampleRunning()
{
    return searchThread().isRunning() || searchRegexContextThread().isRunning() || sampleThread().isRunning()
        || searchRegexContextSampleThread().isRunning();
}
} // namespace myModule
