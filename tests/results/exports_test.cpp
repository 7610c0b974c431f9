#include "results/fixture.h"

#include "core/tempfolder.h"
#include "results/exports.h"
#include "results/rowsource.h"

#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>
#include <sys/stat.h>

namespace {

TEST(TabExportTest, HeadingsThenRowsEveryFieldFollowedByTab)
{
    fixture::TempDir dir;
    std::string error;
    ASSERT_TRUE(exports::writeTabFile(dir.file("a.txt"), TableRowSource({"a", "b"}, {{"x", "y"}}), &error)) << error;
    EXPECT_EQ(fixture::readFile(dir.file("a.txt")), "a\tb\t\nx\ty\t\n");

    ASSERT_TRUE(exports::writeTabFile(dir.file("empty.txt"), TableRowSource({"a", "b"}, {}), &error));
    EXPECT_EQ(fixture::readFile(dir.file("empty.txt")), "a\tb\t\n");

    // Bytes go out as they are: no quoting, no conversion.
    const std::string latin1 = "caf\xe9\tx";
    ASSERT_TRUE(exports::writeTabFile(dir.file("raw.txt"), TableRowSource({"v"}, {{latin1}, {""}}), &error));
    EXPECT_EQ(fixture::readFile(dir.file("raw.txt")), "v\t\n" + latin1 + "\t\n\t\n");
}

TEST(TabExportTest, UnwritableFolderFailsWithReason)
{
    fixture::TempDir dir;
    // A folder path that runs through a plain file cannot be written, not
    // even by root.
    std::FILE* f = std::fopen(dir.file("plain").c_str(), "w");
    std::fclose(f);
    std::string error;
    EXPECT_FALSE(exports::writeTabFile(dir.file("plain/a.txt"), TableRowSource({"a"}, {{"x"}}), &error));
    EXPECT_FALSE(error.empty());
    if (geteuid() != 0) {
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_FALSE(exports::writeTabFile(dir.file("a.txt"), TableRowSource({"a"}, {{"x"}}), &error));
    }
}

TEST(TabExportTest, MissingFolderFailsWithReason)
{
    std::string error;
    EXPECT_FALSE(exports::writeTabFile("/nonexistent/folder/a.txt", TableRowSource({"a"}, {{"x"}}), &error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST(HandOverTest, ScriptTemplateAndFirstPlaceholder)
{
    EXPECT_EQ(exports::kExcelAppleScriptTemplate.size(), 74u);
    EXPECT_EQ(exports::appleScriptText(exports::kExcelAppleScriptTemplate, "/tmp/d.txt"),
              "tell application \"Microsoft Excel\"\r\tactivate\r\topen \"/tmp/d.txt\" as alias\rend tell");
    EXPECT_EQ(exports::appleScriptText("XYZ and XYZ", "p"), "p and XYZ");
    EXPECT_EQ(exports::appleScriptText("no placeholder", "p"), "no placeholder");
}

TEST(HandOverTest, TwoNewTemporaryFilesEachTime)
{
    const TableRowSource rows({"a", "b"}, {{"x", "y"}});
    std::string error;
    auto first = exports::writeHandOverFiles(rows, exports::kExcelAppleScriptTemplate, &error);
    auto second = exports::writeHandOverFiles(rows, exports::kExcelAppleScriptTemplate, &error);
    ASSERT_TRUE(first && second) << error;
    EXPECT_EQ(std::filesystem::path(first->dataPath).parent_path(), tempFolder::path());
    EXPECT_NE(first->dataPath, second->dataPath);
    EXPECT_NE(first->scriptPath, second->scriptPath);
    EXPECT_EQ(fixture::readFile(first->dataPath), "a\tb\t\nx\ty\t\n");
    EXPECT_EQ(fixture::readFile(first->scriptPath),
              exports::appleScriptText(exports::kExcelAppleScriptTemplate, first->dataPath) + "\n");
}

TEST(HandOverTest, OpenerOutcomes)
{
    EXPECT_EQ(exports::openWithDesktop("/tmp/x.txt", {"true"}), "");
    EXPECT_NE(exports::openWithDesktop("/tmp/x.txt", {"false"}).find("exit status 1"), std::string::npos);
    const std::string missing = exports::openWithDesktop("/tmp/x.txt", {"tavelin-no-such-opener"});
    EXPECT_NE(missing.find("tavelin-no-such-opener is not available"), std::string::npos) << missing;
    EXPECT_NE(missing.find("/tmp/x.txt"), std::string::npos) << "says where the data is";
}

TEST(MySqlDumpTest, WorkedExample)
{
    auto db = Database::open("");
    fixture::exec(*db, "create table table1(_rowid integer primary key, textname, match, posttext, pretext);"
                       "insert into table1 values (1, 'a.txt', 'dog', 'ran off', 'the big');"
                       "create table table2(textname, words); insert into table2 values ('a.txt', 120)");
    std::string error;
    auto dump = exports::MySqlDump::prepare(*db, &error);
    ASSERT_TRUE(dump) << error;
    EXPECT_EQ(dump->text(&error),
              "\r"
              "use corpus;\r"
              "DROP TABLE IF EXISTS table1;\r"
              "CREATE TABLE table1 (_rowid text,textname text,find text,posttext text,pretext text) TYPE=MyISAM;\r"
              "INSERT INTO table1 (_rowid,textname,find,posttext,pretext) VALUES ('1','a.txt','dog','ran off','the big');\r"
              "DROP TABLE IF EXISTS table2;\r"
              "CREATE TABLE table2 (textname text,words int) TYPE=MyISAM;\r"
              "INSERT INTO table2 (textname,words) VALUES ('a.txt','120');\r");
}

TEST(MySqlDumpTest, ValuesAndNamesCannotEscapeTheirQuotes)
{
    auto db = Database::open("");
    fixture::exec(*db, "create table table1(match, \"order\", keywords, \"a b\", \"x`y\");"
                       "insert into table1 values ('it''s', ' \"q\" ', 'match text,match,', 'ends\\', ',) words text');"
                       "create table table2(textname, words)");
    std::string error;
    auto text = exports::MySqlDump::prepare(*db, &error)->text(&error);
    ASSERT_TRUE(text) << error;
    EXPECT_EQ(*text,
              "\ruse corpus;\rDROP TABLE IF EXISTS table1;\r"
              "CREATE TABLE table1 (find text,`order` text,keywords text,`a b` text,`x``y` text) TYPE=MyISAM;\r"
              "INSERT INTO table1 (find,`order`,keywords,`a b`,`x``y`) VALUES "
              "('it-s','-q-','match text,match,','ends\\\\',',) words text');\r"
              "DROP TABLE IF EXISTS table2;\rCREATE TABLE table2 (textname text,words int) TYPE=MyISAM;\r");
}

TEST(MySqlDumpTest, MissingTableFailsBeforeWriting)
{
    auto db = Database::open("");
    fixture::exec(*db, "create table table1(a)");
    std::string error;
    EXPECT_FALSE(exports::MySqlDump::prepare(*db, &error));
    EXPECT_NE(error.find("table2"), std::string::npos) << error;
}

TEST(MySqlDumpTest, FileAppearsOnlyWhenWhole)
{
    fixture::TempDir dir;
    auto db = fixture::resultsDb();
    std::string error;
    auto dump = exports::MySqlDump::prepare(*db, &error);
    std::ofstream(dir.file("mysqldump.txt.part")) << "the user's own file";
    ASSERT_TRUE(dump->writeFile(dir.file("mysqldump.txt"), &error)) << error;
    EXPECT_EQ(fixture::readFile(dir.file("mysqldump.txt.part")), "the user's own file");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "no file left behind";
    const std::string text = fixture::readFile(dir.file("mysqldump.txt"));
    EXPECT_EQ(text, *dump->text(&error));
    EXPECT_EQ(text.back(), '\r');
    EXPECT_NE(text.find("VALUES ('1','a.txt','dog','ran^VBD off^RP','the^DT big^JJ','news','O-Brien');\r"), std::string::npos);
    EXPECT_NE(text.find("`auth'or x` text"), std::string::npos);

    EXPECT_FALSE(dump->writeFile("/nonexistent/folder/mysqldump.txt", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists("/nonexistent/folder/mysqldump.txt.part"));
}

} // namespace
