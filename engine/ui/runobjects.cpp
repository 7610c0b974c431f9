// The two search run objects: Run starts the run's logic on a worker
// thread with a host that carries every window and module access to the UI
// thread and reads the settings and the main window's state from the run's
// live inputs.
#include "engine/ui/runobjects.h"

#include "core/tempfolder.h"
#include "core/ui/activerun.h"
#include "core/ui/mymodule.h"
#include "core/ui/uithread.h"
#include "engine/searchrun.h"
#include "engine/ui/uisearchhost.h"

namespace {

// Starts one search as the program's active run; afterwards the object's
// searchPattern holds the pattern the run searched for (rewritten when
// auto parsing was on).
void startSearch(SearchInputs inputs, std::string* searchPattern)
{
    // The Search command's default file, which it removes before each search.
    inputs.defaultDatabase = inputs.f && *inputs.f == tempFolder::file("db_");
    activeRun::start(RunKind::Search, [inputs, searchPattern](const std::atomic<bool>& cancel) {
        UiSearchHost host(cancel, [] { activeRun::cancel(); });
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
    startSearch(inputs, &searchPattern);
}

bool th_1::isRunning() const
{
    return activeRun::running(RunKind::Search);
}

void th_1_regex_context::Run()
{
    SearchInputs inputs;
    inputs.searchPattern = searchPattern;
    inputs.f = f;
    inputs.contextFilters = true;
    inputs.searchPatternPretext = searchPatternPretext;
    inputs.searchPatternPosttext = searchPatternPosttext;
    startSearch(inputs, &searchPattern);
}

bool th_1_regex_context::isRunning() const
{
    return activeRun::running(RunKind::Search);
}

namespace myModule {
th_1& searchThread() { static th_1 t; return t; }
th_1_regex_context& searchRegexContextThread() { static th_1_regex_context t; return t; }
th_2& sampleThread() { static th_2 t; return t; }
th_2_regex_context& searchRegexContextSampleThread() { static th_2_regex_context t; return t; }
bool searchOrSampleRunning()
{
    return activeRun::running(RunKind::Search) || activeRun::running(RunKind::Sample);
}
} // namespace myModule
