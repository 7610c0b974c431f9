// The viewer's reports, free SQL and word counts on the opened file.
#include "viewer_ui/support.h"

#include "core/dbmodule.h"
#include "core/ui/recordsetlist.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using namespace viewerUiTest;

TEST(ViewerReportsWindow, GetReportsWritesTheTickedEntriesAndLeavesTempoTableInTheFile)
{
    viewertest::ResultsDbFolder folder;
    const std::string path = searchDatabase(folder);
    wnd_results_from_file* w = openViewer(path);
    // Index 1 of the report list is textname and index 7 is "genre by match".
    w->setReportEntryTicked(1, true); // textname: normed per 1000 words
    w->setReportEntryTicked(7, true); // genre by match
    w->cb_generatetabs->setChecked(true);

    MessageMark mark;
    w->PushButton2->click();
    // Total matches comes first even though no entry for it was ticked. normed_1000 is n per words
    // times 1000: a.txt has 2 in 200 words, 10.0; b.txt has 1 in 50, 20.0.
    EXPECT_EQ(mark.added(), "\rTotal matches:\rcount(match)\t\r3\t\r"
                            "\rQuery: textname:\rtextname\tn\twords\tnormed_1000\t\ra.txt\t2\t200\t10.0\t\rb.txt\t1\t50\t20.0\t\r"
                            "\r\r-------------------------------------"
                            "\rQuery: genre by match:\rgenre\tmatch\tn\t\rnovel\tde\t1\t\rnovel\tde^P\t1\t\rpoem\ten\t1\t\r"
                            "\r\r-------------------------------------");

    // A second connection reads tempo_table, which the report left in the file, one row for each
    // text.
    auto other = Database::open(path);
    const auto tempo = dbModule::query(*other, "select factor, words from tempo_table order by factor");
    ASSERT_TRUE(tempo);
    EXPECT_EQ(tempo->rows.size(), 2u);
}

TEST(ViewerReportsWindow, ExecuteSqlIntoTheListOrAsPaddedTextToTheMessageWindow)
{
    viewertest::ResultsDbFolder folder;
    wnd_results_from_file* w = openViewer(searchDatabase(folder));

    // The default statement names columns a search does not write.
    MessageMark failed;
    w->PushButton1->click();
    EXPECT_EQ(failed.added(), "\rSQL syntax error (dbModule)\rno such column: text");
    EXPECT_EQ(w->lb_1->rowCount(), 0);

    // A statement that works replaces the list's columns and rows.
    w->ef_sql->setText("select _rowid, match from table1 where _rowid < 3");
    w->PushButton1->click();
    EXPECT_EQ(w->lb_1->headings(), QStringList({"_rowid", "match"}));
    EXPECT_EQ(w->lb_1->rowCount(), 2);

    // Redirected output is padded even with "Report in tab format" on.
    w->cb_redirectsqlmeswindow->setChecked(true);
    w->cb_generatetabs->setChecked(true);
    w->ef_sql->setText("select match from table1 where _rowid = 3");
    MessageMark redirected;
    w->PushButton1->click();
    // Each value is padded to its width plus 5: "match" and "en" both become 10 characters.
    EXPECT_EQ(redirected.added(), "\r[SQL: select match from table1 where _rowid = 3]\rmatch     \ren        \r");
    // Redirected output leaves the list as it was.
    EXPECT_EQ(w->lb_1->rowCount(), 2);
}

TEST(ViewerReportsWindow, GetWordCountsListsTable2)
{
    viewertest::ResultsDbFolder folder;
    wnd_results_from_file* w = openViewer(searchDatabase(folder));
    // With generatesql on, the statement used is printed before the result.
    w->cb_generatesql->setChecked(true);
    w->cb_generatetabs->setChecked(true);
    MessageMark mark;
    EXPECT_TRUE(w->menuCommand("OperationsGetWordCounts"));
    EXPECT_EQ(mark.added(), "\rWord counts:\r[SQL: select * from table2]"
                            "\rtextname\twords\tgenre\tyear\t\ra.txt\t200\tnovel\t1900\t\rb.txt\t50\tpoem\t1950\t\r");

    // Without table2: the heading and an empty result.
    const std::string bare = viewertest::makeResultsDb(folder / "bare.db", {}, {}, {}, false);
    wnd_results_from_file* v = openViewer(bare);
    MessageMark empty;
    v->menuCommand("OperationsGetWordCounts");
    EXPECT_EQ(empty.added(), "\rWord counts:\r\r");
}

} // namespace
