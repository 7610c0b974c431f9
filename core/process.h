#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

// The outcome of one child process.
struct ProcessResult {
    bool started = false;    // false: the program could not be started (see error)
    bool timedOut = false;   // killed after the time-out
    bool cancelled = false;  // killed because the cancel flag was raised
    int exitStatus = -1;     // exit code, or -1 when killed by a signal
    int signal = 0;          // the signal that ended it, 0 when it exited
    std::string out;         // standard output, as bytes
    std::string err;         // standard error, as bytes
    // Why it could not be started ("cannot start perl: " and the reason),
    // or, for one that started, why its exit status is unknown (the wait for
    // it failed; exitStatus is then -1).
    std::string error;
    // The errno behind a start that failed (0 when it started): a pipe, the
    // fork, /dev/null or the exec in the child, ENOENT for a program not on
    // PATH. A caller tells a lack of resources (EMFILE, ENFILE, EAGAIN,
    // ENOMEM), which fewer children at once may cure, from the rest.
    int errorNumber = 0;

    bool succeeded() const { return started && !timedOut && !cancelled && exitStatus == 0; }
};

// Starts argv[0] (looked up on PATH) with the argument vector, no shell,
// standard input on /dev/null and no other descriptor of the caller;
// collects both outputs and waits for the child's exit. Safe to call from several threads at once, one child each.
//
// - timeout: zero waits for ever; otherwise the child is killed when it
//   runs out (timedOut).
// - cancel: when given, looked at every few milliseconds while the child
//   runs; once raised the child is killed (cancelled) and runProcess
//   returns within a fraction of a second. A flag raised before the call
//   kills the child as soon as it has started.
//
// - niceness: added to the child's nice value (0 keeps the caller's
//   priority); only a rise, a lower priority, is taken.
//
// The child leads a process group of its own, and every kill (time-out,
// cancel) goes to that whole group, so whatever perl starts ends with it.
// The child also gets SIGKILL when the thread that called runProcess ends,
// which covers the program itself being killed: no child outlives it.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(0),
                         const std::atomic<bool>* cancel = nullptr, int niceness = 0);
