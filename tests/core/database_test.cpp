/*
 * Tests the SQLite wrapper and the code built on it: turning a query's rows into padded or
 * tab-separated text, the field padding helper, byte-exact storage, identifier quoting, stopping
 * running statements from another thread, temporary tables, the search log and opening a file
 * another connection has locked. Output and error messages are captured by a RecordingHost, and
 * its lines vector is compared, so each failure path is checked both for what it returns and for
 * the lines it writes.
 */
#include "core/database.h"
#include "core/dbmodule.h"
#include "core/searchlog.h"
#include "recordinghost.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// EXPECT_TRUE rather than ASSERT_TRUE because gtest's ASSERT macros can only be used in functions
// returning void. A failed open is therefore recorded and the null pointer is still returned to
// the caller.
std::shared_ptr<Database> memoryDatabase()
{
    auto db = Database::open("");
    EXPECT_TRUE(db);
    return db;
}

std::shared_ptr<Database> wordsTable()
{
    // The two rows fix the widths the layout tests expect. The first column is widest at its name
    // (8 characters) and the second also at its name (5 characters, against 4 for 1200).
    auto db = memoryDatabase();
    db->exec("create table t(textname text, words integer);"
             "insert into t values ('a.txt', 1200);"
             "insert into t values ('bb.txt', 87);");
    return db;
}

TEST(RecordSetText, PaddedLayoutOfTheWorkedExample)
{
    RecordingHost host;
    auto db = wordsTable();
    const std::string text = dbModule::execSQLGetString("select textname, words from t", db.get(), false, host,
                                                        Encoding::MacRoman);
    // Each field is padded to the widest entry of its column plus five spaces, and each line ends
    // in a carriage return. For textname the widest is 8, giving 13 characters; for words it is 5,
    // giving 10.
    EXPECT_EQ(text, "textname     words     \r"
                    "a.txt        1200      \r"
                    "bb.txt       87        \r");
    EXPECT_TRUE(host.lines.empty());
}

TEST(RecordSetText, TabLayoutOfTheWorkedExample)
{
    RecordingHost host;
    auto db = wordsTable();
    // Every field, the last one included, is followed by a tab, and the line ends in a carriage
    // return.
    EXPECT_EQ(dbModule::execSQLGetString("select textname, words from t", db.get(), true, host, Encoding::MacRoman),
              "textname\twords\t\ra.txt\t1200\t\rbb.txt\t87\t\r");
}

TEST(RecordSetText, EmptyResultIsTheNamesLineAlone)
{
    RecordingHost host;
    auto db = wordsTable();
    // With no rows, the widths come from the column names alone, so the widths stay 13 and 10.
    EXPECT_EQ(dbModule::execSQLGetString("select textname, words from t where 0", db.get(), false, host,
                                         Encoding::MacRoman),
              "textname     words     \r");
    EXPECT_EQ(dbModule::execSQLGetString("select textname from t where 0", db.get(), true, host, Encoding::MacRoman),
              "textname\t\r");
}

TEST(RecordSetText, WidthsCountCharactersAndNullsReadEmpty)
{
    RecordingHost host;
    auto db = memoryDatabase();
    db->exec("create table t(w text, x text); insert into t values ('a\xC3\xB1o', NULL);");
    // Widths count characters, not bytes. The value with a two-byte character is 3 characters in 4
    // bytes, so the column is 3+5=8 wide and gets five spaces. A NULL is read as empty: the x
    // column is 1+5=6 wide, so it becomes six spaces.
    EXPECT_EQ(dbModule::execSQLGetString("select w, x from t", db.get(), false, host, Encoding::Utf8),
              "w       x     \ra\xC3\xB1o     \x20\x20\x20\x20\x20\x20\r");
}

TEST(RecordSetText, ValuesAreNotEscaped)
{
    RecordingHost host;
    auto db = memoryDatabase();
    db->exec("create table t(v text); insert into t values ('a\tb c\rd');");
    // The tab and carriage return inside the value are written as they stand. A reader of the text
    // cannot tell them from field and line separators.
    EXPECT_EQ(dbModule::execSQLGetString("select v from t", db.get(), true, host, Encoding::MacRoman),
              "v\t\ra\tb c\rd\t\r");
}

