#pragma once

// Limits of the whole test process, set for the life of a guard: writes past
// a size that fail as on a full disk, and few descriptors to open.

#include <csignal>
#include <cstddef>
#include <dirent.h>
#include <sys/resource.h>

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

} // namespace testSupport
