// The type/token run over small corpora the tests write: rows, header
// values, limits, filters, sampling, Cancel and the failures of one file
// and of the whole run.

#include "core/dbmodule.h"
#include "core/tempfolder.h"
#include "typetoken/faketypetokenhost.h"
#include "common/fulldatabase.h"
#include "common/scratchfolder.h"
#include "typetoken/typetokenrun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/stat.h>

using testSupport::ScratchFolder;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Each test writes files into its own scratch corpus folder. useCorpus points the fake host's main
// state at that folder, run() runs the type/token count, and table() reads the database the host
// received. The host sits behind a unique_ptr so resetHost gives a fresh recorder for a second run
// in the same test. Main state and settings live on the host, so useCorpus and any editPrefs must
// be repeated after each reset.
class TypeTokenRun : public ::testing::Test {
protected:
    // st_path keeps a trailing slash while searchFolder has none; header_str is the
    // blank-separated list of header tokens, such as ">>author: >>year:".
    void useCorpus(const std::string& header_str = "")
    {
        MainState state;
        state.st_path = corpus.path().string() + "/";
        state.searchFolder = corpus.path().string();
        state.header_str = header_str;
        host().base.setMainState(state);
    }
    // The defaults mean every word ("-1") and no filter.
    void run(const std::string& words = "-1", const std::string& filter = "", TypeTokenOptions options = {})
    {
        runTypeToken(TypeTokenInput{words, filter}, host(), options);
    }
    // With no database, or a query that fails, the EXPECTs fail the test and an empty RecordSet is
    // returned, so callers compare against nothing rather than dereferencing null.
    RecordSet table(const std::string& sql = "select * from table1 order by _rowid")
    {
        EXPECT_TRUE(host().db);
        if (!host().db)
            return {};
        std::string error;
        auto records = dbModule::query(*host().db, sql, &error);
        EXPECT_TRUE(records) << error;
        return records ? *records : RecordSet{};
    }
    // rfind at position 0 tests for the prefix, so only the per-file error lines are kept and
    // other output lines are dropped.
    std::vector<std::string> fileErrors()
    {
        std::vector<std::string> errors;
        for (const std::string& line : host().base.puts())
            if (line.rfind("Error searching file:", 0) == 0)
                errors.push_back(line);
        return errors;
    }

    FakeTypeTokenHost& host() { return *m_host; }
    void resetHost() { m_host = std::make_unique<FakeTypeTokenHost>(); }

    ScratchFolder corpus;

private:
    std::unique_ptr<FakeTypeTokenHost> m_host = std::make_unique<FakeTypeTokenHost>();
};

TEST_F(TypeTokenRun, OneRowPerFileWithHeaderValues)
{
    // Worked: a.txt's body "the cat saw the dog." has five words, four of them distinct, so 4/5 =
    // 0.8; its header lines are not counted. b.txt's "The the" gives 1 distinct word of 2 with
    // ratio 1, so words differing in case count as one.
    corpus.write("a.txt", ">>author: Jane Doe\n>>year: 1999\nthe cat saw the dog.\n");
    corpus.write("b.txt", ">>author: John\nThe the\n");
    corpus.write("c.txt", "no headers here at all\n");
    useCorpus(">>author: >>year:");
    run();

    EXPECT_EQ(host().finalQuery, "select author, year, textname, type_token, unique_words, total_words from table1");
    const RecordSet records = table();
    EXPECT_EQ(records.names, (std::vector<std::string>{"_rowid", "textname", "type_token", "unique_words", "total_words",
                                                       "author", "year"}));
    // Header values keep the blank after the colon and come back lowercased; a field a file lacks
    // is NULL. The header columns come after the fixed ones in the table but first in the final
    // query.
    EXPECT_EQ(records.rows, (Rows{
                                {"1", "a.txt", "0.8", "4", "5", " jane doe", " 1999"},
                                {"2", "b.txt", "1", "2", "2", " john", "NULL"},
                                {"3", "c.txt", "1", "5", "5", "NULL", "NULL"},
                            }));
    // Every value is stored as the text the run set.
    EXPECT_EQ(table("select typeof(type_token), typeof(total_words), typeof(year) from table1 where _rowid = 1").rows,
              (Rows{{"text", "text", "text"}}));

    // Three files give positions 0 to 2, and the caption names the last position (" of 2"), not
    // the file count.
    EXPECT_EQ(host().events, (std::vector<std::string>{"create window", "open", "update 0", "update 1", "update 2",
                                                     "close", "show window"}));
    EXPECT_EQ(host().progressLast, 2);
    EXPECT_EQ(host().progressCaption, " of 2");
    EXPECT_TRUE(host().base.lines().empty());
    EXPECT_TRUE(host().base.messageBoxes().empty());

    // The script is written once to the temporary folder and left there after the run.
    const std::string script = tempFolder::file("search_file.pl");
    EXPECT_TRUE(std::filesystem::exists(script)) << "the script stays in the temporary folder";
}

