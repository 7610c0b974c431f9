#pragma once

#include "core/ui/uihost.h"
#include "typetoken/typetokenhost.h"
#include "typetoken/ui/wnd_processing_typetoken.h"
#include "typetoken/ui/wnd_typetoken.h"

#include <QPointer>

#include <atomic>
#include <functional>

// The type/token run's host in the program: every window, setting and
// message call is carried to the UI thread, where the progress window and
// the results window of this run live.
class TypeTokenUiHost : public TypeTokenHost {
public:
    // cancelFlag is the run's flag; raiseCancel is called on the UI thread
    // when the progress window's Cancel is pressed.
    TypeTokenUiHost(const std::atomic<bool>& cancelFlag, std::function<void()> raiseCancel);

    void output(const std::string& text) override { m_ui.output(text); }
    void put(const std::string& text) override { m_ui.put(text); }
    void messageBox(const std::string& text) override { m_ui.messageBox(text); }
    class_wnd_main_prefs prefs() override { return m_ui.prefs(); }
    void setRandomSample(bool on) override { m_ui.setRandomSample(on); }
    MainState mainState() override { return m_ui.mainState(); }

    void openProgress(int last, const std::string& ofCaption) override;
    void updateProgress(int position) override;
    void closeProgress() override;
    bool cancelled() override;

    void createResultsWindow() override;
    void showResults(std::shared_ptr<Database> db, const std::string& finalQuery) override;
    void discardResultsWindow() override;

    // This run's windows (null when not open); UI thread.
    wnd_processing_typetoken* progressWindow() const { return m_progress.data(); }
    wnd_typetoken* resultsWindow() const { return m_results.data(); }

private:
    UiRunHost m_ui;
    const std::atomic<bool>& m_cancelFlag;
    std::function<void()> m_raiseCancel;
    // Both written only on the UI thread while the run waits for the call.
    QPointer<wnd_processing_typetoken> m_progress;
    QPointer<wnd_typetoken> m_results;
};
