#pragma once

// A program of this project started as a process of its own on the test
// program's X server, and its windows as the window manager shows them.

#include "common/patience.h"
#include "e2e/harness.h"
#include "x11/xsession.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace x11 {

// The inner widths that tell the program's windows apart on the server.
constexpr int kMainWindowWidth = 882;
constexpr int kResultsWindowWidth = 1002;

class DesktopProgram : public e2e::ProgramProcess {
public:
    DesktopProgram(const QString& path, const QStringList& arguments, const std::string& tmp)
        : e2e::ProgramProcess(path, arguments, tmp, qEnvironmentVariable("DISPLAY"), QProcess::ForwardedErrorChannel)
    {
    }

    // Its shown window whose inner area is that wide; 0 when none comes up.
    unsigned long waitForWindow(int width, int ceilingMs = testSupport::kEventWaitMs)
    {
        unsigned long found = 0;
        const bool ended = QTest::qWaitFor(
            [&] {
                if (process().state() == QProcess::NotRunning)
                    return true;
                const QString ids = runTool(
                    "xdotool", {"search", "--onlyvisible", "--pid", QString::number(process().processId())});
                for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
                    const unsigned long window = id.trimmed().toULong();
                    if (window && rootGeometry(window).width() == width) {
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
        runTool("xdotool", {"windowactivate", "--sync", QString::number(window)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return activeWindow() == window; }, testSupport::kEventWaitMs))
            << "the window manager never made the window active";
        pressKeys(keys);
    }
};

} // namespace x11
