#pragma once

#include <functional>

// The one wait at the program's end. When the application is about to quit,
// the active run is cancelled (which kills its perl's process group) and
// every background job is told to stop; then the UI thread serves events,
// since a run or job may be waiting for it, until all of them have ended.
// Hand-offs to the desktop (an opener) are detached and never waited for.
// Who owns which thread and child: docs/threads.md.
namespace quitWait {

// Connects finish() to the application's aboutToQuit; once, whoever calls it
// first. Whatever starts a run thread or a background job calls it.
void install();

// Cancels, then waits for the active run and every background job.
void finish();

// Serves the UI thread until done() holds: the one loop in which the
// program waits for its own threads.
void serveUntil(const std::function<bool()>& done);

} // namespace quitWait
