#pragma once

#include "engine/searchhost.h"
#include "engine/ui/uiprogressrunhost.h"

#include "results/ui/wnd_results.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

// The SearchHost of the program: settings, messages, the main window's
// state and the file progress window through UiProgressRunHost, and the
// run's results window (wnd_results) and the search log, every window and
// module access carried to the UI thread. Lives on the run's worker thread
// for one run.
class UiSearchHost : public UiProgressRunHost<SearchHost> {
public:
    using UiProgressRunHost::UiProgressRunHost;

    void setMatchesCaption(const std::string& caption) override { progress().setMatchesCaption(caption); }

    void createResultsWindow() override;
    void attachDatabase(std::shared_ptr<Database> db) override;
    void showResults(const std::string& finalSelect, const std::string& tagSeparator) override;
    void appendSearchLog(const std::string& search, const std::string& directory, std::int64_t matches) override;
    void discardResultsWindow() override;

private:
    QPointer<wnd_results> m_window;
};
