// Ctrl+Q typed on the X server, as a user types it, ends the program: from
// its main window, and from a results window while the main window and its
// own Quit item are open too.
#include "common/patience.h"
#include "e2e/harness.h"
#include "x11/desktopprogram.h"
#include "x11/xsession.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using x11::kMainWindowWidth;
using x11::kResultsWindowWidth;

class Program : public x11::DesktopProgram {
public:
    using x11::DesktopProgram::DesktopProgram;

    // Whether the program ended by itself, normally and with exit code 0.
    ::testing::AssertionResult endsCleanly(int ceilingMs = testSupport::kEventWaitMs)
    {
        if (!QTest::qWaitFor([&] { return process().state() == QProcess::NotRunning; }, ceilingMs))
            return ::testing::AssertionFailure() << "the program is still running";
        if (process().exitStatus() != QProcess::NormalExit || process().exitCode() != 0)
            return ::testing::AssertionFailure() << "the program ended with status " << process().exitStatus()
                                                 << ", code " << process().exitCode();
        return ::testing::AssertionSuccess();
    }
};

TEST(QuitKey, CtrlQInTheMainWindowEndsTheProgram)
{
    Program program(TAVELIN_PROGRAM, {}, e2e::programTempDir() + "/quit-main-tmp");
    ASSERT_TRUE(program.process().waitForStarted(testSupport::kEventWaitMs));
    const unsigned long main = program.waitForWindow(kMainWindowWidth);
    ASSERT_NE(main, 0u) << "the main window never came up";
    ASSERT_NO_FATAL_FAILURE(program.typeInto(main, "ctrl+q"));
    EXPECT_TRUE(program.endsCleanly()) << "after Ctrl+Q in the main window";
}

TEST(QuitKey, CtrlQInAResultsWindowEndsTheProgram)
{
    e2e::Corpus corpus("quit-key corpus");
    corpus.write("a.txt", ">>author: Ann\nthe cat sat\n");
    Program program(TAVELIN_E2E_PROGRAM, {QString::fromStdString(corpus.path()), "cat"}, corpus.path() + "-tmp");
    ASSERT_TRUE(program.process().waitForStarted(testSupport::kEventWaitMs));
    // The search ends by showing its results window.
    const unsigned long results = program.waitForWindow(kResultsWindowWidth);
    ASSERT_NE(results, 0u) << "no results window came up";
    ASSERT_NE(program.waitForWindow(kMainWindowWidth), 0u) << "the main window is not open beside it";
    ASSERT_NO_FATAL_FAILURE(program.typeInto(results, "ctrl+q"));
    EXPECT_TRUE(program.endsCleanly()) << "after Ctrl+Q in the results window";
}

} // namespace
