#pragma once

#include "core/prefs.h"

#include <atomic>
#include <string>

// What the logic needs of the user-interface side. The program's
// implementation carries every call to the UI thread, so a run never touches
// a window, the settings record or module state while an event handler does;
// tests implement it with recording fakes.
class Host {
public:
    virtual ~Host() = default;

    // myModule.output: one message for the message window, in UTF-8 like
    // every text inside the program.
    virtual void output(const std::string& text) = 0;
    // MessagingClass.put: the same without the "Err writing data" fallback.
    virtual void put(const std::string& text) { output(text); }
    // A modal message box; the text is UTF-8. Returns when dismissed.
    virtual void messageBox(const std::string& text) = 0;
};

// The main window's state that runs read at each use.
struct MainState {
    std::string st_path;      // corpus folder path followed by "/", empty before a folder is chosen
    std::string header_str;   // header tokens as the header script printed them
    std::string ef_regex;     // the search field's text (UTF-8)
    std::string searchFolder; // myModule.searchFolder's path, empty until the first folder load
};

// What every run needs besides messages: the settings record as the user
// last committed it, a way to change it, and the main window's state. Each
// call returns the values as they are at that moment.
class RunHost : public Host {
public:
    virtual class_wnd_main_prefs prefs() = 0;
    virtual void setRandomSample(bool on) = 0; // the sample runs' one write to the record
    virtual MainState mainState() = 0;
    // The run's cancel flag, handed to the process runner so that Cancel and
    // Quit end the child the run is waiting for at once; nullptr: none.
    virtual const std::atomic<bool>* cancelFlag() { return nullptr; }
};
