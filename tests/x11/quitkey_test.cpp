// Ctrl+Q typed on the X server, as a user types it, ends the program: from
// its main window, and from a results window while the main window and its
// own Quit item are open too.
#include "e2e/harness.h"
#include "x11/xsession.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A program of this project started on the test display.
class Program : public e2e::ProgramProcess {
public:
    Program(const QString& path, const QStringList& arguments, const std::string& tmp)
        : e2e::ProgramProcess(path, arguments, tmp, qEnvironmentVariable("DISPLAY"), QProcess::ForwardedErrorChannel)
    {
    }

    // Its shown window whose inner area is that wide; 0 when none comes up.
    unsigned long waitForWindow(int width, int ceilingMs = 60000)
    {
        unsigned long found = 0;
        const bool ended = QTest::qWaitFor(
            [&] {
                if (process().state() == QProcess::NotRunning)
                    return true;
                const QString ids = x11::runTool(
                    "xdotool", {"search", "--onlyvisible", "--pid", QString::number(process().processId())});
                for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
                    const unsigned long window = id.trimmed().toULong();
                    if (window && x11::rootGeometry(window).width() == width) {
                        found = window;
                        return true;
                    }
                }
                return false;
            },
            ceilingMs);
        return ended ? found : 0;
    }

    // Brings the window to the front as a click on it would, then types the keys.
    void typeInto(unsigned long window, const QString& keys)
    {
        x11::runTool("xdotool", {"windowactivate", "--sync", QString::number(window)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return x11::activeWindow() == window; }, 30000))
            << "the window manager never made the window active";
        x11::pressKeys(keys);
    }

    // Whether the program ended by itself, normally and with exit code 0.
    ::testing::AssertionResult endsCleanly(int ceilingMs = 20000)
    {
        if (!QTest::qWaitFor([&] { return process().state() == QProcess::NotRunning; }, ceilingMs))
            return ::testing::AssertionFailure() << "the program is still running";
        if (process().exitStatus() != QProcess::NormalExit || process().exitCode() != 0)
            return ::testing::AssertionFailure() << "the program ended with status " << process().exitStatus()
                                                 << ", code " << process().exitCode();
        return ::testing::AssertionSuccess();
    }
};

constexpr int kMainWindowWidth = 882;
constexpr int kResultsWindowWidth = 1002;

TEST(QuitKey, CtrlQInTheMainWindowEndsTheProgram)
{
    Program program(TAVELIN_PROGRAM, {}, e2e::programTempDir() + "/quit-main-tmp");
    ASSERT_TRUE(program.process().waitForStarted(10000));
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
    ASSERT_TRUE(program.process().waitForStarted(10000));
    // The search ends by showing its results window.
    const unsigned long results = program.waitForWindow(kResultsWindowWidth);
    ASSERT_NE(results, 0u) << "no results window came up";
    ASSERT_NE(program.waitForWindow(kMainWindowWidth), 0u) << "the main window is not open beside it";
    ASSERT_NO_FATAL_FAILURE(program.typeInto(results, "ctrl+q"));
    EXPECT_TRUE(program.endsCleanly()) << "after Ctrl+Q in the results window";
}

} // namespace
