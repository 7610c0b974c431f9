// The type/token results window over an in-memory table1 as a run leaves it.
#include "support.h"
#include "common/titlebar.h"

#include "common/listwindowbehaviour.h"

#include "core/database.h"
#include "core/ui/filedialogs.h"
#include "core/ui/recordsetlist.h"
#include "settings/ui/fielddialogs.h"
#include "typetoken/typetokensql.h"
#include "typetoken/ui/wnd_typetoken.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace typetokenUiTest;

namespace {

// These two header columns go into the table and the final query alike, so they decide the column
// order that kRunHeadings and the SQL field text expect.
const std::vector<std::string> kHeaders{"author", "year"};

// Builds table1 as a run leaves it for kHeaders and fills three rows: one with counts and header
// values, one whose headers are the text NULL, and one with zero counts and a UTF-8 author.
std::shared_ptr<Database> typeTokenDatabase()
{
    auto db = Database::open("");
    db->exec(typetokenSql::createTable(kHeaders));
    // Header values keep their leading blank as stored. The third author's bytes are the ones that
    // ListShowsHeaderColumnsFirstAndUtf8Values reads back as UTF-8.
    db->exec("insert into table1 (textname, type_token, unique_words, total_words, author, year) values "
             "('a.txt', '0.8', '4', '5', ' ana', ' 1999'), ('b.txt', '1', '2', '2', 'NULL', 'NULL'), "
             "('c.txt', '0.00', '0', '0', ' m\xC3\xA1s', 'NULL')");
    return db;
}

// A window as the run leaves it: holder, SQL field and list, shown.
wnd_typetoken* filledWindow()
{
    // The final query for the same headers goes into the window's SQL field, which is why
    // FormOpensOnTheReportingTab finds the header columns ahead of the count columns there.
    return filledListWindow<wnd_typetoken>(typeTokenDatabase(), typetokenSql::finalQuery(kHeaders));
}

// The column order of finalQuery(kHeaders): the headers first, then the four columns the run
// always writes.
const QStringList kRunHeadings{"author", "year", "textname", "type_token", "unique_words", "total_words"};

// Feeds the typed ListWindowBehaviour suite at the end of the file; tableRows must match the three
// rows inserted by typeTokenDatabase.
struct TypeTokenTraits {
    using Window = wnd_typetoken;
    static Window* filledWindow() { return ::filledWindow(); }
    static QStringList runHeadings() { return kRunHeadings; }
    static int tableRows() { return 3; }
};

// Fills in the field dialog that comes up next and presses OK.
void answerFieldDialog(const QString& source, const QString& name, QStringList* offered,
                       const QString& pattern = {}, const QString& replacement = {})
{
    // The handler runs later, when the dialog opens, so it captures copies of the strings and of
    // the pointer; the list behind offered must outlive the action that opens the dialog.
    onNextModal([=](QWidget* modal) {
        // One generic lambda serves both dialog types, since each has pm_columns, ef_columnname
        // and PushButton1. It records every column offered, in order, before choosing the source.
        auto fill = [&](auto* dialog) {
            for (int i = 0; i < dialog->pm_columns->count(); ++i)
                *offered << dialog->pm_columns->itemText(i);
            dialog->pm_columns->setCurrentText(source);
            dialog->ef_columnname->setText(name);
            return dialog->PushButton1;
        };
        QPushButton* ok = nullptr;
        // The clone dialog only takes a source and a new name; the add-field dialog also takes the
        // pattern and replacement, which are empty by default.
        if (auto* clone = qobject_cast<wnd_clone_field*>(modal)) {
            ok = fill(clone);
        } else if (auto* alter = qobject_cast<wnd_add_field*>(modal)) {
            ok = fill(alter);
            alter->ef_target->setText(pattern);
            alter->ef_replacement->setText(replacement);
        }
        // Any other modal is closed unanswered, so the action that opened it can return.
        if (ok)
            ok->click();
        else
            modal->close();
    });
}

TEST(TypeTokenWindow, FormOpensOnTheReportingTab)
{
    wnd_typetoken* window = filledWindow();
    EXPECT_TRUE(uiTest::titleBarIsEmpty(window)) << uiTest::titleBarText(window).toStdString();
    // The sizes and positions below are fixed values; the resize at the end of the test checks
    // that none of them follow the window.
    EXPECT_EQ(window->centralWidget()->size(), QSize(1002, 716));
    EXPECT_EQ(window->TabPanel1->count(), 3);
    EXPECT_EQ(window->TabPanel1->tabText(0), "Reporting");
    EXPECT_EQ(window->TabPanel1->tabText(1), "SQL");
    EXPECT_EQ(window->TabPanel1->tabText(2), "Email output");
    EXPECT_EQ(window->TabPanel1->currentIndex(), 0);
    EXPECT_EQ(window->TabPanel1->geometry(), QRect(9, 6, 984, 124));

    EXPECT_TRUE(window->cb_generatesql->isVisible());
    EXPECT_EQ(window->cb_generatesql->text(), "Generate SQL with report");
    EXPECT_EQ(window->cb_generatesql->geometry(), QRect(171, 68, 204, 20));
    EXPECT_EQ(window->cb_generatetabs->text(), "Report in tab format");
    EXPECT_EQ(window->cb_generatetabs->geometry(), QRect(171, 92, 204, 20));
    EXPECT_FALSE(window->cb_generatesql->isChecked());
    // The count label must agree with the list, and the list holds the three table rows.
    EXPECT_EQ(window->st_lbcount->text(), QString::number(window->lb_1->rowCount())) << "the rows the list holds";
    EXPECT_EQ(window->st_lbcount->text(), "3");
    EXPECT_FALSE(window->ef_sql->isVisible());
    EXPECT_FALSE(window->PushButton3->isVisible());
    EXPECT_EQ(window->lb_1->geometry(), QRect(9, 142, 984, 554));
    // This field sits under the 716-pixel central widget, so it is out of view.
    EXPECT_GT(window->ef_excelapplescript->y(), 716) << "below the bottom edge";

    // Switching tabs shows the SQL controls and hides the reporting check box.
    window->TabPanel1->setCurrentIndex(1);
    for (QWidget* control : std::initializer_list<QWidget*>{window->ef_sql, window->pb_executesql,
                                                             window->cb_redirectsqlmeswindow, window->PushButton4,
                                                             window->pb_wnd_clone_field, window->pb_wnd_clone_field1})
        EXPECT_TRUE(control->isVisible()) << control->metaObject()->className();
    EXPECT_FALSE(window->cb_generatesql->isVisible());
    // The expected text is finalQuery(kHeaders), with author and year ahead of textname.
    EXPECT_EQ(window->ef_sql->text(),
              "select author, year, textname, type_token, unique_words, total_words from table1")
        << "the run's final query, not the field's first text";

    window->TabPanel1->setCurrentIndex(2);
    EXPECT_TRUE(window->PushButton3->isVisible());
    EXPECT_EQ(window->ef_emailsubject->text(), "Regex Output Log");
    EXPECT_TRUE(window->ef_emailfrom->text().isEmpty());
    EXPECT_TRUE(window->ef_emailto->text().isEmpty());
    EXPECT_TRUE(window->ef_user->text().isEmpty());
    EXPECT_TRUE(window->ef_password->text().isEmpty());
    EXPECT_EQ(window->ef_password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(window->st_emailupdate->text().isEmpty());

    // Resizing moves and sizes nothing.
    window->resize(600, 400);
    // The list keeps the same rectangle it had before the resize.
    EXPECT_EQ(window->lb_1->geometry(), QRect(9, 142, 984, 554));
}

TEST(TypeTokenWindow, ListShowsHeaderColumnsFirstAndUtf8Values)
{
    wnd_typetoken* window = filledWindow();
    // The headings follow kRunHeadings, so textname sits at index 2 and the first author at index
    // 0.
    EXPECT_EQ(window->lb_1->headings(), kRunHeadings);
    ASSERT_EQ(window->lb_1->rowCount(), 3);
    EXPECT_EQ(window->lb_1->cell(0, 2), "a.txt");
    EXPECT_EQ(window->lb_1->cell(0, 3), "0.8");
    // The second row's author is the four-letter text NULL, not an SQL null.
    EXPECT_EQ(window->lb_1->cell(1, 0), "NULL");
    // The run stored the word in UTF-8; the list shows it under any setting.
    EXPECT_EQ(window->lb_1->cell(2, 0), QString::fromUtf8(" m\xC3\xA1s"));
}

TEST(TypeTokenWindow, ExecuteSqlIntoTheListOrTheMessageWindow)
{
    wnd_typetoken* window = filledWindow();
    window->TabPanel1->setCurrentIndex(1);
    // Only a.txt has unique_words '4', so the list is replaced by a single row whose total_words
    // is 5.
    window->ef_sql->setText("select textname, total_words from table1 where unique_words = '4'");
    QTest::mouseClick(window->pb_executesql, Qt::LeftButton);
    EXPECT_EQ(window->lb_1->headings(), QStringList({"textname", "total_words"}));
    ASSERT_EQ(window->lb_1->rowCount(), 1);
    EXPECT_EQ(window->lb_1->cell(0, 1), "5");

    // MessageMark collects only the message text added after it is created.
    MessageMark mark;
    window->cb_redirectsqlmeswindow->setChecked(true);
    window->ef_sql->setText("select textname, type_token from table1 where year = ' 1999'");
    QTest::mouseClick(window->pb_executesql, Qt::LeftButton);
    // In this output each cell is padded to its heading's length plus five: textname to 13
    // characters and type_token to 15. Every line starts with a carriage return.
    EXPECT_EQ(mark.added(), "\r[SQL: select textname, type_token from table1 where year = ' 1999']"
                            "\rtextname     type_token     \ra.txt        0.8            \r");
    // The redirected query leaves the one row from the previous query in the list.
    EXPECT_EQ(window->lb_1->rowCount(), 1) << "the list stays as it was";
}

TEST(TypeTokenWindow, CloneFieldCopiesAColumnAndShowsAllOfTable1)
{
    wnd_typetoken* window = filledWindow();
    QStringList offered;
    answerFieldDialog("type_token", "ratio", &offered);
    window->pb_wnd_clone_field_Action();
    // The dialog offers the list's shown headings, in the same order.
    EXPECT_EQ(offered, kRunHeadings) << "the list's headings as shown, without _rowid";
    // After a clone the list shows all of table1 in table order, with _rowid first and the new
    // column last. This makes the copied type_token column index 2 and ratio index 7.
    EXPECT_EQ(window->lb_1->headings(), QStringList({"_rowid", "textname", "type_token", "unique_words",
                                                     "total_words", "author", "year", "ratio"}));
    ASSERT_EQ(window->lb_1->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(window->lb_1->cell(r, 7), window->lb_1->cell(r, 2));

    // The same name for both changes nothing and still shows all of table1.
    window->ef_sql->setText("select textname from table1");
    // Narrows the list to one column first, so the later check proves the list goes back to all of
    // table1.
    window->pb_executesql_Action();
    QStringList again;
    answerFieldDialog("textname", "textname", &again);
    window->pb_wnd_clone_field_Action();
    // All eight columns come back even though the source and the new name are the same.
    EXPECT_EQ(window->lb_1->columnCount(), 8);
    EXPECT_EQ(window->lb_1->cell(0, 1), "a.txt");
}

TEST(TypeTokenWindow, CloneAndAlterFieldRewritesInPlace)
{
    wnd_typetoken* window = filledWindow();
    QStringList offered;
    // The pattern (.*) with $1 writes each value back unchanged, and textname keeps its place at
    // index 1.
    answerFieldDialog("textname", "textname", &offered, "(.*)", "$1");
    window->pb_wnd_clone_field1_Action();
    ASSERT_EQ(window->lb_1->headings().value(1), "textname");
    EXPECT_EQ(window->lb_1->cell(0, 1), "a.txt") << "the default rewrite keeps every value";

    // Removing a trailing .txt turns a.txt into a and c.txt into c.
    answerFieldDialog("textname", "textname", &offered, "\\.txt$", "");
    window->pb_wnd_clone_field1_Action();
    EXPECT_EQ(window->lb_1->cell(0, 1), "a");
    EXPECT_EQ(window->lb_1->cell(2, 1), "c");
}

TEST(TypeTokenWindow, SendAllDataToFileWritesTheListAsShown)
{
    wnd_typetoken* window = filledWindow();
    // The condition _rowid < 3 keeps only the a.txt and b.txt rows.
    window->ef_sql->setText("select textname, unique_words, total_words from table1 where _rowid < 3");
    window->pb_executesql_Action();
    const std::string path = (std::filesystem::temp_directory_path() / "typetoken-data.txt").string();
    // Whatever path the helper writes to, its result is the plain name search_data.txt.
    EXPECT_EQ(sendAllDataToFile(window, path), "search_data.txt");
    // The headings come first. Every cell, the last one included, ends with a TAB, and each line
    // ends with a newline.
    EXPECT_EQ(readFile(path), "textname\tunique_words\ttotal_words\t\na.txt\t4\t5\t\nb.txt\t2\t2\t\n");
    std::filesystem::remove(path);

    // Cancelled: no file, one empty line.
    fileDialogs::setSaveChooser([](const QString&) { return QString(); });
    MessageMark mark;
    window->menuItem("FileSendDatatoFile")->trigger();
    // The menu action adds only a bare carriage return to the message window.
    EXPECT_EQ(mark.added(), "\r");
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace

// Runs the shared list-window checks against this window through TypeTokenTraits.
INSTANTIATE_TYPED_TEST_SUITE_P(TypeToken, ListWindowBehaviour, TypeTokenTraits);