TEST(RecordSetText, FailuresGiveEmptyTextAndOneLine)
{
    RecordingHost host;
    auto db = wordsTable();
    // A statement that fails on a real connection returns empty text and writes exactly one line,
    // and that line is empty.
    EXPECT_EQ(dbModule::execSQLGetString("select nope from t", db.get(), false, host, Encoding::MacRoman), "");
    EXPECT_EQ(host.lines, std::vector<std::string>{""});

    host.lines.clear();
    // With no connection at all, the returned text is again empty, but the line written carries a
    // message.
    EXPECT_EQ(dbModule::execSQLGetString("select 1", nullptr, true, host, Encoding::MacRoman), "");
    EXPECT_EQ(host.lines, std::vector<std::string>{"Error producing SQL result"});
}

TEST(RecordSetText, PaddedTextRunsTheSelectOnce)
{
    RecordingHost host;
    auto db = wordsTable();
    // A value that would be longer at a second run than at the first: the
    // text is written from the values it was measured by.
    static int calls = 0;
    // The counter is static because a lambda that captures nothing converts to the plain function
    // pointer that sqlite3_create_function takes. It is reset so that the count covers this test
    // alone.
    calls = 0;
    sqlite3_create_function(
        db->handle(), "growing", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context* context, int, sqlite3_value**) {
            // The n-th call returns 20·n letters. A second run would produce 40 letters into a
            // column measured at 25, which getFieldString would render as its error text.
            const std::string value(static_cast<std::size_t>(20 * ++calls), 'a');
            // SQLITE_TRANSIENT makes SQLite copy the bytes before the local string is destroyed.
            sqlite3_result_text(context, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        },
        nullptr, nullptr);
    // One run gives a 20-letter value, so the width is 20+5=25: the name g gets 24 spaces and the
    // value gets 5.
    EXPECT_EQ(dbModule::execSQLGetString("select growing() as g", db.get(), false, host, Encoding::MacRoman),
              "g" + std::string(24, ' ') + "\r" + std::string(20, 'a') + std::string(5, ' ') + "\r");
    EXPECT_EQ(calls, 1);

    calls = 0;
    dbModule::execSQLGetString("select growing() as g", db.get(), true, host, Encoding::MacRoman);
    EXPECT_EQ(calls, 1) << "tab text runs the statement once";
    EXPECT_TRUE(host.lines.empty());
}

TEST(RecordSetText, AStatementThatChangesTheDatabaseRunsOnce)
{
    RecordingHost host;
    auto db = wordsTable();
    // The statement inserts as it returns rows. A second run would add a further row, so a count
    // of 3 (two rows from the start plus one) shows that it ran once.
    EXPECT_EQ(dbModule::execSQLGetString("insert into t values ('c.txt', 5) returning textname, words", db.get(),
                                         false, host, Encoding::MacRoman),
              "textname     words     \rc.txt        5         \r");
    const auto rows = dbModule::query(*db, "select count(*) from t");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rows[0][0], "3");
}

TEST(RecordSetText, FieldString)
{
    // Shorter text is padded to the width and text of exactly the width is unchanged. Longer text
    // becomes FORMAT ERR. Under UTF-8 the width counts characters, so 4 bytes holding 3 characters
    // fit a width of 3.
    EXPECT_EQ(myModule::getFieldString("abc", 5), "abc  ");
    EXPECT_EQ(myModule::getFieldString("abc", 3), "abc");
    EXPECT_EQ(myModule::getFieldString("abcd", 3), "FORMAT ERR");
    EXPECT_EQ(myModule::getFieldString("", 2), "  ");
    EXPECT_EQ(myModule::getFieldString("a\xC3\xB1o", 3, Encoding::Utf8), "a\xC3\xB1o");
}

TEST(Database, BytesSurviveUnchanged)
{
    auto db = memoryDatabase();
    db->exec("create table t(v text)");
    // The length argument keeps the embedded zero byte, which would otherwise end the string. The
    // bytes above 0x7F are not valid UTF-8, and the round trip must keep all 9 bytes as they are.
    const std::string macRoman("caf\x8E \xA5 \x00x", 9);
    Statement insert(*db, "insert into t values (?1)");
    insert.bindText(1, macRoman);
    ASSERT_TRUE(insert.execute());
    Statement select(*db, "select v from t");
    ASSERT_EQ(select.step(), Statement::Step::Row);
    EXPECT_EQ(select.text(0), macRoman);
}

