/*
 * Tests of the results window's form: its size, tabs, default field values and which controls show
 * on a fresh window; the report list built from the header tags; a click on that list bringing the
 * Reporting tab forward; the help label keeping its place on resize; and the menu bar's items,
 * shortcut, enabling and handlers. Most tests build a bare window with no database; one fills two
 * windows from two different databases to show that each window's menu runs its own handler. The
 * report list test sets the header string in testMain's state before it builds each window.
 */
#include "results_ui/support.h"
#include "common/titlebar.h"

#include "core/ui/wnd_about.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace resultsUiTest;

TEST(ResultsWindowFormTest, FreshWindow)
{
    auto* w = new wnd_results;
    w->show();
    EXPECT_TRUE(uiTest::titleBarIsEmpty(w)) << uiTest::titleBarText(w).toStdString();
    // The central widget's laid-out size; the geometry checks below are relative to it.
    EXPECT_EQ(w->centralWidget()->size(), QSize(1002, 716));
    EXPECT_EQ(w->TabPanel1->currentIndex(), 0);
    QStringList tabs;
    for (int i = 0; i < w->TabPanel1->count(); ++i)
        tabs << w->TabPanel1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Reporting", "KWICs", "SQL", "Email output"}));
    EXPECT_EQ(w->ef_kwic->text(), "");
    EXPECT_EQ(w->ef_sql->text(), "select * from table1");
    EXPECT_EQ(w->ef_divisor->text(), "1000");
    EXPECT_EQ(w->ef_emailsubject->text(), "Regex Output Log");
    EXPECT_EQ(w->ef_emailfrom->text(), "");
    EXPECT_EQ(w->ef_tagfield_separator->text(), "`");
    EXPECT_EQ(w->st_lbcount->text(), "N = 0");
    EXPECT_TRUE(w->cb_kwiksnotags->isChecked());
    for (QCheckBox* box : {w->cb_redirectkwictooutput, w->cb_generatesql, w->cb_generatetabs,
                           w->cb_redirectsqlmeswindow, w->cb_smtpauthentication})
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    EXPECT_EQ(w->ef_password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->lb_1->geometry(), QRect(242, 142, 751, 296));
    EXPECT_EQ(w->ef_kwic->geometry(), QRect(9, 442, 984, 254));
    // The hand-over template sits below the bottom edge.
    EXPECT_EQ(w->ef_excelapplescript->geometry().top(), 748);
    EXPECT_EQ(w->ef_excelapplescript->text().size(), 74);
    EXPECT_TRUE(w->mydb);
    EXPECT_EQ(w->i_lb_row, 0);
    // Only the front tab's controls show.
    EXPECT_TRUE(w->PushButton2->isVisible());
    EXPECT_FALSE(w->pb_executesql->isVisible());
    w->TabPanel1->setCurrentIndex(2);
    EXPECT_TRUE(w->pb_executesql->isVisible());
    EXPECT_FALSE(w->PushButton2->isVisible());
}

TEST(ResultsWindowFormTest, ReportListFollowsTheHeaderTags)
{
    const struct {
        std::string header;
        QStringList entries;
    } cases[] = {
        {"", {"match", "textname", "textname by match"}},
        {">>genre:", {"match", "textname", "genre", "textname by match", "genre by match"}},
        {">>a: >>b:", {"match", "textname", "a", "b", "textname by match", "a by match", "b by match"}},
    };
    for (const auto& c : cases) {
        // Set before the window is built, since each window here is made fresh after the change.
        testMain().state.header_str = c.header;
        auto* w = new wnd_results;
        EXPECT_EQ(w->reportEntries(), c.entries);
        for (int row = 0; row < w->lb_othercounts->rowCount(); ++row)
            EXPECT_EQ(w->lb_othercounts->item(row, 0)->checkState(), Qt::Unchecked);
        w->close();
    }
}

