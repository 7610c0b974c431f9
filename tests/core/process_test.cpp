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

TEST(TempFolder, PrivateFolderInTmpdirAndOneInstance)
{
    const auto base = std::filesystem::temp_directory_path() / ("tavelin-tmpdir-" + std::to_string(getpid()));
    std::filesystem::create_directories(base);
    const char* oldTmpdir = std::getenv("TMPDIR");
    const std::string restore = oldTmpdir ? oldTmpdir : "";
    setenv("TMPDIR", base.c_str(), 1);

    std::string error;
    const std::string folder = tempFolder::path(&error);
    ASSERT_FALSE(folder.empty()) << error;
    EXPECT_EQ(folder.rfind(base.string(), 0), 0u);
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_EQ(tempFolder::file("db_"), folder + "/db_");

    ASSERT_TRUE(tempFolder::lockForThisInstance(&error)) << error;
    // A second instance (another process) is refused.
    const ProcessResult second = runProcess(
        {"perl", "-e", "use Fcntl ':flock'; open my $f, '>>', $ARGV[0] or die; exit(flock($f, LOCK_EX|LOCK_NB) ? 0 : 7)",
         folder + "/instance.lock"});
    EXPECT_EQ(second.exitStatus, 7);
    std::filesystem::remove_all(base);
    // Later tests make their fixtures in the temporary directory.
    if (oldTmpdir)
        setenv("TMPDIR", restore.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

} // namespace
