// The program as users start it, on a desktop with a window manager: the
// main window closed through the window manager a moment into a search
// does not end the program before the search shows its results.
#include "common/patience.h"
#include "e2e/harness.h"
#include "x11/desktopprogram.h"
#include "x11/xsession.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using x11::kMainWindowWidth;
using x11::kResultsWindowWidth;

class Program : public x11::DesktopProgram {
public:
    Program(const QStringList& arguments, const std::string& tmp, const QString& path = TAVELIN_E2E_PROGRAM)
        : x11::DesktopProgram(path, arguments, tmp)
    {
    }

    // Until what the program has printed so far makes done true.
    bool waitForSaid(const std::function<bool(const QByteArray&)>& done, int ceilingMs = testSupport::kEventWaitMs)
    {
        const auto said = [&] {
            m_said += process().readAllStandardOutput();
            return done(m_said);
        };
        return QTest::qWaitFor([&] { return said() || process().state() == QProcess::NotRunning; }, ceilingMs)
            && said();
    }

    // The run has come past its first file. The program tells the counter
    // as it sees it now and then, so a busy machine may skip any one number.
    bool waitPastTheFirstFile()
    {
        return waitForSaid([](const QByteArray& said) { return said.count("\nfile ") >= 2; });
    }
    const QByteArray& said() const { return m_said; }

private:
    QByteArray m_said;
};

// Alt+F4 is the window manager's own Close, as its close button is.
void closeThroughTheWindowManager(Program& program, unsigned long window)
{
    program.typeInto(window, "alt+F4");
}

// With nothing running, the last window closed ends the program.
TEST(LastWindow, TheMainWindowClosedWhenNothingRunsEndsTheProgram)
{
    Program program({}, e2e::programTempDir() + "/last-window-idle-tmp", TAVELIN_PROGRAM);
    ASSERT_TRUE(program.process().waitForStarted(testSupport::kEventWaitMs));
    const unsigned long main = program.waitForWindow(kMainWindowWidth);
    ASSERT_NE(main, 0u) << "the main window never came up";
    ASSERT_NO_FATAL_FAILURE(closeThroughTheWindowManager(program, main));
    ASSERT_TRUE(program.process().waitForFinished(testSupport::kEventWaitMs)) << "the program went on without a window";
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
}

TEST(LastWindow, TheMainWindowClosedByTheWindowManagerDuringASearchKeepsTheProgramForItsResults)
{
    e2e::Corpus corpus("last-window corpus");
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "the cat sat on the mat and the dog saw the cat\n";
    corpus.writeNumbered(400, 10000, text);
    Program program({QString::fromStdString(corpus.path()), "cat"}, corpus.path() + "-tmp");
    ASSERT_TRUE(program.process().waitForStarted(testSupport::kEventWaitMs));
    const unsigned long main = program.waitForWindow(kMainWindowWidth);
    ASSERT_NE(main, 0u) << "the main window never came up";
    ASSERT_TRUE(program.waitPastTheFirstFile()) << program.said().toStdString();

    ASSERT_NO_FATAL_FAILURE(closeThroughTheWindowManager(program, main));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !x11::isViewable(main) || program.process().state() != QProcess::Running; },
            testSupport::kEventWaitMs))
        << "the window manager did not close the main window";

    EXPECT_NE(program.waitForWindow(kResultsWindowWidth), 0u) << "no results window came up";
    QTest::qWait(500);
    ASSERT_EQ(program.process().state(), QProcess::Running) << "the program ended: " << program.said().toStdString();
    program.process().write("quit\n");
    ASSERT_TRUE(program.process().waitForFinished(testSupport::kEventWaitMs));
    EXPECT_EQ(program.process().exitCode(), 0);
}

} // namespace