TEST_F(TypeTokenRun, WithoutHeadersTheTableHasTheFixedColumnsOnly)
{
    corpus.write("only.txt", "a b a c");
    useCorpus();
    run();
    EXPECT_EQ(host().finalQuery, "select textname, type_token, unique_words, total_words from table1");
    const RecordSet records = table();
    EXPECT_EQ(records.names, (std::vector<std::string>{"_rowid", "textname", "type_token", "unique_words", "total_words"}));
    // "a b a c": 3 distinct words of 4, so 0.75.
    EXPECT_EQ(records.rows, (Rows{{"1", "only.txt", "0.75", "3", "4"}}));
}

TEST_F(TypeTokenRun, WordLimitReachesTheScriptAsTyped)
{
    corpus.write("a.txt", "a b a c");
    useCorpus();
    // The limit reaches the script unchanged: "3" counts "a b a" (2 of 3); "abc" counts like "-1";
    // with "2.5" the total comes back as 2.5 itself and the ratio is 2/2.5 = 0.8.
    for (const auto& [limit, expected] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"-1", {"0.75", "3", "4"}},
             {"3", {"0.666666666666667", "2", "3"}},
             {"abc", {"0.75", "3", "4"}},
             {"2.5", {"0.8", "2", "2.5"}},
         }) {
        // A fresh host for each limit, since the host keeps the previous run's database and
        // events.
        resetHost();
        useCorpus();
        run(limit);
        const RecordSet records = table("select type_token, unique_words, total_words from table1");
        ASSERT_EQ(records.rows.size(), 1u) << limit;
        EXPECT_EQ(records.rows[0], expected) << limit;
    }
}

TEST_F(TypeTokenRun, FilterSelectsTheFilteredScript)
{
    corpus.write("a.txt", "singing sang Running 42 7");
    useCorpus();
    // Of the five words only one passes this filter, so every figure is 1.
    run("-1", "[a-z]+ing");
    EXPECT_EQ(table("select type_token, unique_words, total_words from table1").rows, (Rows{{"1", "1", "1"}}));

    // The command hands the filter over with backslashes doubled; perl
    // gets them single, as a shell would have passed them.
    resetHost();
    useCorpus();
    // The C++ literal is \\d+ as a user would type it; halved to \d+, it matches "42" and "7",
    // giving 2 distinct of 2.
    run("-1", "\\\\d+");
    EXPECT_TRUE(fileErrors().empty()) << host().base.windowText();
    EXPECT_EQ(table("select type_token, unique_words, total_words from table1").rows, (Rows{{"1", "2", "2"}}));
}

// The same words and filter give 5 under utf8 and 4 under macroman, because {2} counts characters
// and in macroman each byte is one character. The last run's one-character filter gives 1.
TEST_F(TypeTokenRun, UnderUtf8AFilterCountsCharactersNotBytes)
{
    corpus.write("a.txt", "\xC3\xA9l s\xC3\xAD \xE4\xB8\xAD\xE5\x9B\xBD -- ID \xC2\xAB x \xC2\xBB");
    useCorpus();
    host().base.editPrefs([](class_wnd_main_prefs& p) { p.str_pm_encoding = "utf8"; });
    run("-1", "[^ ]{2}");
    EXPECT_TRUE(fileErrors().empty()) << host().base.windowText();
    EXPECT_EQ(table("select unique_words, total_words from table1").rows, (Rows{{"5", "5"}}));

    // In Mac OS Roman a character is a byte: "\xC3\xA9" is two of them.
    resetHost();
    useCorpus();
    host().base.editPrefs([](class_wnd_main_prefs& p) { p.str_pm_encoding = "macroman"; });
    run("-1", "[^ ]{2}");
    EXPECT_EQ(table("select unique_words, total_words from table1").rows, (Rows{{"4", "4"}}));
    resetHost();
    useCorpus();
    run("-1", "[^ ]");
    EXPECT_EQ(table("select unique_words, total_words from table1").rows, (Rows{{"1", "1"}}));
}

