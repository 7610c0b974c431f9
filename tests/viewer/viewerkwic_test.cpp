// The viewer's KWIC blocks over a results database the test builds.
#include "resultsdb.h"

#include "common/fakehost.h"
#include "results/rowsource.h"
#include "viewer/viewerkwic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace viewertest;

namespace {

// The database holds five rows, with _rowid 1 to 5 in insert order; m_list mirrors only the first
// three, as the viewer's list would show them.
class ViewerKwic : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = makeResultsDb(m_folder / "results.db", {"genre"},
                                               {{"a.txt", "de", "mi padre", "la casa", {" novel"}},
                                                {"a.txt", "de^P", "mi^POS padre^N", "la^DET casa^N", {" novel"}},
                                                {"b.txt", "de_P", "mi_POS padre_N", "la_DET casa_N", {" poem"}},
                                                {"b.txt", "de^P", "mi^POS\tpadre^N", "^DET la casa", {" poem"}},
                                                // Mac OS Roman, as an older version wrote it.
                                                {"c.txt", "ni\x96o", "y m\x87s", "el caf\x8E", {" poem"}}},
                                               {{"a.txt", 100, {" novel"}}});
        m_db = Database::open(path);
        ASSERT_TRUE(m_db);
        m_list = std::make_unique<TableRowSource>(
            std::vector<std::string>{"_rowid", "textname", "match", "posttext", "pretext", "genre"},
            std::vector<std::vector<std::string>>{{"1", "a.txt", "de", "mi padre", "la casa", " novel"},
                                                  {"2", "a.txt", "de^P", "mi^POS padre^N", "la^DET casa^N", " novel"},
                                                  {"3", "b.txt", "de_P", "mi_POS padre_N", "la_DET casa_N", " poem"}});
    }

    // The separator is written as a pattern, so the default escapes the caret.
    viewer::KwicOptions options(bool strip, std::string separator = "\\^")
    {
        viewer::KwicOptions o;
        o.stripTags = strip;
        o.separator = std::move(separator);
        return o;
    }

    ResultsDbFolder m_folder;
    std::shared_ptr<Database> m_db;
    std::unique_ptr<TableRowSource> m_list;
    // Records the outputs, lines and message boxes the lookup sends, so tests can check what was
    // reported.
    RecordingHost host;
};

TEST_F(ViewerKwic, UnstrippedBlockKeepsThePaddedParts)
{
    viewer::KwicLookup lookup(m_db.get(), options(false), host);
    // Unstripped, each part is padded to a fixed width and followed by two carriage returns.
    // Pretext is padded to 12 characters, the match to 10 after the >> mark, and posttext to 13.
    EXPECT_EQ(lookup.forRow(*m_list, 0),
              "KWIC\rla casa     \r\r>>de        \r\rmi padre     \r\r");
    EXPECT_EQ(lookup.exportForRow(*m_list, 0), "KWIC\rla casa     \r\r>>de        \r\rmi padre     \r\r");
    EXPECT_TRUE(host.lines().empty());
}

TEST_F(ViewerKwic, StrippedBlocksLoseTagsButKeepTheirLines)
{
    viewer::KwicLookup lookup(m_db.get(), options(true), host);
    // Stripped, each part keeps one trailing blank and one carriage return. The export wraps the
    // whole block in one blank on each side, and row 1 loses its caret tags, so it matches row 0.
    const std::string shown = "KWIC\rla casa \r>>de \rmi padre \r";
    const std::string exported = " KWIC\rla casa \r>>de \rmi padre \r ";
    EXPECT_EQ(lookup.forRow(*m_list, 0), shown);
    EXPECT_EQ(lookup.forRow(*m_list, 1), shown);
    EXPECT_EQ(lookup.exportForRow(*m_list, 0), exported);
    EXPECT_EQ(lookup.exportForRow(*m_list, 1), exported);
}

TEST_F(ViewerKwic, ACaretTakesItsRunOfPrintableBytesOnlyUpToABlank)
{
    // A tag standing as a word of its own goes with its blank; a tag that a
    // TAB ends is no tag to this rule, and the word after the TAB stays.
    viewer::KwicLookup lookup(m_db.get(), options(true), host);
    // The id is passed straight to displayBlock, without a list.
    EXPECT_EQ(lookup.displayBlock("4"), "KWIC\r la casa \r>>de \rmi^POS\tpadre \r");
}

TEST_F(ViewerKwic, OnlyCaretTagsLeaveTheShownBlockButTheExportFollowsTheSeparator)
{
    viewer::KwicLookup lookup(m_db.get(), options(true, "_"), host);
    // The shown block removes only caret tags, so the underscore tags stay. The export strips by
    // the separator, here "_".
    EXPECT_EQ(lookup.forRow(*m_list, 2), "KWIC\rla_DET casa_N \r>>de_P \rmi_POS padre_N \r");
    EXPECT_EQ(lookup.exportForRow(*m_list, 2), " KWIC\rla casa \r>>de \rmi padre \r ");
}

