#pragma once

#include <fstream>
#include <string>
#include <sys/types.h>

namespace testSupport {

// Alive and not yet a zombie waiting for its parent to reap it.
inline bool processRuns(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The command name in parentheses may hold anything, so the state is
    // found after the last ')'.
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

} // namespace testSupport
