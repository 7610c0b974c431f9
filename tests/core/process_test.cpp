#include "core/process.h"
#include "core/tempfolder.h"

#include "common/processes.h"
#include "common/scratchfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using testSupport::processRuns;

namespace {

TEST(Process, ArgumentsArriveUnchangedWithoutAShell)
{
    const std::string nasty = "it's `date` $(touch /tmp/x) ; | \\ \n end";
    const ProcessResult r = runProcess({"perl", "-e", "print join('|', @ARGV)", nasty, "-dash", ""});
    ASSERT_TRUE(r.succeeded()) << r.error << r.err;
    EXPECT_EQ(r.out, nasty + "|-dash|");
}

TEST(Process, ExitStatusAndStandardErrorAreKept)
{
    const ProcessResult r = runProcess({"perl", "-e", "print STDERR 'bad'; exit 3"});
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_EQ(r.err, "bad");
    EXPECT_FALSE(r.succeeded());
}

TEST(Process, AMissingProgramIsReportedNotTakenForSilence)
{
    const ProcessResult r = runProcess({"no-such-program-tavelin"});
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.error.empty());
}

// Every descriptor this process may open taken but `spare`: the soft limit
// is lowered first, so that filling up takes a few hundred, not a million.
// Everything is given back when it ends.
class ScarceDescriptors {
public:
    explicit ScarceDescriptors(int spare)
    {
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &m_saved), 0);
        rlimit low = m_saved;
        low.rlim_cur = std::min<rlim_t>(m_saved.rlim_cur, 256);
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                EXPECT_EQ(errno, EMFILE);
                break;
            }
            m_taken.push_back(fd);
        }
        for (int i = 0; i < spare && !m_taken.empty(); ++i) {
            ::close(m_taken.back());
            m_taken.pop_back();
        }
    }
    ~ScarceDescriptors()
    {
        for (const int fd : m_taken)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    ScarceDescriptors(const ScarceDescriptors&) = delete;
    ScarceDescriptors& operator=(const ScarceDescriptors&) = delete;

private:
    rlimit m_saved {};
    std::vector<int> m_taken;
};

// A caller tells a start that failed for want of a resource, which fewer
// children at once may cure, from one that never can.
TEST(Process, AStartThatFailsGivesItsErrorNumber)
{
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        int spareDescriptors;  // -1: as many as the test has
        int errorNumber;
    };
    const std::vector<Case> cases = {
        {"no descriptor for the output pipe", {"perl", "-e", "exit 0"}, 0, EMFILE},
        {"no descriptor for the error pipe", {"perl", "-e", "exit 0"}, 2, EMFILE},
        {"no descriptor for the child's input", {"perl", "-e", "exit 0"}, 4, EMFILE},
        {"a program not on PATH", {"no-such-program-tavelin"}, -1, ENOENT},
        {"a program that cannot be run", {"/dev/null"}, -1, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessResult r;
        {
            std::optional<ScarceDescriptors> scarce;
            if (c.spareDescriptors >= 0)
                scarce.emplace(c.spareDescriptors);
            r = runProcess(c.argv);
        }
        EXPECT_FALSE(r.started);
        EXPECT_FALSE(r.succeeded());
        EXPECT_EQ(r.errorNumber, c.errorNumber) << r.error;
        EXPECT_NE(r.error.find(std::strerror(c.errorNumber)), std::string::npos) << r.error;
    }
    const ProcessResult fine = runProcess({"perl", "-e", "exit 0"});
    EXPECT_TRUE(fine.succeeded()) << fine.error;
    EXPECT_EQ(fine.errorNumber, 0);
}

