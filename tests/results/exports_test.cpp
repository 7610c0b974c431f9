/*
 * Checks the exports that write a result list or the results database out for other programs.
 * writeTabFile writes a list as tab-terminated lines, and writeHandOverFiles writes such a file
 * plus a script naming it into the system temporary folder for an opener that openWithDesktop
 * starts. MySqlDump::prepare checks the database first, then text or writeFile produce a MySQL
 * load script. The later tests check that a failed or refused write leaves existing files, pipes
 * and links as they were.
 */
#include "results/fixture.h"

#include "core/tempfolder.h"
#include "results/exports.h"
#include "results/rowsource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>

#include <filesystem>
#include <sys/stat.h>

namespace {

TEST(TabExportTest, HeadingsThenRowsEveryFieldFollowedByTab)
{
    fixture::TempDir dir;
    std::string error;
    // Every field, headings included, is followed by a tab and every line by a line feed, so the
    // row x, y reads x, tab, y, tab, line feed.
    ASSERT_TRUE(exports::writeTabFile(dir.file("a.txt"), TableRowSource({"a", "b"}, {{"x", "y"}}), &error)) << error;
    EXPECT_EQ(fixture::readFile(dir.file("a.txt")), "a\tb\t\nx\ty\t\n");

    ASSERT_TRUE(exports::writeTabFile(dir.file("empty.txt"), TableRowSource({"a", "b"}, {}), &error));
    // With no rows, only the heading line is written.
    EXPECT_EQ(fixture::readFile(dir.file("empty.txt")), "a\tb\t\n");

    // Bytes go out as they are: no quoting, no conversion.
    const std::string latin1 = "caf\xe9\tx";
    ASSERT_TRUE(exports::writeTabFile(dir.file("raw.txt"), TableRowSource({"v"}, {{latin1}, {""}}), &error));
    // A tab inside a value is written as it is, so the latin1 value reads as two fields, and the
    // empty value gives a line of just a tab.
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
    // On failure the error string is filled in.
    EXPECT_FALSE(exports::writeTabFile(dir.file("plain/a.txt"), TableRowSource({"a"}, {{"x"}}), &error));
    EXPECT_FALSE(error.empty());
    // Root ignores folder permissions, so the folder made read-and-enter only is tried only for
    // other users.
    if (geteuid() != 0) {
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_FALSE(exports::writeTabFile(dir.file("a.txt"), TableRowSource({"a"}, {{"x"}}), &error));
    }
}

TEST(TabExportTest, MissingFolderFailsWithReason)
{
    std::string error;
    EXPECT_FALSE(exports::writeTabFile("/nonexistent/folder/a.txt", TableRowSource({"a"}, {{"x"}}), &error));
    // The reason carries the system's error text for a missing folder.
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST(HandOverTest, ScriptTemplateAndFirstPlaceholder)
{
    EXPECT_EQ(exports::kExcelAppleScriptTemplate.size(), 74u);
    EXPECT_EQ(exports::appleScriptText(exports::kExcelAppleScriptTemplate, "/tmp/d.txt"),
              "tell application \"Microsoft Excel\"\r\tactivate\r\topen \"/tmp/d.txt\" as alias\rend tell");
    // Only the first XYZ is replaced, and a template without one comes back unchanged.
    EXPECT_EQ(exports::appleScriptText("XYZ and XYZ", "p"), "p and XYZ");
    EXPECT_EQ(exports::appleScriptText("no placeholder", "p"), "no placeholder");
}

// The files are handed to a program that may read them after this one has
// ended: they lie beside the program's private folder, which goes at Quit,
// not in it, and only their owner may read them.
TEST(HandOverTest, TwoNewPrivateFilesBesideTheProgramsFolderEachTime)
{
    const TableRowSource rows({"a", "b"}, {{"x", "y"}});
    std::string error;
    auto first = exports::writeHandOverFiles(rows, exports::kExcelAppleScriptTemplate, &error);
    auto second = exports::writeHandOverFiles(rows, exports::kExcelAppleScriptTemplate, &error);
    ASSERT_TRUE(first && second) << error;
    for (const std::string& path : {first->dataPath, first->scriptPath}) {
        // Both files lie directly in the system temporary folder, not in tempFolder::path(), and
        // only their owner may read or write them.
        EXPECT_EQ(std::filesystem::path(path).parent_path(), tempFolder::systemFolder()) << path;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << path;
    }
    EXPECT_NE(tempFolder::systemFolder(), tempFolder::path());
    // Each call makes new names, so a second hand-over never overwrites a file an earlier opener
    // may still be reading.
    EXPECT_NE(first->dataPath, second->dataPath);
    EXPECT_NE(first->scriptPath, second->scriptPath);
    EXPECT_EQ(fixture::readFile(first->dataPath), "a\tb\t\nx\ty\t\n");
    // The script is the template with the data file's path put in, followed by a line feed.
    EXPECT_EQ(fixture::readFile(first->scriptPath),
              "tell application \"Microsoft Excel\"\r\tactivate\r\topen \"" + first->dataPath
                  + "\" as alias\rend tell\n");
    // The test removes all four files itself, since they are meant to outlive the program.
    for (const auto& files : {*first, *second}) {
        std::remove(files.dataPath.c_str());
        std::remove(files.scriptPath.c_str());
    }
}

// Rows that cannot be read, or a temporary folder that cannot be written:
// no file stays behind, and the reason is given.
TEST(HandOverTest, AFailureLeavesNoFileBehind)
{
    class UnreadableRows : public TableRowSource {
    public:
        UnreadableRows() : TableRowSource({"a"}, {{"x"}}) {}
        // Every read fails, so writing stops before any row.
        bool readRows(std::int64_t, const Visitor&) const override { return false; }
    };
    const auto entries = [] {
        // Counts the entries in the system temporary folder, to show afterwards that nothing was
        // left.
        return std::distance(std::filesystem::directory_iterator(tempFolder::systemFolder()), {});
    };
    const auto before = entries();
    std::string error;
    EXPECT_FALSE(exports::writeHandOverFiles(UnreadableRows(), exports::kExcelAppleScriptTemplate, &error));
    EXPECT_NE(error.find("could not be read"), std::string::npos) << error;
    EXPECT_EQ(entries(), before);

    const std::string tmpdir = tempFolder::systemFolder();
    // Pointing TMPDIR at a missing subfolder makes the system temporary folder unwritable; it is
    // put back right after the call, before any check.
    setenv("TMPDIR", (tmpdir + "/missing").c_str(), 1);
    error.clear();
    EXPECT_FALSE(exports::writeHandOverFiles(TableRowSource({"a"}, {{"x"}}), exports::kExcelAppleScriptTemplate,
                                             &error));
    setenv("TMPDIR", tmpdir.c_str(), 1);
    // The reason names the file that was tried, with its search_data_ prefix, and the system's
    // reason.
    EXPECT_NE(error.find(tmpdir + "/missing/search_data_"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_EQ(entries(), before);
}

// The opener is started and let be; only a failure to start it is said,
// with where the data is.
TEST(HandOverTest, OpenerOutcomes)
{
    // An empty answer means the opener started; its exit status, as with false, is not looked at.
    EXPECT_EQ(exports::openWithDesktop("/tmp/x.txt", {"true"}), "");
    EXPECT_EQ(exports::openWithDesktop("/tmp/x.txt", {"false"}), "") << "what the opener does is its own";
    // A command that cannot be found gets its own message, naming it and where the data was
    // written.
    const std::string missing = exports::openWithDesktop("/tmp/x.txt", {"tavelin-no-such-opener"});
    EXPECT_EQ(missing, "Could not open the data with a spreadsheet program: tavelin-no-such-opener is not available "
                       "on this system. The data is in /tmp/x.txt");
    // Starting a directory fails with the system's reason in parentheses.
    EXPECT_EQ(exports::openWithDesktop("/tmp/x.txt", {"/"}),
              "Could not open the data with / (Permission denied). The data is in /tmp/x.txt");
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
    // The text starts with a carriage return and ends every statement with one. match is renamed
    // find, every column is longtext except words in table2, which is int, and every value,
    // numbers included, is quoted.
    EXPECT_EQ(dump->text(&error),
              "\r"
              "SET NAMES utf8mb4;\r"
              "use corpus;\r"
              "DROP TABLE IF EXISTS table1;\r"
              "CREATE TABLE table1 (_rowid longtext,textname longtext,find longtext,posttext longtext,"
              "pretext longtext) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;\r"
              "INSERT INTO table1 (_rowid,textname,find,posttext,pretext) VALUES ('1','a.txt','dog','ran off','the big');\r"
              "DROP TABLE IF EXISTS table2;\r"
              "CREATE TABLE table2 (textname longtext,words int) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;\r"
              "INSERT INTO table2 (textname,words) VALUES ('a.txt','120');\r");
}

// Debian's mariadb client, run with no options, talks utf8mb3 and a text
// column holds 65,535 bytes: the dump names its character set before its
// first statement and declares columns that hold any value, so that a
// 4-byte character or a long context loads instead of ending the load.
TEST(MySqlDumpTest, StatesItsCharacterSetAndHoldsAnyValue)
{
    auto db = Database::open("");
    const std::string smile = "\xF0\x9F\x98\x80";
    const std::string longValue(100000, 'w');
    fixture::exec(*db, "create table table1(_rowid integer primary key, textname, match, posttext);"
                       "insert into table1 values (1, 'a.txt', 'smile " + smile + "', '" + longValue + "');"
                       "create table table2(textname, words, genre); insert into table2 values ('a.txt', 9, 'x')");
    std::string error;
    const auto text = exports::MySqlDump::prepare(*db, &error)->text(&error);
    ASSERT_TRUE(text) << error;
    // rfind from position 0 tests that the text begins with these statements.
    EXPECT_EQ(text->rfind("\rSET NAMES utf8mb4;\ruse corpus;\r", 0), 0u) << text->substr(0, 100);
    EXPECT_NE(text->find("CREATE TABLE table1 (_rowid longtext,textname longtext,find longtext,posttext longtext) "
                         "ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;\r"),
              std::string::npos);
    EXPECT_NE(text->find("CREATE TABLE table2 (textname longtext,words int,genre longtext) "
                         "ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;\r"),
              std::string::npos);
    // The four-byte character and the 100,000-character value are written unchanged.
    EXPECT_NE(text->find("VALUES ('1','a.txt','smile " + smile + "','" + longValue + "');\r"), std::string::npos);
}

// SET NAMES tells the server how the client's bytes are to be read, not
// how a table stores them: a table without a character set of its own
// takes the database's default, and under latin1 the load ends at the
// first 4-byte character with table1 left empty. Every table the dump
// makes, filled or empty, names its own.
TEST(MySqlDumpTest, EveryTableItMakesNamesItsCharacterSet)
{
    auto db = Database::open("");
    fixture::exec(*db, "create table table1(_rowid integer primary key, textname, match, posttext, pretext, genre);"
                       "insert into table1 values (1, 'a.txt', '\xF0\x9F\x98\x80', '', '', 'x');"
                       "create table table2(textname, words, genre)");
    std::string error;
    const auto text = exports::MySqlDump::prepare(*db, &error)->text(&error);
    ASSERT_TRUE(text) << error;
    std::vector<std::string> made;
    std::size_t creates = 0;
    // Splits the text at each carriage return; a DROP line gives a table name once the
    // 21-character prefix and the closing semicolon are cut off.
    for (std::size_t start = 0, end; (end = text->find('\r', start)) != std::string::npos; start = end + 1) {
        const std::string line = text->substr(start, end - start);
        if (line.rfind("DROP TABLE IF EXISTS ", 0) == 0)
            made.push_back(line.substr(21, line.size() - 22));
        if (line.rfind("CREATE TABLE ", 0) != 0)
            continue;
        ++creates;
        const std::string ending = ") ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;";
        // Each CREATE must end by naming its own character set.
        EXPECT_TRUE(line.size() > ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0)
            << line;
    }
    EXPECT_EQ(made, (std::vector<std::string>{"table1", "table2"}));
    // There is one CREATE per dropped table, so the empty table2 is made with a character set too.
    EXPECT_EQ(creates, made.size());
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
    // Names that are keywords or hold a blank or backtick are backquoted, with a backtick doubled.
    // In values a single or double quote becomes a hyphen, outer blanks are trimmed and a
    // backslash is doubled, so commas and parentheses stay inside their quotes. The empty table2
    // gets no INSERT.
    EXPECT_EQ(*text,
              "\rSET NAMES utf8mb4;\ruse corpus;\rDROP TABLE IF EXISTS table1;\r"
              "CREATE TABLE table1 (find longtext,`order` longtext,keywords longtext,`a b` longtext,"
              "`x``y` longtext) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;\r"
              "INSERT INTO table1 (find,`order`,keywords,`a b`,`x``y`) VALUES "
              "('it-s','-q-','match text,match,','ends\\\\',',) words text');\r"
              "DROP TABLE IF EXISTS table2;\r"
              "CREATE TABLE table2 (textname longtext,words int) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;\r");
}

// The mysql client takes a CR before a line end for part of the line end
// and drops it, even inside a quoted value: written as \r it stays. A line
// end alone, a NUL and a backslash come back as they were.
TEST(MySqlDumpTest, ValuesComeBackWholeThroughTheMysqlClient)
{
    const struct {
        std::string value;
        std::string dumped;
    } cases[] = {
        {"crlf\r\nin", "crlf\\r\nin"},
        {"lf\ncr\r", "lf\ncr"},
        {"a\rb", "a\\rb"},
        {std::string("nul\0x", 5), "nul\\0x"},
        {"ends\\", "ends\\\\"},
        {" \r\n spaced \r\n", "spaced"},
    };
    // Outer blanks, CRs and line feeds are trimmed. A CR left inside becomes \r, a NUL becomes \0
    // and a backslash is doubled, while an inner line feed stays.
    for (const auto& c : cases)
        EXPECT_EQ(exports::mysqlValue(c.value), c.dumped) << c.value;
}

TEST(MySqlDumpTest, MissingTableFailsBeforeWriting)
{
    auto db = Database::open("");
    fixture::exec(*db, "create table table1(a)");
    std::string error;
    // prepare fails as soon as a table is missing and names table2, so no file is begun.
    EXPECT_FALSE(exports::MySqlDump::prepare(*db, &error));
    EXPECT_NE(error.find("table2"), std::string::npos) << error;
}

TEST(MySqlDumpTest, FileAppearsOnlyWhenWhole)
{
    fixture::TempDir dir;
    auto db = fixture::resultsDb();
    std::string error;
    auto dump = exports::MySqlDump::prepare(*db, &error);
    // A file that already carries the partial-write name must come through writeFile untouched.
    std::ofstream(dir.file("mysqldump.txt.part")) << "the user's own file";
    ASSERT_TRUE(dump->writeFile(dir.file("mysqldump.txt"), &error)) << error;
    EXPECT_EQ(fixture::readFile(dir.file("mysqldump.txt.part")), "the user's own file");
    // Only the user's file and the finished dump remain.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "no file left behind";
    const std::string text = fixture::readFile(dir.file("mysqldump.txt"));
    EXPECT_EQ(text, *dump->text(&error));
    EXPECT_EQ(text.back(), '\r');
    // The fixture's O'Brien appears as O-Brien.
    EXPECT_NE(text.find("VALUES ('1','a.txt','dog','ran^VBD off^RP','the^DT big^JJ','news','O-Brien');\r"), std::string::npos);
    EXPECT_NE(text.find("`auth'or x` longtext"), std::string::npos);

    EXPECT_FALSE(dump->writeFile("/nonexistent/folder/mysqldump.txt", &error));
    EXPECT_FALSE(error.empty());
    // A failed write leaves no partial file behind.
    EXPECT_FALSE(std::filesystem::exists("/nonexistent/folder/mysqldump.txt.part"));
}

} // namespace

namespace {

// A row source whose rows cannot be read half-way, as a list whose
// database went away.
class FailingRowSource : public TableRowSource {
public:
    FailingRowSource() : TableRowSource({"a"}, {{"x"}, {"y"}}) {}
    bool readRows(std::int64_t from, const Visitor& onRow) const override
    {
        // All rows reach the visitor before the failure is reported, so a writer sees every row
        // and must still discard what it wrote.
        TableRowSource::readRows(from, onRow);
        return false;
    }
};

TEST(SafeExportTest, EveryExportRefusesWhatItMustNotReplaceAndWritesThroughLinks)
{
    fixture::TempDir dir;
    auto db = fixture::resultsDb();
    std::string error;
    auto dump = exports::MySqlDump::prepare(*db, &error);
    ASSERT_TRUE(dump) << error;
    struct Writer {
        const char* what;
        std::function<bool(const std::string&, std::string*)> write;
    } writers[] = {
        {"tab file", [](const std::string& path, std::string* e) {
             return exports::writeTabFile(path, TableRowSource({"a"}, {{"x"}}), e);
         }},
        {"MySQL dump", [&](const std::string& path, std::string* e) { return dump->writeFile(path, e); }},
    };
    // Each writer faces the same three targets: a read-only file, a named pipe and a symbolic
    // link.
    for (const Writer& w : writers) {
        const std::string readOnly = dir.file(std::string("readonly ") + w.what);
        std::ofstream(readOnly) << "the user's own file";
        chmod(readOnly.c_str(), 0444);
        EXPECT_FALSE(w.write(readOnly, &error)) << w.what;
        // The refusal names the file, and the file keeps its content.
        EXPECT_EQ(error, readOnly + " is read-only") << w.what;
        EXPECT_EQ(fixture::readFile(readOnly), "the user's own file") << w.what;

        // A pipe of the test's own stands for a device such as /dev/full,
        // which a failing save would replace for the whole machine.
        const std::string pipe = dir.file(std::string("pipe ") + w.what);
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        EXPECT_FALSE(w.write(pipe, &error)) << w.what;
        // The pipe is refused and left in place rather than replaced by a new file.
        EXPECT_EQ(error, pipe + " is not a regular file") << w.what;
        EXPECT_TRUE(std::filesystem::is_fifo(pipe)) << w.what;

        const std::string target = dir.file(std::string("target ") + w.what);
        const std::string link = dir.file(std::string("link ") + w.what);
        std::ofstream(target) << "old";
        chmod(target.c_str(), 0640);
        std::filesystem::create_symlink(target, link);
        // Writing through the link must replace the target's content, keep the link a link and
        // keep the target's 0640 mode.
        ASSERT_TRUE(w.write(link, &error)) << w.what << ": " << error;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << w.what;
        EXPECT_NE(fixture::readFile(target), "old") << w.what;
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << w.what;
    }

    const std::string results = dir.file("results.txt");
    std::ofstream(results) << "yesterday's results";
    // The rows are read in full and then reported unreadable; the old results file must still hold
    // its text.
    EXPECT_FALSE(exports::writeTabFile(results, FailingRowSource(), &error));
    EXPECT_EQ(error, "the rows of the list could not be read");
    EXPECT_EQ(fixture::readFile(results), "yesterday's results") << "a failure half-way leaves the old file";
}

TEST(MySqlDumpTest, ColumnNamesStayDistinct)
{
    auto db = Database::open("");
    fixture::exec(*db, "create table table1(_rowid integer primary key, textname, match, posttext, pretext, find, "
                       "\"FIND_2\", \"Order\", \"order_2\");"
                       "insert into table1 values (1, 'a.txt', 'dog', '', '', 'f', 'g', 'o', 'p');"
                       "create table table2(textname, words, find)");
    std::string error;
    const auto text = exports::MySqlDump::prepare(*db, &error)->text(&error);
    ASSERT_TRUE(text) << error;
    // match becomes find, so the existing find takes find_2; that clashes with FIND_2 regardless
    // of case, so FIND_2 becomes FIND_2_2. Order is backquoted, but order_2 is not.
    EXPECT_NE(text->find("CREATE TABLE table1 (_rowid longtext,textname longtext,find longtext,posttext longtext,"
                         "pretext longtext,find_2 longtext,FIND_2_2 longtext,`Order` longtext,order_2 longtext) "
                         "ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;\r"),
              std::string::npos)
        << *text;
    // table2 has no match column, so its find keeps its name.
    EXPECT_NE(text->find("CREATE TABLE table2 (textname longtext,words int,find longtext) "
                         "ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;\r"),
              std::string::npos)
        << *text;
}

} // namespace
