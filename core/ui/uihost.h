#pragma once

#include "core/host.h"

// The RunHost calls of the program, carried to the UI thread. Every run's
// host in the program implements its interface's RunHost part through
// UiRunHostOf, so that each run reads the settings and main-window state
// and writes its messages the same way.
namespace uiRunHost {
void output(const std::string& text);
void put(const std::string& text);
void messageBox(const std::string& text);
class_wnd_main_prefs prefs();
void setRandomSample(bool on);
MainState mainState();
// The active run's cancel flag; nullptr when no run is active.
const std::atomic<bool>* cancelFlag();
} // namespace uiRunHost

// Base is RunHost or a host interface built on it; the run's own calls are
// left to the class that derives.
template <class Base>
class UiRunHostOf : public Base {
public:
    void output(const std::string& text) override { uiRunHost::output(text); }
    void put(const std::string& text) override { uiRunHost::put(text); }
    void messageBox(const std::string& text) override { uiRunHost::messageBox(text); }
    class_wnd_main_prefs prefs() override { return uiRunHost::prefs(); }
    void setRandomSample(bool on) override { uiRunHost::setRandomSample(on); }
    MainState mainState() override { return uiRunHost::mainState(); }
    const std::atomic<bool>* cancelFlag() override { return uiRunHost::cancelFlag(); }
};

// The RunHost of the program: every call is carried to the UI thread.
class UiRunHost : public UiRunHostOf<RunHost> {};
