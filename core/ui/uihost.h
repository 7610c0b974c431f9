#pragma once

#include "core/host.h"

// The RunHost of the program: every call is carried to the UI thread.
class UiRunHost : public RunHost {
public:
    void output(const std::string& text) override;
    void put(const std::string& text) override;
    void messageBox(const std::string& text) override;
    class_wnd_main_prefs prefs() override;
    void setRandomSample(bool on) override;
    MainState mainState() override;
};
