// The viewer's report text over a results database the test builds.
#include "resultsdb.h"

#include "common/fakehost.h"
#include "core/dbmodule.h"
#include "viewer/viewerreports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace viewertest;
using ::testing::ElementsAre;

namespace {

// There are four matches over a.txt, b.txt and c.txt, but word counts only for a.txt and b.txt.
// The "odd name" header needs quoting in SQL.
class ViewerReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = makeResultsDb(m_folder / "results.db", {"genre", "odd name"},
                                               {{"a.txt", "de", "x", "y", {"novel", "1"}},
                                                {"a.txt", "la", "x", "y", {"novel", "1"}},
                                                {"b.txt", "de", "x", "y", {"poem", "2"}},
                                                {"c.txt", "de", "x", "y", {"essay", "3"}}},
                                               {{"a.txt", 100, {"novel", "1"}}, {"b.txt", 500, {"poem", "2"}}});
        m_holder.db = Database::open(path);
        ASSERT_TRUE(m_holder.db);
    }

    // Runs every report for the given entries and returns all the outputs the host has collected
    // so far; each test calls it once.
    std::vector<std::string> report(const std::vector<std::string>& entries, viewer::ReportFlags flags = {})
    {
        viewer::getReports(&m_holder, entries, flags, host);
        return host.outputs();
    }

    ResultsDbFolder m_folder;
    class_db m_holder;
    RecordingHost host;
};

TEST_F(ViewerReports, StatementsKeepTheirOwnTextsAndQuoteOnlyNamesThatNeedIt)
{
    // The field named "match" still yields its own group-by statement, listing match twice.
    EXPECT_EQ(viewer::byMatchQuery("genre"),
              "select genre, match, count(match) 'n' from table1 group by genre,match order by genre,match");
    EXPECT_EQ(viewer::byMatchQuery("match"),
              "select match, match, count(match) 'n' from table1 group by match,match order by match,match");
    EXPECT_EQ(viewer::normedQuery("genre"),
              "select table1.genre 'genre', count(table1.match) 'n', tempo_table.words 'words', "
              "round((count(table1.genre)/(tempo_table.words*1.0)*1000),0) 'normed_1000' from table1 left join "
              "tempo_table where (table1.genre=tempo_table.factor) group by table1.genre");
    EXPECT_EQ(viewer::wordsPerValueStatement("genre"),
              "insert into tempo_table select genre 'factor', sum(words) 'words' from table2 group by genre");
    // Names that are no plain identifier, or are keywords, cannot reach outside their quotes.
    EXPECT_EQ(viewer::fieldInStatement("", "a'b\" c"), "table1.\"a'b\"\" c\"");
    EXPECT_EQ(viewer::fieldInStatement("table2", "order"), "table2.\"order\"");
    EXPECT_EQ(viewer::fieldInStatement("table1", "ttt$1"), "table1.\"ttt$1\"");
}

TEST_F(ViewerReports, NothingTickedGivesTheTotalAlone)
{
    // In these tests the first flag adds the SQL line. With the second flag off, the cells are
    // padded: count(match), 12 characters, pads to 17, as does the value 4.
    EXPECT_THAT(report({}, {true, false}),
                ElementsAre("Total matches:", "[SQL: select count(match) from table1]",
                            "count(match)     \r4                \r"));
}

TEST_F(ViewerReports, MatchAndByMatchEntries)
{
    // The blanks around " genre by match " are dropped in its heading. Each entry writes its Query
    // line, its result, an empty line and a dashed line.
    const auto lines = report({"match", " genre by match "}, {false, true});
    EXPECT_THAT(lines, ElementsAre("Total matches:", "count(match)\t\r4\t\r", "Query: match:", "match\tn\t\rde\t3\t\rla\t1\t\r",
                                   "", "-------------------------------------", "Query: genre by match:",
                                   "genre\tmatch\tn\t\ressay\tde\t1\t\rnovel\tde\t1\t\rnovel\tla\t1\t\rpoem\tde\t1\t\r", "",
                                   "-------------------------------------"));
}

TEST_F(ViewerReports, NormedFrequencyPerThousandWordsLeavesTheLastTempoTable)
{
    const auto lines = report({"textname", "genre"}, {true, true});
    // The total gives three lines and each entry five, with the SQL line included: 3 + 2 × 5 = 13.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[3], "Query: textname:");
    EXPECT_EQ(lines[4], "\rSQL: \r" + viewer::normedQuery("textname") + "\r");
    // c.txt has no words row, so it gives no row; a.txt: 2 matches in 100 words.
    EXPECT_EQ(lines[5], "textname\tn\twords\tnormed_1000\t\ra.txt\t2\t100\t20.0\t\rb.txt\t1\t500\t2.0\t\r");
    EXPECT_EQ(lines[8], "Query: genre:");
    EXPECT_EQ(lines[10], "genre\tn\twords\tnormed_1000\t\rnovel\t2\t100\t20.0\t\rpoem\t1\t500\t2.0\t\r");

    const auto tempo = dbModule::query(*m_holder.db, "select factor, words from tempo_table order by factor");
    ASSERT_TRUE(tempo);
    // tempo_table holds the values of the last entry, genre, and is left behind after the report.
    EXPECT_EQ(tempo->rows, (std::vector<std::vector<std::string>>{{"novel", "100"}, {"poem", "500"}}));
}

TEST_F(ViewerReports, NamesThatNeedQuotingStillReportTheirColumn)
{
    const auto lines = report({"odd name", "odd name by match"}, {false, true});
    // The total gives two lines and each entry four: 2 + 2 × 4 = 10.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[3], "odd name\tn\twords\tnormed_1000\t\r1\t2\t100\t20.0\t\r2\t1\t500\t2.0\t\r");
    // The by-match rows come sorted by the odd-named value, then by match.
    EXPECT_EQ(lines[7], "odd name\tmatch\tn\t\r1\tde\t1\t\r1\tla\t1\t\r2\tde\t1\t\r3\tde\t1\t\r");
}

TEST_F(ViewerReports, FailingStatementsWriteAnEmptyLineAndTheReportGoesOn)
{
    // A column only table1 has: tempo_table stays empty, the headings alone.
    // A name that is no column at all: no record set, an empty line.
    const auto lines = report({"nosuch", "nosuch by match", "match"}, {false, true});
    // Each failing entry writes three empty lines in place of its result, keeps its dashed line,
    // and the next entry still runs.
    EXPECT_THAT(lines, ElementsAre("Total matches:", "count(match)\t\r4\t\r", "Query: nosuch:", "", "", "", "-------------------------------------",
                                   "Query: nosuch by match:", "", "", "", "-------------------------------------",
                                   "Query: match:", "match\tn\t\rde\t3\t\rla\t1\t\r", "",
                                   "-------------------------------------"));
}

TEST(ViewerReportsWithoutHolder, SaysTheReportFailed)
{
    RecordingHost host;
    // Without a holder only the total's heading and the failure line come out.
    viewer::getReports(nullptr, {"match"}, {}, host);
    EXPECT_THAT(host.outputs(), ElementsAre("Total matches:", "Problem creating reports"));
}

} // namespace
