// The message window's own form: title, size, the text area's place and
// margins, and what the text area takes from the keyboard.

#include "support.h"
#include "common/titlebar.h"

#include "core/ui/mymodule.h"

#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace coreUiTest;

namespace {

// Each test starts and ends with no message window, so wnd_messaging::instance() below builds a
// new one and the window from one test never carries its text or size into the next.
class MessageWindowTest : public ::testing::Test {
protected:
    void SetUp() override { closeMessageWindow(); }
    void TearDown() override { closeMessageWindow(); }
};

} // namespace

TEST_F(MessageWindowTest, OpensWithAnEmptyEditableLogThatKeepsItsMarginsOnResize)
{
    wnd_messaging* window = wnd_messaging::instance();
    // Runs the pending show and layout events first, so the sizes and geometry read below are the
    // ones the window actually settled on.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible()) << "visible the moment it is created";
    EXPECT_EQ(uiTest::titleBarText(window), "Tavelin Message Window");
    EXPECT_EQ(window->centralWidget()->size(), QSize(590, 504));
    EXPECT_EQ(window->minimumSize(), QSize(64, 64));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);

    TextArea* area = window->EditField1();
    EXPECT_EQ(area->objectName(), "EditField1");
    // With the central widget at 590x504, this rectangle leaves margins of 5 left, 6 top, 0 right
    // (5 + 585 = 590) and 20 bottom (6 + 478 = 484, 504 - 484 = 20).
    EXPECT_EQ(area->geometry(), QRect(5, 6, 585, 478));
    EXPECT_EQ(area->font().pointSize(), 10);
    EXPECT_FALSE(area->isReadOnly());
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(area->text(), "");

    struct Size {
        int width;
        int height;
    } sizes[] = {{800, 600}, {300, 200}};
    for (const Size& s : sizes) {
        // The menu bar's height is added so the central widget, not the whole window, comes out
        // near the requested size.
        window->resize(s.width, s.height + window->menuBar()->height());
        QCoreApplication::processEvents();
        const QSize content = window->centralWidget()->size();
        // Width loses only the left margin of 5, height the top 6 plus bottom 20; an 800x600
        // content area gives an area of 795x574.
        EXPECT_EQ(area->geometry(), QRect(5, 6, content.width() - 5, content.height() - 26))
            << s.width << "x" << s.height << ": margins 5, 6, 0 and 20";
    }
}

TEST_F(MessageWindowTest, TheUserTypesIntoTheLogTabsIncluded)
{
    myModule::output("line");
    TextArea* area = wnd_messaging::existing()->EditField1();
    // Key clicks go to the focused widget, and the typed text lands after the "\rline" that output
    // put there.
    area->setFocus();
    QTest::keyClick(area, Qt::Key_Tab);
    QTest::keyClicks(area, "note");
    EXPECT_EQ(area->text(), "\rline\tnote");
    EXPECT_FALSE(area->tabChangesFocus()) << "Tab goes into the text, not to the next control";
}