TEST(ResultsWindowFormTest, ClickingTheReportListBringsReportingForward)
{
    auto* w = new wnd_results;
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTableWidget* list = w->lb_othercounts;
    ASSERT_GE(list->rowCount(), 2);
    // A click on an entry's name and one on its tick box column, each with
    // another tab in front.
    for (int column : {1, 0}) {
        SCOPED_TRACE(column);
        // The last tab, Email output, in front before each click.
        w->TabPanel1->setCurrentIndex(w->TabPanel1->count() - 1);
        const QRect cell = list->visualItemRect(list->item(1, column));
        // The cell must be in the visible part of the list, or the click would land elsewhere.
        ASSERT_TRUE(list->viewport()->rect().contains(cell.center()));
        // Through the window, as the user's click arrives: whatever lies on
        // top at that point gets it.
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, list->viewport()->mapTo(w, cell.center()));
        EXPECT_EQ(w->TabPanel1->tabText(w->TabPanel1->currentIndex()).toStdString(), "Reporting");
    }
    w->close();
}

TEST(ResultsWindowFormTest, HelpLabelKeepsItsDistanceFromTheBottom)
{
    auto* w = new wnd_results;
    w->show();
    const QRect list = w->lb_1->geometry();
    const int gap = w->centralWidget()->height() - w->StaticText1->y();
    // 100 wider and 200 taller; the label moves down by 200 to keep its gap, while the list keeps
    // its geometry.
    w->resize(w->width() + 100, w->height() + 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->centralWidget()->height() - w->StaticText1->y(), gap);
    EXPECT_EQ(w->lb_1->geometry(), list);
}

TEST(ResultsMenuBarTest, ItemsCaptionsAndHandlers)
{
    auto* w = new wnd_results;
    EXPECT_EQ(actionTexts(w->menuBar()->actions()), (QStringList{"&File", "&Edit", "Operations"}));
    EXPECT_EQ(actionTexts(w->menuItem("FileMenu")->menu()->actions()),
              (QStringList{"Send All Data to File", "Send All KWICs to File", "Send All Data to Excel", "&Quit",
                           "About Tavelin"}));
    EXPECT_EQ(w->menuItem("FileQuit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    ASSERT_TRUE(w->menuItem("EditSelectAll"));
    for (const char* name : {"FileSendDatatoFile", "FileSendAllKWICstoFile", "About", "OperationsGetAllKWICs",
                             "OperationsGetWordCounts", "FileSendDatatoExcel"}) {
        // Each listed item is disabled, then Event_EnableMenuItems must enable it again.
        w->menuItem(name)->setEnabled(false);
        w->Event_EnableMenuItems();
        EXPECT_TRUE(w->menuItem(name)->isEnabled()) << name;
    }
    // menuCommand returns false for Quit: the window does not handle it.
    EXPECT_FALSE(w->menuCommand("FileQuit")) << "quit is served by the application";
}

TEST(ResultsMenuBarTest, EachWindowRunsItsOwnHandler)
{
    auto first = fixture::resultsDb();
    auto second = fixture::resultsDb();
    // The second database keeps only b.txt, so its word counts name b.txt and never a.txt.
    fixture::exec(*second, "delete from table2 where textname <> 'b.txt'");
    auto* a = filledWindow(first);
    auto* b = filledWindow(second);
    MessageMark mark;
    b->menuItem("OperationsGetWordCounts")->trigger();
    EXPECT_TRUE(mark.added().contains("b.txt"));
    EXPECT_FALSE(mark.added().contains("a.txt"));
    MessageMark again;
    a->menuItem("OperationsGetWordCounts")->trigger();
    EXPECT_TRUE(again.added().contains("a.txt"));
}

TEST(ResultsMenuBarTest, AboutShowsTheOneAboutWindow)
{
    auto* w = new wnd_results;
    // _About_Action returns false and shows the about window; a second About through the menu
    // shows the same instance.
    EXPECT_FALSE(w->_About_Action());
    wnd_about* about = wnd_about::instance();
    EXPECT_TRUE(about->isVisible());
    w->menuCommand("About");
    EXPECT_EQ(wnd_about::instance(), about);
}

} // namespace