// Pairs of backslashes are halved from left to right, and a backslash left without a partner
// stays. Quotes, backticks and $( ) pass through unchanged.
TEST(TypeTokenFilter, DoubledBackslashesBecomeSingle)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"[a-z]+ing", "[a-z]+ing"},
        {"\\\\d+", "\\d+"},
        {"\\\\\\\\", "\\\\"},         // a literal backslash, typed as \\ and doubled to \\\\ .
        {"a\\b", "a\\b"},             // a lone backslash stays
        {"x\\\\\\", "x\\\\"},         // three: one pair, then a lone one
        {"it's `x` $(y)", "it's `x` $(y)"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(typetoken::filterForScript(given), expected) << given;
}

// "[a-z" does not compile, so a.txt fails with perl's "Unmatched [" in an ERR109 line. The message
// fields are separated by CR and the line ends in CR. The empty b.txt still gives its row with
// "0.00", and the run shows its window with no message box.
TEST_F(TypeTokenRun, InvalidFilterFailsEachFileWithWordsAndTheRunGoesOn)
{
    corpus.write("a.txt", "some words");
    corpus.write("b.txt", "");
    useCorpus();
    run("-1", "[a-z");
    const std::vector<std::string> errors = fileErrors();
    ASSERT_EQ(errors.size(), 1u) << host().base.windowText();
    EXPECT_EQ(errors[0].rfind("Error searching file:\ra.txt\r(Folder: " + corpus.path().string() + ") (ERR109) ", 0), 0u);
    EXPECT_NE(errors[0].find("Unmatched ["), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].back(), '\r');
    // The file without words never meets the filter and gives its row.
    EXPECT_EQ(table("select textname, type_token from table1").rows, (Rows{{"b.txt", "0.00"}}));
    EXPECT_TRUE(host().shown());
    EXPECT_TRUE(host().base.messageBoxes().empty());
}

