// Runs the real-desktop tests on an X server of their own: Xvfb, with
// openbox managing it unless --no-window-manager is given (then the tests
// see what the program does where no window manager decides anything).
#include "x11/xsession.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

namespace {

// openbox announces itself before it has finished starting, and a window
// mapped in that moment is never managed. A probe window shown until the
// window manager has taken it proves that it takes the program's windows.
bool windowManagerTakesWindows()
{
    QWidget probe;
    probe.resize(20, 20);
    for (int tries = 0; tries < 12; ++tries) {
        probe.show();
        if (QTest::qWaitFor([&] { return x11::isViewable(x11::xid(&probe)); }, 5000))
            return true;
        probe.hide();
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    bool listOnly = false;
    bool withWindowManager = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        listOnly = listOnly || arg == "--gtest_list_tests";
        withWindowManager = withWindowManager && arg != "--no-window-manager";
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (listOnly)
        return RUN_ALL_TESTS();

    std::unique_ptr<x11::XSession> session;
    try {
        session = std::make_unique<x11::XSession>(withWindowManager);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "no X server for the tests: %s\n", e.what());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tavelin");
    if (withWindowManager && !windowManagerTakesWindows()) {
        std::fprintf(stderr, "openbox never took a window\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
