#pragma once

#include <atomic>
#include <functional>

// Background jobs: short work that must not hold up the window, each on a
// thread of its own. A job is never detached: at Quit it is told to stop
// (its stop flag) and the program waits for it in its one quit-time wait
// (quitWait), so none can post to an application object that is gone. A
// job must therefore end within a moment once its flag is raised.
namespace backgroundTasks {

// Starts job on a new thread. UI thread only.
void start(std::function<void()> job);
// The same for a job that looks at the stop flag while it works.
void start(std::function<void(const std::atomic<bool>& stop)> job);

// The number of jobs not yet ended. UI thread only.
int running();

// Raises the stop flag of every job; jobs started later see it raised.
void stopAll();

// Waits until every job has ended, serving the UI thread meanwhile (a job
// may be waiting for it).
void waitForAll();

} // namespace backgroundTasks
