#pragma once

#include "common/patience.h"
#include "e2e/harness.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace e2e {

// The program as a process of its own doing what the test program tells
// it (tests/e2e_program), with what it printed so far. program: a copy of
// it to start instead of the one built.
class WatchedProgram : public e2e::ProgramProcess {
public:
    WatchedProgram(const QStringList& arguments, const std::string& tmp, std::function<void()> childSetup = {},
                   const QString& program = TAVELIN_E2E_PROGRAM)
        : e2e::ProgramProcess(program, arguments, tmp, {}, QProcess::SeparateChannels, std::move(childSetup))
    {
    }

    // Everything the program printed on its standard output until now.
    const QByteArray& said()
    {
        m_said += process().readAllStandardOutput();
        return m_said;
    }

    // Waits until the program has printed the line after the first `after`
    // bytes of its output; false when it ended or the ceiling passed first.
    bool waitForLine(const QByteArray& line, int ceilingMs = testSupport::kEventWaitMs, qsizetype after = 0)
    {
        return QTest::qWaitFor(
                   [&] { return hasSaid(line, after) || process().state() == QProcess::NotRunning; }, ceilingMs)
            && hasSaid(line, after);
    }

    bool hasSaid(const QByteArray& line, qsizetype after = 0) { return said().indexOf(line + "\n", after) >= 0; }

    // Waits until a line that begins with the text has been printed.
    bool waitForLineStarting(const QByteArray& start, int ceilingMs = testSupport::kEventWaitMs)
    {
        const auto found = [&] { return said().startsWith(start) || said().contains("\n" + start); };
        return QTest::qWaitFor([&] { return found() || process().state() == QProcess::NotRunning; }, ceilingMs)
            && found();
    }

    void tell(const char* command) { process().write(QByteArray(command) + "\n"); }

    // The program's private temporary folder: the one that holds its search
    // log (the instance lock may have a folder beside it).
    std::string privateFolder() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(tmp()))
            if (std::filesystem::exists(entry.path() / "db_searchlog"))
                return entry.path().string();
        return {};
    }

    std::string errors() { return process().readAllStandardError().toStdString(); }

    // Quit told: whether the program then ends by itself, normally and with
    // exit code 0.
    ::testing::AssertionResult quitsCleanly()
    {
        tell("quit");
        if (!process().waitForFinished(testSupport::kEventWaitMs))
            return ::testing::AssertionFailure() << "the program is still running after quit";
        if (process().exitStatus() != QProcess::NormalExit || process().exitCode() != 0)
            return ::testing::AssertionFailure() << "the program ended with status " << process().exitStatus()
                                                 << ", code " << process().exitCode();
        return ::testing::AssertionSuccess();
    }

private:
    QByteArray m_said;
};

} // namespace e2e
