/*
 * Checks the two column operations of cloneField against a fresh results database per test.
 * cloneField copies a source column into a new or same-named column, and cloneAndAlterField also
 * rewrites the copy with a pattern and a replacement. Each answer is one tab-separated string:
 * source and target, then pattern and replacement for the alter. Results are read back through SQL
 * as text, and the RecordingHost shows what the operation wrote or put in a message box, so each
 * test checks both the table and what the user was told.
 */
#include "results/fixture.h"

#include "common/fakehost.h"
#include "core/dbmodule.h"
#include "results/clonefield.h"

#include "common/childdeadline.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The tables the database lists.
std::size_t tableCount(Database& db)
{
    // A failed query yields no result and counts as zero tables.
    const auto tables = dbModule::query(db, "select name from sqlite_master where type = 'table'");
    return tables ? tables->rows.size() : 0;
}

// Renders a query the way the tests compare it: each field is followed by a tab and each row ends
// with a carriage return, heading row first, so a count of four reads count(*), tab, CR, 4, tab,
// CR. Its own host keeps the query's output out of the fixture's host.
std::string table(Database& db, const std::string& sql = "select * from table1")
{
    RecordingHost host;
    return dbModule::execSQLGetString(sql, &db, true, host, Encoding::Utf8);
}

// Each test gets its own database and host, so the outputs a test counts come only from its own
// calls.
struct CloneTest : ::testing::Test {
    std::shared_ptr<Database> db = fixture::resultsDb();
    RecordingHost host;
};

TEST_F(CloneTest, CloneCopiesTheSourceIntoANewLastColumn)
{
    EXPECT_TRUE(cloneField::cloneField(db.get(), "match\tfind", host));
    EXPECT_EQ(db->columnNames("table1").back(), "find");
    // Using is rather than = also counts rows where both values are NULL, and all four fixture
    // rows must match.
    EXPECT_EQ(table(*db, "select count(*) from table1 where find is match"), "count(*)\t\r4\t\r");
    EXPECT_TRUE(host.outputs().empty());
}

TEST_F(CloneTest, ExistingNamesAreNeverOverwritten)
{
    const std::string before = table(*db);
    // The first name is an existing column, the second differs from one only in case, and the
    // third is the row key; each must be refused by both operations.
    for (const char* answer : {"match\tpretext", "match\tPreText", "match\t_rowid"}) {
        host.clear();
        EXPECT_FALSE(cloneField::cloneField(db.get(), answer, host)) << answer;
        EXPECT_FALSE(cloneField::cloneAndAlterField(db.get(), std::string(answer) + "\t(.*)\tx", host)) << answer;
        // Clearing the host each round makes these two outputs those of this answer's two calls.
        EXPECT_EQ(host.outputs().size(), 2u);
        EXPECT_NE(host.outputs()[0].find("already a column"), std::string::npos);
    }
    EXPECT_EQ(table(*db), before);
}

TEST_F(CloneTest, SameNameOrMissingPartsChangeNothing)
{
    const std::string before = table(*db);
    // A target equal to its source is accepted, yet it leaves the table as it was.
    EXPECT_TRUE(cloneField::cloneField(db.get(), "match\tmatch", host));
    EXPECT_FALSE(cloneField::cloneField(db.get(), "match", host));
    EXPECT_FALSE(cloneField::cloneField(db.get(), "match\t", host));
    EXPECT_FALSE(cloneField::cloneAndAlterField(db.get(), "match\tx\t(.*)", host));
    EXPECT_FALSE(cloneField::cloneField(nullptr, "match\tx", host));
    EXPECT_EQ(table(*db), before);
    // Exactly four lines are written across these five calls.
    EXPECT_EQ(host.outputs().size(), 4u);
}

