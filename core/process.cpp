#include "core/process.h"

#include "core/childstart.h"
#include "core/fd.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// How often a raised cancel flag is looked for while the child runs.
constexpr int kCancelLookMs = 20;
// After a kill, how long output still held open by something outside the
// child's group is waited for.
constexpr auto kAfterKill = std::chrono::seconds(1);
// At the time-out, how many reads of each output may still collect what a
// child that has already ended left in its pipes (a pipe holds 64 KiB).
constexpr int kCollectRounds = 64;

struct Pipe {
    Fd read;
    Fd write;
    bool open()
    {
        int fd[2];
        if (pipe2(fd, O_CLOEXEC) != 0)
            return false;
        read.reset(fd[0]);
        write.reset(fd[1]);
        return true;
    }
};

int openPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#endif
    return -1;
}

#if defined(__SANITIZE_THREAD__)
#define TAVELIN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAVELIN_THREAD_SANITIZER 1
#endif
#endif

// ThreadSanitizer cannot follow a child that runs in its parent's memory,
// so its runtime makes every vfork a fork. The child's report of a failed
// start (written to the memory it no longer shares) would then be lost, and
// the caller would go on before the child has its process group, so that a
// kill at once (Cancel raised before the start) would miss it. In that
// build the child reports through a pipe that its exec closes, and the
// caller reads that pipe before it goes on: the guarantees of vfork, at the
// cost of a pipe and a fork per child, for the tests under the sanitizer
// only. posix_spawn would do without both, but it can neither tie the
// child's life to the caller's nor lower its priority.
#ifdef TAVELIN_THREAD_SANITIZER
constexpr bool kStartReportsThroughPipe = true;
#else
constexpr bool kStartReportsThroughPipe = false;
#endif

// How a child that cannot become the program ends: its reason in *failure
// and, when it has one, in the report pipe.
[[noreturn]] void failChild(volatile int* failure, int report, int error)
{
    *failure = error;
    if (report >= 0) {
        while (::write(report, &error, sizeof error) < 0 && errno == EINTR) {
        }
    }
    ::_exit(127);
}

