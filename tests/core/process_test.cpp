#include "core/process.h"
#include "core/tempfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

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

TEST(Process, TimeOutKills)
{
    SleepingChild child;
    const std::string script = child.recordPid("child") + "sleep 3600";
    const ProcessResult r = child.runWithinCeiling([&] { return runProcess({"perl", "-e", script}, 200ms); });
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.succeeded());
    EXPECT_TRUE(child.gone("child"));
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

TEST(Process, LargeOutputOnBothStreams)
{
    const ProcessResult r = runProcess({"perl", "-e", "print 'x' x 3000000; print STDERR 'y' x 3000000"});
    ASSERT_TRUE(r.succeeded());
    EXPECT_EQ(r.out.size(), 3000000u);
    EXPECT_EQ(r.err.size(), 3000000u);
}


} // namespace