TEST_F(ViewerKwic, OlderTextIsReadInItsEncodingAndPaddedByItsCharacters)
{
    viewer::KwicOptions roman = options(false);
    roman.olderText = Encoding::MacRoman;
    viewer::KwicLookup lookup(m_db.get(), roman, host);
    // The widths count characters, not bytes: el café pads to 12 characters like la casa, even
    // though one character takes two bytes in UTF-8.
    EXPECT_EQ(lookup.displayBlock("5"), "KWIC\rel caf\u00E9     \r\r>>ni\u00F1o      \r\ry m\u00E1s        \r\r");
    EXPECT_EQ(lookup.exportText("5"), lookup.displayBlock("5"));
    // UTF-8 stays as it is.
    EXPECT_EQ(lookup.displayBlock("1"), "KWIC\rla casa     \r\r>>de        \r\rmi padre     \r\r");

    viewer::KwicOptions ansi = options(true);
    ansi.olderText = Encoding::WindowsAnsi;
    viewer::KwicLookup windows(m_db.get(), ansi, host);
    // The same stored bytes read as Windows ANSI give other characters, so the chosen encoding
    // alone decides the text.
    EXPECT_EQ(windows.exportText("5"), " KWIC\rel caf\u017D \r>>ni\u2013o \ry m\u2021s \r ");
}

TEST_F(ViewerKwic, KeyColumnsInAnyOrderAmongOthers)
{
    const TableRowSource list({"genre", "posttext", "x", "match", "_rowid", "pretext"},
                              {{" novel", "?", "?", "?", "1", "?"}});
    viewer::KwicLookup lookup(m_db.get(), options(false), host);
    // The columns are found by name, and the block comes from the database by _rowid 1; the list's
    // other values, all "?", are ignored.
    EXPECT_EQ(lookup.forRow(list, 0), "KWIC\rla casa     \r\r>>de        \r\rmi padre     \r\r");
}

TEST_F(ViewerKwic, AMissingKeyColumnRunsNoQuery)
{
    const TableRowSource list({"_rowid", "match", "pretext"}, {{"1", "de", "la casa"}, {"2", "x", "y"}});
    viewer::KwicLookup lookup(m_db.get(), options(false), host);
    EXPECT_EQ(lookup.forRow(list, 0), std::nullopt);
    // The message gives the list's row index from zero, while the record header below counts from
    // one.
    EXPECT_EQ(lookup.exportForRow(list, 0),
              "Need _ROWID, TEXT, PRETEXT, and POSTTEXT fields to complete KWIC at row 0");

    std::string file;
    lookup.exportAllRows(list, [&](const std::string& record) { file += record; });
    // Each exported record is "row: " with the number, a carriage return, the text, then two
    // carriage returns and a newline.
    EXPECT_EQ(file, "row: 1\rNeed _ROWID, TEXT, PRETEXT, and POSTTEXT fields to complete KWIC at row 0\r\r\n"
                    "row: 2\rNeed _ROWID, TEXT, PRETEXT, and POSTTEXT fields to complete KWIC at row 1\r\r\n");
    EXPECT_TRUE(host.lines().empty());
}

TEST_F(ViewerKwic, AnIdWithoutARowGivesEmptyParts)
{
    viewer::KwicLookup lookup(m_db.get(), options(false), host);
    // An unknown id still gives the block's frame with empty, unpadded parts.
    EXPECT_EQ(lookup.displayBlock("999"), "KWIC\r\r>>\r\r");
    // An id is a value, never SQL.
    EXPECT_EQ(lookup.displayBlock("1' or '1'='1"), "KWIC\r\r>>\r\r");
    EXPECT_TRUE(host.lines().empty());
}

TEST_F(ViewerKwic, AFileWithoutTable1ReportsEachFailingPart)
{
    auto empty = Database::open("");
    viewer::KwicLookup lookup(empty.get(), options(false), host);
    EXPECT_EQ(lookup.displayBlock("1"), "KWIC\r\r>>\r\r");
    // Each of the three part queries fails on its own and writes one empty output.
    EXPECT_THAT(host.outputs(), ::testing::ElementsAre("", "", ""));
}

TEST_F(ViewerKwic, AnInvalidSeparatorEmptiesEveryExportTextWithOneMessageBox)
{
    viewer::KwicLookup lookup(m_db.get(), options(true, "a-\\"), host);
    std::string file;
    lookup.exportAllRows(*m_list, [&](const std::string& record) { file += record; });
    // Each record keeps its frame with empty text, and the bad pattern raises one message box for
    // the whole export, not one per row.
    EXPECT_EQ(file, "row: 1\r\r\r\nrow: 2\r\r\r\nrow: 3\r\r\r\n");
    EXPECT_EQ(host.messageBoxes().size(), 1u);
}

TEST_F(ViewerKwic, AllRowsInListOrder)
{
    viewer::KwicLookup lookup(m_db.get(), options(true), host);
    std::vector<std::string> blocks;
    // The callback receives row indices from zero, in list order.
    lookup.forAllRows(*m_list, [&](std::int64_t row, const std::string& text) {
        EXPECT_EQ(row, static_cast<std::int64_t>(blocks.size()));
        blocks.push_back(text);
    });
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0], "KWIC\rla casa \r>>de \rmi padre \r");

    std::string file;
    lookup.exportAllRows(*m_list, [&](const std::string& record) { file += record; });
    const std::string first = "row: 1\r KWIC\rla casa \r>>de \rmi padre \r \r\r\n";
    EXPECT_EQ(file.substr(0, first.size()), first);
}

} // namespace