// Entries come in name order: a.txt, the folder, the dangling link, the FIFO, e.txt. Each one,
// failed or not, takes a progress position 0 to 4. The link's message is checked only up to
// "cannot open the file: ", since the system's reason follows. e.txt's "two two" gives 1/2 = 0.5,
// and author is NULL with no header lines.
TEST_F(TypeTokenRun, UnreadableEntriesGiveTheirLineAndTheRunGoesOn)
{
    corpus.write("a.txt", "one");
    std::filesystem::create_directory(corpus.path() / "b_folder");
    std::filesystem::create_symlink(corpus.path() / "nowhere", corpus.path() / "c_dangling");
    ASSERT_EQ(mkfifo((corpus.path() / "d_pipe").c_str(), 0600), 0);
    corpus.write("e.txt", "two two");
    useCorpus(">>author:");
    run();

    const std::vector<std::string> errors = fileErrors();
    ASSERT_EQ(errors.size(), 3u) << host().base.windowText();
    const std::string folder = corpus.path().string();
    EXPECT_EQ(errors[0], "Error searching file:\rb_folder\r(Folder: " + folder + ") (ERR109) it is a folder, not a file\r");
    EXPECT_EQ(errors[1].rfind("Error searching file:\rc_dangling\r(Folder: " + folder + ") (ERR109) cannot open the file: ", 0), 0u);
    EXPECT_EQ(errors[2], "Error searching file:\rd_pipe\r(Folder: " + folder + ") (ERR109) it is not a regular file\r");
    EXPECT_EQ(table("select textname, type_token, unique_words, total_words, author from table1").rows,
              (Rows{{"a.txt", "1", "1", "1", "NULL"}, {"e.txt", "0.5", "1", "2", "NULL"}}));
    EXPECT_EQ(host().updates, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Every file would fail alike: the run stops once, naming the reason.
TEST_F(TypeTokenRun, PerlThatCannotStartStopsTheRunWithTheReason)
{
    corpus.write("a.txt", "one");
    corpus.write("b.txt", "two");
    useCorpus();
    TypeTokenOptions options;
    options.perl = "no-such-perl-for-tavelin";
    run("-1", "", options);
    const std::string message = "The type/token run stopped: cannot start no-such-perl-for-tavelin: No such file or "
                                "directory. The results are incomplete and are not shown.";
    EXPECT_EQ(host().base.messageBoxes(), std::vector<std::string>{message});
    EXPECT_TRUE(fileErrors().empty());
    EXPECT_FALSE(host().shown());
    EXPECT_EQ(host().events.back(), "discard window");
}

// The sleeper would run 30 s. The 10 s bound shows the 300 ms per-file limit ended it, and the
// message states the limit as "0.3 seconds".
TEST_F(TypeTokenRun, ScriptThatRunsTooLongIsStoppedAndReported)
{
    corpus.write("a.txt", "one");
    useCorpus();
    // A program that ignores its arguments and never ends stands in for perl.
    ScratchFolder tools;
    const std::string sleeper = tools.write("sleeper.sh", "#!/bin/sh\nsleep 30\n").string();
    std::filesystem::permissions(sleeper, std::filesystem::perms::owner_all);
    TypeTokenOptions options;
    options.perl = sleeper;
    options.perFileTimeout = std::chrono::milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    run("-1", "", options);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    const std::vector<std::string> errors = fileErrors();
    ASSERT_EQ(errors.size(), 1u) << host().base.windowText();
    EXPECT_NE(errors[0].find("(ERR109) it took longer than 0.3 seconds, the most one file may take, and was stopped\r"),
              std::string::npos)
        << errors[0];
}

// cancelAfterUpdates = 1 raises Cancel at the update for position 0. That file is still counted
// and shown, no later file is, and progress closes before the window shows.
TEST_F(TypeTokenRun, CancelDuringTheFirstFileKeepsThatFileOnly)
{
    corpus.write("a.txt", "one");
    corpus.write("b.txt", "two");
    corpus.write("c.txt", "three");
    useCorpus();
    host().cancelAfterUpdates = 1;
    run();
    EXPECT_EQ(table("select textname from table1").rows, (Rows{{"a.txt"}}));
    EXPECT_EQ(host().events, (std::vector<std::string>{"create window", "open", "update 0", "close", "show window"}));
}

// Cancel already set: the table exists with its six columns (_rowid, the four fixed ones and
// author) but no rows, and it is still shown.
TEST_F(TypeTokenRun, CancelBeforeTheFirstFileShowsAnEmptyTable)
{
    corpus.write("a.txt", "one");
    useCorpus(">>author:");
    host().cancelFlag = true;
    run();
    EXPECT_TRUE(table().rows.empty());
    EXPECT_EQ(table("select * from table1").names.size(), 6u);
    EXPECT_TRUE(host().shown());
}

// With sample size 2 of five files, progressLast stays 4, the last position of the whole list,
// while the caption and the updates cover only the two sampled files.
TEST_F(TypeTokenRun, RandomSampleTakesTheSampleSizeInShuffledOrder)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        corpus.write(name, "word");
    useCorpus();
    host().base.editPrefs([](class_wnd_main_prefs& p) {
        p.bool_cb_randomsample = true;
        p.str_ef_randomsample = "2";
    });
    run();
    EXPECT_EQ(table().rows.size(), 2u);
    EXPECT_EQ(host().progressLast, 4);
    EXPECT_EQ(host().progressCaption, " of 2");
    EXPECT_EQ(host().updates, (std::vector<int>{0, 1}));

    // "-1": every file, in some order, the label showing the last position.
    std::set<std::string> seen;
    bool reordered = false;
    // If the list were not shuffled, five files would stay in list order every time; shuffled, one
    // run keeps that order with chance 1/120, so twenty such runs in a row are very unlikely.
    for (int attempt = 0; attempt < 20 && !reordered; ++attempt) {
        resetHost();
        useCorpus();
        host().base.editPrefs([](class_wnd_main_prefs& p) {
            p.bool_cb_randomsample = true;
            p.str_ef_randomsample = "-1";
        });
        run();
        const RecordSet records = table("select textname from table1 order by _rowid");
        ASSERT_EQ(records.rows.size(), 5u);
        EXPECT_EQ(host().progressCaption, " of 4");
        std::vector<std::string> order;
        for (const auto& row : records.rows)
            order.push_back(row[0]);
        reordered = order != std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"};
    }
    EXPECT_TRUE(reordered) << "twenty runs in list order: the list is not shuffled";
    EXPECT_TRUE(host().base.randomSampleWrites().empty()) << "the run changes no setting";
}

// Ticking "Search through a random sample" in the palette while the run
// counts: the sample size applies from the next file on, although the
// files after it are counted ahead already.
TEST_F(TypeTokenRun, ASampleFlagCommittedDuringTheRunAppliesFromTheNextFile)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        corpus.write(name, "word");
    useCorpus();
    host().base.editPrefs([](class_wnd_main_prefs& p) {
        p.bool_cb_randomsample = false;
        p.str_ef_randomsample = "2";
    });
    // With four files counted at once, the flag set at position 0 limits the rows to two: the
    // sample size 2 applies from the next file, although c and d were already counted.
    host().onUpdate = [&](int position) {
        if (position == 0)
            host().base.editPrefs([](class_wnd_main_prefs& p) { p.bool_cb_randomsample = true; });
    };
    TypeTokenOptions options;
    options.filesAtOnce = 4;
    run("-1", "", options);
    EXPECT_EQ(table("select textname from table1 order by _rowid").rows, (Rows{{"a.txt"}, {"b.txt"}}));
    EXPECT_EQ(host().updates, (std::vector<int>{0, 1}));
}