TEST_F(CloneTest, SourceThatIsNoColumnLeavesTheNewColumnEmpty)
{
    // A source name that is no column still makes the target column, with every value NULL.
    EXPECT_TRUE(cloneField::cloneField(db.get(), "nosuch\tcopy", host));
    EXPECT_EQ(table(*db, "select count(*) from table1 where copy is null"), "count(*)\t\r4\t\r");
}

TEST_F(CloneTest, AlterTakesTheFirstGroup)
{
    // textname holds a.txt, a.txt, b.txt and c.txt, and the first group keeps two characters,
    // giving a., a., b. and c.
    EXPECT_TRUE(cloneField::cloneAndAlterField(db.get(), "textname\tshort\t^(..).*\t$1", host));
    EXPECT_EQ(table(*db, "select short from table1"), "short\t\ra.\t\ra.\t\rb.\t\rc.\t\r");
    // Values shorter than the pattern needs stay as copied.
    EXPECT_TRUE(cloneField::cloneAndAlterField(db.get(), "match\tm3\t^(....).+\t$1", host));
    // match holds dog, cat, dog and bird; the pattern needs at least five characters, so none
    // matches and each keeps the copied text.
    EXPECT_EQ(table(*db, "select m3 from table1"), "m3\t\rdog\t\rcat\t\rdog\t\rbird\t\r");
    EXPECT_TRUE(host.messageBoxes().empty());
}

TEST_F(CloneTest, AlterInPlaceStoresTextAndKeepsQuotes)
{
    fixture::exec(*db, "create table t2 as select 1");
    fixture::exec(*db, "update table1 set genre = 12 where _rowid = 1");
    // Rewriting a column into itself stores the result as text, so the integer 12 comes back with
    // typeof text.
    EXPECT_TRUE(cloneField::cloneAndAlterField(db.get(), "genre\tgenre\t(.*)\t$1", host));
    EXPECT_EQ(table(*db, "select typeof(genre), genre from table1 where _rowid = 1"), "typeof(genre)\tgenre\t\rtext\t12\t\r");
    // The pattern o' matched the O' of O'Brien, so matching here ignores case; the quote and SQL
    // in the replacement are stored as plain text, and the count of three tables below shows t2 is
    // still there.
    EXPECT_TRUE(cloneField::cloneAndAlterField(db.get(), "auth'or x\tauth'or x\to'\tx'; drop table t2; --", host));
    EXPECT_EQ(table(*db, "select \"auth'or x\" from table1 where _rowid = 1"),
              "auth'or x\t\rx'; drop table t2; --Brien\t\r");
    EXPECT_EQ(tableCount(*db), 3u);
    // The SQL NULL of row 2 is read as the empty text and written back as it.
    EXPECT_EQ(table(*db, "select quote(\"auth'or x\") from table1 where _rowid = 2"), "quote(\"auth'or x\")\t\r''\t\r");
}

TEST_F(CloneTest, InvalidPatternShowsOneBoxAndChangesNothing)
{
    const std::string before = table(*db);
    // An unclosed group is reported in one message box, and no newcol column is added.
    EXPECT_FALSE(cloneField::cloneAndAlterField(db.get(), "match\tnewcol\t(unclosed\t$1", host));
    EXPECT_EQ(host.messageBoxes().size(), 1u);
    EXPECT_EQ(table(*db), before);
}

