/*
 * Tests that a ResultPages, loaded from a Database with one SQL statement, keeps the column names
 * and hands back each cell as text by row and column, in any order, from one run of the statement.
 * numbersDb builds a table where every row's word follows from its row number, so each expected
 * value can be computed. tempTables counts the temporary tables in sqlite_temp_master, which shows
 * whether a load's copy of the result exists. A failed load empties the rows but keeps the names
 * of the last good one, and clear or the object's end drops the copy.
 */
#include "core/database.h"
#include "core/resultpages.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>

namespace {

// Row i, counted from 1 by the recursive query, gets _rowid i, word "w" followed by i, and a NULL
// note; for example, rows 3 gives w1, w2 and w3.
std::shared_ptr<Database> numbersDb(int rows)
{
    auto db = Database::open("");
    EXPECT_TRUE(db);
    EXPECT_TRUE(db->exec("create table t(_rowid integer primary key, word, note);"
                         "with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                         + std::to_string(rows) + ") insert into t select i, 'w' || i, null from n"));
    return db;
}

int tempTables(Database& db)
{
    Statement st(db, "select count(*) from sqlite_temp_master where type = 'table'");
    // Gives -1 when the count yields no row, so a failed query is not taken for zero tables.
    return st.step() == Statement::Step::Row ? static_cast<int>(st.integer(0)) : -1;
}

TEST(ResultPagesTest, HoldsTheResultWithItsColumnNames)
{
    auto db = numbersDb(3);
    ResultPages pages;
    // The duplicate alias n is kept as written, and the descending order makes row 0 hold w3 and
    // row 2, column 2 hold w1.
    ASSERT_TRUE(pages.load(db, "select word, note as n, word as n from t order by _rowid desc"));
    EXPECT_EQ(pages.names(), (std::vector<std::string>{"word", "n", "n"}));
    EXPECT_EQ(pages.rows(), 3);
    EXPECT_EQ(pages.value(0, 0), "w3");
    EXPECT_EQ(pages.value(2, 2), "w1");
    EXPECT_EQ(pages.value(0, 1), "") << "NULL reads as the empty text";
    // Rows and columns just outside either end read as empty text rather than failing.
    for (auto [row, column] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 3}})
        EXPECT_EQ(pages.value(row, column), "") << row << "," << column;
}

TEST(ResultPagesTest, BytesComeBackAsStored)
{
    auto db = Database::open("");
    // A text value with a NUL and bytes that are not valid UTF-8, and a blob, must come back byte
    // for byte, length 3 included.
    ASSERT_TRUE(db->exec("create table t(v); insert into t values (cast(x'8E00FF' as text)), (x'C3A9')"));
    ResultPages pages;
    ASSERT_TRUE(pages.load(db, "select v from t"));
    EXPECT_EQ(pages.value(0, 0), std::string("\x8E\0\xFF", 3));
    EXPECT_EQ(pages.value(1, 0), "\xC3\xA9");
}

TEST(ResultPagesTest, AFailedStatementEmptiesTheRowsAndKeepsTheNames)
{
    auto db = numbersDb(4);
    ResultPages pages;
    ASSERT_TRUE(pages.load(db, "select word, note from t"));
    // An unknown column, empty text, a syntax error, and a second statement, even one that follows
    // a comment, must each fail.
    for (const char* bad : {"select nosuch from t", "", "selec * from t", "select * from t; drop table t",
                            "select * from t; -- fine\n select 1"}) {
        EXPECT_FALSE(pages.load(db, bad)) << bad;
        EXPECT_FALSE(pages.error().empty()) << bad << ": the reason is kept";
        EXPECT_EQ(pages.rows(), 0) << bad;
        EXPECT_EQ(pages.names(), (std::vector<std::string>{"word", "note"})) << bad;
    }
    // Table t still has its three columns, so the drop that came after the first statement never
    // ran.
    EXPECT_EQ(db->columnNames("t").size(), 3u) << "a second statement is never run";
    EXPECT_FALSE(pages.load(db, "select nosuch from t"));
    EXPECT_NE(pages.error().find("no such column: nosuch"), std::string::npos) << pages.error();
    EXPECT_FALSE(pages.load(nullptr, "select 1"));
    // Whitespace and a comment after the only statement do not count as a second statement, and a
    // success clears the kept error.
    EXPECT_TRUE(pages.load(db, "select 1 as one;  -- a comment after the only statement\n"));
    EXPECT_EQ(pages.value(0, 0), "1");
    EXPECT_EQ(pages.error(), "");
}