// In the child between vfork and exec: it shares the caller's memory, so
// only system calls and writes to its own stack and to *failure.
[[noreturn]] void becomeChild(pid_t parent, const char* program, char* const* args, int out, int err,
                              const sigset_t* callerMask, int niceness, volatile int* failure, int report)
{
    ::setpgid(0, 0);
    // Only ever lowers the priority, which needs no privilege; a failure
    // leaves the child at the caller's, which is no reason not to run it.
    if (niceness > 0)
        ::setpriority(PRIO_PROCESS, 0, ::getpriority(PRIO_PROCESS, 0) + niceness);
    // Dies with the thread that started it, however that ends; if that
    // already happened before this took effect, nobody is left to wait.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        failChild(failure, report, ESRCH);
    // The program's handlers live in the shared memory and must not run
    // here; the child starts with default handling (SIGPIPE included) and
    // the caller's signal mask.
    childStart::defaultSignals(callerMask);

    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (in < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0)
        failChild(failure, report, errno);
    childStart::closeInheritedOnExec();
    ::execve(program, args, environ);
    failChild(failure, report, errno);
}

} // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                         const std::atomic<bool>* cancel, int niceness)
{
    ProcessResult result;
    if (argv.empty()) {
        result.error = "no program to run";
        result.errorNumber = EINVAL;
        return result;
    }
    const std::string program = childStart::programPath(argv[0]);
    if (program.empty()) {
        result.errorNumber = ENOENT;
        result.error = "cannot start " + argv[0] + ": " + std::strerror(ENOENT);
        return result;
    }
    Pipe out;
    Pipe err;
    if (!out.open() || !err.open()) {
        result.errorNumber = errno;
        result.error = "cannot start " + argv[0] + ": " + std::strerror(result.errorNumber);
        return result;
    }
    std::vector<char*> args = childStart::execArguments(argv);

    Pipe report;
    if (kStartReportsThroughPipe && !report.open()) {
        result.errorNumber = errno;
        result.error = "cannot start " + argv[0] + ": " + std::strerror(result.errorNumber);
        return result;
    }

    // vfork: the caller's memory is not copied, so starting a child costs
    // the same however large the program has grown. Signals stay blocked
    // until the child has put its handlers back to the defaults.
    const pid_t parent = ::getpid();
    sigset_t all;
    sigset_t callerMask;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &callerMask);
    volatile int failure = 0;
    const pid_t pid = kStartReportsThroughPipe ? ::fork() : ::vfork();
    if (pid == 0)
        becomeChild(parent, program.c_str(), args.data(), out.write.get(), err.write.get(), &callerMask, niceness,
                    &failure, report.write.get());
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &callerMask, nullptr);
    if (pid < 0) {
        result.errorNumber = forkError;
        result.error = "cannot start " + argv[0] + ": " + std::strerror(forkError);
        return result;
    }
    if (kStartReportsThroughPipe) {
        report.write.reset();
        int reported = 0;
        ssize_t n = 0;
        while ((n = ::read(report.read.get(), &reported, sizeof reported)) < 0 && errno == EINTR) {
        }
        if (n == static_cast<ssize_t>(sizeof reported))
            failure = reported;
    }

    // The caller resumes only once the child has exec'd or failed, so its
    // process group is in place before any kill below.
    out.write.reset();
    err.write.reset();
    if (failure != 0) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        result.errorNumber = failure;
        result.error = "cannot start " + argv[0] + ": " + std::strerror(failure);
        return result;
    }
    result.started = true;

    // The child's exit wakes the poll below, so a child that has closed its
    // outputs is reaped the moment it ends.
    Fd pidfd(openPidfd(pid));

    const auto deadline = Clock::now() + timeout;
    pollfd fds[3] = {{out.read.get(), POLLIN, 0}, {err.read.get(), POLLIN, 0}, {pidfd.get(), POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int openOutputs = 2;
    bool reaped = false;
    int status = 0;
    // A wait that fails leaves the exit status unknown, never a success:
    // the child may have been reaped by someone else (a SIGCHLD set to be
    // ignored, a handler that reaps every child).
    int waitError = 0;
    bool killed = false;
    Clock::time_point killedAt;
    char buffer[65536];

    const auto killGroup = [&] {
        if (killed)
            return;
        ::kill(-pid, SIGKILL);
        killed = true;
        killedAt = Clock::now();
    };
    // One read from each output that poll found ready.
    const auto readReady = [&] {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t r = ::read(fds[i].fd, buffer, sizeof buffer);
            if (r > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(r));
            } else if (r == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --openOutputs;
            }
        }
    };
    const auto tryReap = [&](bool block) {
        for (;;) {
            const pid_t done = ::waitpid(pid, &status, block ? 0 : WNOHANG);
            if (done == pid) {
                reaped = true;
                return;
            }
            if (done < 0 && errno != EINTR) {
                waitError = errno;
                reaped = true;
                return;
            }
            if (done == 0)
                return;
        }
    };

    // Reads what the outputs hold and reaps an exit that has happened,
    // without waiting for anything more. A few rounds at most: a child that
    // is still writing is not waited for.
    const auto collectReady = [&] {
        for (int round = 0; round < kCollectRounds && (openOutputs > 0 || !reaped); ++round) {
            if (!reaped)
                tryReap(false);
            fds[2].fd = -1;
            const int n = ::poll(fds, 2, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            readReady();
        }
    };

    while (openOutputs > 0 || !reaped) {
        if (cancel && cancel->load() && !killed) {
            result.cancelled = true;
            killGroup();
        }
        int waitMs = cancel ? kCancelLookMs : -1;
        if (timeout.count() > 0 && !killed) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                // This thread may have missed the deadline itself (the
                // program stopped or starved): what the child did by now is
                // collected first, and only a child still at work is too
                // slow.
                collectReady();
                if (openOutputs == 0 && reaped)
                    break;
                result.timedOut = true;
                killGroup();
            } else {
                waitMs = waitMs < 0 ? static_cast<int>(std::min<long long>(left, 1000))
                                    : static_cast<int>(std::min<long long>(waitMs, left));
            }
        }
        if (killed) {
            // The group is gone; only something that left it may still
            // hold the outputs, and that is not waited for.
            if (!reaped)
                tryReap(true);
            if (Clock::now() >= killedAt + kAfterKill)
                break;
            waitMs = 50;
        }
        if (openOutputs == 0 && !reaped && pidfd.get() < 0) {
            // No pidfd (an old kernel): a blocking wait would not see the
            // time-out or the cancel flag, so the exit is looked for often.
            tryReap(false);
            if (reaped)
                break;
            waitMs = waitMs < 0 ? 5 : std::min(waitMs, 5);
        }

        fds[2].fd = reaped ? -1 : pidfd.get();
        const int n = ::poll(fds, 3, waitMs);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            killGroup();
            continue;
        }
        readReady();
        if (fds[2].fd >= 0 && (fds[2].revents & POLLIN))
            tryReap(false);
    }
    if (!reaped)
        tryReap(true);
    if (waitError != 0)
        result.error = "cannot wait for " + argv[0] + ": " + std::strerror(waitError);
    else if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}
