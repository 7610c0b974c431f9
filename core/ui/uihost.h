#pragma once

#include "core/host.h"
#include "core/ui/activerun.h"

#include <memory>

// The RunHost calls of the program. Every run's host in the program
// implements its interface's RunHost part through UiRunHostOf, so that each
// run reads the settings and main-window state and writes its messages the
// same way.
namespace uiRunHost {
// Carried to the UI thread; the run waits for them.
void output(const std::string& text);
void put(const std::string& text);
void messageBox(const std::string& text);
// With a run's inputs these read them as they are now, on the calling
// thread, never waiting for the UI thread. Without (a host used outside the
// program's runs) they read the main window through its accessor on the UI
// thread.
class_wnd_main_prefs prefs(const activeRun::LiveInputs* run);
MainState mainState(const activeRun::LiveInputs* run);
// The sample runs' one write to the settings: into the run's inputs and
// into the record of the main window they follow while it is open; without
// inputs into the main window's record. Done on the UI thread, in order with
// the palettes' commits.
void setRandomSample(activeRun::LiveInputs* run, bool on);
// The active run's cancel flag; nullptr when no run is active.
const std::atomic<bool>* cancelFlag();
} // namespace uiRunHost

// Base is RunHost or a host interface built on it; the run's own calls are
// left to the class that derives. Made on a run's thread, the host reads
// that run's inputs.
template <class Base>
class UiRunHostOf : public Base {
public:
    UiRunHostOf() : m_run(activeRun::inputsOfThisThread()) {}

    void output(const std::string& text) override { uiRunHost::output(text); }
    void put(const std::string& text) override { uiRunHost::put(text); }
    void messageBox(const std::string& text) override { uiRunHost::messageBox(text); }
    class_wnd_main_prefs prefs() override { return uiRunHost::prefs(m_run.get()); }
    void setRandomSample(bool on) override { uiRunHost::setRandomSample(m_run.get(), on); }
    MainState mainState() override { return uiRunHost::mainState(m_run.get()); }
    const std::atomic<bool>* cancelFlag() override { return uiRunHost::cancelFlag(); }

private:
    std::shared_ptr<activeRun::LiveInputs> m_run;
};

// The RunHost of the program.
class UiRunHost : public UiRunHostOf<RunHost> {};
