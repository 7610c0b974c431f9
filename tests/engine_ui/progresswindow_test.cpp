// The file progress window: its layout, Cancel, update, and the driver that
// runs it from a worker thread.
#include "support.h"
#include "common/titlebar.h"

#include "engine/ui/fileprogressdriver.h"
#include "engine/ui/wnd_processing_progress.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace engineUiTest;

namespace {

// Checks the progress window's fixed layout and starting state, that update() moves both the bar
// and the counter label, and that Cancel, by click or by Escape, sets the public cancelled field
// and emits cancelRequested without closing the window or disabling the button. The driver tests
// call openProgress, updateProgress, setMatchesCaption and closeProgress from a worker thread in a
// fixed order, with an atomic step counter passing control between the two threads. They also
// check that the driver's cancelled() answer survives deletion of the window and is cleared when a
// new window opens.
TEST(ProgressWindow, OpensAtAFixedSizeWithoutACloseBoxAndCountsAtZero)
{
    wnd_processing_progress window;
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(uiTest::titleBarIsEmpty(&window)) << uiTest::titleBarText(&window).toStdString();
    EXPECT_EQ(window.size(), QSize(417, 86));
    // Equal minimum and maximum sizes are how the test checks that the window cannot be resized.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    EXPECT_EQ(window.PB()->geometry(), QRect(13, 56, 222, 14));
    EXPECT_EQ(window.PB()->maximum(), 100);
    EXPECT_EQ(window.PB()->value(), 0);
    EXPECT_EQ(window.CancelButton()->geometry(), QRect(332, 50, 60, 20));
    EXPECT_EQ(window.CancelButton()->text(), "Cancel");
    EXPECT_FALSE(window.CancelButton()->isDefault());
    EXPECT_EQ(window.StaticText1()->geometry(), QRect(13, 8, 91, 16));
    EXPECT_EQ(window.StaticText1()->text(), "Files searched");
    EXPECT_EQ(window.Counter()->geometry(), QRect(139, 7, 60, 20));
    // The counter label starts empty while st_max starts at 0, so the two labels are checked
    // separately.
    EXPECT_EQ(window.Counter()->text(), "");
    EXPECT_EQ(window.st_max()->geometry(), QRect(215, 7, 100, 20));
    EXPECT_EQ(window.st_max()->text(), "0");
    EXPECT_EQ(window.st_matches()->geometry(), QRect(13, 30, 100, 20));
    EXPECT_EQ(window.st_matches()->text(), "Matches = 0");
    EXPECT_FALSE(window.cancelled);
}

TEST(ProgressWindow, UpdateAndCancel)
{
    wnd_processing_progress window;
    window.PB()->setMaximum(24);
    window.update(7);
    EXPECT_EQ(window.PB()->value(), 7);
    EXPECT_EQ(window.Counter()->text(), "7");

    QSignalSpy requests(&window, &wnd_processing_progress::cancelRequested);
    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(window.cancelled);
    // A second click must still reach the slot, because the window stays open and the button stays
    // enabled, so the spy counts two requests.
    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(window.cancelled);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.CancelButton()->isEnabled());
    EXPECT_EQ(requests.count(), 2);
}

TEST(ProgressWindow, EscapePressesCancel)
{
    wnd_processing_progress window;
    // Escape only reaches a window that is active, so the window is activated through both the
    // widget and QApplication before the key is sent.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.cancelled);
}

TEST(ProgressDriver, DrivesTheWindowFromAWorkerThread)
{
    // The callback sets the same flag the driver was given, and the worker loop below polls
    // driver.cancelled() rather than this flag.
    std::atomic<bool> cancelFlag{false};
    FileProgressDriver driver(cancelFlag, [&] { cancelFlag = true; });
    // step passes control between the threads: 1 once the window is open, 2 after the UI thread
    // has read it, 3 after the update and caption, and 4 after close.
    std::atomic<int> step{0};

    QThread* worker = QThread::create([&] {
        driver.openProgress(24, " of 10");
        step = 1;
        // The worker waits here so the UI thread can read the new window before any update changes
        // it.
        while (step != 2)
            QThread::msleep(1);
        driver.updateProgress(3);
        driver.setMatchesCaption("Matches = 12");
        step = 3;
        // The worker spins until the Cancel click made on the UI thread reaches the driver.
        while (!driver.cancelled())
            QThread::msleep(1);
        driver.closeProgress();
        step = 4;
    });
    worker->start();

    ASSERT_TRUE(waitUntil([&] { return step == 1; }));
    wnd_processing_progress* window = visibleProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->PB()->maximum(), 24);
    EXPECT_EQ(window->st_max()->text(), " of 10");
    step = 2;
    // The counter text is polled together with step, because the label may change only after step
    // has become 3.
    ASSERT_TRUE(waitUntil([&] { return step == 3 && window->Counter()->text() == "3"; }));
    ASSERT_TRUE(waitUntil([&] { return window->st_matches()->text() == "Matches = 12"; }));
    EXPECT_EQ(window->PB()->value(), 3);

    QTest::mouseClick(window->CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return step == 4; }));
    EXPECT_TRUE(cancelFlag);
    // Flushing deferred deletes removes any window scheduled for deletion, so the visibility check
    // sees the closed state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(visibleProgressWindow(), nullptr);
    // The worker must finish before its QThread object is deleted.
    worker->wait();
    delete worker;
}

} // namespace

using namespace engineUiTest;

namespace {

// The run reads Cancel from a flag of the driver's own, never from the
// window, which the UI thread may have deleted by then.
TEST(ProgressDriver, CancelOutlivesTheWindow)
{
    // An empty callback is passed, so the driver alone has to report the Cancel.
    std::atomic<bool> runFlag{false};
    FileProgressDriver driver(runFlag, {});
    driver.openProgress(3, " of 3");
    // QPointer becomes null when the window is deleted, so the test can tell whether the window
    // still exists.
    QPointer<wnd_processing_progress> window = driver.window();
    ASSERT_TRUE(window);
    EXPECT_FALSE(driver.cancelled());
    QTest::mouseClick(window->CancelButton(), Qt::LeftButton);
    // Deleting the window right after the click shows that cancelled() does not read from the
    // window.
    delete window.data();
    EXPECT_TRUE(driver.cancelled());
    // Updating and closing after the window is gone must still work and must keep the cancel
    // state.
    driver.updateProgress(1);
    QCoreApplication::processEvents();
    driver.closeProgress();
    EXPECT_TRUE(driver.cancelled());

    // A new window of the same driver starts uncancelled.
    driver.openProgress(3, " of 3");
    EXPECT_FALSE(driver.cancelled());
    driver.closeProgress();
    // The second window is flushed here so that it does not carry over into later tests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
