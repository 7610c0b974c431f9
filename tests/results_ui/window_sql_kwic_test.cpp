/*
 * Tests of the results window's SQL field, KWIC lookups and report commands, each on a window
 * freshly filled from the results database. A query runs either into the list or, with redirection
 * ticked, into the message window, and errors go to one or the other the same way. A click on a
 * row shows that row's KWIC in the KWIC field, a double click also writes it to the message
 * window, and Get All KWICs walks every row. The fixture's clickRow clicks the cell's centre in
 * the list's viewport, as a user would, so the selection handlers run as they do in use.
 */
#include "results_ui/support.h"

#include "core/ui/filedialogs.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace resultsUiTest;

struct WindowTest : ::testing::Test {
    std::shared_ptr<Database> db = fixture::resultsDb();
    wnd_results* w = nullptr;
    void SetUp() override { w = filledWindow(db); }
    void TearDown() override { fileDialogs::setSaveChooser(nullptr); }

    // A click on a row as the user makes it.
    void clickRow(int row)
    {
        // Column 1, the first after _rowid, of the wanted row.
        const QModelIndex index = w->lb_1->model()->index(row, 1);
        const QRect cell = w->lb_1->visualRect(index);
        QTest::mouseClick(w->lb_1->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

TEST_F(WindowTest, FilledBySearchRun)
{
    // The filled list shows four rows, table1's columns plus the joined table2 fields.
    EXPECT_EQ(w->st_lbcount->text(), "4");
    EXPECT_EQ(w->lb_1->headings(), (QStringList{"_rowid", "textname", "match", "posttext", "pretext", "genre", "auth'or x"}));
    EXPECT_EQ(w->ef_tagfield_separator->text(), "\\^");
    EXPECT_EQ(w->ef_kwic->text(), "") << "filling the list starts no lookup";
}

TEST_F(WindowTest, ExecuteSqlIntoTheListOrTheMessageWindow)
{
    w->setSQLField("select textname, words from table2 where words > 30");
    w->pb_executesql_Action();
    EXPECT_EQ(w->lb_1->headings(), (QStringList{"textname", "words"}));
    EXPECT_EQ(w->lb_1->rowCount(), 2);
    EXPECT_EQ(w->st_lbcount->text(), "4") << "the count label stays";

    w->cb_redirectsqlmeswindow->setChecked(true);
    w->setSQLField("select words from table2 where words < 60");
    MessageMark mark;
    w->executeSQLField();
    // Into the message window each value is padded to ten characters: words plus five blanks, 50
    // plus eight.
    EXPECT_EQ(mark.added(), "\r[SQL: select words from table2 where words < 60]\rwords     \r50        \r20        \r");
    EXPECT_EQ(w->lb_1->rowCount(), 2) << "the list is left alone";

    w->setSQLField("selct nonsense");
    MessageMark failed;
    w->executeSQLField();
    // A query that fails into the message window writes only its heading line and an empty line.
    EXPECT_EQ(failed.added(), "\r[SQL: selct nonsense]\r\r");

    w->cb_redirectsqlmeswindow->setChecked(false);
    MessageMark intoList;
    w->executeSQLField();
    // Into the list, the error is reported and the list is emptied while the previous headings
    // stay.
    EXPECT_EQ(intoList.added(), "\rSQL syntax error (dbModule)\rnear \"selct\": syntax error");
    EXPECT_EQ(w->lb_1->rowCount(), 0);
    EXPECT_EQ(w->lb_1->headings(), (QStringList{"textname", "words"}));

    w->mydb.reset();
    MessageMark noHolder;
    w->executeSQLField();
    // With no database held, the command writes ERR111 to the message window.
    EXPECT_EQ(noHolder.added(), "\rError processing SQL field contens (ERR111).");
}

TEST_F(WindowTest, ClickShowsTheRowsKwic)
{
    clickRow(0);
    EXPECT_EQ(w->i_lb_row, 0);
    EXPECT_EQ(w->ef_kwic->text(), "\rKWIC\rthe^DT big^JJ\r>>dog\rran^VBD off^RP\r");
    EXPECT_EQ(w->lb_1->selectedIndex(), 0);

    testMain().prefs.bool_cb_kwiksnotags = true;
    // Clicking row 0 again adds no block; clicking row 2 adds a second, written without tags and
    // framed by blanks because the pref is now set.
    clickRow(0);
    clickRow(2);
    EXPECT_TRUE(w->ef_kwic->text().endsWith("\r KWIC\ra\r>>dog\rbarked\r "));
    EXPECT_EQ(w->ef_kwic->text().count("KWIC"), 2) << "re-clicking the selected row changes nothing";

    // A clearing of the selection looks up row -1.
    testMain().prefs.bool_cb_kwiksnotags = false;
    w->lb_1->selectionModel()->clearSelection();
    // With the pref off again, the lookup for row -1 ends in an ERR112 line.
    EXPECT_TRUE(w->ef_kwic->text().endsWith("(ERR112). (ROW = -1\r"));
    EXPECT_EQ(w->lb_1->selectedIndex(), -1);
}

TEST_F(WindowTest, KwicOfAFilteredListIsThatOfTheRowShown)
{
    // Descending by _rowid, row 0 of the list is the dog of _rowid 3, so its KWIC is a dog barked,
    // not the first row's.
    w->setSQLField("select match, _rowid from table1 where match = 'dog' order by _rowid desc");
    w->executeSQLField();
    clickRow(0);
    EXPECT_EQ(w->ef_kwic->text(), "\rKWIC\ra\r>>dog\rbarked\r");
    EXPECT_EQ(w->lb_1->rowCount(), 2);
    EXPECT_EQ(w->lb_1->selectedIndex(), 0);
}

TEST_F(WindowTest, DoubleClickAlsoWritesToTheMessageWindow)
{
    clickRow(1);
    MessageMark mark;
    const QRect cell = w->lb_1->visualRect(w->lb_1->model()->index(1, 1));
    // The double click writes the block to the message window even though redirection is unticked,
    // and the KWIC field gains a second block beside the one the single click put there.
    QTest::mouseDClick(w->lb_1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(mark.added(), "\rKWIC\rthe\r>>cat\rsat\r");
    EXPECT_FALSE(w->cb_redirectkwictooutput->isChecked());
    EXPECT_EQ(w->ef_kwic->text().count("KWIC"), 2);
}

TEST_F(WindowTest, GetAllKwicsAndTheExport)
{
    w->cb_redirectkwictooutput->setChecked(true);
    MessageMark mark;
    w->menuCommand("OperationsGetAllKWICs");
    const QString blocks = "\rKWIC\rthe^DT big^JJ\r>>dog\rran^VBD off^RP\r\rKWIC\rthe\r>>cat\rsat\r"
                           "\rKWIC\ra\r>>dog\rbarked\r\rKWIC\r\r>>bird\rflew\r";
    EXPECT_EQ(w->ef_kwic->text(), blocks);
    EXPECT_EQ(mark.added(), blocks);
    // Walking every row leaves the last, row 3, selected.
    EXPECT_EQ(w->lb_1->selectedIndex(), 3);

    fixture::TempDir dir;
    fileDialogs::setSaveChooser([&](const QString& suggested) {
        EXPECT_EQ(suggested, "kwics.txt");
        return QString::fromStdString(dir.file("kwics.txt"));
    });
    MessageMark quiet;
    w->menuCommand("FileSendAllKWICstoFile");
    // Each row's block is preceded by row: and its number, and followed by two carriage returns
    // and a newline.
    EXPECT_EQ(fixture::readFile(dir.file("kwics.txt")),
              "row: 1\rKWIC\rthe^DT big^JJ\r>>dog\rran^VBD off^RP\r\r\r\n"
              "row: 2\rKWIC\rthe\r>>cat\rsat\r\r\r\n"
              "row: 3\rKWIC\ra\r>>dog\rbarked\r\r\r\n"
              "row: 4\rKWIC\r\r>>bird\rflew\r\r\r\n");
    EXPECT_EQ(quiet.added(), "") << "the export writes nothing to the message window";

    expectKwicExportRefusesReadOnlyFile(w, dir.file("readonly.txt"));

    // A cancelled save ends in the error message.
    fileDialogs::setSaveChooser([](const QString&) { return QString(); });
    MessageMark cancelled;
    w->menuCommand("FileSendAllKWICstoFile");
    EXPECT_EQ(cancelled.added(), "\rError writing KWICs to file");

    // A query that selects nothing leaves an empty list; Get All KWICs then leaves the field as it
    // was.
    w->setSQLField("select * from table1 where 0");
    w->executeSQLField();
    const QString before = w->ef_kwic->text();
    w->menuCommand("OperationsGetAllKWICs");
    EXPECT_EQ(w->ef_kwic->text(), before) << "an empty list shows nothing";
}

TEST_F(WindowTest, GetReportsWritesTheReportText)
{
    // Row 0 is the match entry; tabs make the report's columns tab-separated.
    w->setReportEntryTicked(0, true); // match
    w->cb_generatetabs->setChecked(true);
    MessageMark mark;
    QTest::mouseClick(w->PushButton2, Qt::LeftButton);
    // The report gives the total, then each match with its count sorted by match, and ends with a
    // dashed line.
    EXPECT_EQ(mark.added(), "\rTotal matches:\rmatches\t\r4\t\r\rQuery: match:\r"
                            "match\tn\t\rbird\t1\t\rcat\t1\t\rdog\t2\t\r\r\r-------------------------------------");
    MessageMark words;
    w->menuCommand("OperationsGetWordCounts");
    EXPECT_TRUE(words.added().startsWith("\rWord counts:\rtextname\twords\tgenre\tauth'or x\t\ra.txt\t100"));
}

} // namespace
