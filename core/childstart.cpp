/*
 * Prepares each start of another program for its exec. programPath and execArguments run in the
 * parent before the fork. defaultSignals and closeInheritedOnExec run in the child between fork
 * and exec.
 */
#include "core/childstart.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace childStart {

std::string programPath(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/bin:/usr/bin";
    std::size_t start = 0;
    // The <= lets a trailing colon yield one last empty entry, so "a:" searches "a" and then ".".
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        // An empty PATH entry stands for the current directory.
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        struct stat st {};
        // Only a regular, executable file counts; a directory of that name is skipped.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

std::vector<char*> execArguments(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    // The pointers stay valid only while argv lives unchanged.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

void defaultSignals(const sigset_t* callerMask)
{
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction current {};
        if (::sigaction(sig, nullptr, &current) != 0)
            continue;
        // Handled signals are reset, and ignored ones stay ignored into the program, except
        // SIGPIPE.
        if (current.sa_handler != SIG_DFL && (current.sa_handler != SIG_IGN || sig == SIGPIPE)) {
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            ::sigaction(sig, &dfl, nullptr);
        }
    }
    ::sigprocmask(SIG_SETMASK, callerMask, nullptr);
}

void closeInheritedOnExec()
{
    if (::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // A kernel older than 5.11 has no such flag: each descriptor the limit
    // allows is marked by hand.
    struct rlimit limit {};
    // With no finite limit, or one above 65536, the loop stops at 65536.
    rlim_t highest = 65536;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < highest)
        highest = limit.rlim_cur;
    for (int fd = STDERR_FILENO + 1; static_cast<rlim_t>(fd) < highest; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        // Descriptors that are not open fail F_GETFD and are skipped.
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

} // namespace childStart
