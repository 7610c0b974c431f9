/*
 * Tests the text that reports::getReports and getWordCounts write to a recording host, using the
 * results fixture database. Every report starts with a two-line total-matches block. Each ticked
 * entry then adds a "Query:" heading, its result text (padded columns, or tab-separated when
 * options.tabs is set), an empty line and a dash rule. Before each test the ReportsTest fixture
 * loads a fresh fixture database into a class_db holder. Its run helper clears the host first, so
 * each call's outputs stand alone. Other cases cover entry names built from header tags, the
 * normed frequency and its divisor, failures, and word counts.
 */
#include "results/fixture.h"

#include "common/fakehost.h"
#include "core/dbmodule.h"
#include "results/reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tables the database lists.
std::size_t tableCount(Database& db)
{
    // A null query result counts as zero tables, so a failed query and an empty database give the
    // same count.
    const auto tables = dbModule::query(db, "select name from sqlite_master where type = 'table'");
    return tables ? tables->rows.size() : 0;
}

using Lines = std::vector<std::string>;

struct ReportsTest : ::testing::Test {
    RecordingHost host;
    class_db holder;
    void SetUp() override { holder.db = fixture::resultsDb(); }

    Lines run(const Lines& ticked, reports::ReportOptions options = {})
    {
        // The host keeps what it is given until it is cleared, so without this the second run in
        // MatchCountsInPaddedText would return both runs' lines.
        host.clear();
        reports::getReports(&holder, ticked, options, host);
        return host.outputs();
    }
};

// Per the cases, the entries are always "match" and "textname", then each name taken from the
// header in order, then a "by match" form of each in the same order; none of the headers raises a
// message box.
TEST(ReportListTest, EntriesFollowTheHeaderTags)
{
    RecordingHost host;
    const struct {
        std::string header;
        Lines entries;
    } cases[] = {
        {"", {"match", "textname", "textname by match"}},
        {">>genre:", {"match", "textname", "genre", "textname by match", "genre by match"}},
        {">>a: >>b:", {"match", "textname", "a", "b", "textname by match", "a by match", "b by match"}},
        {">>>>deep:: plain", {"match", "textname", "deep:", "plain", "textname by match", "deep: by match", "plain by match"}},
    };
    // Streaming the header names the failing case in the test output.
    for (const auto& c : cases)
        EXPECT_EQ(reports::reportEntryNames(c.header, host), c.entries) << c.header;
    EXPECT_TRUE(host.messageBoxes().empty());
}

TEST_F(ReportsTest, MatchCountsInPaddedText)
{
    // A padded column is as wide as its longest heading or value plus five: "matches" (7) gives
    // 12, "match" (5, longer than "bird") gives 10, "n" gives 6; each row ends with \r.
    const Lines expected = {
        "Total matches:",
        "matches     \r4           \r",
        "Query: match:",
        "match     n     \rbird      1     \rcat       1     \rdog       2     \r",
        "",
        "-------------------------------------",
    };
    EXPECT_EQ(run({"match"}), expected);
    // Same ticks, same text: the normed entries rebuild their working table.
    EXPECT_EQ(run({"match"}), expected);
}

// With nothing ticked only the total block appears, with no dash rule after it.
TEST_F(ReportsTest, NoTicksGiveTheTotalOnly)
{
    EXPECT_EQ(run({}), (Lines{"Total matches:", "matches     \r4           \r"}));
}

