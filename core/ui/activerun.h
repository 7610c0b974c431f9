#pragma once

#include "core/host.h"
#include "core/prefs.h"
#include "core/runcontroller.h"
#include "core/ui/runthread.h"

#include <functional>

// The program's one active run, on the UI side: the RunController, the
// worker thread of the run it admits and what that run reads of the
// settings record and the main window, taken once when it starts. UI
// thread only, except cancelFlag().
namespace activeRun {

RunController& controller();

// What a run reads of the settings and of the main window for its whole
// life. Closing the main window or changing a palette while it works
// changes nothing in it.
struct Snapshot {
    class_wnd_main_prefs prefs;
    MainState state;
};

// Takes the snapshot now and starts body on a new worker thread as the run
// of this kind. While another run is active it writes the one refusal line
// to the message window and returns false. The thread is joined and the
// slot given back when body has returned.
bool start(RunKind kind, RunThread::Body body);

// For commands that ask the user something before their run starts: true,
// after writing the refusal line, while a run is active.
bool refuseWhileActive();

bool running();
bool running(RunKind kind);

// The active run's snapshot; nullptr when no run is active.
Snapshot* snapshot();

// Raises the active run's cancel flag (the process runner kills its child
// at once); a no-op without an active run.
void cancel();
const std::atomic<bool>& cancelFlag();

// Cancels the active run and waits until its thread has ended, serving the
// UI thread meanwhile since the run may be waiting for it. Runs when the
// application is about to quit.
void finish();

} // namespace activeRun
