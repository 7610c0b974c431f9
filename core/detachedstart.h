#pragma once

#include "core/fd.h"

#include <string>
#include <vector>

// Handing a file or a page to the desktop (the spreadsheet, the browser).
//
// What the desktop's opener starts belongs to the user, not to the program:
// on a desktop the opener does not know it runs the spreadsheet itself and
// returns only when the user closes it. So it is started in a session of
// its own and let be: never killed, never waited for, and it outlives the
// program. Unlike a run's perl it is no child of the program at all (an
// intermediate process starts it and is reaped at once), so no zombie is
// left and Quit has nothing of it to wait for.
namespace detachedStart {

struct Outcome {
    // 0 once the program is running; else the errno behind the failure to
    // start it (ENOENT: not on PATH, EACCES: not executable, a fork's
    // EAGAIN ...).
    int errorNumber = 0;
    std::string error; // the failure as a text, empty once started

    bool started() const { return errorNumber == 0; }
};

// Starts argv[0] (looked up on PATH) with the argument vector, no shell, in
// a new session, with standard input, output and error on /dev/null, so it
// holds no terminal or pipe of the program open after the program is gone;
// no other descriptor of the program reaches it.
// Returns once the program has been exec'd or has failed to be.
Outcome start(const std::vector<std::string>& argv);

// Starts it as start does, and tells how it ends: *ending receives the read
// end of a pipe (close-on-exec), which yields, once the program has ended,
// its exit status as decimal digits (above 128 when a signal ended it). A
// small shell, started detached in its place, waits for the program and
// writes the status; the program itself holds no end of the pipe. *ending
// holds none when the program could not be started.
Outcome startWatched(const std::vector<std::string>& argv, Fd* ending);

} // namespace detachedStart
