#include "core/detachedstart.h"

#include "core/childstart.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace detachedStart {

namespace {

Outcome failed(const std::string& program, int error)
{
    return {error, "cannot start " + program + ": " + std::strerror(error)};
}

[[noreturn]] void reportAndExit(int report, int error)
{
    while (::write(report, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// The started program: the program's own signal handlers must not run in
// it before the exec (a termination signal would be taken for one sent to
// the program), so it begins with default handling and the caller's mask.
[[noreturn]] void becomeProgram(const char* program, char* const* args, int devNull, int out,
                                const sigset_t* callerMask, int report)
{
    childStart::defaultSignals(callerMask);
    for (int target = STDIN_FILENO; target <= STDERR_FILENO; ++target) {
        const int source = target == STDOUT_FILENO ? out : devNull;
        const int done = source == target ? ::fcntl(target, F_SETFD, 0) : ::dup2(source, target);
        if (done < 0)
            reportAndExit(report, errno);
    }
    childStart::closeInheritedOnExec();
    ::execve(program, args, environ);
    reportAndExit(report, errno);
}

// Starts program (a path) with args in a session of its own, standard
// output on out (-1: /dev/null); failures are named after name.
Outcome startProgram(const std::string& name, const std::string& program, const std::vector<std::string>& argv,
                     int out)
{
    std::vector<char*> args = childStart::execArguments(argv);

    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0)
        return failed(name, errno);
    if (out < 0)
        out = devNull;
    // Closed on the exec, so its end tells that the program runs; before
    // that, a failure to start comes through it as an errno.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(devNull);
        return failed(name, error);
    }

    sigset_t all;
    sigset_t callerMask;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &callerMask);
    const pid_t intermediate = ::fork();
    if (intermediate == 0) {
        // The intermediate leads the new session and leaves at once: the
        // program it starts is then nobody's child but init's, and can
        // never take a terminal as its controlling one.
        ::close(report[0]);
        if (::setsid() < 0)
            reportAndExit(report[1], errno);
        const pid_t child = ::_Fork();
        if (child < 0)
            reportAndExit(report[1], errno);
        if (child == 0)
            becomeProgram(program.c_str(), args.data(), devNull, out, &callerMask, report[1]);
        ::_exit(0);
    }
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &callerMask, nullptr);
    ::close(report[1]);
    ::close(devNull);
    if (intermediate < 0) {
        ::close(report[0]);
        return failed(name, forkError);
    }

    int reported = 0;
    ssize_t n = 0;
    while ((n = ::read(report[0], &reported, sizeof reported)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    // The intermediate ends right after its fork; with SIGCHLD ignored the
    // system has reaped it already (ECHILD), which is as good.
    while (::waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof reported) && reported != 0)
        return failed(name, reported);
    return {};
}

} // namespace

Outcome start(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return {EINVAL, "no program to start"};
    const std::string program = childStart::programPath(argv[0]);
    if (program.empty())
        return failed(argv[0], ENOENT);
    return startProgram(argv[0], program, argv, -1);
}

Outcome startWatched(const std::vector<std::string>& argv, Fd* ending)
{
    ending->reset();
    if (argv.empty())
        return {EINVAL, "no program to start"};
    const std::string program = childStart::programPath(argv[0]);
    if (program.empty())
        return failed(argv[0], ENOENT);
    // The shell would start whatever it is given and only tell later; a
    // program that cannot be run is told now, as start tells it.
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0 || ::access(program.c_str(), X_OK) != 0)
        return failed(argv[0], errno);
    if (!S_ISREG(st.st_mode))
        return failed(argv[0], EACCES);
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return failed(argv[0], errno);
    Fd readEnd(pipe[0]);
    const Fd writeEnd(pipe[1]);
    // The program gets the shell's standard input and error (/dev/null) and
    // an output of its own, so only the shell holds the pipe; its words are
    // fixed, and the program and its arguments reach it as "$@", never as
    // shell text.
    std::vector<std::string> shell = {"/bin/sh", "-c", "\"$@\" >/dev/null; echo $?", "sh", program};
    shell.insert(shell.end(), argv.begin() + 1, argv.end());
    const Outcome outcome = startProgram(argv[0], shell.front(), shell, writeEnd.get());
    if (outcome.started())
        *ending = std::move(readEnd);
    return outcome;
}

} // namespace detachedStart
