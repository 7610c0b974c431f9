/*
 * Shared typed googletest suite for the list-only result windows. Each test takes a fresh window
 * from the traits' filledWindow() and works its SQL tab, menu, list model and keyboard focus
 * chain. Message-window output is checked through uiTest::MessageMark, and window state through
 * the window's own members. filledListWindow is the helper a traits struct can use to build that
 * window from a database and the run's final query. The registration at the end must list every
 * test of the suite before a test program can instantiate it.
 */
#pragma once

// What the list-only result windows (concordance, type/token) do alike,
// checked on each of them. A test program includes this once and
// instantiates the suite with its window's traits:
//
//   struct ConcordTraits {
//       using Window = wnd_concord;
//       static Window* filledWindow();     // as the run leaves it, shown
//       static QStringList runHeadings();  // of the run's final query
//       static int tableRows();            // rows of its table1
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Concord, ListWindowBehaviour, ConcordTraits);

#include "common/uitestsupport.h"

#include "core/database.h"
#include "core/dbmodule.h"
#include "core/ui/filedialogs.h"
#include "core/ui/recordsetlist.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A list window as its run leaves it: holder on the database, the run's
// final query in the SQL field and in the list, shown.
template <class W>
W* filledListWindow(std::shared_ptr<Database> db, const std::string& finalQuery)
{
    auto* window = new W;
    window->hide();
    // The holder is built here and then moved into the window along with the database, so this
    // function keeps no reference to either. TwoWindowsKeepTheirOwnDatabases depends on that when
    // it expects the holder to expire together with its window.
    auto holder = std::make_shared<class_db>();
    holder->db = std::move(db);
    window->showRunResult(std::move(holder), finalQuery);
    return window;
}

template <class Traits>
class ListWindowBehaviour : public ::testing::Test {};

TYPED_TEST_SUITE_P(ListWindowBehaviour);

TYPED_TEST_P(ListWindowBehaviour, FailingStatementsReportThemselves)
{
    auto* window = TypeParam::filledWindow();
    // Each stage takes its own MessageMark just before it acts, so addedUtf8() compares only the
    // text that stage adds. Each message starts with a CR.
    uiTest::MessageMark mark;
    window->ef_sql->setText("select nothing from nowhere");
    window->pb_executesql_Action();
    EXPECT_EQ(mark.addedUtf8(), "\rSQL syntax error (dbModule)\rnear \"nothing\": syntax error");
    EXPECT_EQ(window->lb_1->rowCount(), 0);
    EXPECT_EQ(window->lb_1->headings(), TypeParam::runHeadings()) << "the headings stay";

    uiTest::MessageMark redirected;
    // With redirection on, the failing statement is echoed in brackets before the rest of the
    // output, so only the prefix is checked.
    window->cb_redirectsqlmeswindow->setChecked(true);
    window->pb_executesql_Action();
    EXPECT_TRUE(redirected.added().startsWith("\r[SQL: select nothing from nowhere]\r")) << redirected.addedUtf8();

    uiTest::MessageMark noConnection;
    window->cb_redirectsqlmeswindow->setChecked(false);
    // The holder stays but its connection is gone. The next stage removes the holder itself. Both
    // cases must give the same generic error.
    window->mydb->db.reset();
    window->ef_sql->setText("select * from table1");
    window->pb_executesql_Action();
    EXPECT_EQ(noConnection.addedUtf8(), "\rError processing SQL");

    uiTest::MessageMark noHolder;
    window->mydb.reset();
    window->pb_executesql_Action();
    EXPECT_EQ(noHolder.addedUtf8(), "\rError processing SQL");
}

TYPED_TEST_P(ListWindowBehaviour, MySqlDumpStopsWithOhManForThereIsNoTable2)
{
    auto* window = TypeParam::filledWindow();
    bool asked = false;
    // The save chooser is replaced by a lambda that returns an empty path and records whether it
    // was asked. The dump has to stop on the missing table2 before any file is chosen.
    fileDialogs::setSaveChooser([&](const QString&) {
        asked = true;
        return QString();
    });
    uiTest::MessageMark mark;
    // PushButton4 is on the second tab, so that tab is brought to the front before the click.
    window->TabPanel1->setCurrentIndex(1);
    QTest::mouseClick(window->PushButton4, Qt::LeftButton);
    EXPECT_TRUE(mark.added().startsWith("\rOh man!")) << mark.addedUtf8();
    EXPECT_FALSE(asked) << "nothing to save";
}

TYPED_TEST_P(ListWindowBehaviour, MenuOffersOnlyItsOwnItems)
{
    auto* window = TypeParam::filledWindow();
    window->Event_EnableMenuItems();
    // Items of the window's own kind must be present and enabled. Items of other windows must be
    // present but disabled, with no command behind them.
    for (const char* on : {"FileSendDatatoExcel", "FileSendDatatoFile", "About"}) {
        ASSERT_NE(window->menuItem(on), nullptr) << on;
        EXPECT_TRUE(window->menuItem(on)->isEnabled()) << on;
    }
    for (const char* off : {"FileSendAllKWICstoFile", "OperationsGetAllKWICs", "OperationsGetWordCounts"}) {
        ASSERT_NE(window->menuItem(off), nullptr) << off;
        EXPECT_FALSE(window->menuItem(off)->isEnabled()) << off;
        EXPECT_FALSE(window->menuCommand(off)) << "no handler behind " << off;
    }
}

