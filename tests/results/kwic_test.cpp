#include "results/fixture.h"

#include "common/fakehost.h"
#include "results/kwic.h"
#include "results/rowsource.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Lines = std::vector<std::string>;

// The list as the search run leaves it: _rowid first, then the context.
TableRowSource runList(Database& db)
{
    std::vector<std::vector<std::string>> rows;
    Statement st(db, "select _rowid, textname, match, posttext, pretext from table1");
    while (st.step() == Statement::Step::Row)
        rows.push_back({st.text(0), st.text(1), st.text(2), st.text(3), st.text(4)});
    return TableRowSource({"_rowid", "textname", "match", "posttext", "pretext"}, rows);
}

TEST(KwicTextTest, BlockFailureAndExportRecord)
{
    EXPECT_EQ(kwic::block("the big", "dog", "ran off"), "KWIC\rthe big\r>>dog\rran off\r");
    EXPECT_EQ(kwic::block("", "dog", ""), "KWIC\r\r>>dog\r\r");
    EXPECT_EQ(kwic::failureText(-1), "Need _ROWID, TEXT, PRETEXT, and POSTTEXT fields to complete KWIC. (ERR112). (ROW = -1\r");
    EXPECT_EQ(kwic::exportRecord(1, "KWIC\ra\r>>b\rc\r"), "row: 1\rKWIC\ra\r>>b\rc\r\r\r\n");
    EXPECT_EQ(kwic::blockValue("  two\rlines  \t"), "twolines");
}

TEST(KwicTextTest, TagStrippingKeepsLinesAndUntaggedWords)
{
    const struct {
        std::string separator;
        std::string block;
        std::string stripped;
    } cases[] = {
        {"\\^", "KWIC\rthe^DT big^JJ\r>>dog^NN\rran^VBD off^RP\r", " KWIC\rthe big\r>>dog\rran off\r "},
        // Untagged words stay whole, multiple blanks become one.
        {"\\^", "KWIC\rthe  big^JJ\r>>dog\rran off^RP\r", " KWIC\rthe big\r>>dog\rran off\r "},
        {"\\^", "KWIC\r\r>>dog^NN^X\r\r", " KWIC\r\r>>dog\r\r "},
        {"_", "KWIC\rthe_DT cat_NN\r>>sat_VBD\ron_IN\r", " KWIC\rthe cat\r>>sat\ron\r "},
        {"/", "KWIC\ra/DT\r>>b\rc/X d\r", " KWIC\ra\r>>b\rc d\r "},
    };
    for (const auto& c : cases) {
        auto made = kwic::TagStripper::make(c.separator);
        ASSERT_TRUE(std::holds_alternative<kwic::TagStripper>(made)) << std::get<std::string>(made);
        EXPECT_EQ(std::get<kwic::TagStripper>(made).strip(c.block), c.stripped) << c.block;
    }
    EXPECT_TRUE(std::holds_alternative<std::string>(kwic::TagStripper::make("")));
}

// The byte tables must strip exactly as the pattern does, for any text and
// any plain separator (ranges, escapes, a leading caret or hyphen, bytes
// outside ASCII); separators that are more than a plain set keep the pattern.
TEST(KwicTextTest, ByteTablesStripAsThePatternDoes)
{
    const std::string separators[] = {"\\^", "_", "/", "^", "-", "a-c", "\\-", "\\\\", "^_", "._", "\\^_", "-x", "\xE9",
                                      "^-a"};
    const std::string alphabet = std::string(" \r\n\t") + "aBc^_-/\\x.\xE9z";
    std::mt19937 rng(7);
    for (const std::string& separator : separators) {
        auto fast = kwic::TagStripper::make(separator);
        auto slow = kwic::TagStripper::make(separator, false);
        ASSERT_TRUE(std::holds_alternative<kwic::TagStripper>(fast)) << separator;
        const auto& f = std::get<kwic::TagStripper>(fast);
        const auto& s = std::get<kwic::TagStripper>(slow);
        EXPECT_TRUE(f.usesByteTables()) << separator;
        EXPECT_FALSE(s.usesByteTables());
        for (int round = 0; round < 3000; ++round) {
            std::string text;
            const std::size_t length = rng() % 24;
            for (std::size_t i = 0; i < length; ++i)
                text += alphabet[rng() % alphabet.size()];
            ASSERT_EQ(f.strip(text), s.strip(text)) << "separator " << separator << ", text [" << text << "]";
        }
    }
    for (const char* patterned : {"\\d", "[:alpha:]", "\\x5E", "a]"}) {
        auto made = kwic::TagStripper::make(patterned);
        if (auto* stripper = std::get_if<kwic::TagStripper>(&made)) {
            EXPECT_FALSE(stripper->usesByteTables()) << patterned;
        }
    }
}

TEST(KwicBuilderTest, RowsFoundByTheListsRowId)
{
    auto db = fixture::resultsDb();
    RecordingHost host;
    kwic::Builder builder(db.get(), {}, host);
    const TableRowSource list = runList(*db);
    EXPECT_EQ(builder.forRow(list, 0), "KWIC\rthe^DT big^JJ\r>>dog\rran^VBD off^RP\r");
    EXPECT_EQ(builder.forRow(list, 3), "KWIC\r\r>>bird\rflew\r");
    EXPECT_EQ(builder.forRow(list, -1), kwic::failureText(-1));
    EXPECT_EQ(builder.forRow(list, 4), kwic::failureText(4));

    // A filtered list that carries _rowid shows the KWIC of the row clicked.
    const TableRowSource filtered({"match", "_rowid"}, {{"dog", "3"}});
    EXPECT_EQ(builder.forRow(filtered, 0), "KWIC\ra\r>>dog\rbarked\r");
    // A list without _rowid stands for table1: its row r is table1's row r.
    const TableRowSource noId({"match"}, {{"x"}, {"y"}, {"z"}, {"w"}, {"v"}});
    EXPECT_EQ(builder.forRow(noId, 1), "KWIC\rthe\r>>cat\rsat\r");
    EXPECT_EQ(builder.forRow(noId, 4), kwic::failureText(4));
    EXPECT_TRUE(host.outputs().empty());
}

