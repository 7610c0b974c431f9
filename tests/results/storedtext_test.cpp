// A window over a database of an older version (or of another program),
// whose text is in a corpus encoding: its tab file, report text and dump
// are UTF-8 throughout, while a database the program wrote passes
// untouched.
#include "results/fixture.h"

#include "common/fakehost.h"
#include "core/dbmodule.h"
#include "results/exports.h"
#include "results/reports.h"
#include "results/rowsource.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace {

// Writes one table three ways. With an encoding given, values that are not valid UTF-8 are read in
// that encoding and valid UTF-8 is kept. Without one, the bytes pass unchanged. Each row ends with
// a tab and a newline.
TEST(OlderTextTabFileTest, TextThatIsNotUtf8IsReadInItsEncodingAndUtf8StaysAsItIs)
{
    // The last row has one value of each kind.
    const TableRowSource table({"g\x8Enero", "v"}, {{"caf\x8E", "x"}, {"caf\xC3\xA9", "ni\xC3\xB1os"}, {"caf\xC3\xA9", "\x96"}});
    fixture::TempDir dir;
    std::string error;
    ASSERT_TRUE(exports::writeTabFile(dir.file("roman.txt"), table, &error, Encoding::MacRoman)) << error;
    EXPECT_EQ(fixture::readFile(dir.file("roman.txt")),
              "g\u00E9nero\tv\t\ncaf\u00E9\tx\t\ncaf\u00E9\tni\u00F1os\t\ncaf\u00E9\t\u00F1\t\n");
    // The same byte gives a different character under WindowsAnsi than under MacRoman, as the
    // expected text shows.
    ASSERT_TRUE(exports::writeTabFile(dir.file("ansi.txt"), table, &error, Encoding::WindowsAnsi)) << error;
    EXPECT_EQ(fixture::readFile(dir.file("ansi.txt")),
              "g\u017Dnero\tv\t\ncaf\u017D\tx\t\ncaf\u00E9\tni\u00F1os\t\ncaf\u00E9\t\u2013\t\n");
    // A database the program wrote: the bytes as they are.
    ASSERT_TRUE(exports::writeTabFile(dir.file("stored.txt"), table, &error)) << error;
    EXPECT_EQ(fixture::readFile(dir.file("stored.txt")),
              "g\x8Enero\tv\t\ncaf\x8E\tx\t\ncaf\xC3\xA9\tni\xC3\xB1os\t\ncaf\xC3\xA9\t\x96\t\n");

    // The hand-over data file must match the tab file written with the same encoding. Both
    // hand-over files lie outside dir, so they are removed by hand.
    const auto files = exports::writeHandOverFiles(table, "XYZ", &error, Encoding::MacRoman);
    ASSERT_TRUE(files) << error;
    EXPECT_EQ(fixture::readFile(files->dataPath), fixture::readFile(dir.file("roman.txt")));
    std::remove(files->dataPath.c_str());
    std::remove(files->scriptPath.c_str());
}

// Each test gets a fresh fixture database with a column whose name is not UTF-8, and the cat row
// is given values that are not UTF-8.
class OlderDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = fixture::resultsDb();
        fixture::exec(*m_db, "alter table table1 add column \"g\x8Enero\"");
        fixture::exec(*m_db, "update table1 set pretext = 'caf\x8E', \"g\x8Enero\" = 'ni\x96os' where match = 'cat'");
    }
    std::shared_ptr<Database> m_db;
    RecordingHost host;
};

// Padding counts characters shown, not bytes: the six-character heading pads to 11 although it
// takes seven bytes in UTF-8, and the bird row, whose two values are NULL, is 12 + 11 blanks.
TEST_F(OlderDatabaseTest, ReportTextReadsOlderTextAndPadsByTheCharactersShown)
{
    const std::string sql = "select pretext, \"g\x8Enero\" from table1 where match = 'cat' or match = 'bird'";
    EXPECT_EQ(reports::resultText(sql, m_db.get(), false, host, Encoding::MacRoman),
              "pretext     g\u00E9nero     \r"
              "caf\u00E9        ni\u00F1os      \r"
                  + std::string(12 + 11, ' ') + "\r");
    EXPECT_EQ(reports::resultText(sql, m_db.get(), true, host, Encoding::MacRoman),
              "pretext\tg\u00E9nero\t\rcaf\u00E9\tni\u00F1os\t\r\t\t\r");
    // A database the program wrote: the text as it is stored.
    EXPECT_EQ(reports::resultText(sql, m_db.get(), true, host, std::nullopt),
              "pretext\tg\x8Enero\t\rcaf\x8E\tni\x96os\t\r\t\t\r");
    // Successful calls write nothing to the host.
    EXPECT_TRUE(host.outputs().empty());

    // Failures say what execSQLGetString says.
    EXPECT_EQ(reports::resultText("select nosuch from table1", m_db.get(), false, host, Encoding::MacRoman), "");
    EXPECT_EQ(reports::resultText("select 1", nullptr, false, host, Encoding::MacRoman), "");
    // The bad column adds an empty line and the missing connection adds its message, in call
    // order.
    EXPECT_EQ(host.outputs(), (std::vector<std::string>{"", "Error producing SQL result"}));
}

// The query must name the column by its stored bytes, while the heading and the "Query:" label
// show it as UTF-8. The six lines are the total's two plus this entry's four.
TEST_F(OlderDatabaseTest, ReportsNameAndQueryTheColumnAsTheDatabaseHoldsIt)
{
    class_db holder;
    holder.db = m_db;
    reports::ReportOptions options;
    options.tabs = true;
    options.olderText = Encoding::MacRoman;
    reports::getReports(&holder, {"g\x8Enero by match"}, options, host);
    const auto& lines = host.outputs();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], "Query: g\u00E9nero by match:");
    EXPECT_EQ(lines[3], "g\u00E9nero\tmatch\tn\t\r\tbird\t1\t\r\tdog\t2\t\rni\u00F1os\tcat\t1\t\r");
}

// With an encoding both the column name and the values are converted, so the whole dump is valid
// UTF-8. Without one, the stored bytes appear in the dump.
TEST_F(OlderDatabaseTest, TheDumpIsUtf8Throughout)
{
    std::string error;
    auto dump = exports::MySqlDump::prepare(*m_db, &error, Encoding::MacRoman);
    ASSERT_TRUE(dump) << error;
    const auto text = dump->text(&error);
    ASSERT_TRUE(text) << error;
    EXPECT_NE(text->find(",`g\u00E9nero` longtext) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;"), std::string::npos)
        << *text;
    EXPECT_NE(text->find("'cat','sat','caf\u00E9','news','','ni\u00F1os');"), std::string::npos) << *text;
    EXPECT_TRUE(isUtf8(*text));

    auto stored = exports::MySqlDump::prepare(*m_db, &error);
    ASSERT_TRUE(stored) << error;
    EXPECT_NE(stored->text(&error)->find("'caf\x8E'"), std::string::npos);
}

} // namespace
