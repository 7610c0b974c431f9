#include "core/process.h"
#include "core/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

TEST(Process, TimeOutKills)
{
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = runProcess({"perl", "-e", "sleep 30"}, 200ms);
    EXPECT_TRUE(r.timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(Process, TimeOutAndCancelStillApplyAfterTheChildClosesItsOutputs)
{
    const char* quiet = "print 'bye'; close STDOUT; close STDERR; sleep 30";
    auto start = std::chrono::steady_clock::now();
    ProcessResult r = runProcess({"perl", "-e", quiet}, 300ms);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.out, "bye");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

    std::atomic<bool> cancel{false};
    std::thread raiser([&] {
        std::this_thread::sleep_for(300ms);
        cancel = true;
    });
    start = std::chrono::steady_clock::now();
    r = runProcess({"perl", "-e", quiet}, 0ms, &cancel);
    raiser.join();
    EXPECT_TRUE(r.cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(Process, AKilledChildsLeftoverHolderOfThePipesIsNotWaitedFor)
{
    // The grandchild leaves the process group and keeps standard output open.
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = runProcess(
        {"perl", "-e", "if (fork) { sleep 30 } else { setpgrp(0, 0); sleep 5; exit }"}, 300ms);
    EXPECT_TRUE(r.timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST(Process, CancelKills)
{
    std::atomic<bool> cancel{false};
    std::thread raiser([&] {
        std::this_thread::sleep_for(200ms);
        cancel = true;
    });
    const ProcessResult r = runProcess({"perl", "-e", "sleep 30"}, 0ms, &cancel);
    raiser.join();
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.succeeded());
}

TEST(Process, LargeOutputOnBothStreams)
{
    const ProcessResult r = runProcess({"perl", "-e", "print 'x' x 3000000; print STDERR 'y' x 3000000"});
    ASSERT_TRUE(r.succeeded());
    EXPECT_EQ(r.out.size(), 3000000u);
    EXPECT_EQ(r.err.size(), 3000000u);
}


} // namespace
