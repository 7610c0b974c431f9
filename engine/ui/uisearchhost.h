#pragma once

#include "core/ui/uihost.h"
#include "engine/searchhost.h"
#include "engine/ui/fileprogressdriver.h"

#include "results/ui/wnd_results.h"

#include <QPointer>

#include <atomic>
#include <functional>


// The SearchHost of the program: settings, messages and the main window's
// state through UiRunHost, the file progress window through
// FileProgressDriver, and the run's results window (wnd_results) and the
// search log, every access carried to the UI thread. Lives on the run's
// worker thread for one run.
class UiSearchHost : public SearchHost {
public:
    UiSearchHost(const std::atomic<bool>& cancelFlag, std::function<void()> raiseCancel);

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

    void createResultsWindow() override;
    void attachDatabase(std::shared_ptr<Database> db) override;
    void showResults(const std::string& finalSelect, const std::string& tagSeparator) override;
    void appendSearchLog(const std::string& search, const std::string& directory, std::int64_t matches) override;

    // The run's results window (UI thread); tests look at it.
    wnd_results* resultsWindow() const { return m_window.data(); }
    FileProgressDriver& progress() { return m_progress; }

private:
    UiRunHost m_ui;
    FileProgressDriver m_progress;
    QPointer<wnd_results> m_window;
};