// A child whose exit status is lost is a failure whatever it did, never a
// success: here the kernel reaps the children itself (SIGCHLD ignored), as a
// handler elsewhere in the program that reaps every child would.
TEST(Process, AChildThatCannotBeWaitedForHasFailed)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &saved), 0);
    std::vector<ProcessResult> results;
    for (const char* script : {"print 'done'; exit 0", "exit 3", "close STDOUT; close STDERR; exit 0"})
        results.push_back(runProcess({"perl", "-e", script}));
    ::sigaction(SIGCHLD, &saved, nullptr);

    for (const ProcessResult& r : results) {
        EXPECT_TRUE(r.started);
        EXPECT_FALSE(r.succeeded());
        EXPECT_EQ(r.exitStatus, -1);
        EXPECT_NE(r.error.find(std::strerror(ECHILD)), std::string::npos) << r.error;
    }
    EXPECT_EQ(results[0].out, "done");
}

// A child that writes its process id to a file and then sleeps for an hour:
// a call that returns before the hour is up did not wait for it. The calls
// run under a ceiling of a minute; a child still there then is killed by the
// test, so that a fault fails the test instead of hanging it.
class SleepingChild {
public:
    SleepingChild()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavelin-process-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    ~SleepingChild()
    {
        for (const char* name : {"child", "grandchild"})
            if (const pid_t pid = pidOf(name); pid > 0)
                ::kill(pid, SIGKILL);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string pidFile(const char* name) const { return (m_folder / name).string(); }

    // Perl that records its process id as `name`.
    std::string recordPid(const char* name) const
    {
        return "open(my $f, '>', '" + pidFile(name) + ".new') or die; print $f $$; close $f; rename('"
               + pidFile(name) + ".new', '" + pidFile(name) + "'); ";
    }

    pid_t pidOf(const char* name) const
    {
        std::ifstream in(pidFile(name));
        pid_t pid = 0;
        return (in >> pid) ? pid : 0;
    }

    bool waitForPid(const char* name) const
    {
        for (int i = 0; i < 6000 && pidOf(name) == 0; ++i)
            std::this_thread::sleep_for(10ms);
        return pidOf(name) > 0;
    }

    // Gone: killed and reaped, not left running or as a zombie. A child
    // that recorded nothing was killed before its first statement.
    bool gone(const char* name) const
    {
        const pid_t pid = pidOf(name);
        return pid == 0 || (::kill(pid, 0) != 0 && errno == ESRCH);
    }

    ProcessResult runWithinCeiling(const std::function<ProcessResult()>& call)
    {
        std::future<ProcessResult> result = std::async(std::launch::async, call);
        if (result.wait_for(60s) == std::future_status::timeout) {
            ADD_FAILURE() << "still waiting for the child after a minute";
            for (const char* name : {"child", "grandchild"})
                if (const pid_t pid = pidOf(name); pid > 0)
                    ::kill(pid, SIGKILL);
        }
        return result.get();
    }

private:
    std::filesystem::path m_folder;
};

// A child may be started at a lower priority than its caller, never at a
// higher one.
TEST(Process, TheChildsPriorityIsLoweredByTheNicenessGiven)
{
    const int own = ::getpriority(PRIO_PROCESS, 0);
    ASSERT_LT(own, 16) << "the test needs room below its own priority";
    struct Case {
        int niceness;
        int expected;
    };
    for (const Case c : {Case{0, own}, Case{3, own + 3}, Case{-5, own}}) {
        SCOPED_TRACE("niceness " + std::to_string(c.niceness));
        const ProcessResult r = runProcess({"perl", "-e", "print getpriority(0, 0)"}, 0ms, nullptr, c.niceness);
        ASSERT_TRUE(r.succeeded()) << r.err << r.error;
        EXPECT_EQ(r.out, std::to_string(c.expected));
    }
}

TEST(Process, TimeOutKills)
{
    SleepingChild child;
    const std::string script = child.recordPid("child") + "sleep 3600";
    const ProcessResult r = child.runWithinCeiling([&] { return runProcess({"perl", "-e", script}, 200ms); });
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.succeeded());
    EXPECT_TRUE(child.gone("child"));
}