// The in-memory table cannot take another row (no memory, or no room): the
// run stops with the reason and shows nothing, rather than a part of the
// files as all of them.
TEST_F(TypeTokenRun, ATableThatCannotGrowStopsTheRunWithTheReason)
{
    // Thirty files, each with a 600-byte header value, make the rows large. The limited databases
    // last only for this scope, so later tests are unaffected.
    const std::string value(600, 'v');
    for (int i = 0; i < 30; ++i)
        corpus.write("f" + std::to_string(10 + i) + ".txt", ">>note: " + value + "\nsome words here\n");
    useCorpus(">>note:");
    {
        const testSupport::DatabasesOfFewPages full(3);
        run();
    }
    const std::string message =
        "The type/token run stopped: database or disk is full. The results are incomplete and are not shown.";
    EXPECT_EQ(host().base.messageBoxes(), std::vector<std::string>{message});
    // The reason goes both to a message box and to the output window.
    EXPECT_EQ(host().base.outputs(), std::vector<std::string>{message});
    EXPECT_TRUE(fileErrors().empty());
    EXPECT_FALSE(host().shown());
    EXPECT_EQ(host().events.back(), "discard window");
}

// An empty folder gives no files, so the last progress position is -1, and an empty table is still
// shown.
TEST_F(TypeTokenRun, EmptyOrMissingFolderGivesAnEmptyTable)
{
    useCorpus();
    run();
    EXPECT_TRUE(table().rows.empty());
    EXPECT_EQ(host().progressLast, -1);
    EXPECT_TRUE(host().shown());

    resetHost();
    host().base.setMainState(MainState{}); // no folder chosen yet
    run();
    EXPECT_TRUE(table().rows.empty());
    EXPECT_TRUE(host().base.messageBoxes().empty());
}

// A folder in place of the script makes writing it fail. Progress opens and closes with no update,
// and the window is discarded. The folder is removed afterwards, since the temporary folder is
// shared with later runs.
TEST_F(TypeTokenRun, ScriptFileThatCannotBeWrittenFailsTheWholeRun)
{
    corpus.write("a.txt", "one");
    useCorpus();
    const std::string script = tempFolder::file("search_file.pl");
    std::filesystem::remove(script);
    std::filesystem::create_directory(script);
    run();
    std::filesystem::remove(script);

    EXPECT_EQ(host().base.messageBoxes(), (std::vector<std::string>{
                                            "Pesky old thread error.  Are you searching with regular expressions "
                                            "without selecting the regex checkbox?"}));
    EXPECT_EQ(host().events, (std::vector<std::string>{"create window", "open", "close", "discard window"}));
}

