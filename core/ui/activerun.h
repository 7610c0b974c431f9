#pragma once

#include "core/host.h"
#include "core/livevalue.h"
#include "core/prefs.h"
#include "core/runcontroller.h"
#include "core/ui/runthread.h"

#include <functional>
#include <memory>

class MainWindowAccess;

// The program's one active run, on the UI side: the RunController, the
// worker thread of the run it admits and what that run reads of the
// settings record and the main window. UI thread only, except cancelFlag()
// and inputsOfThisThread().
namespace activeRun {

RunController& controller();

// What a run reads of the settings record and of the main window. The run
// reads them on its own thread whenever it needs a value, without waiting
// for the UI thread; the UI thread keeps them current from the main window
// that was open when the run started (publish), and once that window is
// closed they keep the last values it had. A main window made later never
// reaches them.
struct LiveInputs {
    LiveValue<class_wnd_main_prefs> prefs;
    LiveValue<MainState> state;
};

// Takes the inputs from the main window now, binds them to it and starts
// body on a new worker thread as the run of this kind. While another run
// is active it writes the one refusal line to the message window and
// returns false; while the program quits it returns false and does nothing. The thread is joined and the slot given back when body
// has returned. When the system gives no thread, the slot is given back at
// once, the message window says why, and it returns false.
bool start(RunKind kind, RunThread::Body body);

// For commands that ask the user something before their run starts: true,
// after writing the refusal line, while a run is active.
bool refuseWhileActive();

bool running();
bool running(RunKind kind);

// The inputs of the run whose thread calls this (the thread start() made);
// nullptr on every other thread. A run's host takes them when it is made.
std::shared_ptr<LiveInputs> inputsOfThisThread();

// After every change of a main window's settings record or of its state
// (search field, folder, header tags): copies both into the active run's
// inputs when the run is bound to that window; otherwise does nothing.
void publish(MainWindowAccess& window);

// A main window that is closing: the run bound to it keeps the values it
// last had, and nothing of this window reaches it any more.
void release(MainWindowAccess& window);

// The still open main window these inputs follow; nullptr once it is
// closed or when they are not the active run's.
MainWindowAccess* boundWindow(const LiveInputs& inputs);

// The main window's state as runs read it: the module's corpus folder
// stands in when the window has none.
MainState stateOf(MainWindowAccess& window);

// Raises the active run's cancel flag (the process runner kills its child
// at once); a no-op without an active run.
void cancel();
const std::atomic<bool>& cancelFlag();

} // namespace activeRun
