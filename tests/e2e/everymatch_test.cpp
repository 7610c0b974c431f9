// Every whole item that a search pattern matches is found through the real
// main window: at the file's ends, next to another match, with a "|"
// outside any group, and in files whose lines end in CR LF or CR.
#include "e2e/harness.h"

#include "app/startup.h"
#include "typetoken/ui/th_typetoken.h"
#include "typetoken/ui/wnd_typetoken.h"

namespace {

// Runs searches and type/token counts as a user does; SetUp installs the program's subsystems and
// the type/token command before the base SetUp builds the main window, so the menu items reach
// their real runs and windows.
class EveryMatchEndToEnd : public e2e::Harness {
protected:
    void SetUp() override
    {
        installSubsystems();
        th_typetoken::install();
        e2e::Harness::SetUp();
    }
    void TearDown() override
    {
        e2e::Harness::TearDown();
        // The base TearDown first waits for any run to end, so the type/token windows a test
        // opened are closed only after their runs are over.
        closeWindows<wnd_typetoken>();
    }

    // The search as the user makes it; the rows of table1 in text order.
    std::vector<std::vector<std::string>> searchRows(const std::string& folder, const QString& search)
    {
        // EXPECT rather than ASSERT, since gtest's fatal assertions return only from void
        // functions; a failure is reported and the query still runs.
        EXPECT_TRUE(chooseFolder(folder));
        typeSearch(search);
        wnd_results* results = pressSearchAndWait();
        EXPECT_NE(results, nullptr) << "no results window for " << search.toStdString();
        EXPECT_TRUE(waitForRunsToEnd());
        // Rows in _rowid order, which these tests read as text order; the columns are 0 file, 1
        // pretext, 2 match, 3 posttext.
        return queryResults("select textname, pretext, match, posttext from table1 order by _rowid").rows;
    }
};

// Cell c of every row, in row order; row.at throws std::out_of_range when a row is shorter.
std::vector<std::string> column(const std::vector<std::vector<std::string>>& rows, std::size_t c)
{
    std::vector<std::string> cells;
    for (const auto& row : rows)
        cells.push_back(row.at(c));
    return cells;
}

} // namespace

TEST_F(EveryMatchEndToEnd, ABarOutsideAGroupFindsWholeItemsOnly)
{
    e2e::Corpus corpus;
    corpus.write("pets.txt", "cat the catalog of a hotdog stand\nand a dog and a cat\nbobcat dog\n");
    const auto rows = searchRows(corpus.path(), "cat|dog");
    // Only the whole items "cat" and "dog" match, not "catalog", "hotdog" or "bobcat"; each match
    // cell carries one blank on either side.
    EXPECT_EQ(column(rows, 2), (std::vector<std::string>{" cat ", " dog ", " cat ", " dog "}));
    EXPECT_EQ(rows.at(0).at(1), "") << "the file's first item";
    EXPECT_EQ(rows.at(0).at(3), "the catalog of a hotdog stand and a dog and");
    EXPECT_EQ(rows.at(3).at(1), "a hotdog stand and a dog and a cat bobcat");
    EXPECT_EQ(rows.at(3).at(3), "") << "the file's last item";
}

