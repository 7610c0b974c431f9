/*
 * Tests RecordSetList as dbModule::DisplayRecordSet fills it: headings and cells, striping, and
 * failures that empty the rows, keep the headings and add a message. It also covers statements
 * without rows, bytes that are not UTF-8, a million-row result, and the selection index. Messages
 * are compared through MessageMark::added.
 */
#include "results_ui/support.h"
#include "core/dbmodule.h"

#include <QItemSelectionModel>
#include <gtest/gtest.h>

namespace {

// The tables the database lists.
std::size_t tableCount(Database& db)
{
    const auto tables = dbModule::query(db, "select name from sqlite_master where type = 'table'");
    return tables ? tables->rows.size() : 0;
}

using resultsUiTest::MessageMark;

// Duplicate aliases keep a heading each, and "order by _rowid desc" puts c.txt first.
TEST(RecordSetListTest, ShowsTheResultWithItsHeadings)
{
    auto db = fixture::resultsDb();
    RecordSetList list;
    ASSERT_TRUE(dbModule::DisplayRecordSet(db, "select textname, match as m, match as m from table1 order by _rowid desc",
                                           &list, false));
    EXPECT_EQ(list.headings(), (QStringList{"textname", "m", "m"}));
    EXPECT_EQ(list.rowCount(), 4);
    EXPECT_EQ(list.cell(0, 0), "c.txt");
    EXPECT_EQ(list.cell(3, 1), "dog");
    // An SQL NULL shows as the empty text.
    ASSERT_TRUE(dbModule::DisplayRecordSet(db, "select \"auth'or x\" from table1", &list, false));
    EXPECT_EQ(list.cell(1, 0), "");
    EXPECT_EQ(list.rawHeadings(), (std::vector<std::string>{"auth'or x"}));
    // Even rows are striped.
    EXPECT_EQ(list.model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(237, 236, 218));
    EXPECT_FALSE(list.model()->index(1, 0).data(Qt::BackgroundRole).isValid());
}

// The first display sets the headings, which every failing case below must leave in place.
TEST(RecordSetListTest, FailuresEmptyTheRowsAndKeepTheHeadings)
{
    auto db = fixture::resultsDb();
    RecordSetList list;
    ASSERT_TRUE(dbModule::DisplayRecordSet(db, "select match, textname from table1", &list, false));
    // The fixed line stays; SQLite's reason follows it.
    struct Case {
        const char* sql;
        const char* reason;
    } cases[] = {
        {"select nosuch from table1", "no such column: nosuch"},
        {"", "no statement to run"},
        {"selec * from table1", "near \"selec\": syntax error"},
        {"select * from table1; drop table table2", "one statement at a time"},
        {"select * from nowhere", "no such table: nowhere"},
    };
    for (const Case& c : cases) {
        MessageMark mark;
        EXPECT_FALSE(dbModule::DisplayRecordSet(db, c.sql, &list, false)) << c.sql;
        EXPECT_EQ(list.rowCount(), 0);
        EXPECT_EQ(list.headings(), (QStringList{"match", "textname"}));
        EXPECT_EQ(mark.added(), QString("\rSQL syntax error (dbModule)\r") + c.reason) << c.sql;
    }
    // Two tables remain, so the drop after the first statement never ran.
    EXPECT_EQ(tableCount(*db), 2u) << "a second statement is never run";
    EXPECT_FALSE(dbModule::DisplayRecordSet(nullptr, "select 1", &list, false));
    // DisplayRecordSet reports a null database as false, while execSQL throws for it.
    EXPECT_THROW(dbModule::execSQL("select 1", nullptr, &list, false), std::runtime_error);
}

TEST(RecordSetListTest, StatementsWithoutRowsAreCarriedOut)
{
    auto db = fixture::resultsDb();
    RecordSetList list;
    EXPECT_TRUE(dbModule::DisplayRecordSet(db, "update table1 set genre = 'x' where _rowid = 1;", &list, false));
    EXPECT_EQ(list.columnCount(), 0);
    EXPECT_TRUE(dbModule::DisplayRecordSet(db, "pragma table_info(table2)", &list, false));
    EXPECT_EQ(list.rowCount(), 4);
    EXPECT_TRUE(dbModule::DisplayRecordSet(db, "select genre from table1 where _rowid = 1", &list, false));
    EXPECT_EQ(list.cell(0, 0), "x");
}

// Across every encoding preference and both convert settings the shown text is the same: valid
// UTF-8 as it is, the other byte as U+FFFD, and rawCell keeps the stored bytes.
TEST(RecordSetListTest, ValuesAreUtf8AndOtherBytesShowAsReplacementCharacters)
{
    // The program's databases hold UTF-8 whatever the corpus encoding; a
    // database from elsewhere may hold other bytes: each shows as U+FFFD,
    // the rest of the value stays, and the value itself is left as it is.
    auto db = Database::open("");
    fixture::exec(*db, "create table t(v); insert into t values ('caf\xC3\xA9');"
                       "insert into t values (cast(x'6361668E2078' as text))");
    RecordSetList list;
    for (const char* code : {"macroman", "ansi", "utf8"}) {
        resultsUiTest::testMain().prefs.str_pm_encoding = code;
        for (bool convert : {true, false}) {
            dbModule::DisplayRecordSet(db, "select v from t", &list, convert);
            EXPECT_EQ(list.cell(0, 0), QString::fromUtf8("caf\xC3\xA9")) << code;
            EXPECT_EQ(list.cell(1, 0), "caf" + QString(QChar(0xFFFD)) + " x") << code;
            EXPECT_EQ(list.rawCell(1, 0), "caf\x8E x");
        }
    }
    resultsUiTest::testMain().prefs.str_pm_encoding = "macroman";
}

TEST(RecordSetListTest, MillionRowsAppearAtOnceAndScrollAnywhere)
{
    auto db = Database::open("");
    // Row r (counted from 0) gets _rowid r+1, so row 999999 holds m1000000 and row 500000 holds
    // context 500001.
    fixture::exec(*db, "create table table1(_rowid integer primary key, match, pretext);"
                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000)"
                       " insert into table1 select i, 'm' || i, 'context ' || i from n");
    RecordSetList list;
    list.resize(600, 400);
    list.show();
    // How fast is for results_bench; here only that it is all there.
    ASSERT_TRUE(dbModule::DisplayRecordSet(db, "select * from table1", &list, false));
    QCoreApplication::processEvents();
    EXPECT_EQ(list.rowCount(), 1000000);
    EXPECT_EQ(list.cell(999999, 1), "m1000000");
    EXPECT_EQ(list.cell(500000, 2), "context 500001");
    list.setSelectedIndex(750000);
    EXPECT_EQ(list.selectedIndex(), 750000);
    std::int64_t seen = 0;
    // Reading from row 999998 visits the last two rows, 999998 and 999999, so seen ends at 2;
    // values[0] is the _rowid, one more than the row index.
    list.readRawRows(999998, [&](std::int64_t row, const std::vector<std::string>& values) {
        EXPECT_EQ(values[0], std::to_string(row + 1));
        ++seen;
        return true;
    });
    EXPECT_EQ(seen, 2);
    // Refilling drops the copy of the last result.
    ASSERT_TRUE(dbModule::DisplayRecordSet(db, "select count(*) from table1", &list, false));
    Statement temp(*db, "select count(*) from sqlite_temp_master");
    ASSERT_EQ(temp.step(), Statement::Step::Row);
    // Only one temp object remains after the refill, so no copy of the million-row result is kept
    // beside the new one.
    EXPECT_EQ(temp.integer(0), 1);
}

// Nothing is selected after filling; selecting rows 2–3 and then row 1 gives 1, the lowest.
TEST(RecordSetListTest, SelectionIndexIsTheLowestSelectedRow)
{
    auto db = fixture::resultsDb();
    RecordSetList list;
    dbModule::DisplayRecordSet(db, "select * from table1", &list, false);
    EXPECT_EQ(list.selectedIndex(), -1);
    list.selectionModel()->select(QItemSelection(list.model()->index(2, 0), list.model()->index(3, 0)),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.selectionModel()->select(list.model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(list.selectedIndex(), 1);
    list.setSelectedIndex(-1);
    EXPECT_EQ(list.selectedIndex(), -1);
}

} // namespace