// The whole program stopped (kill -STOP, a machine that stalls) longer than
// the time-out while the child ends: when the program goes on, the child
// that had ended in time is collected with everything it wrote, and only
// one still at work is killed as too slow. The child stops this test
// process itself, so the stop surely falls after its start and before the
// runner has looked at its end; a grandchild that holds no output resumes
// the process well after the time-out.
TEST(Process, AChildThatEndedWhileTheProgramWasStoppedHasNotTimedOut)
{
    const std::string stopParent = "my $p = getppid(); kill 'STOP', $p; "
                                   "if (!fork) { close STDOUT; close STDERR; select(undef, undef, undef, 1); "
                                   "kill 'CONT', $p; exit 0 } ";
    struct Case {
        const char* what;
        std::string script;
        bool timedOut;
        int exitStatus;
        std::string out;
    };
    const Case cases[] = {
        {"ended at once", stopParent + "print 'done'; print STDERR 'note'; exit 3", false, 3, "done"},
        {"ended with a full pipe", stopParent + "print 'x' x 60000; exit 0", false, 0, std::string(60000, 'x')},
        {"still at work", stopParent + "$| = 1; print 'started'; sleep 3600", true, -1, "started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessResult r = runProcess({"perl", "-e", c.script}, 300ms);
        ASSERT_TRUE(r.started) << r.error;
        EXPECT_EQ(r.timedOut, c.timedOut);
        EXPECT_EQ(r.exitStatus, c.exitStatus);
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(Process, TimeOutAndCancelStillApplyAfterTheChildClosesItsOutputs)
{
    {
        SleepingChild child;
        const std::string quiet = child.recordPid("child") + "print 'bye'; close STDOUT; close STDERR; sleep 3600";
        const ProcessResult r = child.runWithinCeiling([&] { return runProcess({"perl", "-e", quiet}, 300ms); });
        EXPECT_TRUE(r.timedOut);
        EXPECT_EQ(r.out, "bye");
        EXPECT_TRUE(child.gone("child"));
    }
    {
        SleepingChild child;
        const std::string quiet = child.recordPid("child") + "print 'bye'; close STDOUT; close STDERR; sleep 3600";
        std::atomic<bool> cancel{false};
        std::thread raiser([&] {
            EXPECT_TRUE(child.waitForPid("child"));
            cancel = true;
        });
        const ProcessResult r =
            child.runWithinCeiling([&] { return runProcess({"perl", "-e", quiet}, 0ms, &cancel); });
        raiser.join();
        EXPECT_TRUE(r.cancelled);
        EXPECT_TRUE(child.gone("child"));
    }
}

TEST(Process, AKilledChildsLeftoverHolderOfThePipesIsNotWaitedFor)
{
    // The grandchild leaves the process group and keeps standard output open.
    SleepingChild child;
    const std::string script = child.recordPid("child") + "if (fork) { sleep 3600 } else { setpgrp(0, 0); "
                               + child.recordPid("grandchild") + "sleep 3600; exit }";
    // Killed once the grandchild is there, so it surely holds the pipes.
    std::atomic<bool> cancel{false};
    std::thread raiser([&] {
        EXPECT_TRUE(child.waitForPid("grandchild"));
        cancel = true;
    });
    const ProcessResult r = child.runWithinCeiling([&] { return runProcess({"perl", "-e", script}, 0ms, &cancel); });
    raiser.join();
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(child.gone("child"));
}

TEST(Process, CancelKills)
{
    SleepingChild child;
    const std::string script = child.recordPid("child") + "sleep 3600";
    std::atomic<bool> cancel{false};
    std::thread raiser([&] {
        EXPECT_TRUE(child.waitForPid("child"));
        cancel = true;
    });
    const ProcessResult r = child.runWithinCeiling([&] { return runProcess({"perl", "-e", script}, 0ms, &cancel); });
    raiser.join();
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.succeeded());
    EXPECT_TRUE(child.gone("child"));
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds ceiling)
{
    const auto end = std::chrono::steady_clock::now() + ceiling;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::vector<pid_t> pidsIn(const std::string& path)
{
    std::ifstream in(path);
    std::vector<pid_t> pids;
    for (pid_t pid = 0; in >> pid;)
        pids.push_back(pid);
    return pids;
}

// perl that starts a grandchild (in perl's process group), writes both pids
// to pidFile once both run, and then both sleep long.
std::vector<std::string> sleeperWithGrandchild(const std::string& pidFile)
{
    return {"perl", "-e",
            "my $kid = fork; if (!$kid) { sleep 60; exit } "
            "open my $f, '>', \"$ARGV[0].tmp\" or die; print $f \"$$ $kid\\n\"; close $f; "
            "rename \"$ARGV[0].tmp\", $ARGV[0]; sleep 60",
            pidFile};
}

TEST(Process, CancelKillsTheChildAndItsGrandchildrenAtOnce)
{
    const testSupport::ScratchFolder scratch("process");
    const std::string pidFile = scratch.file("pids");
    std::atomic<bool> cancel{false};
    std::chrono::steady_clock::time_point raisedAt;
    std::thread raiser([&] {
        waitUntil([&] { return pidsIn(pidFile).size() == 2; }, 20s);
        raisedAt = std::chrono::steady_clock::now();
        cancel = true;
    });
    const ProcessResult r = runProcess(sleeperWithGrandchild(pidFile), 0ms, &cancel);
    const auto returnedAt = std::chrono::steady_clock::now();
    raiser.join();
    EXPECT_TRUE(r.cancelled);
    EXPECT_LT(returnedAt - raisedAt, 1s);
    const std::vector<pid_t> pids = pidsIn(pidFile);
    ASSERT_EQ(pids.size(), 2u);
    for (pid_t pid : pids)
        EXPECT_TRUE(waitUntil([pid] { return !processRuns(pid); }, 5s)) << "pid " << pid << " still runs";
}

TEST(Process, ACancelRaisedBeforeTheStartReturnsAtOnce)
{
    std::atomic<bool> cancel{true};
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = runProcess({"perl", "-e", "sleep 30"}, 0ms, &cancel);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.succeeded());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(Process, TheChildDiesWithTheProgramThatStartedItEvenOnKill9)
{
    const testSupport::ScratchFolder scratch("process");
    const std::string pidFile = scratch.file("pids");
    const std::vector<std::string> argv = sleeperWithGrandchild(pidFile);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        runProcess(argv, 0ms);
        _exit(0);
    }
    const bool started = waitUntil([&] { return pidsIn(pidFile).size() == 2; }, 20s);
    kill(program, SIGKILL);
    int status = 0;
    waitpid(program, &status, 0);
    ASSERT_TRUE(started);
    const pid_t perl = pidsIn(pidFile).front();
    const pid_t grandchild = pidsIn(pidFile).back();
    EXPECT_TRUE(waitUntil([perl] { return !processRuns(perl); }, 5s)) << "perl outlived its program";
    // What perl started itself is perl's to end; the test does not leave it.
    kill(grandchild, SIGKILL);
}

TEST(Process, ManyShortChildrenInARow)
{
    // Each child closes its outputs before it exits: the runner must notice
    // the exit itself, not find it on a later look.
    for (int i = 0; i < 20; ++i) {
        const ProcessResult r = runProcess({"perl", "-e", "print $ARGV[0]; close STDOUT; close STDERR; exit 4", std::to_string(i)});
        ASSERT_TRUE(r.started) << r.error;
        EXPECT_EQ(r.exitStatus, 4);
        EXPECT_EQ(r.out, std::to_string(i));
    }
}

TEST(Process, LargeOutputOnBothStreams)
{
    const ProcessResult r = runProcess({"perl", "-e", "print 'x' x 3000000; print STDERR 'y' x 3000000"});
    ASSERT_TRUE(r.succeeded());
    EXPECT_EQ(r.out.size(), 3000000u);
    EXPECT_EQ(r.err.size(), 3000000u);
}


} // namespace
