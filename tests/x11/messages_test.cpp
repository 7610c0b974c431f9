// The message window under a window manager: a message that brings a
// closed main window back leaves the message window in front of it, with
// the focus, as every message does.
#include "common/patience.h"
#include "x11/desktop.h"

#include "core/ui/wnd_messaging.h"

namespace {

using x11::Desktop;

TEST_F(Desktop, AMessageThatBringsTheMainWindowBackLeavesTheMessageWindowInFront)
{
    myModule::output("first");
    wnd_messaging* messages = wnd_messaging::existing();
    ASSERT_NE(messages, nullptr);
    ASSERT_TRUE(waitUntilSettled(messages)) << where(messages);
    closeMainWindow();
    ASSERT_EQ(wnd_main::existing(), nullptr);

    myModule::output("second");
    wnd_main* returned = wnd_main::existing();
    ASSERT_NE(returned, nullptr) << "the message did not bring a main window back";
    ASSERT_EQ(wnd_messaging::existing(), messages);
    ASSERT_TRUE(waitUntilSettled(returned)) << where(returned);

    const auto inFront = [&] {
        return stackingIndex(messages) > stackingIndex(returned) && x11::activeWindow() == x11::xid(messages);
    };
    EXPECT_TRUE(QTest::qWaitFor(inFront, testSupport::kEventWaitMs))
        << "stacking: message window " << stackingIndex(messages) << ", main window " << stackingIndex(returned)
        << "; active window " << x11::activeWindow() << ", message window " << x11::xid(messages);
    // And it stays there once the window manager is done with the newcomer.
    QTest::qWait(1500);
    EXPECT_TRUE(inFront()) << "stacking: message window " << stackingIndex(messages) << ", main window "
                           << stackingIndex(returned);
    messages->close();
}

} // namespace
