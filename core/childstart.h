#pragma once

#include <csignal>
#include <string>
#include <vector>

// What every start of another program does on its way to the exec, whether
// the program becomes a child that is waited for (runProcess) or one let be
// (detachedStart::start).
namespace childStart {

// The program file for argv[0], looked up on PATH the way execvp does; a
// name with a slash stands as it is; empty when none is found. Called
// before the fork, since the process after it may only make
// async-signal-safe calls until it has exec'd.
std::string programPath(const std::string& name);

// The argument vector for the exec: pointers into argv, ended by a null.
std::vector<char*> execArguments(const std::vector<std::string>& argv);

// In the process between fork (or vfork) and exec: every signal the
// caller handles goes back to default handling, SIGPIPE even when it is
// ignored, so that none of the caller's handlers runs there and the
// program starts as a program started from a shell would; then the
// caller's signal mask is put back. Async-signal-safe, and writes only to
// its own stack, so a vfork child may call it.
void defaultSignals(const sigset_t* callerMask);

// In the process between fork (or vfork) and exec, once standard input,
// output and error are in place: every descriptor above them is closed at
// the exec. Whatever the caller holds open at that moment (a file another
// thread is reading, a library's sockets, a database) is the caller's, and
// a descriptor opened without close-on-exec would otherwise stay open in
// the program for as long as it runs. Marked rather than closed here, so a
// pipe that reports a failed exec still works up to the exec.
// Async-signal-safe; the descriptor table is the child's own after a
// vfork too, so the caller's descriptors are untouched.
void closeInheritedOnExec();

} // namespace childStart