TEST(Database, QuotedIdentifiersCannotBreakTheStatement)
{
    auto db = memoryDatabase();
    // The name holds a double quote, a semicolon and a comment marker. quoteIdentifier must keep
    // the whole name as one identifier, and columnNames must return it unchanged.
    const std::string name = "ti\"tle; drop table t --";
    ASSERT_TRUE(db->exec("create table t(" + quoteIdentifier(name) + " text)"));
    EXPECT_EQ(db->columnNames("t"), std::vector<std::string>{name});
}

// A view over an endless recursive query, as a saved database may hold:
// selecting from it never ends by itself.
constexpr const char* kEndlessView =
    "create view table1 as with recursive c(x) as (select 1 union all select x + 1 from c) select max(x) as match from c";

TEST(Database, StoppingAllStatementsEndsAnEndlessOneOnAnotherThreadWithItsOwnReason)
{
    auto db = memoryDatabase();
    ASSERT_TRUE(db->exec(kEndlessView));
    auto other = memoryDatabase();
    std::atomic<bool> stepping{false};
    Statement::Step outcome = Statement::Step::Row;
    std::string reason;
    // outcome and reason are written on this thread and read only after join, which orders those
    // writes before the reads.
    std::thread statement([&] {
        Statement st(*db, "select * from table1");
        stepping = true;
        outcome = st.step();
        reason = st.error();
    });
    // Spinning until the flag is set, then sleeping, makes it likely that step() is already
    // running when the stop is issued.
    while (!stepping)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The stop is global: the late statement on the other connection, started before
    // allowStatements, fails too.
    Database::stopAllStatements();
    statement.join();
    // Started while the program ends, a long statement of any connection
    // fails at once as well.
    Statement late(*other, "with recursive c(x) as (select 1 union all select x + 1 from c) select max(x) from c");
    const Statement::Step lateOutcome = late.step();
    // This call restores normal running for the statements that follow in this test and in later
    // tests.
    Database::allowStatements();

    EXPECT_EQ(outcome, Statement::Step::Error);
    EXPECT_EQ(reason, "interrupted");
    EXPECT_EQ(lateOutcome, Statement::Step::Error);
    // Afterwards statements run as before.
    Statement after(*db, "select 1 + 1");
    ASSERT_EQ(after.step(), Statement::Step::Row);
    EXPECT_EQ(after.integer(0), 2);
}

TEST(TemporaryTable, CreatesAndRecreatesEmpty)
{
    RecordingHost host;
    class_db holder;
    holder.db = memoryDatabase();
    const std::string create = "create table tempo_table(factor text, words integer)";
    // The second call meets an existing table and must replace it with an empty one, so the count
    // read afterwards is 0.
    holder.createTemporaryTable("tempo_table", create, host);
    holder.db->exec("insert into tempo_table values ('x', 1)");
    holder.createTemporaryTable("tempo_table", create, host);
    const auto rows = dbModule::query(*holder.db, "select count(*) from tempo_table");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rows[0][0], "0");
    EXPECT_TRUE(host.lines.empty());
}

TEST(TemporaryTable, WithoutDatabaseWritesItsLine)
{
    RecordingHost host;
    class_db holder;
    // A holder without a connection only writes its error line.
    holder.createTemporaryTable("tempo_table", "create table tempo_table(a)", host);
    EXPECT_EQ(host.lines, std::vector<std::string>{"Error creating temporary table"});
}

TEST(TemporaryTable, ADatabaseThatCannotListItsTablesRunsNeitherStatement)
{
    // The process id keeps concurrent test runs apart, and the remove clears a file left by an
    // earlier run.
    const fs::path file = fs::temp_directory_path() / ("tavelin-damaged-" + std::to_string(::getpid()));
    fs::remove(file);
    RecordingHost host;
    class_db holder;
    holder.db = Database::open(file.string());
    ASSERT_TRUE(holder.db);
    ASSERT_TRUE(holder.db->exec("create table tempo_table(factor text, words integer)"));
    // The file is damaged behind the open connection.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');

    // Once the file is overwritten, listing its tables fails. No drop or create statement runs,
    // and the single error line is all that results.
    holder.createTemporaryTable("tempo_table", "create table tempo_table(factor text, words integer)", host);
    EXPECT_EQ(host.lines, std::vector<std::string>{"Error creating temporary table"});
    holder.db.reset();
    fs::remove(file);
}

class SearchLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory is named after the process id and the test name so that each test gets a
        // fresh one of its own.
        m_dir = fs::temp_directory_path() / ("tavelin-log-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string logPath() const { return (m_dir / "db_searchlog").string(); }

    fs::path m_dir;
    RecordingHost host;
};

TEST_F(SearchLogTest, HoldsOnlyTheSearchesOfThisStart)
{
    {
        class_db first;
        searchLog::create(first, logPath(), host);
        // This log goes out of scope before the next create on the same path, which starts the log
        // over. That is why the old search is absent below.
        searchLog::append(first, "old", "/x/", 3, host);
    }
    class_db log;
    searchLog::create(log, logPath(), host);
    // Leading and trailing blanks, tabs and newlines are trimmed from the search and the
    // directory. Quotes and apostrophes are kept.
    searchLog::append(log, "  it's \"here\"  ", "\t/corpus/o'brien/ \n", 12, host);
    searchLog::append(log, "", "/corpus/", 0, host);
    const auto rows = dbModule::query(*log.db, "select search, directory, matches from log");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rows.size(), 2u);
    EXPECT_EQ(rows->rows[0], (std::vector<std::string>{"it's \"here\"", "/corpus/o'brien/", "12"}));
    EXPECT_EQ(rows->rows[1], (std::vector<std::string>{"", "/corpus/", "0"}));
    EXPECT_TRUE(host.lines.empty());

    ASSERT_TRUE(searchLog::list(log, host));
    // list writes a title line, then one line per row with its fields joined by five spaces. An
    // empty search leaves the row starting with those spaces.
    EXPECT_EQ(host.lines, (std::vector<std::string>{"Search     Directory     Matches",
                                                    "it's \"here\"     /corpus/o'brien/     12",
                                                    "     /corpus/     0"}));
}

TEST_F(SearchLogTest, AFolderInTheWayMeansNoLog)
{
    // A directory at the log's path makes create fail. Each later append and list then reports its
    // own failure.
    fs::create_directories(logPath());
    class_db log;
    searchLog::create(log, logPath(), host);
    EXPECT_EQ(host.lines, std::vector<std::string>{"Search log not created"});
    searchLog::append(log, "x", "/y/", 1, host);
    EXPECT_EQ(host.lines.back(), "Search not logged");
    EXPECT_FALSE(searchLog::list(log, host));
    EXPECT_EQ(host.lines.back(), "Search     Directory     Matches") << "the title comes before the log is read";
}

} // namespace

TEST(Database, OpeningWaitsForALockHeldElsewhere)
{
    const fs::path folder = fs::temp_directory_path() / ("tavelin-busy-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "held.db").string();
    {
        auto db = Database::open(path);
        ASSERT_TRUE(db && db->exec("create table t(x)"));
    }
    // Another connection (as another process would) holds the whole file
    // for a moment, a new connection's first statement included.
    sqlite3* holder = nullptr;
    // A raw second connection takes an exclusive lock that blocks even the new connection's first
    // statement.
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "begin exclusive; insert into t values (1)", nullptr, nullptr, nullptr), SQLITE_OK);
    // The lock is released only after 400 ms, so open must wait for it rather than fail at once.
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        sqlite3_exec(holder, "commit", nullptr, nullptr, nullptr);
    });
    std::string error;
    auto db = Database::open(path, &error);
    release.join();
    // holder is closed only after join, because the release thread still uses it until it commits.
    sqlite3_close(holder);
    ASSERT_TRUE(db) << error;
    const auto rows = dbModule::query(*db, "select count(*) from t");
    ASSERT_TRUE(rows);
    // A count of 1 shows that the committed insert is visible to the connection that waited.
    EXPECT_EQ(rows->rows[0][0], "1");
    fs::remove_all(folder);
}
