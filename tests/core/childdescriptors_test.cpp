// Whatever the program holds open when it starts a child (a corpus file
// being read on another thread, the sockets of a mail transfer, a
// database) stays the program's: the child gets standard input, output and
// error and nothing else, whether it is a run's perl or a hand-off to the
// desktop.
#include "core/detachedstart.h"
#include "core/process.h"

#include "common/processes.h"
#include "common/scratchfolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Descriptors the program holds as a careless library would: a file and a
// socket pair opened without close-on-exec.
class InheritableDescriptors {
public:
    explicit InheritableDescriptors(const std::string& file)
    {
        m_file = ::open(file.c_str(), O_RDWR | O_CREAT, 0600);
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, m_sockets);
    }
    ~InheritableDescriptors()
    {
        for (int fd : {m_file, m_sockets[0], m_sockets[1]})
            if (fd >= 0)
                ::close(fd);
    }
    bool open() const { return m_file > 2 && m_sockets[0] > 2 && m_sockets[1] > 2; }

private:
    int m_file = -1;
    int m_sockets[2] = {-1, -1};
};

// The child writes its pid to the file, then becomes `sleep`, which opens
// nothing: what it holds then is what it was given.
std::vector<std::string> sleeper(const std::string& pidFile)
{
    return {"sh", "-c", "echo $$ > \"$1\"; exec sleep 300", "child", pidFile};
}

// The pid a sleeper wrote, once it has become `sleep`; 0 when that takes
// longer than half a minute.
pid_t sleeperPid(const std::string& pidFile)
{
    for (int i = 0; i < 3000; ++i) {
        const std::string said = testSupport::readFile(pidFile);
        if (!said.empty() && said.back() == '\n') {
            const pid_t pid = static_cast<pid_t>(std::stol(said));
            std::string command = testSupport::readFile("/proc/" + std::to_string(pid) + "/comm");
            if (command == "sleep\n")
                return pid;
        }
        std::this_thread::sleep_for(10ms);
    }
    return 0;
}

const std::set<int> kStandardOnly{0, 1, 2};

std::set<int> descriptorsNow(pid_t pid)
{
    std::set<int> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
        found.insert(std::stoi(entry.path().filename().string()));
    return found;
}

// The system names the process after its new program a moment before it
// closes the descriptors marked close-on-exec, so what the child holds is
// read until only the standard three are left, or for five seconds: a
// descriptor it inherited stays for good.
std::set<int> descriptorsOf(pid_t pid)
{
    std::set<int> found = descriptorsNow(pid);
    for (int i = 0; i < 500 && found != kStandardOnly; ++i) {
        std::this_thread::sleep_for(10ms);
        found = descriptorsNow(pid);
    }
    return found;
}

TEST(ChildDescriptors, ARunsChildGetsOnlyItsStandardDescriptors)
{
    testSupport::ScratchFolder dir("descriptors");
    const InheritableDescriptors held(dir.file("held"));
    ASSERT_TRUE(held.open());
    const std::string pidFile = dir.file("pid");
    std::atomic<bool> cancel{false};
    auto run = std::async(std::launch::async, [&] { return runProcess(sleeper(pidFile), 0ms, &cancel); });

    const pid_t child = sleeperPid(pidFile);
    ASSERT_NE(child, 0);
    const std::set<int> found = descriptorsOf(child);
    cancel = true;
    EXPECT_TRUE(run.get().cancelled);
    EXPECT_EQ(found, kStandardOnly);
}

TEST(ChildDescriptors, AProgramStartedDetachedGetsOnlyItsStandardDescriptors)
{
    testSupport::ScratchFolder dir("descriptors");
    const InheritableDescriptors held(dir.file("held"));
    ASSERT_TRUE(held.open());
    const std::string pidFile = dir.file("pid");
    const detachedStart::Outcome outcome = detachedStart::start(sleeper(pidFile));
    ASSERT_TRUE(outcome.started()) << outcome.error;

    const pid_t child = sleeperPid(pidFile);
    ASSERT_NE(child, 0);
    const std::set<int> found = descriptorsOf(child);
    ::kill(child, SIGKILL);
    EXPECT_EQ(found, kStandardOnly);
}

} // namespace
