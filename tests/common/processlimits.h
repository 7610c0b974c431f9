#pragma once

// Limits of the whole test process, set for the life of a guard: writes past
// a size that fail as on a full disk, and few descriptors to open.

#include <csignal>
#include <cstddef>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace testSupport {

// The process may write no file beyond a small size (RLIMIT_FSIZE, the same
// for every user); writes past it fail as on a full disk.
class SmallDisk {
public:
    explicit SmallDisk(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~SmallDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldHandler);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

private:
    rlimit m_old {};
    sighandler_t m_oldHandler;
};

// The descriptors this process has open now.
inline std::size_t openDescriptors()
{
    std::size_t count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(dir))
            count += entry->d_name[0] != '.';
        closedir(dir);
        --count; // the listing's own
    }
    return count;
}

// The process may open only spare descriptors beyond those open now, as
// under "ulimit -n" with a small number.
class FewDescriptors {
public:
    explicit FewDescriptors(std::size_t spare)
    {
        getrlimit(RLIMIT_NOFILE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = static_cast<rlim_t>(openDescriptors() + spare);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~FewDescriptors() { setrlimit(RLIMIT_NOFILE, &m_old); }
    FewDescriptors(const FewDescriptors&) = delete;
    FewDescriptors& operator=(const FewDescriptors&) = delete;

private:
    rlimit m_old {};
};

// The processes and threads of a user, all of them: what counts against
// the user's limit of processes.
inline std::size_t tasksOf(uid_t uid)
{
    std::size_t count = 0;
    DIR* proc = opendir("/proc");
    if (!proc)
        return 0;
    while (const dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string dir = std::string("/proc/") + entry->d_name;
        struct stat st {};
        if (::stat(dir.c_str(), &st) != 0 || st.st_uid != uid)
            continue;
        if (DIR* tasks = opendir((dir + "/task").c_str())) {
            while (const dirent* task = readdir(tasks))
                count += task->d_name[0] != '.';
            closedir(tasks);
        }
    }
    closedir(proc);
    return count;
}

} // namespace testSupport