TEST(ResultPagesTest, StatementsThatAreNotPlainQueriesRunOnce)
{
    auto db = numbersDb(4);
    ResultPages pages;
    EXPECT_TRUE(pages.load(db, "update t set note = 'x' where _rowid = 1"));
    EXPECT_TRUE(pages.names().empty());
    EXPECT_EQ(pages.rows(), 0);

    ASSERT_TRUE(pages.load(db, "pragma table_info(t)"));
    EXPECT_EQ(pages.rows(), 3);
    EXPECT_EQ(pages.value(2, 1), "note");

    ASSERT_TRUE(pages.load(db, "insert into t(word) values ('new') returning _rowid, word"));
    EXPECT_EQ(pages.rows(), 1);
    EXPECT_EQ(pages.value(0, 1), "new");
    Statement count(*db, "select count(*) from t where word = 'new'");
    ASSERT_EQ(count.step(), Statement::Step::Row);
    EXPECT_EQ(count.integer(0), 1) << "a statement with RETURNING ran more than once";

    ASSERT_TRUE(pages.load(db, "select note from t where _rowid = 1"));
    EXPECT_EQ(pages.value(0, 0), "x");
}

// A function that counts its calls shows how often the statement ran.
void countingFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    // The user data is the test's counter; handing the argument back unchanged leaves the query's
    // results as they would be without it.
    ++*static_cast<int*>(sqlite3_user_data(context));
    sqlite3_result_value(context, values[0]);
}

TEST(ResultPagesTest, ManyRowsAreReadBackInAnyOrderFromOneRunOfTheStatement)
{
    // Three times the cached pages' worth of rows, plus 17 so the last page is only partly full.
    const int total = ResultPages::kPageRows * static_cast<int>(ResultPages::kCachedPages) * 3 + 17;
    auto db = numbersDb(total);
    int calls = 0;
    ASSERT_EQ(sqlite3_create_function(db->handle(), "counted", 1, SQLITE_UTF8, &calls, countingFunction, nullptr,
                                      nullptr),
              SQLITE_OK);
    ResultPages pages;
    ASSERT_TRUE(pages.load(db, "select counted(word), _rowid from t order by _rowid"));
    ASSERT_EQ(pages.rows(), total);
    EXPECT_EQ(calls, total);

    // Jumps far enough apart that earlier pages are let go and read again.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> anyRow(0, total - 1);
    for (int i = 0; i < 2000; ++i) {
        // Every third read walks back from the last row, and the rest pick rows at random; row r
        // holds "w" followed by r + 1 because _rowid starts at 1.
        const int row = i % 3 == 0 ? total - 1 - i % total : anyRow(random);
        ASSERT_EQ(pages.value(row, 0), "w" + std::to_string(row + 1)) << row;
    }
    EXPECT_EQ(pages.value(total - 1, 1), std::to_string(total));
    EXPECT_EQ(calls, total) << "paging must not run the statement again";
}

TEST(ResultPagesTest, RowsStreamFromAnyStartUntilTheVisitorStops)
{
    auto db = numbersDb(300);
    ResultPages pages;
    ASSERT_TRUE(pages.load(db, "select word from t order by _rowid"));
    std::vector<std::pair<std::int64_t, std::string>> seen;
    // The visitor returns false after its third row, so reading stops at row 252, and readRows
    // still reports success.
    ASSERT_TRUE(pages.readRows(250, [&](std::int64_t row, const std::vector<std::string>& values) {
        seen.emplace_back(row, values.at(0));
        return seen.size() < 3;
    }));
    EXPECT_EQ(seen, (std::vector<std::pair<std::int64_t, std::string>>{{250, "w251"}, {251, "w252"}, {252, "w253"}}));

    std::int64_t count = 0;
    ASSERT_TRUE(pages.readRows(0, [&](std::int64_t, const std::vector<std::string>&) { return ++count, true; }));
    EXPECT_EQ(count, 300);

    pages.clear();
    EXPECT_TRUE(pages.readRows(0, [](std::int64_t, const std::vector<std::string>&) { return true; }))
        << "no rows read successfully";
}

TEST(ResultPagesTest, TheCopyGoesWithTheNextLoadAndWithTheObject)
{
    auto db = numbersDb(10);
    {
        ResultPages pages;
        ASSERT_TRUE(pages.load(db, "select word from t"));
        // One temporary table per load: a second load replaces the first, clear drops it while
        // keeping the names, and destroying the object drops the copy from the last load.
        EXPECT_EQ(tempTables(*db), 1);
        ASSERT_TRUE(pages.load(db, "select note from t"));
        EXPECT_EQ(tempTables(*db), 1);
        pages.clear();
        EXPECT_EQ(tempTables(*db), 0);
        EXPECT_EQ(pages.names(), std::vector<std::string>{"note"});
        ASSERT_TRUE(pages.load(db, "select word from t"));
    }
    EXPECT_EQ(tempTables(*db), 0);
}

} // namespace
