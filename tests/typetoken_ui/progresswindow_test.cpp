#include "typetoken/ui/wnd_processing_typetoken.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(TypeTokenProgressWindow, FormAsCreated)
{
    wnd_processing_typetoken window;
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(417, 86));
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "not resizable";
    EXPECT_TRUE(window.windowTitle().isEmpty());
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

TEST(TypeTokenProgressWindow, UpdateShowsThePositionAndCancelOnlyRaisesTheFlag)
{
    wnd_processing_typetoken window;
    window.PB()->setMaximum(0); // a corpus of one file
    window.st_max()->setText(" of 0");
    window.update(0);
    EXPECT_EQ(window.Counter()->text(), "0");
    EXPECT_EQ(window.PB()->value(), 0);
    window.PB()->setMaximum(9);
    window.update(9);
    EXPECT_EQ(window.Counter()->text(), "9");
    EXPECT_EQ(window.PB()->value(), 9);

    QSignalSpy cancels(&window, &wnd_processing_progress::cancelRequested);
    EXPECT_FALSE(window.cancelled);
    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(window.cancelled);
    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancels.count(), 2);
    EXPECT_TRUE(window.CancelButton()->isEnabled());
    EXPECT_TRUE(window.isVisible()) << "only the run closes it";
}

} // namespace
