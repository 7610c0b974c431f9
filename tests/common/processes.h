#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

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

// The processor time a live process has used so far, in seconds; 0 once it
// is gone.
inline double processorSecondsOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    // utime and stime follow the eleven fields after the command name's ')'.
    std::istringstream rest(line.substr(close + 1));
    std::string skipped;
    for (int field = 0; field < 11; ++field)
        rest >> skipped;
    long long ticks = 0;
    for (int field = 0; field < 2; ++field) {
        long long value = 0;
        rest >> value;
        ticks += value;
    }
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// One process as /proc shows it.
struct ProcessEntry {
    pid_t pid = 0;
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;
    std::string commandLine; // the arguments, each ended by a NUL
};

// Every process alive now that has not yet become a zombie.
inline std::vector<ProcessEntry> liveProcesses()
{
    std::vector<ProcessEntry> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        ProcessEntry process;
        process.pid = static_cast<pid_t>(std::stol(name));
        std::istringstream rest(line.substr(close + 2));
        rest >> process.state >> process.parent >> process.group;
        if (process.state == 'Z')
            continue;
        // A process that ends between the two reads fails the second one
        // (ESRCH), and the iterator throws: it is gone, so left out.
        std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
        try {
            process.commandLine.assign(std::istreambuf_iterator<char>(cmdline), std::istreambuf_iterator<char>());
        } catch (const std::ios_base::failure&) {
            continue;
        }
        found.push_back(std::move(process));
    }
    return found;
}

} // namespace testSupport
