#include "core/detachedstart.h"

#include "common/processes.h"
#include "common/scratchfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

using namespace std::chrono_literals;
using testSupport::processRuns;
using testSupport::readFile;

namespace {

// Waits up to half a minute for a file the started program writes.
std::string waitForFile(const std::filesystem::path& path)
{
    for (int i = 0; i < 3000; ++i) {
        const std::string text = readFile(path);
        if (!text.empty() && text.back() == '\n')
            return text;
        std::this_thread::sleep_for(10ms);
    }
    return {};
}

// The parent and the session of a process, from /proc.
struct Lineage {
    pid_t parent = 0;
    pid_t session = 0;
};

Lineage lineageOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    char state = 0;
    Lineage lineage;
    pid_t group = 0;
    rest >> state >> lineage.parent >> group >> lineage.session;
    return lineage;
}

// A desktop opener that stays: the program neither owns it nor waits for
// it, and leaves no zombie to reap.
TEST(DetachedStart, TheProgramRunsOnItsOwnAndIsNoChildOfTheCaller)
{
    testSupport::ScratchFolder dir("detached");
    const std::string pidFile = dir.file("pid");
    const auto started = std::chrono::steady_clock::now();
    const detachedStart::Outcome outcome =
        detachedStart::start({"sh", "-c", "echo $$ > \"$1\"; exec sleep 300", "opener", pidFile});
    ASSERT_TRUE(outcome.started()) << outcome.error;
    EXPECT_TRUE(outcome.error.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s) << "the start waited for the program";

    const std::string said = waitForFile(pidFile);
    ASSERT_FALSE(said.empty());
    const pid_t opener = static_cast<pid_t>(std::stol(said));
    ASSERT_TRUE(processRuns(opener));
    const Lineage lineage = lineageOf(opener);
    EXPECT_NE(lineage.parent, getpid());
    EXPECT_NE(lineage.session, getsid(0)) << "a session of its own";
    for (int fd = 0; fd <= 2; ++fd)
        EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(opener) + "/fd/" + std::to_string(fd)),
                  "/dev/null")
            << "descriptor " << fd;
    // Neither the program nor the intermediate that started it is left to
    // be reaped.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    ::kill(opener, SIGKILL);
}

TEST(DetachedStart, ArgumentsArriveUnchangedWithoutAShell)
{
    testSupport::ScratchFolder dir("detached");
    const std::string nasty = "it's `touch x` $(touch y) ; | \\ \n end";
    const std::string out = dir.file("args");
    ASSERT_TRUE(detachedStart::start({"sh", "-c", "printf '%s|%s\\n' \"$1\" \"$2\" > \"$3\"", "opener", nasty, "", out})
                    .started());
    EXPECT_EQ(waitForFile(out), nasty + "|\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
    EXPECT_FALSE(std::filesystem::exists(dir / "y"));
}

// Only a failure to start is reported, with its reason.
TEST(DetachedStart, AFailureToStartIsReported)
{
    testSupport::ScratchFolder dir("detached");
    const std::string notExecutable = dir.write("opener.sh", "#!/bin/sh\nexit 0\n").string();
    const struct {
        std::string program;
        int errorNumber;
    } cases[] = {
        {"tavelin-no-such-opener", ENOENT},
        {dir.file("missing/opener"), ENOENT},
        {notExecutable, EACCES},
        {dir.path().string(), EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Fd ending(::dup(STDIN_FILENO));
        for (const detachedStart::Outcome& outcome :
             {detachedStart::start({c.program, "/tmp/x.txt"}),
              detachedStart::startWatched({c.program, "/tmp/x.txt"}, &ending)}) {
            EXPECT_FALSE(outcome.started());
            EXPECT_EQ(outcome.errorNumber, c.errorNumber);
            EXPECT_NE(outcome.error.find(c.program), std::string::npos) << outcome.error;
            EXPECT_NE(outcome.error.find(std::strerror(c.errorNumber)), std::string::npos) << outcome.error;
        }
        EXPECT_EQ(ending.get(), -1);
    }
    EXPECT_FALSE(detachedStart::start({}).started());
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a failed start leaves nothing to reap";
}

// A program that exits at once with a failure is no failure to start: what
// the opener does once it runs is its own.
TEST(DetachedStart, AProgramThatEndsAtOnceHasStarted)
{
    const detachedStart::Outcome outcome = detachedStart::start({"false"});
    EXPECT_TRUE(outcome.started()) << outcome.error;
}

// Everything the pipe of a watched start yields until its end, within a
// minute.
std::string readToEnd(int fd)
{
    std::string said;
    char buffer[64];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 60000) != 1)
            return said + "<no end>";
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return said;
        said.append(buffer, static_cast<std::size_t>(n));
    }
}

// The help opener's end is told: an opener that finds no browser ends with
// a failure the program can report, while the program itself holds no end
// of the pipe and is as detached as one started plainly.
TEST(DetachedStart, AWatchedStartTellsHowTheProgramEnded)
{
    for (const auto& [script, said] : {std::pair{"exit 3", "3\n"}, {"exit 0", "0\n"}, {"kill -9 $$", "137\n"}}) {
        Fd ending;
        const detachedStart::Outcome outcome = detachedStart::startWatched({"sh", "-c", script}, &ending);
        ASSERT_TRUE(outcome.started()) << outcome.error;
        ASSERT_GE(ending.get(), 0);
        EXPECT_EQ(readToEnd(ending.get()), said) << script;
        EXPECT_EQ(::fcntl(ending.get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    }

    testSupport::ScratchFolder dir("detached");
    const std::string pidFile = dir.file("pid");
    const std::string nasty = "it's `touch x` $(touch y) ; | \\ \n end";
    Fd ending;
    ASSERT_TRUE(detachedStart::startWatched(
                    {"sh", "-c", "printf '%s|%s\\n' \"$$\" \"$1\" > \"$2\"; exec sleep 300", "opener", nasty, pidFile},
                    &ending)
                    .started());
    const std::string note = waitForFile(pidFile);
    ASSERT_FALSE(note.empty());
    const pid_t opener = static_cast<pid_t>(std::stol(note.substr(0, note.find('|'))));
    EXPECT_EQ(note.substr(note.find('|') + 1), nasty + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
    EXPECT_FALSE(std::filesystem::exists(dir / "y"));
    // What the opener holds, once the files sleep opens for a moment as it
    // starts (its locale) are closed again.
    const std::string fds = "/proc/" + std::to_string(opener) + "/fd";
    std::vector<std::string> held;
    for (int i = 0; i < 500; ++i) {
        held.clear();
        for (const auto& entry : std::filesystem::directory_iterator(fds)) {
            std::error_code gone;
            const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), gone);
            if (!gone)
                held.push_back(entry.path().filename().string() + " " + target.string());
        }
        std::sort(held.begin(), held.end());
        if (held == std::vector<std::string>{"0 /dev/null", "1 /dev/null", "2 /dev/null"})
            break;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(held, (std::vector<std::string>{"0 /dev/null", "1 /dev/null", "2 /dev/null"}));
    EXPECT_NE(lineageOf(opener).session, getsid(0)) << "a session of its own";
    pollfd ready{ending.get(), POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 200), 0) << "nothing is told while it runs";
    ::kill(opener, SIGKILL);
    EXPECT_EQ(readToEnd(ending.get()), "137\n");
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "nothing is left to reap";
    EXPECT_EQ(errno, ECHILD);
}

} // namespace