TEST(KwicBuilderTest, AllRowsEqualOneByOne)
{
    auto db = fixture::resultsDb();
    RecordingHost host;
    for (bool strip : {false, true}) {
        kwic::Builder builder(db.get(), {strip, "\\^"}, host);
        for (const TableRowSource& list : {runList(*db), TableRowSource({"m"}, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}})}) {
            Lines one, all;
            for (std::int64_t r = 0; r < list.rowCount(); ++r)
                one.push_back(builder.forRow(list, r));
            EXPECT_TRUE(builder.forAllRows(list, [&](std::int64_t, const std::string& text) { all.push_back(text); }));
            EXPECT_EQ(all, one);
        }
    }
    EXPECT_TRUE(host.messageBoxes().empty());
}

// A run over every row reads table1 in one scan beside the list where it
// can; whatever order and ids the list has, and whether or not _rowid is
// table1's key, each block must be the one a single lookup gives.
TEST(KwicBuilderTest, AllRowsOfAnyListEqualOneByOne)
{
    const std::vector<std::vector<std::string>> idLists[] = {
        {{"1"}, {"2"}, {"3"}, {"4"}},                // the run's own order
        {{"4"}, {"3"}, {"2"}, {"1"}},                // backwards
        {{"2"}, {"4"}, {"9"}, {"10"}, {"12"}},       // gaps, a row past the end
        {{"1"}, {"1"}, {"3"}, {"2"}, {"4"}, {"4"}},  // repeats, one step back
        {{"01"}, {"2.0"}, {" 3"}, {"+4"}, {"-1"}},   // other spellings of the ids
        {{""}, {"x"}, {"99999999999999999999"}, {"3"}}, // no number, too long
    };
    const char* table1s[] = {
        nullptr, // the run's table, _rowid its integer key
        "create table t(_rowid, textname, match, posttext, pretext); "
        "insert into t select _rowid, textname, match, posttext, pretext from table1; "
        "insert into t values (2, 'b', 'again', 'x', 'y'); drop table table1; alter table t rename to table1",
    };
    for (const char* table1 : table1s) {
        auto db = fixture::resultsDb();
        fixture::exec(*db, "insert into table1(_rowid, textname, match, posttext, pretext) values "
                           "(9, 'x', ' gap ', 'after\rtext', ' before ')");
        if (table1)
            fixture::exec(*db, table1);
        RecordingHost host;
        for (bool strip : {false, true}) {
            kwic::Builder builder(db.get(), {strip, "\\^"}, host);
            for (const auto& ids : idLists) {
                const TableRowSource list({"match", "_rowid"}, [&] {
                    std::vector<std::vector<std::string>> rows;
                    for (const auto& id : ids)
                        rows.push_back({"m", id[0]});
                    return rows;
                }());
                Lines one, all;
                for (std::int64_t r = 0; r < list.rowCount(); ++r)
                    one.push_back(builder.forRow(list, r));
                EXPECT_TRUE(builder.forAllRows(list, [&](std::int64_t, const std::string& text) { all.push_back(text); }));
                EXPECT_EQ(all, one) << (table1 ? "plain column" : "key") << ", first id '" << ids[0][0] << "'";
            }
        }
        EXPECT_TRUE(host.outputs().empty());
    }
}

TEST(KwicBuilderTest, ValuesAreTrimmedAndQuotesHarmless)
{
    auto db = fixture::resultsDb();
    fixture::exec(*db, "insert into table1(_rowid, textname, match, posttext, pretext) values "
                       "(9, 'x', 'it''s', '  after\rtext  ', ' before '), (10, 'y', NULL, NULL, NULL)");
    RecordingHost host;
    kwic::Builder builder(db.get(), {}, host);
    const TableRowSource list({"_rowid"}, {{"9"}, {"10"}, {"1' or '1'='1"}});
    EXPECT_EQ(builder.forRow(list, 0), "KWIC\rbefore\r>>it's\raftertext\r");
    EXPECT_EQ(builder.forRow(list, 1), "KWIC\r\r>>\r\r");
    EXPECT_EQ(builder.forRow(list, 2), "KWIC\r\r>>\r\r") << "the id is bound, never part of the statement";
}

TEST(KwicBuilderTest, MissingColumnsAndInvalidSeparator)
{
    auto db = fixture::resultsDb();
    fixture::exec(*db, "create table t(x); drop table table1; alter table t rename to table1");
    RecordingHost host;
    {
        kwic::Builder builder(db.get(), {}, host);
        // Each failing value query writes an empty line; the block is still built.
        EXPECT_EQ(builder.forRow(TableRowSource({"_rowid"}, {{"1"}}), 0), "KWIC\r\r>>\r\r");
        EXPECT_EQ(host.outputs(), (Lines{"", "", ""}));
    }
    host.clear();
    auto fresh = fixture::resultsDb();
    kwic::Builder builder(fresh.get(), {true, ""}, host);
    const TableRowSource list = runList(*fresh);
    Lines all;
    builder.forAllRows(list, [&](std::int64_t, const std::string& text) { all.push_back(text); });
    EXPECT_EQ(all, Lines(4, ""));
    EXPECT_EQ(host.messageBoxes().size(), 1u) << "one message box for the whole run";
}

} // namespace
