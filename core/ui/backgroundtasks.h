#pragma once

#include <functional>

// Short jobs that must not hold up the window (handing a file to the
// desktop's opener), each on a thread of its own. None is detached: the
// application waits for every one of them before it exits, so none can
// post to an application object that is gone.
namespace backgroundTasks {

// Starts job on a new thread. UI thread only.
void start(std::function<void()> job);

// The number of jobs not yet ended. UI thread only.
int running();

// Waits until every job has ended, serving the UI thread meanwhile (a job
// may be waiting for it). Runs by itself when the application is about to
// quit.
void waitForAll();

} // namespace backgroundTasks