TYPED_TEST_P(ListWindowBehaviour, ListPaintsStripesAndTheSelection)
{
    auto* window = TypeParam::filledWindow();
    const QAbstractItemModel* model = window->lb_1->model();
    const int lastColumn = model->columnCount() - 1;
    // Stripes fall on even rows: rows 0 and 2 carry the colour and row 1 has none. Checking both
    // the first and last column shows the stripe spans the whole row.
    EXPECT_EQ(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(237, 236, 218));
    EXPECT_FALSE(model->index(1, 0).data(Qt::BackgroundRole).value<QColor>().isValid());
    EXPECT_FALSE(model->index(1, lastColumn).data(Qt::BackgroundRole).value<QColor>().isValid());
    EXPECT_EQ(model->index(2, lastColumn).data(Qt::BackgroundRole).value<QColor>(), QColor(237, 236, 218));
    // The inactive Highlight colour is checked so a selection stays visible while the list has no
    // focus.
    EXPECT_EQ(window->lb_1->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(66, 82, 255));
    EXPECT_EQ(window->lb_1->palette().color(QPalette::Active, QPalette::HighlightedText), QColor(255, 255, 255));
    EXPECT_EQ(window->lb_1->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TYPED_TEST_P(ListWindowBehaviour, TwoWindowsKeepTheirOwnDatabases)
{
    auto* first = TypeParam::filledWindow();
    auto* second = TypeParam::filledWindow();
    const QString rows = QString::number(TypeParam::tableRows());
    // After the first window empties its table1, the second must still count tableRows() rows.
    // That is only true if each window has its own database.
    first->ef_sql->setText("delete from table1");
    first->pb_executesql_Action();
    second->ef_sql->setText("select count(*) from table1");
    second->pb_executesql_Action();
    EXPECT_EQ(second->lb_1->cell(0, 0), rows);

    const std::weak_ptr firstDb = first->mydb;
    first->close();
    // Flushing deferred deletes lets a window deleted after close() really go before the weak_ptr
    // is tested.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstDb.expired()) << "the database goes with its window";
    second->pb_executesql_Action();
    EXPECT_EQ(second->lb_1->cell(0, 0), rows);
}

// The keyboard focus order of the form: from the tabs to the list, then
// through the controls of the tab in front.
TYPED_TEST_P(ListWindowBehaviour, TabKeyGoesFromTheTabsToTheListThenToTheTabsControls)
{
    auto* window = TypeParam::filledWindow();
    // Tab keys move focus only inside the active window, so the test waits for activation first.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Records the focus widget before each Tab press, up to `steps` widgets. If no widget has
    // focus it stops early, and the shorter vector then fails the comparison. For example,
    // order(0, 2) expects the tab bar and then lb_1, because the first tab adds no controls of its
    // own.
    const auto order = [&](int tab, std::size_t steps) {
        window->TabPanel1->setCurrentIndex(tab);
        window->TabPanel1->tabBar()->setFocus();
        std::vector<QWidget*> reached;
        while (reached.size() < steps) {
            QWidget* focused = QApplication::focusWidget();
            reached.push_back(focused);
            if (!focused)
                break;
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        return reached;
    };
    QWidget* tabs = window->TabPanel1->tabBar();
    EXPECT_EQ(order(0, 2), (std::vector<QWidget*>{tabs, window->lb_1}));
    EXPECT_EQ(order(1, 8), (std::vector<QWidget*>{tabs, window->lb_1, window->pb_executesql, window->ef_sql,
                                                  window->cb_redirectsqlmeswindow, window->PushButton4,
                                                  window->pb_wnd_clone_field, window->pb_wnd_clone_field1}));
    EXPECT_EQ(order(2, 10), (std::vector<QWidget*>{tabs, window->lb_1, window->PushButton3, window->ef_emailfrom,
                                                   window->ef_emailto, window->ef_emailsubject, window->ef_smtpserver,
                                                   window->cb_smtpauthentication, window->ef_user,
                                                   window->ef_password}));
}

// Every TYPED_TEST_P above must be named here; googletest reports a test that is defined but left
// out.
REGISTER_TYPED_TEST_SUITE_P(ListWindowBehaviour, FailingStatementsReportThemselves,
                            MySqlDumpStopsWithOhManForThereIsNoTable2, MenuOffersOnlyItsOwnItems,
                            ListPaintsStripesAndTheSelection, TwoWindowsKeepTheirOwnDatabases,
                            TabKeyGoesFromTheTabsToTheListThenToTheTabsControls);
