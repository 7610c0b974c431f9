#pragma once

// The real main window on the test program's X server, and what the window
// manager made of it.

#include "common/patience.h"
#include "e2e/harness.h"
#include "x11/xsession.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace x11 {

class Desktop : public e2e::Harness {
protected:
    void SetUp() override
    {
        // Each test starts as the program does, palettes hidden and
        // toggles as they open.
        if (wnd_main::existing())
            closeMainWindow();
        Harness::SetUp();
        ASSERT_TRUE(waitUntilSettled(window())) << "the main window never came up on the X server: " << where(window());
    }

    // Mapped, and standing where Qt believes it stands (the window manager
    // has placed it and Qt has heard of it).
    static bool isSettled(QWidget* w)
    {
        const unsigned long id = xid(w);
        return isViewable(id) && rootGeometry(id).topLeft() == w->geometry().topLeft();
    }

    static bool waitUntilSettled(QWidget* w, int ceilingMs = testSupport::kEventWaitMs)
    {
        return QTest::qWaitFor([&] { return isSettled(w); }, ceilingMs);
    }

    // Where Qt and the X server see a window, for a failure's message.
    static std::string where(QWidget* w)
    {
        const QRect x = rootGeometry(xid(w));
        const QRect q = w->geometry();
        return "X server " + std::to_string(x.x()) + "," + std::to_string(x.y()) + " "
            + (isViewable(xid(w)) ? "viewable" : "not viewable") + ", Qt " + std::to_string(q.x()) + ","
            + std::to_string(q.y());
    }

    static bool waitUntilHidden(QWidget* w, int ceilingMs = testSupport::kEventWaitMs)
    {
        return QTest::qWaitFor([&] { return !isViewable(xid(w)); }, ceilingMs);
    }

public:
    // Where a point of a widget is on the screen, for a click through the X server.
    static QPoint onScreen(const QWidget* widget, QPoint local = QPoint(-1, -1))
    {
        if (local == QPoint(-1, -1))
            local = widget->rect().center();
        return widget->mapToGlobal(local);
    }

protected:
    // Position of a window in the window manager's stacking (bottom first),
    // -1 when it is not there.
    static int stackingIndex(QWidget* w)
    {
        const std::vector<unsigned long> order = stackingOrder();
        const auto at = std::find(order.begin(), order.end(), xid(w));
        return at == order.end() ? -1 : static_cast<int>(at - order.begin());
    }
};

} // namespace x11