// Long values are rewritten as perl rewrites them, or the operation is
// refused naming the engine's limit: never left as they were in silence.
TEST_F(CloneTest, AlterOfLongValuesRewritesThemOrNamesTheLimitAndChangesNothing)
{
    std::string longValue;
    for (int i = 0; i < 10000; ++i)
        longValue += i % 2 ? 'a' : 'b';
    // The value is 10,000 characters alternating b and a, ending with a at index 9999, followed by
    // x!.
    fixture::exec(*db, "update table1 set posttext = '" + longValue + "x!' where _rowid = 1");
    // The answer holds real tab characters. The repeated group keeps its last capture, the final
    // a, so the whole run up to x becomes [a], and the value becomes [a]! of length 4.
    EXPECT_TRUE(cloneField::cloneAndAlterField(db.get(), "posttext	long	(a|b)*x	[$1]", host));
    EXPECT_EQ(table(*db, "select substr(long, 1, 20), length(long) from table1 where _rowid = 1"),
              "substr(long, 1, 20)\tlength(long)\t\r[a]!\t4\t\r");
    EXPECT_TRUE(host.messageBoxes().empty());
    EXPECT_TRUE(host.outputs().empty());

    fixture::exec(*db, "update table1 set posttext = '" + std::string(40, 'a') + "b' where _rowid = 3");
    const std::string before = table(*db);
    // On forty a's followed by a b, (a+)+$ backtracks past the engine's match limit; both a new
    // column and an in-place rewrite must be refused with the table unchanged.
    for (const char* answer : {"posttext\tpost2\t(a+)+$\tx", "posttext\tposttext\t(a+)+$\tx"}) {
        host.clear();
        EXPECT_FALSE(cloneField::cloneAndAlterField(db.get(), answer, host)) << answer;
        ASSERT_EQ(host.messageBoxes().size(), 1u) << answer;
        EXPECT_NE(host.messageBoxes()[0].find("match limit"), std::string::npos) << host.messageBoxes()[0];
        EXPECT_EQ(table(*db), before) << answer;
    }
}

// A value of a million characters without the "x" that "(a|b)*x" needs:
// each start position stays within the engine's limits, but together they
// would hold the window for hours. The rewrite ends naming its limit, and
// neither the copy nor any value is left behind.
TEST(CloneLimits, AlterOfAValueNoPatternCanFinishNamesTheLimitAndChangesNothing)
{
    using namespace std::chrono_literals;
    // The work runs under a 120-second deadline, and an empty answer means it did not end in time.
    const auto answer = testSupport::answerWithin(120s, [] {
        std::shared_ptr<Database> db = fixture::resultsDb();
        // The hex of 500,000 zero bytes is 1,000,000 zero digits, which are turned into a million
        // a's.
        fixture::exec(*db, "update table1 set posttext = replace(hex(zeroblob(500000)), '0', 'a') where _rowid = 2");
        const std::string before = table(*db);
        std::string text;
        for (const char* answer : {"posttext\tlong\t(a|b)*x\t[$1]", "posttext\tposttext\t(a|b)*x\t[$1]"}) {
            RecordingHost host;
            const bool done = cloneField::cloneAndAlterField(db.get(), answer, host);
            // Each answer adds one line saying whether it succeeded and whether the table changed,
            // followed by any message boxes.
            text += std::string(done ? "rewritten" : "refused") + (table(*db) == before ? ", unchanged" : ", changed");
            for (const std::string& box : host.messageBoxes())
                text += "; box: " + box;
            text += "\n";
        }
        return text;
    });
    ASSERT_TRUE(answer) << "Clone and Alter Field did not end";
    const std::string box = "box: The regular expression could not be matched against a text of 1000000 bytes: "
                            "time limit of 10 seconds exceeded";
    EXPECT_EQ(*answer, "refused, unchanged; " + box + "\nrefused, unchanged; " + box + "\n");
}

TEST_F(CloneTest, TableWithoutRowIdGetsTheCopyThenStops)
{
    // table1 is replaced by a table with no _rowid column, so its rows cannot be addressed for the
    // rewrite.
    fixture::exec(*db, "create table t(a); insert into t values ('x'); drop table table1; alter table t rename to table1");
    EXPECT_FALSE(cloneField::cloneAndAlterField(db.get(), "a\tb\t(.)\t[$1]", host));
    // The copied column b remains with its unaltered value, and one output names the column.
    EXPECT_EQ(table(*db), "a\tb\t\rx\tx\t\r");
    ASSERT_EQ(host.outputs().size(), 1u);
    EXPECT_NE(host.outputs()[0].find("Could not rewrite the column b"), std::string::npos);
}

} // namespace
