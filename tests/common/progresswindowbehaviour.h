/*
 * Checks, through GoogleTest's typed parameterised tests, that whatever window class is given as
 * TypeParam has the file progress window's fixed form and handles update and Cancel the same way.
 * The fixture holds nothing, and each test builds its own window, so no state passes between
 * tests. The suite is declared before its tests and registered after all of them, and only then
 * can a test program instantiate it.
 */
#pragma once

// The progress windows of the concordance and type/token runs are the file
// progress window without a matches line: the same form and the same
// update and Cancel on each. A test program includes this once and
// instantiates the suite with its window class:
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Concord, FileProgressWindowBehaviour, wnd_processing_concord);

#include "engine/ui/wnd_processing_progress.h"
#include "common/titlebar.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

template <class Window>
class FileProgressWindowBehaviour : public ::testing::Test {};

TYPED_TEST_SUITE_P(FileProgressWindowBehaviour);

TYPED_TEST_P(FileProgressWindowBehaviour, FormAsCreated)
{
    TypeParam window;
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(417, 86));
    // Equal minimum and maximum sizes keep the window fixed at its 417 by 86 form.
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "not resizable";
    EXPECT_TRUE(uiTest::titleBarIsEmpty(&window)) << uiTest::titleBarText(&window).toStdString();
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window.StaticText1()->text(), "Files searched");
    EXPECT_EQ(window.Counter()->text(), "");
    EXPECT_EQ(window.st_max()->text(), "0");
    EXPECT_FALSE(window.st_matches()->isVisible()) << "no matches line in this window";
    EXPECT_EQ(window.CancelButton()->text(), "Cancel");
    EXPECT_EQ(window.PB()->maximum(), 100);
    EXPECT_EQ(window.PB()->value(), 0);
    EXPECT_EQ(window.PB()->geometry(), QRect(13, 56, 222, 14));
    EXPECT_EQ(window.CancelButton()->geometry(), QRect(332, 50, 60, 20));
    EXPECT_EQ(window.StaticText1()->geometry(), QRect(13, 8, 91, 16));
    EXPECT_EQ(window.Counter()->geometry(), QRect(139, 7, 60, 20));
    EXPECT_EQ(window.st_max()->geometry(), QRect(215, 7, 100, 20));
}

TYPED_TEST_P(FileProgressWindowBehaviour, UpdateShowsThePositionAndCancelOnlyRaisesTheFlag)
{
    TypeParam window;
    // With a range of 0 to 0 the bar has nowhere to move, but update(0) must still give the
    // counter its text.
    window.PB()->setMaximum(0); // a corpus of one file
    window.st_max()->setText(" of 0");
    window.update(0);
    EXPECT_EQ(window.Counter()->text(), "0");
    EXPECT_EQ(window.PB()->value(), 0);
    window.PB()->setMaximum(9);
    // One number feeds both displays: update(3) with a maximum of 9 sets the counter to "3" and
    // the bar to 3.
    window.update(3);
    EXPECT_EQ(window.Counter()->text(), "3");
    EXPECT_EQ(window.PB()->value(), 3);
    window.update(9);
    EXPECT_EQ(window.Counter()->text(), "9");
    EXPECT_EQ(window.PB()->value(), 9);

    // The spy is attached before the first click, so it counts both clicks.
    QSignalSpy cancels(&window, &wnd_processing_progress::cancelRequested);
    EXPECT_FALSE(window.cancelled);
    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(window.cancelled);
    // A second click emits the signal again. The flag stays raised, the button stays enabled, and
    // the window stays open.
    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancels.count(), 2);
    EXPECT_TRUE(window.CancelButton()->isEnabled());
    EXPECT_TRUE(window.isVisible()) << "only the run closes it";
}

// Every TYPED_TEST_P above must be named here, or instantiating the suite fails.
REGISTER_TYPED_TEST_SUITE_P(FileProgressWindowBehaviour, FormAsCreated,
                            UpdateShowsThePositionAndCancelOnlyRaisesTheFlag);
