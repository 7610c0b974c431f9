// The concordance results window over an in-memory table1 as a run leaves it.
#include "support.h"
#include "common/titlebar.h"

#include "common/listwindowbehaviour.h"
#include "common/scratchfolder.h"

#include "concord/concordrun.h"
#include "concord/ui/wnd_concord.h"
#include "core/database.h"
#include "core/ui/filedialogs.h"
#include "core/ui/recordsetlist.h"
#include "settings/ui/fielddialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace concordUiTest;

namespace {

// table1 in the shape a run leaves it: counts stored as text, the string NULL where a file had no
// header value, and one token stored as UTF-8 bytes. Grouped by token the totals are casa 2+1=3
// and one each for the other two tokens.
std::shared_ptr<Database> concordDatabase()
{
    auto db = Database::open("");
    db->exec("create table table1 (_rowid INTEGER PRIMARY KEY, textname, token, n, author VarChar)");
    db->exec("insert into table1 (textname, token, n, author) values ('a.txt', 'casa', '2', ' ana'), "
             "('b.txt', 'casa', '1', 'NULL'), ('b.txt', 'perro', '1', 'NULL'), ('b.txt', 'm\xC3\xA1s', '1', 'NULL')");
    return db;
}

// A window as the run leaves it: holder, SQL field and list, shown.
wnd_concord* filledWindow()
{
    return filledListWindow<wnd_concord>(concordDatabase(), concord::kFinalQuery);
}

// ConcordTraits feeds the shared ListWindowBehaviour suite: the headings the run's query gives and
// the four rows of table1.
struct ConcordTraits {
    using Window = wnd_concord;
    static Window* filledWindow() { return ::filledWindow(); }
    static QStringList runHeadings() { return {"token", "count"}; }
    static int tableRows() { return 4; }
};

TEST(ConcordWindow, FormOpensOnTheReportingTab)
{
    wnd_concord* window = filledWindow();
    EXPECT_TRUE(uiTest::titleBarIsEmpty(window)) << uiTest::titleBarText(window).toStdString();
    // Three tabs; the list count label shows on the Reporting tab, while the SQL field and button
    // show only on the SQL tab.
    EXPECT_EQ(window->TabPanel1->count(), 3);
    EXPECT_EQ(window->TabPanel1->tabText(0), "Reporting");
    EXPECT_EQ(window->TabPanel1->tabText(1), "SQL");
    EXPECT_EQ(window->TabPanel1->tabText(2), "Email output");
    EXPECT_EQ(window->TabPanel1->currentIndex(), 0);
    EXPECT_TRUE(window->st_lbcount->isVisible());
    EXPECT_EQ(window->st_lbcount->text(), QString::number(window->lb_1->rowCount())) << "the rows the list holds";
    EXPECT_NE(window->lb_1->rowCount(), 0);
    EXPECT_FALSE(window->ef_sql->isVisible());
    EXPECT_FALSE(window->pb_executesql->isVisible());
    // The list keeps a fixed position and size in the form.
    EXPECT_EQ(window->lb_1->geometry(), QRect(9, 142, 984, 554));

    window->TabPanel1->setCurrentIndex(1);
    EXPECT_TRUE(window->ef_sql->isVisible());
    EXPECT_TRUE(window->PushButton4->isVisible());
    EXPECT_EQ(window->ef_sql->text().toStdString(), concord::kFinalQuery);
    EXPECT_FALSE(window->st_lbcount->isVisible());
}

TEST(ConcordWindow, ListShowsTotalsLargestFirstAndUtf8Words)
{
    wnd_concord* window = filledWindow();
    EXPECT_EQ(window->lb_1->headings(), QStringList({"token", "count"}));
    // Four table1 rows give three list rows because the two casa rows are summed into one.
    ASSERT_EQ(window->lb_1->rowCount(), 3);
    EXPECT_EQ(window->lb_1->cell(0, 0), "casa");
    EXPECT_EQ(window->lb_1->cell(0, 1), "3");
    // The run stored the word in UTF-8; the list shows it under any setting.
    bool found = false;
    // The UTF-8 token shares the count 1 with perro, so every row is searched rather than a fixed
    // position.
    for (int r = 0; r < 3; ++r)
        found = found || window->lb_1->cell(r, 0) == QString::fromUtf8("m\xC3\xA1s");
    EXPECT_TRUE(found);
}

TEST(ConcordWindow, ExecuteSqlIntoTheListOrTheMessageWindow)
{
    wnd_concord* window = filledWindow();
    window->TabPanel1->setCurrentIndex(1);
    window->ef_sql->setText("select * from table1");
    {
        MessageMark mark;
        // Return in the SQL field executes nothing: the headings stay those of the run's query and
        // no message is added.
        QTest::keyClick(window->ef_sql, Qt::Key_Return);
        EXPECT_EQ(window->lb_1->headings(), QStringList({"token", "count"})) << "Return runs nothing";
        EXPECT_EQ(mark.addedUtf8(), "");
    }
    window->TabPanel1->setCurrentIndex(0);

    window->ef_sql->setText("select token, n from table1 where textname = 'b.txt' order by token");
    // The action runs even while its button's tab is hidden; b.txt has three rows in table1.
    window->pb_executesql_Action();
    EXPECT_EQ(window->lb_1->headings(), QStringList({"token", "n"}));
    EXPECT_EQ(window->lb_1->rowCount(), 3);

    MessageMark mark;
    // With redirection on, the result goes to the message window as the query, the padded heading
    // and each padded value, and the list keeps the three rows of the previous query.
    window->cb_redirectsqlmeswindow->setChecked(true);
    window->ef_sql->setText("select token from table1 where n = '2'");
    EXPECT_FALSE(window->pb_executesql->isVisible()) << "the SQL controls wait for their tab";
    window->TabPanel1->setCurrentIndex(1);
    // A mouse click needs the button visible, so the SQL tab is selected first.
    QTest::mouseClick(window->pb_executesql, Qt::LeftButton);
    EXPECT_EQ(mark.addedUtf8(), "\r[SQL: select token from table1 where n = '2']\rtoken     \rcasa      \r");
    EXPECT_EQ(window->lb_1->rowCount(), 3) << "the list stays as it was";
}

TEST(ConcordWindow, SendAllDataToFileWritesTheListAsShown)
{
    wnd_concord* window = filledWindow();
    const std::string path = (std::filesystem::temp_directory_path() / "concord-data.txt").string();
    EXPECT_EQ(sendAllDataToFile(window, path), "search_data.txt");
    const std::string text = testSupport::readFile(path);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "token\tcount\t\n");
    // Four lines: the tab-terminated heading line and one line for each of the three list rows.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    std::filesystem::remove(path);
}

