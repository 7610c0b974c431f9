// Clone and Alter Field on a value of a million characters, in the program
// as a user runs it: a pattern that would try a million start positions for
// hours neither freezes the program nor outlives a termination signal.

#include "common/patience.h"
#include "common/processes.h"
#include "e2e/harness.h"
#include "e2e/watchedprogram.h"

#include <QProcess>

#include <csignal>
#include <filesystem>
#include <string>

// The program's start-up (installSubsystems) runs once for the whole test
// program, in search_test.cpp.
namespace {

using e2e::WatchedProgram;

// A corpus file without blanks gives such values: its one long item is the
// match of "a+".
void writeMillionA(const e2e::Corpus& corpus)
{
    corpus.write("long.txt", "b " + std::string(1000000, 'a') + " c\n");
}

// Starts the program, searches for the long item and waits for its
// results window.
bool searchTheLongItem(WatchedProgram& program)
{
    return program.process().waitForStarted(testSupport::kEventWaitMs) && program.waitForLine("shown wnd_results");
}

class LongValue : public e2e::Harness {};

TEST_F(LongValue, CloneAndAlterFieldWithAPatternThatCannotFinishEndsNamingTheLimitAndChangesNothing)
{
    e2e::Corpus corpus;
    writeMillionA(corpus);
    WatchedProgram program({QString::fromStdString(corpus.path()), "a+"}, corpus.path() + "-tmp");
    ASSERT_TRUE(searchTheLongItem(program)) << program.said().toStdString() << program.errors();
    const qsizetype before = program.said().size();

    program.tell("clone-alter (a|b)*x");
    // Well above the limit, however busy the machine; without a bound the
    // window's thread stays at full load for hours.
    const bool ended = program.waitForLineStarting("columns: ", 300000);
    const std::string said = program.said().mid(before).toStdString();
    ASSERT_TRUE(ended) << "Clone and Alter Field is still running: " << said;
    // The match holds the blank on each side of the item.
    EXPECT_NE(said.find("box: The regular expression could not be matched against a text of 1000002 bytes: time "
                        "limit of 10 seconds exceeded\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("columns: _rowid,textname,match,posttext,pretext\n"), std::string::npos)
        << "no copy stays: " << said;
    EXPECT_TRUE(program.quitsCleanly());
}

// A logout's SIGTERM while such a pattern runs on the window's thread ends
// the program as Quit does: the substitution stops at once, not at its
// limit, the private folder goes and the program ends by the signal.
TEST_F(LongValue, ATerminationSignalWhileAPatternRunsEndsTheProgram)
{
    e2e::Corpus corpus;
    writeMillionA(corpus);
    WatchedProgram program({QString::fromStdString(corpus.path()), "a+"}, corpus.path() + "-tmp");
    ASSERT_TRUE(searchTheLongItem(program)) << program.said().toStdString() << program.errors();
    const std::string folder = program.privateFolder();
    ASSERT_FALSE(folder.empty());
    // On the way out a message only joins a message window that is open.
    program.tell("message before the substitution");
    ASSERT_TRUE(program.waitForLine("message: before the substitution")) << program.said().toStdString();
    const qsizetype before = program.said().size();

    program.tell("clone-alter (a|b)*x");
    // The window's thread reads the command once it has drawn the long
    // row, which takes a busy machine a while.
    ASSERT_TRUE(program.waitForLine("altering", testSupport::kEventWaitMs, before))
        << program.said().mid(before).toStdString();
    const double usedBeforeCommand = testSupport::processorSecondsOf(program.pid());
    // The substitution is under way on the window's thread once the program
    // has worked a second since; a busy machine gives it that second later.
    const auto workedASecond = [&] {
        return testSupport::processorSecondsOf(program.pid()) - usedBeforeCommand >= 1.0;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return program.process().state() != QProcess::Running || program.hasSaid("altered", before)
                || workedASecond();
        },
        testSupport::kEventWaitMs));
    ASSERT_EQ(program.process().state(), QProcess::Running);
    ASSERT_FALSE(program.hasSaid("altered", before)) << "the substitution ended before the signal";

    const qsizetype atSignal = program.said().size();
    ::kill(program.pid(), SIGTERM);
    // The limit counts the window thread's processor time: on a loaded
    // machine it, and the way out, take many times longer on the clock.
    ASSERT_TRUE(program.process().waitForFinished(testSupport::kEventWaitMs)) << "the substitution held the program";
    EXPECT_EQ(program.process().exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(program.process().exitCode(), SIGTERM);
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder << " was left behind";
    // Stopped by the signal, not by the limit; no box came up on the way
    // out, the message window took its text.
    const std::string afterSignal = program.said().mid(atSignal).toStdString();
    EXPECT_NE(afterSignal.find("message: The regular expression could not be matched against a text of 1000002 "
                               "bytes: stopped because the program is ending\n"),
              std::string::npos)
        << afterSignal;
    EXPECT_EQ(afterSignal.find("time limit"), std::string::npos) << afterSignal;
    EXPECT_EQ(afterSignal.find("shown"), std::string::npos) << afterSignal;
}

} // namespace