TEST_F(EveryMatchEndToEnd, EveryItemOfATaggedFileIsARowOfItsOwn)
{
    e2e::Corpus corpus;
    corpus.write("brown.txt",
                 ">>author: anon\nThe^at jury^nn said^vbd\nit^pps did^dod .^.\n\n"
                 "Only^rb a^at relative^jj handful^nn .^.\n");
    corpus.write("second.txt", "one^cd\n");
    const auto rows = searchRows(corpus.path(), "\\w+");
    const std::vector<std::string> items = {"The^at", "jury^nn", "said^vbd", "it^pps", "did^dod", ".^.",
                                            "Only^rb", "a^at",   "relative^jj", "handful^nn", ".^.", "one^cd"};
    // Eleven items from brown.txt and one from second.txt; the ">>" header line and the empty line
    // give none.
    ASSERT_EQ(rows.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(rows[i][2], " " + items[i] + " ") << i;
    // The last file's only item gets no context from brown.txt on either side.
    EXPECT_EQ(rows.back()[0], "second.txt");
    EXPECT_EQ(rows.back()[1], "");
    EXPECT_EQ(rows.back()[3], "");
    // The word count is the same as before: items that keep a letter or digit.
    const RecordSet words = queryResults("select textname, words from table2 order by textname");
    ASSERT_EQ(words.rows.size(), 2u);
    // brown.txt's 11 items less its two ".^." items, which hold no letter or digit, give 9.
    EXPECT_EQ(words.rows[0][1], "9");
    EXPECT_EQ(words.rows[1][1], "1");
}

TEST_F(EveryMatchEndToEnd, CrLfAndCrFilesFindEveryLineFinalWordAndNoHeaderLine)
{
    const std::string lines[] = {">>autor: refranero de la casa", ">>titulo: casa", "en casa del herrero",
                                 "cuchillo de palo y casa", "casa", ">>year: casa", "la casa"};
    for (const char* lineEnd : {"\r\n", "\r"}) {
        // lineEnd[1] is non-zero only for "\r\n".
        SCOPED_TRACE(lineEnd[1] ? "CR LF" : "CR");
        std::string text;
        for (const std::string& line : lines)
            text += line + lineEnd;
        e2e::Corpus corpus;
        corpus.write("refranes.txt", text);

        const auto rows = searchRows(corpus.path(), "casa");
        EXPECT_EQ(column(rows, 2), std::vector<std::string>(4, " casa "));
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0][1], "en");
        // The ">>year: casa" line in the middle is dropped: ten items of posttext span the three
        // body lines that follow.
        EXPECT_EQ(rows[0][3], "del herrero cuchillo de palo y casa casa la casa");
        EXPECT_EQ(rows[3][1], "casa del herrero cuchillo de palo y casa casa la");
        EXPECT_EQ(rows[3][3], "");
        for (const auto& row : rows)
            for (const std::string& cell : row) {
                EXPECT_EQ(cell.find('\r'), std::string::npos) << cell;
                EXPECT_EQ(cell.find(">>"), std::string::npos) << cell;
            }
        // Body lines only: 4 + 5 + 1 + 2 = 12 words.
        EXPECT_EQ(queryResults("select words from table2").rows.at(0).at(0), "12");
        // These two words appear only in header lines, so no row is found.
        EXPECT_TRUE(searchRows(corpus.path(), "refranero").empty());
        EXPECT_TRUE(searchRows(corpus.path(), "titulo").empty());
    }
}

TEST_F(EveryMatchEndToEnd, TypeTokenCountsACrLfAndACrFileAsTheLfFile)
{
    const std::string text = ">>autor: refranero\n>>titulo: la casa\nen casa del herrero,\ncuchillo de palo\n\ncasa";
    e2e::Corpus corpus;
    for (const auto& [name, lineEnd] : {std::pair{"cr.txt", "\r"}, {"crlf.txt", "\r\n"}, {"lf.txt", "\n"}}) {
        std::string file;
        for (char c : text)
            file += c == '\n' ? std::string(lineEnd) : std::string(1, c);
        corpus.write(name, file);
    }
    ASSERT_TRUE(chooseFolder(corpus.path()));
    for (const char* item : {"OperationsGetTypeToken", "OperationsGetTypeTokenFiltered"}) {
        SCOPED_TRACE(item);
        answerInputBoxes(std::string(item).ends_with("Filtered") ? QStringList{"-1", "casa|de|la|refranero|autor:"}
                                                                 : QStringList{"-1"});
        wnd_typetoken* counts = runMenuAndWait<wnd_typetoken>(item);
        ASSERT_NE(counts, nullptr);
        // One row per file, listed as cr.txt, crlf.txt, lf.txt, so row 2 is the LF file.
        ASSERT_EQ(counts->lb_1->rowCount(), 3);
        const int columns = counts->lb_1->columnCount();
        // The last three cells of a row, joined by blanks.
        const auto figures = [&](int row) { return listRow(counts->lb_1, row).mid(columns - 3).join(' ').toStdString(); };
        // Unfiltered: 8 body tokens with "casa" twice give 7 types, 7/8 = 0.875; filtered: casa,
        // de, casa give 2 of 3, since "la" and "refranero" appear only in headers.
        EXPECT_EQ(figures(2), std::string(item).ends_with("Filtered") ? "0.666666666666667 2 3" : "0.875 7 8");
        EXPECT_EQ(figures(0), figures(2)) << "CR";
        EXPECT_EQ(figures(1), figures(2)) << "CR LF";
    }
}