TEST(ConcordWindow, CloneToolsOfferTheListHeadingsAndShowAllOfTable1)
{
    struct Case {
        bool alter;
        const char* source;
        const char* name;
        const char* firstValue; // of the new column in row 0 ("" for NULL)
    };
    // Two cases clone and one alters; count is a list heading but no column of table1.
    const Case cases[] = {
        {false, "token", "copy", "casa"},
        {false, "count", "copy", ""}, // count is no column of table1: the new column stays empty
        {true, "token", "copy", "casa"}, // the dialog's own pattern (.*) and replacement $1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.alter ? "alter " : "clone ") + c.source);
        wnd_concord* window = filledWindow();
        QStringList offered;
        // The handler records what the dialog's combo box offers, picks the source column, names
        // the new one and confirms; any other dialog is closed unanswered.
        onNextModal([&](QWidget* modal) {
            QComboBox* columns = modal->findChild<QComboBox*>();
            for (int i = 0; i < columns->count(); ++i)
                offered << columns->itemText(i);
            columns->setCurrentText(c.source);
            if (auto* d = qobject_cast<wnd_clone_field*>(modal)) {
                d->ef_columnname->setText(c.name);
                d->PushButton1->click();
            } else if (auto* d = qobject_cast<wnd_add_field*>(modal)) {
                d->ef_columnname->setText(c.name);
                d->PushButton1->click();
            } else {
                modal->close();
            }
        });
        MessageMark mark;
        if (c.alter)
            window->pb_wnd_clone_field1_Action();
        else
            window->pb_wnd_clone_field_Action();
        // The dialog offers the list's headings, not table1's columns.
        EXPECT_EQ(offered, QStringList({"token", "count"}));
        // After the clone the list shows every column of table1, the new one last, over all four
        // rows.
        EXPECT_EQ(window->lb_1->headings(), QStringList({"_rowid", "textname", "token", "n", "author", c.name}));
        ASSERT_EQ(window->lb_1->rowCount(), 4);
        EXPECT_EQ(window->lb_1->cell(0, 5), c.firstValue);
        EXPECT_EQ(mark.addedUtf8(), "") << "a clone reports nothing";
        // Each case closes its window so the next case starts from a fresh one.
        window->close();
    }
}

} // namespace

// Runs the shared list-window suite against the concordance window through ConcordTraits.
INSTANTIATE_TYPED_TEST_SUITE_P(Concord, ListWindowBehaviour, ConcordTraits);