// With generateSql on, the total's statement is echoed as a bracketed line, and each entry's
// statement is echoed between \r marks before its result; the ticked name's outer blanks are
// trimmed in the heading.
TEST_F(ReportsTest, EchoAndTabsFormat)
{
    reports::ReportOptions options;
    options.generateSql = true;
    options.tabs = true;
    const Lines lines = run({" textname by match "}, options);
    const Lines expected = {
        "Total matches:",
        "[SQL: select count(*) 'matches' from table1]",
        "matches\t\r4\t\r",
        "Query: textname by match:",
        "\rSQL: \r" + reports::fieldByMatchQuery("textname") + "\r",
        "textname\tmatch\tn\t\ra.txt\tcat\t1\t\ra.txt\tdog\t1\t\rb.txt\tdog\t1\t\rc.txt\tbird\t1\t\r",
        "",
        "-------------------------------------",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(ReportsTest, NormedFrequencyPerFieldValue)
{
    reports::ReportOptions options;
    options.tabs = true;
    Lines lines = run({"textname", "genre"}, options);
    // Ten lines: two for the total plus four for each of the two entries.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[3], "textname\tn\twords\tnormed_1000\t\r"
                        "a.txt\t2\t100\t20.0\t\rb.txt\t1\t50\t20.0\t\rc.txt\t1\t20\t50.0\t\r");
    // A file without the header has the text NULL and is counted under it.
    EXPECT_EQ(lines[7], "genre\tn\twords\tnormed_1000\t\r"
                        "NULL\t1\t20\t50.0\t\rfiction\t1\t50\t20.0\t\rnews\t2\t100\t20.0\t\r");

    // The divisor's text becomes part of the column name, normed_100.
    options.divisor = "100";
    lines = run({"textname"}, options);
    EXPECT_EQ(lines[3].substr(0, lines[3].find('\r')), "textname\tn\twords\tnormed_100\t");
    // The last working table stays in the database.
    EXPECT_EQ(dbModule::execSQLGetString("select * from tempo_table order by factor", holder.db.get(), true, host,
                                         Encoding::Utf8),
              "factor\twords\t\ra.txt\t100\t\rb.txt\t50\t\rc.txt\t20\t\r");
}

// "0" is accepted and makes every normed value 0.0. Text that is not a plain number replaces that
// entry's result with one message line, and the next entry still runs.
TEST_F(ReportsTest, DivisorMustBeANumber)
{
    reports::ReportOptions options;
    options.tabs = true;
    options.divisor = "0";
    Lines lines = run({"textname"}, options);
    EXPECT_EQ(lines[3], "textname\tn\twords\tnormed_0\t\ra.txt\t2\t100\t0.0\t\rb.txt\t1\t50\t0.0\t\rc.txt\t1\t20\t0.0\t\r");

    // "10 0" is refused too, so an inner blank does not pass as a number.
    for (const std::string bad : {"x", "", "1000); drop table table1; --", "10 0"}) {
        options.divisor = bad;
        lines = run({"textname", "match"}, options);
        // Ten lines: the total (2), the refused entry's heading, message, blank and rule (4), then
        // the full match entry (4).
        ASSERT_EQ(lines.size(), 10u) << bad;
        EXPECT_EQ(lines[3], "The norming multiplier \"" + bad + "\" is not a number.");
        EXPECT_EQ(lines[4], "");
        EXPECT_EQ(lines[5], "-------------------------------------");
        EXPECT_EQ(lines[6], "Query: match:") << "the report goes on with the next entry";
    }
    // Three tables are table1, table2 and the tempo_table left by the first run, so no text from
    // the divisor ran as SQL.
    EXPECT_EQ(tableCount(*holder.db), 3u) << "nothing dropped";
}

// The quote and the blank in the column name must survive quoting. The cat row holds an empty
// text, which shows as an empty cell, unlike NULL. O'Brien's normed value is 1/100*1000 = 10.0.
TEST_F(ReportsTest, HeaderNamesWithQuotesAndBlanks)
{
    reports::ReportOptions options;
    options.tabs = true;
    const Lines lines = run({"auth'or x by match", "auth'or x"}, options);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[3], "auth'or x\tmatch\tn\t\r\tcat\t1\t\rNULL\tbird\t1\t\rO'Brien\tdog\t1\t\rSmith\tdog\t1\t\r");
    EXPECT_EQ(lines[7], "auth'or x\tn\twords\tnormed_1000\t\rNULL\t1\t20\t50.0\t\rO'Brien\t1\t100\t10.0\t\r"
                        "Smith\t1\t50\t20.0\t\r");
}

// In SQLite a double-quoted name that matches no column can be read as a string literal; that
// would put every row under the text "nosuch", and the expected lines show no such rows.
TEST_F(ReportsTest, FieldThatIsNoColumnFailsInsteadOfCountingItsName)
{
    reports::ReportOptions options;
    options.tabs = true;
    const Lines lines = run({"nosuch", "nosuch by match"}, options);
    // Each failing statement writes an empty line and gives an empty result.
    const Lines expected = {"Total matches:", "matches\t\r4\t\r",
                            "Query: nosuch:", "", "", "", "-------------------------------------",
                            "Query: nosuch by match:", "", "", "", "-------------------------------------"};
    EXPECT_EQ(lines, expected);
}

// A null holder stops the report after the total heading with one message; a holder without a
// connection still walks every entry, writing an error line for each failing step.
TEST_F(ReportsTest, WithoutHolderOrConnection)
{
    host.clear();
    reports::getReports(nullptr, {"match"}, {}, host);
    EXPECT_EQ(host.outputs(), (Lines{"Total matches:", "Problem creating reports"}));

    class_db empty;
    host.clear();
    reports::getReports(&empty, {"textname"}, {}, host);
    EXPECT_EQ(host.outputs(), (Lines{"Total matches:", "Error producing SQL result", "", "Query: textname:",
                                     "Error creating temporary table", "Error producing SQL result", "", "",
                                     "-------------------------------------"}));
}

// With both flags true the statement is echoed and the text is tab-separated; with both false
// there is no echo line, so only two lines come back.
TEST_F(ReportsTest, WordCounts)
{
    host.clear();
    reports::getWordCounts(&holder, true, true, host);
    EXPECT_EQ(host.outputs(),
              (Lines{"Word counts:", "[SQL: select * from table2]",
                     "textname\twords\tgenre\tauth'or x\t\ra.txt\t100\tnews\tO'Brien\t\rb.txt\t50\tfiction\tSmith\t\r"
                     "c.txt\t20\tNULL\tNULL\t\r"}));
    host.clear();
    reports::getWordCounts(&holder, false, false, host);
    ASSERT_EQ(host.outputs().size(), 2u);
    // Padding here follows the longest value: "genre" (5) is widened by "fiction" (7) to 12, and
    // "auth'or x" (9) outgrows "O'Brien" to 14.
    EXPECT_EQ(host.outputs()[1].substr(0, host.outputs()[1].find('\r')), "textname     words     genre       auth'or x     ");
}

// With no rows the count is 0 and the match entry shows its heading row alone.
TEST_F(ReportsTest, EmptyTable)
{
    fixture::exec(*holder.db, "delete from table1");
    const Lines lines = run({"match"});
    EXPECT_EQ(lines[1], "matches     \r0           \r");
    EXPECT_EQ(lines[3], "match     n     \r");
}

} // namespace
