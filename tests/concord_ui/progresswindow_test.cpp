#include "concord/ui/wnd_processing_concord.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ConcordProgressWindow, FormAsCreated)
{
    wnd_processing_concord window;
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(417, 86));
    EXPECT_TRUE(window.windowTitle().isEmpty());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window.StaticText1()->text(), "Files searched");
    EXPECT_EQ(window.Counter()->text(), "");
    EXPECT_EQ(window.st_max()->text(), "0");
    EXPECT_FALSE(window.st_matches()->isVisible()) << "no matches line in this window";
    EXPECT_EQ(window.CancelButton()->text(), "Cancel");
    EXPECT_EQ(window.PB()->geometry(), QRect(13, 56, 222, 14));
    EXPECT_EQ(window.CancelButton()->geometry(), QRect(332, 50, 60, 20));
}

TEST(ConcordProgressWindow, UpdateAndCancel)
{
    wnd_processing_concord window;
    window.PB()->setMaximum(4);
    window.update(0);
    EXPECT_EQ(window.Counter()->text(), "0");
    EXPECT_EQ(window.PB()->value(), 0);
    window.update(3);
    EXPECT_EQ(window.Counter()->text(), "3");
    EXPECT_EQ(window.PB()->value(), 3);

    QSignalSpy cancels(&window, &wnd_processing_progress::cancelRequested);
    EXPECT_FALSE(window.cancelled);
    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(window.cancelled);
    EXPECT_TRUE(window.CancelButton()->isEnabled());
    EXPECT_TRUE(window.isVisible()) << "only the run closes it";
    EXPECT_EQ(cancels.count(), 2);
}

} // namespace
