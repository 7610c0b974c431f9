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
    std::string out;         // standard output, as bytes
    std::string err;         // standard error, as bytes
    std::string error;       // why it could not be started

    bool succeeded() const { return started && !timedOut && !cancelled && exitStatus == 0; }
};

// Starts argv[0] (looked up on PATH) with the argument vector, no shell,
// standard input closed; collects both outputs. A zero time-out waits for
// ever. The cancel flag, when given, is polled while the child runs.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(0),
                         const std::atomic<bool>* cancel = nullptr);
