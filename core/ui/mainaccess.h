#pragma once

#include "core/host.h"
#include "core/prefs.h"

#include <functional>

// What the rest of the program reads of the main window, through its
// accessor at each use. UI thread only.
class MainWindowAccess {
public:
    virtual ~MainWindowAccess() = default;
    virtual class_wnd_main_prefs& self_prefs() = 0;
    virtual MainState mainState() = 0;
};

// The main window registers its accessor at start-up, and how to tell
// whether one is open without building it; until then (and in tests that
// show no main window) a stand-in holding a default record serves.
void registerMainWindowAccessor(std::function<MainWindowAccess&()> accessor,
                                std::function<bool()> isOpen = {});

// The main window; the registered accessor builds a new one when none is
// open. A run never reaches it: it reads what the main window publishes
// (activeRun::LiveInputs).
MainWindowAccess& mainWindow();

// Whether a main window is open now; never builds one. Without a registered
// way to tell, the stand-in is always there.
bool mainWindowIsOpen();