// Builds ">>f0: >>f1: ... >>f1995:". The check comes before progress opens, so the events are only
// the window's creation and discard.
TEST_F(TypeTokenRun, MoreHeaderFieldsThanATableHoldsStopTheRunWithItsOwnMessage)
{
    corpus.write("a.txt", "one");
    std::string header;
    for (int i = 0; i < 1996; ++i)
        header += (i ? " >>f" : ">>f") + std::to_string(i) + ":";
    useCorpus(header);
    run();
    const std::string expected =
        "The corpus has 1996 header fields, more than a results table can hold (at most 1995). Nothing was loaded.";
    EXPECT_EQ(host().base.messageBoxes(), std::vector<std::string>{expected});
    EXPECT_EQ(host().events, (std::vector<std::string>{"create window", "discard window"}));
}

// "textname" clashes with a fixed column and gets "_2", "author" clashes with "Author" regardless
// of case, and "order" and "it's" are quoted. "first name" is in the file but not among the
// tokens, so it has no column. "it's" is in no file, so it is NULL.
TEST_F(TypeTokenRun, HeaderNamesThatClashOrNeedQuotingStillLoad)
{
    corpus.write("a.txt", ">>textname: T\n>>Author: A\n>>author: B\n>>first name: x\n>>order: O\nword\n");
    useCorpus(">>textname: >>Author: >>author: >>order: >>it's:");
    run();
    EXPECT_EQ(host().finalQuery,
              "select textname_2, Author, author_2, \"order\", \"it's\", textname, type_token, unique_words, total_words "
              "from table1");
    const RecordSet records = table(host().finalQuery);
    ASSERT_EQ(records.rows.size(), 1u) << host().base.windowText();
    // Lookups ignore case, so both author tokens find the first author line.
    EXPECT_EQ(records.rows[0], (std::vector<std::string>{" t", " a", " a", " o", "NULL", "a.txt", "1", "1", "1"}));
}

TEST_F(TypeTokenRun, HeaderValuesAndNamesAreStoredAsUtf8)
{
    // "Été" in each encoding, read in the encoding of the settings; a name
    // that is not UTF-8 is read the same way. SQL with the accented literal
    // finds the row.
    struct Case {
        const char* code;
        std::string name;
        std::string bytes;
        std::string nameUtf8;
        std::string field; // "année"
    } cases[] = {
        {"macroman", "r\x8E" "d.txt", ">>title: \x83t\x8E\n\x83t\x8E\n", "r\xC3\xA9" "d.txt", "ann\x8E" "e"},
        {"ansi", "r\xE9" "d.txt", ">>title: \xC9t\xE9\r\nx\n", "r\xC3\xA9" "d.txt", "ann\xE9" "e"},
        {"utf8", "r\xC3\xA9" "d.txt", ">>title: \xC3\x89t\xC3\xA9\nword\n", "r\xC3\xA9" "d.txt", "ann\xC3\xA9" "e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The folder is emptied between cases, since each encoding writes a differently named file
        // and only one may be counted.
        std::filesystem::remove_all(corpus.path());
        std::filesystem::create_directory(corpus.path());
        corpus.write(c.name, c.bytes);
        resetHost();
        useCorpus(">>title:");
        host().base.editPrefs([&](class_wnd_main_prefs& p) { p.str_pm_encoding = c.code; });
        run();
        EXPECT_EQ(table("select textname, title from table1 where title = ' \xC3\xA9t\xC3\xA9'").rows,
                  (Rows{{c.nameUtf8, " \xC3\xA9t\xC3\xA9"}}));

        // A field name in the corpus encoding names a UTF-8 column and
        // finds its value.
        corpus.write(c.name, ">>" + c.field + ": 1885\nx\n");
        resetHost();
        useCorpus(">>" + c.field + ":");
        host().base.editPrefs([&](class_wnd_main_prefs& p) { p.str_pm_encoding = c.code; });
        run();
        // The column name is selected in its UTF-8 form, so a header named in the corpus encoding
        // found the value " 1885".
        EXPECT_EQ(table("select \"ann\xC3\xA9" "e\" from table1").rows, (Rows{{" 1885"}}));
    }
}

} // namespace
