#pragma once

// The one wait at the program's end. When the application is about to quit,
// the active run is cancelled (which kills its perl's process group); then
// the UI thread serves events, since the run may be waiting for it, until
// the run's thread has ended. A mail send is abandoned by its own window at
// the same moment, and hand-offs to the desktop (an opener) are detached and
// never waited for. Who owns which thread and child: docs/threads.md.
namespace quitWait {

// Connects finish() to the application's aboutToQuit; once, whoever calls it
// first. Whatever starts a run thread calls it.
void install();

// Cancels the active run, then waits for its thread to end.
void finish();

} // namespace quitWait
