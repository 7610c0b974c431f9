// A real search over a small corpus built by the test: the results
// database, the messages, the progress protocol and the search log.
#include "common/processlimits.h"
#include "common/scratchfolder.h"
#include "fakesearchhost.h"
#include "selectrows.h"

#include "core/database.h"
#include "core/dbmodule.h"
#include "core/pattern/regexmodule.h"
#include "engine/headers.h"
#include "engine/runerrors.h"
#include "engine/searchrun.h"
#include "engine/threadsmodule.h"

#include <sqlite3.h>
#include <atomic>
#include <csignal>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using testSupport::ScratchFolder;
using testSupport::writeFile;

namespace {

class SearchRunTest : public ::testing::Test {
protected:
    ScratchFolder m_scratch{"searchrun"};
    std::filesystem::path m_corpus = m_scratch / "my corpus 'q' $(touch pwned)";
    std::string m_db = (m_scratch / "results db").string();
    FakeSearchHost m_host;

    void SetUp() override
    {
        std::filesystem::create_directory(m_corpus);
        MainState state;
        state.st_path = m_corpus.string() + "/";
        state.searchFolder = m_corpus.string();
        state.header_str = ">>author: >>year:";
        state.ef_regex = " man ";
        m_host.base.setMainState(state);
    }

    void add(const std::string& name, const std::string& bytes) { writeFile(m_corpus / name, bytes); }

    SearchRun search(const std::string& pattern, bool contextFilters = false)
    {
        SearchInputs inputs;
        inputs.searchPattern = pattern;
        inputs.f = m_db;
        inputs.contextFilters = contextFilters;
        if (contextFilters) {
            const auto prefs = m_host.prefs();
            inputs.searchPatternPretext =
                prefs.bool_cb_searchRegexPretext ? prefs.str_ef_searchRegexPretext : prefs.str_ef_contextlength;
            inputs.searchPatternPosttext =
                prefs.bool_cb_searchRegexPosttext ? prefs.str_ef_searchRegexPosttext : prefs.str_ef_contextlength;
        }
        SearchRun run(inputs);
        run.run(m_host);
        return run;
    }

    // The per-file error, with the reason on a line of its own.
    std::string fileError(const std::string& name, const std::string& reason, const std::string& code = "ERR107") const
    {
        return runTexts::perFileError(name, m_corpus.string(), code, reason);
    }
};

TEST_F(SearchRunTest, LoadsEveryMatchWithContextAndHeaderValues)
{
    add("-dash.txt", "a man b\n");
    add("a.txt", ">>author: Jane Doe\n>>year:2001\nThe man saw the^DT dog^NN . The man left\n");
    add("b file.txt", ">>author: M\x9Fller\r\nder man x\r\n"); // Mac OS Roman, CRLF
    add("back\\slash.txt", "x man y");
    add("bin.dat", std::string("\x01\x02 man \xff\x00z", 10));
    add("c'quote.txt", "nothing here\n");
    add("d$(touch pwned).txt", "the man\n");
    add("empty.txt", "");
    std::filesystem::create_directory(m_corpus / "sub");

    const SearchRun run = search("man");

    EXPECT_EQ(selectRows(m_db, "select _rowid, textname, match, posttext, pretext, author, year from table1"),
              (Rows{
                  {"1", "-dash.txt", " man ", "b", "a", "NULL", "NULL"},
                  {"2", "a.txt", " man ", "saw the^DT dog^NN . The man left", "The", " jane doe", "2001"},
                  {"3", "a.txt", " man ", "left", "The man saw the^DT dog^NN . The", " jane doe", "2001"},
                  {"4", "b file.txt", " man ", "x", "der", " m\xC3\xBCller", "NULL"},
                  {"5", "back\\slash.txt", " man ", "y", "x", "NULL", "NULL"},
                  // 0xFF is a caron in Mac OS Roman.
                  {"6", "bin.dat", " man ", std::string("\xCB\x87\x00z", 4), "\x01\x02", "NULL", "NULL"},
                  // The last item of a file is found too.
                  {"7", "d$(touch pwned).txt", " man ", "", "the", "NULL", "NULL"},
              }));
    EXPECT_EQ(selectRows(m_db, "select textname, words, author, year from table2"),
              (Rows{
                  {"-dash.txt", "3", "NULL", "NULL"},
                  {"a.txt", "8", " jane doe", "2001"},
                  {"b file.txt", "3", " m\xC3\xBCller", "NULL"},
                  {"back\\slash.txt", "3", "NULL", "NULL"},
                  {"bin.dat", "3", "NULL", "NULL"},
                  {"c'quote.txt", "2", "NULL", "NULL"},
                  {"d$(touch pwned).txt", "2", "NULL", "NULL"},
                  {"empty.txt", "0", "NULL", "NULL"},
              }));
    EXPECT_EQ(run.totalMatches(), 7);
    EXPECT_EQ(m_host.base.puts(), std::vector<std::string>{fileError("sub", "It is a folder, not a file.")});
    EXPECT_TRUE(m_host.base.messageBoxes().empty());
    EXPECT_FALSE(std::filesystem::exists(m_scratch / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(m_corpus / "pwned"));

    // The window is created first and shown last, with the final SELECT.
    const auto events = m_host.events();
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], "create");
    EXPECT_EQ(events[1], "attach");
    EXPECT_EQ(events[2], "open 8 of 8");
    EXPECT_EQ(events[events.size() - 2], "show");
    EXPECT_EQ(events.back(), "log");
    EXPECT_TRUE(m_host.hasEvent("Matches = 7"));
    EXPECT_TRUE(m_host.hasEvent("close"));
    EXPECT_EQ(m_host.shownSelect, "select _rowid, textname, match, posttext, pretext, \"author\", \"year\" from table1");
    EXPECT_EQ(m_host.shownRows, 7);
    EXPECT_EQ(m_host.shownSeparator, "\\^");
    ASSERT_EQ(m_host.logRows.size(), 1u);
    EXPECT_EQ(m_host.logRows[0].search, " man ");
    EXPECT_EQ(m_host.logRows[0].directory, m_corpus.string() + "/");
    EXPECT_EQ(m_host.logRows[0].matches, 7);
}

TEST_F(SearchRunTest, WorkedExamplesThroughTheWholeRun)
{
    MainState state = m_host.mainState();
    state.header_str = ">>genre: >>year: >>author:";
    state.ef_regex = "  c  ";
    m_host.base.setMainState(state);
    m_host.base.editPrefs([](class_wnd_main_prefs& p) { p.str_ef_contextlength = "2"; });
    add("1.txt", ">>genre: Short Story\n>>year:2001\na b c d e\n");
    // Mac OS Roman: an accented capital in a header value is lowered and
    // stored in UTF-8; occurrences side by side and one that begins the
    // text are each found.
    add("2.txt", ">>genre: R\x83" "CIT\nc a c c c b\n");
    add("3.txt", ">>year:1999\n>>year:2000\n");
    search("c");

    EXPECT_EQ(selectRows(m_db, "select _rowid, textname, match, posttext, pretext, genre, year, author from table1"),
              (Rows{{"1", "1.txt", " c ", "d e", "a b", " short story", "2001", "NULL"},
                    {"2", "2.txt", " c ", "a c", "", " r\xC3\xA9" "cit", "NULL", "NULL"},
                    {"3", "2.txt", " c ", "c c", "c a", " r\xC3\xA9" "cit", "NULL", "NULL"},
                    {"4", "2.txt", " c ", "c b", "a c", " r\xC3\xA9" "cit", "NULL", "NULL"},
                    {"5", "2.txt", " c ", "b", "c c", " r\xC3\xA9" "cit", "NULL", "NULL"}}));
    EXPECT_EQ(selectRows(m_db, "select textname, words, genre, year, author from table2"),
              (Rows{{"1.txt", "5", " short story", "2001", "NULL"},
                    {"2.txt", "6", " r\xC3\xA9" "cit", "NULL", "NULL"},
                    {"3.txt", "0", "NULL", "1999", "NULL"}}));
    EXPECT_EQ(m_host.shownSelect,
              "select _rowid, textname, match, posttext, pretext, \"genre\", \"year\", \"author\" from table1");
    EXPECT_EQ(m_host.shownRows, 5);
    EXPECT_TRUE(m_host.hasEvent("open 2 of 2"));
    EXPECT_TRUE(m_host.hasEvent("Matches = 1"));
    EXPECT_TRUE(m_host.hasEvent("Matches = 5"));
    ASSERT_EQ(m_host.logRows.size(), 1u);
    EXPECT_EQ(m_host.logRows[0].search, "  c  ");
    EXPECT_EQ(m_host.logRows[0].matches, 5);
    auto db = Database::open(m_db);
    EXPECT_EQ(db->columnNames("table1"), (std::vector<std::string>{"_rowid", "textname", "match", "posttext", "pretext",
                                                                    "genre", "year", "author"}));
    EXPECT_EQ(db->columnNames("table2"), (std::vector<std::string>{"textname", "words", "genre", "year", "author"}));
}

TEST_F(SearchRunTest, EveryNameLinuxAllowsInTheFolderAndItsFiles)
{
    // The corpus folder itself: a leading dash, double quotes, a backslash,
    // bytes that are not UTF-8.
    const std::filesystem::path folder = m_scratch / "-dir \"dq\" a\\b \xff\xfe";
    std::filesystem::create_directory(folder);
    MainState state = m_host.mainState();
    state.st_path = folder.string() + "/";
    state.searchFolder = folder.string();
    m_host.base.setMainState(state);
    const std::vector<std::string> names = {"--help", "\xe9t\xe9 \"q\".txt", "line\nend.txt", "tab\there", "*.txt"};
    for (const std::string& name : names)
        writeFile(folder / name, ">>author: X\nx man y\n");
    std::filesystem::create_directory(folder / "sub \xff");

    search("man");
    // Names that are not UTF-8 are stored and reported as their reading in
    // the corpus encoding (Mac OS Roman: 0xE9 is "È", 0xFF a caron, 0xFE an ogonek).
    Rows expected;
    for (const char* name : {"*.txt", "--help", "line\nend.txt", "tab\there", "\xC3\x88t\xC3\x88 \"q\".txt"})
        expected.push_back({name, " man ", " x"});
    EXPECT_EQ(selectRows(m_db, "select textname, match, author from table1"), expected);
    EXPECT_EQ(selectRows(m_db, "select count(*) from table2"), (Rows{{"5"}}));
    const std::string folderUtf8 = (m_scratch / "-dir \"dq\" a\\b \xCB\x87\xCB\x9B").string();
    EXPECT_EQ(m_host.base.puts(), std::vector<std::string>{runTexts::perFileError("sub \xCB\x87", folderUtf8, "ERR107",
                                                                                   "It is a folder, not a file.")});
    ASSERT_EQ(m_host.logRows.size(), 1u);
    EXPECT_EQ(m_host.logRows[0].directory, folderUtf8 + "/");
}

TEST_F(SearchRunTest, CorpusTextIsStoredAsUtf8WhateverTheCorpusEncoding)
{
    // One corpus per encoding, each with "café" before the match, "über"
    // after it and the author "Émile": every column of both tables holds
    // UTF-8, so SQL with the accented literal finds the rows. A byte that
    // does not convert becomes U+FFFD and the rest of the text stays.
    struct Case {
        const char* code;
        std::string bytes;
        std::string posttext; // UTF-8
    } cases[] = {
        {"macroman", ">>author: \x83mile\ncaf\x8E man \x9F" "ber\n", "\xC3\xBC" "ber"},
        {"ansi", ">>author: \xC9mile\r\ncaf\xE9 man \xFC" "ber\x81\r\n", "\xC3\xBC" "ber\xEF\xBF\xBD"},
        {"utf8", ">>author: \xC3\x89mile\ncaf\xC3\xA9 man \xC3\xBC" "ber \xFF\n", "\xC3\xBC" "ber \xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::filesystem::remove_all(m_corpus);
        std::filesystem::create_directory(m_corpus);
        add("a.txt", c.bytes);
        m_host.base.editPrefs([&](class_wnd_main_prefs& p) { p.str_pm_encoding = c.code; });
        search("man");
        EXPECT_EQ(selectRows(m_db, "select pretext, posttext, author from table1"),
                  (Rows{{"caf\xC3\xA9", c.posttext, " \xC3\xA9mile"}}));
        EXPECT_EQ(selectRows(m_db, "select count(*) from table1 where pretext = 'caf\xC3\xA9' and author = ' \xC3\xA9mile'"),
                  (Rows{{"1"}}));
        EXPECT_EQ(selectRows(m_db, "select count(*) from table2 where author like '%\xC3\xA9mile'"), (Rows{{"1"}}));
        EXPECT_EQ(selectRows(m_db, "select length(pretext) from table1"), (Rows{{"4"}}));
    }
}

TEST_F(SearchRunTest, AccentedHeaderFieldNamesNameUtf8ColumnsAndFindTheirValues)
{
    // The header tokens come from the corpus files, in their encoding.
    MainState state = m_host.mainState();
    state.header_str = ">>ann\x8E" "e:";
    m_host.base.setMainState(state);
    add("a.txt", ">>ann\x8E" "e: 1885\nx man y\n");
    search("man");
    EXPECT_EQ(selectRows(m_db, "select \"ann\xC3\xA9" "e\" from table1"), (Rows{{" 1885"}}));
    EXPECT_EQ(selectRows(m_db, "select \"ann\xC3\xA9" "e\" from table2"), (Rows{{" 1885"}}));
    EXPECT_EQ(m_host.shownSelect, "select _rowid, textname, match, posttext, pretext, \"ann\xC3\xA9" "e\" from table1");
}

TEST_F(SearchRunTest, LatinOneFileNamesAreStoredAndReportedInUtf8)
{
    // Names that are not UTF-8 are read in the corpus encoding; the
    // per-file error names the file, and the log names the folder.
    const std::filesystem::path folder = m_scratch / "corpus \xE9t\xE9";
    std::filesystem::create_directory(folder);
    MainState state = m_host.mainState();
    state.st_path = folder.string() + "/";
    state.searchFolder = folder.string();
    m_host.base.setMainState(state);
    m_host.base.editPrefs([](class_wnd_main_prefs& p) { p.str_pm_encoding = "ansi"; });
    writeFile(folder / "caf\xE9.txt", "x man y\n");
    writeFile(folder / "na\xC3\xAFve.txt", "x man y\n"); // UTF-8 already: kept as it is
    std::filesystem::create_directory(folder / "d\xE9j\xE0");

    search("man");
    EXPECT_EQ(selectRows(m_db, "select textname from table1 order by textname"),
              (Rows{{"caf\xC3\xA9.txt"}, {"na\xC3\xAFve.txt"}}));
    EXPECT_EQ(selectRows(m_db, "select textname from table2 where textname = 'caf\xC3\xA9.txt'"), (Rows{{"caf\xC3\xA9.txt"}}));
    const std::string folderUtf8 = (m_scratch / "corpus \xC3\xA9t\xC3\xA9").string();
    EXPECT_EQ(m_host.base.puts(), std::vector<std::string>{runTexts::perFileError("d\xC3\xA9j\xC3\xA0", folderUtf8, "ERR107",
                                                                                   "It is a folder, not a file.")});
    ASSERT_EQ(m_host.logRows.size(), 1u);
    EXPECT_EQ(m_host.logRows[0].directory, folderUtf8 + "/");
}

TEST_F(SearchRunTest, UnreadableFileIsReportedAndTheRunGoesOn)
{
    add("a.txt", "x man y\n");
    add("locked.txt", "x man y\n");
    add("z.txt", "x man y\n");
    std::filesystem::create_symlink(m_corpus / "gone", m_corpus / "m dangling");
    chmod((m_corpus / "locked.txt").c_str(), 0);
    const bool lockedIsUnreadable = geteuid() != 0;
    search("man");
    std::vector<std::string> expected = {fileError("m dangling", "Cannot open the file: No such file or directory.")};
    Rows files = {{"a.txt"}, {"z.txt"}};
    if (lockedIsUnreadable)
        expected.insert(expected.begin(), fileError("locked.txt", "Cannot open the file: Permission denied."));
    else
        files.insert(files.begin() + 1, {"locked.txt"});
    EXPECT_EQ(m_host.base.puts(), expected);
    EXPECT_EQ(selectRows(m_db, "select textname from table2"), files);
    EXPECT_EQ(m_host.logRows.at(0).matches, static_cast<std::int64_t>(files.size()));
}

TEST_F(SearchRunTest, FolderThatVanishesDuringTheRun)
{
    add("a.txt", "x man y\n");
    add("b.txt", "x man y\n");
    add("c.txt", "x man y\n");
    m_host.onUpdate = [&](int position) {
        if (position == 1)
            std::filesystem::remove_all(m_corpus);
    };
    search("man");
    const std::string gone = "The file is gone.";
    EXPECT_EQ(m_host.base.puts(), (std::vector<std::string>{fileError("b.txt", gone), fileError("c.txt", gone)}));
    EXPECT_EQ(selectRows(m_db, "select textname from table1"), (Rows{{"a.txt"}}));
    EXPECT_TRUE(m_host.hasEvent("show"));
}

// The context length committed in the palette while the run works reaches
// the next file, although perl may have searched that file ahead already.
TEST_F(SearchRunTest, AContextLengthCommittedDuringTheRunAppliesFromTheNextFile)
{
    for (int i = 0; i < 6; ++i)
        add("f" + std::to_string(i) + ".txt", "one two three man four five six\n");
    m_host.base.editPrefs([](class_wnd_main_prefs& p) { p.str_ef_contextlength = "3"; });
    m_host.onUpdate = [&](int position) {
        if (position == 1)
            m_host.base.editPrefs([](class_wnd_main_prefs& p) { p.str_ef_contextlength = "1"; });
    };
    SearchInputs inputs;
    inputs.searchPattern = "man";
    inputs.f = m_db;
    inputs.filesAtOnce = 4;
    SearchRun run(inputs);
    run.run(m_host);
    EXPECT_EQ(selectRows(m_db, "select textname, trim(pretext), trim(posttext) from table1 order by _rowid"),
              (Rows{{"f0.txt", "one two three", "four five six"},
                    {"f1.txt", "three", "four"},
                    {"f2.txt", "three", "four"},
                    {"f3.txt", "three", "four"},
                    {"f4.txt", "three", "four"},
                    {"f5.txt", "three", "four"}}));
}

// The encoding committed in the preferences while the run works reaches the
// next file: the patterns, written once for the encoding of the first
// file, are written anew for it. A "." is one byte in Windows ANSI and a
// whole character under UTF8, where a pattern written for Windows ANSI
// would find no "café" of two-byte "é" and no "nöir" after it.
TEST_F(SearchRunTest, AnEncodingCommittedDuringTheRunWritesThePatternsAnewFromTheNextFile)
{
    add("f0.txt", "un caf\xE9 n\xF6ir\n");
    add("f1.txt", "un caf\xC3\xA9 n\xC3\xB6ir\n");
    m_host.base.editPrefs([](class_wnd_main_prefs& p) {
        p.str_ef_contextlength = "10";
        p.bool_cb_searchRegexPosttext = true;
        p.str_ef_searchRegexPosttext = "n.ir";
    });
    for (const bool contextFilters : {false, true}) {
        SCOPED_TRACE(contextFilters ? "with filters" : "without filters");
        m_host.base.editPrefs([](class_wnd_main_prefs& p) { p.str_pm_encoding = "ansi"; });
        m_host.onUpdate = [&](int position) {
            if (position == 1)
                m_host.base.editPrefs([](class_wnd_main_prefs& p) { p.str_pm_encoding = "utf8"; });
        };
        search("caf.", contextFilters);
        EXPECT_EQ(selectRows(m_db, "select textname, trim(match), trim(posttext) from table1 order by _rowid"),
                  (Rows{{"f0.txt", "caf\xC3\xA9", "n\xC3\xB6ir"}, {"f1.txt", "caf\xC3\xA9", "n\xC3\xB6ir"}}));
    }
}

// Cancel while the first file's header values are still being read ahead
// (a long file without header lines is read to its end): the run leaves
// what that reading writes alone. Under ThreadSanitizer a run that takes
// the file's values before the reading has ended shows as a data race.
TEST_F(SearchRunTest, CancelWhileAFileIsReadAheadLeavesItsHeaderValuesAlone)
{
    std::string longText;
    for (int i = 0; i < 400000; ++i)
        longText += "words and more words with man in them\n";
    add("a.txt", longText);
    add("b.txt", "x man y\n");
    std::atomic<bool> processCancel{false};
    m_host.processCancel = &processCancel;
    m_host.onUpdate = [&](int position) {
        if (position == 0) {
            processCancel = true;
            m_host.cancel();
        }
    };
    const SearchRun run = search("man");
    EXPECT_EQ(run.totalMatches(), 0);
    EXPECT_TRUE(selectRows(m_db, "select * from table1").empty());
    EXPECT_TRUE(m_host.hasEvent("show"));
    ASSERT_EQ(m_host.logRows.size(), 1u);
    EXPECT_EQ(m_host.logRows[0].matches, 0);
}

TEST_F(SearchRunTest, NoHeaderFieldsGiveTheFixedColumnsOnly)
{
    MainState state = m_host.mainState();
    state.header_str = "";
    m_host.base.setMainState(state);
    add("a.txt", "x man y\n");
    search("man");
    auto db = Database::open(m_db);
    EXPECT_EQ(db->columnNames("table1"), (std::vector<std::string>{"_rowid", "textname", "match", "posttext", "pretext"}));
    EXPECT_EQ(db->columnNames("table2"), (std::vector<std::string>{"textname", "words"}));
    EXPECT_EQ(m_host.shownSelect, "select _rowid, textname, match, posttext, pretext from table1");
}

TEST_F(SearchRunTest, HeaderNamesThatCollideStillLoad)
{
    MainState state = m_host.mainState();
    state.header_str = ">>words: >>Author: >>author: >>match: >>a\"b;drop:";
    m_host.base.setMainState(state);
    add("a.txt", ">>words: many\n>>author: Ann\n>>match: yes\n>>a\"b;drop: q\nx man y\n");
    search("man");
    auto db = Database::open(m_db);
    EXPECT_EQ(db->columnNames("table2"),
              (std::vector<std::string>{"textname", "words", "words_2", "Author", "author_2", "match_2", "a\"b;drop"}));
    // Header regular expressions ignore case, so ">>Author:" finds ">>author: Ann" too.
    EXPECT_EQ(selectRows(m_db, "select words, words_2, Author, author_2, match_2, \"a\"\"b;drop\" from table2"),
              (Rows{{"3", " many", " ann", " ann", " yes", " q"}}));
    EXPECT_EQ(selectRows(m_db, "select count(*) from table1"), (Rows{{"1"}}));
}

TEST_F(SearchRunTest, ChosenFileWithOldResultsHoldsOnlyTheNewRun)
{
    {
        auto db = Database::open(m_db);
        db->exec("create table table1 (_rowid INTEGER PRIMARY KEY, textname VarChar, match VarChar, posttext VarChar, "
                 "pretext VarChar, genre VarChar)");
        db->exec("insert into table1 (textname) values ('old')");
        db->exec("create table keepme (x)");
    }
    add("a.txt", ">>author: Ann\nx man y\n");
    search("man");
    EXPECT_EQ(selectRows(m_db, "select textname, author from table1"), (Rows{{"a.txt", " ann"}}));
    EXPECT_EQ(selectRows(m_db, "select count(*) from keepme"), (Rows{{"0"}}));
}

TEST_F(SearchRunTest, CancelDuringTheFirstFileFinishesIt)
{
    add("a.txt", "x man y man z\n");
    add("b.txt", "x man y\n");
    m_host.onUpdate = [&](int) { m_host.cancel(); };
    search("man");
    EXPECT_EQ(selectRows(m_db, "select textname from table1"), (Rows{{"a.txt"}, {"a.txt"}}));
    EXPECT_EQ(selectRows(m_db, "select textname from table2"), (Rows{{"a.txt"}}));
    EXPECT_EQ(m_host.logRows.at(0).matches, 2);
    EXPECT_TRUE(m_host.hasEvent("close"));
    EXPECT_TRUE(m_host.hasEvent("show"));
}

TEST_F(SearchRunTest, CancelAtAnyPointKeepsExactlyTheFilesSearched)
{
    add("a.txt", "x man y\n");
    add("b.txt", "x man y man z\n");
    add("c.txt", "x man y\n");
    // Cancel pressed before the first file, during each file, or never.
    struct Case {
        int cancelAt; // -1: before the run; 3: never
        Rows table1;
        Rows table2;
        std::int64_t logged;
    };
    const Case cases[] = {
        {-1, {}, {}, 0},
        {0, {{"a.txt"}}, {{"a.txt"}}, 1},
        {1, {{"a.txt"}, {"b.txt"}, {"b.txt"}}, {{"a.txt"}, {"b.txt"}}, 3},
        {2, {{"a.txt"}, {"b.txt"}, {"b.txt"}, {"c.txt"}}, {{"a.txt"}, {"b.txt"}, {"c.txt"}}, 4},
        {3, {{"a.txt"}, {"b.txt"}, {"b.txt"}, {"c.txt"}}, {{"a.txt"}, {"b.txt"}, {"c.txt"}}, 4},
    };
    for (const Case& c : cases) {
        FakeSearchHost host;
        host.base.setMainState(m_host.mainState());
        if (c.cancelAt < 0)
            host.cancel();
        host.onUpdate = [&](int position) {
            if (position == c.cancelAt)
                host.cancel();
        };
        SearchInputs inputs;
        inputs.searchPattern = "man";
        inputs.f = m_db;
        SearchRun(inputs).run(host);
        EXPECT_EQ(selectRows(m_db, "select textname from table1"), c.table1) << c.cancelAt;
        EXPECT_EQ(selectRows(m_db, "select textname from table2"), c.table2) << c.cancelAt;
        ASSERT_EQ(host.logRows.size(), 1u) << c.cancelAt;
        EXPECT_EQ(host.logRows[0].matches, c.logged) << c.cancelAt;
        EXPECT_TRUE(host.hasEvent("close")) << c.cancelAt;
        EXPECT_TRUE(host.hasEvent("show")) << c.cancelAt;
        EXPECT_TRUE(host.base.messageBoxes().empty()) << c.cancelAt;
    }
}

TEST_F(SearchRunTest, EachFileLoadsInOneTransactionThroughOnePreparedInsert)
{
    add("a.txt", "x man y man z\n");
    add("b.txt", "nothing\n");
    add("c.txt", "x man y\n");
    std::filesystem::create_directory(m_corpus / "d sub");

    // Every statement the run steps, in order, with the prepared statement
    // it came from.
    struct Step {
        std::string sql;
        const void* statement;
    };
    std::vector<Step> steps;
    m_host.onAttach = [&](Database& db) {
        sqlite3_trace_v2(
            db.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* context, void* statement, void*) -> int {
                auto* list = static_cast<std::vector<Step>*>(context);
                const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
                list->push_back({sql ? sql : "", statement});
                return 0;
            },
            &steps);
    };
    search("man");
    sqlite3_trace_v2(m_host.database->handle(), 0, nullptr, nullptr);

    std::vector<std::string> load;
    const void* insert1 = nullptr;
    const void* insert2 = nullptr;
    for (const Step& step : steps) {
        if (step.sql == "begin" || step.sql == "commit") {
            load.push_back(step.sql);
        } else if (step.sql.rfind("insert into table1", 0) == 0) {
            load.push_back("row");
            if (!insert1)
                insert1 = step.statement;
            EXPECT_EQ(step.statement, insert1);
        } else if (step.sql.rfind("insert into table2", 0) == 0) {
            load.push_back("file");
            if (!insert2)
                insert2 = step.statement;
            EXPECT_EQ(step.statement, insert2);
        }
    }
    EXPECT_EQ(load, (std::vector<std::string>{"begin", "row", "row", "file", "commit", // a.txt
                                              "begin", "file", "commit",               // b.txt
                                              "begin", "row", "file", "commit"}));     // c.txt; the folder loads nothing
    EXPECT_EQ(selectRows(m_db, "select textname, pretext, posttext from table1"),
              (Rows{{"a.txt", "x", "y man z"}, {"a.txt", "x man y", "z"}, {"c.txt", "x", "y"}}));
}

TEST_F(SearchRunTest, PipesDevicesAndOddLineEnds)
{
    add("a cr.txt", ">>author: Ann\ra\rx man y\r");
    add("b crlf.txt", ">>year:1999\r\nx man y\r\n");
    ASSERT_EQ(mkfifo((m_corpus / "c pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", m_corpus / "d zero");
    add("e.txt", "x man y");
    search("man");
    // CR and CR LF end lines as LF does: the header lines go and no CR
    // stays in an item. A header value ends at the CR.
    EXPECT_EQ(selectRows(m_db, "select textname, pretext, match, posttext, author, year from table1"),
              (Rows{{"a cr.txt", "a x", " man ", "y", " ann", "NULL"},
                    {"b crlf.txt", "x", " man ", "y", "NULL", "1999"},
                    {"e.txt", "x", " man ", "y", "NULL", "NULL"}}));
    EXPECT_EQ(selectRows(m_db, "select textname, words from table2"),
              (Rows{{"a cr.txt", "4"}, {"b crlf.txt", "3"}, {"e.txt", "3"}}));
    EXPECT_EQ(m_host.base.puts(), (std::vector<std::string>{fileError("c pipe", "It is not a regular file."),
                                                            fileError("d zero", "It is not a regular file.")}));
}

TEST_F(SearchRunTest, RandomSampleTakesSampleSizeFilesAndItemsPerFile)
{
    for (char c = 'a'; c <= 'f'; ++c)
        add(std::string(1, c) + ".txt", "x man y man z man q\n");
    m_host.base.editPrefs([](class_wnd_main_prefs& p) {
        p.bool_cb_randomsample = true;
        p.str_ef_randomsample = "2";
        p.str_ef_randomitemsperfile = "1";
    });
    search("man");
    EXPECT_EQ(selectRows(m_db, "select count(*), count(distinct textname) from table1"), (Rows{{"2", "2"}}));
    EXPECT_EQ(selectRows(m_db, "select count(*) from table2"), (Rows{{"2"}}));
    EXPECT_TRUE(m_host.hasEvent("open 5 of 2"));

    m_host.base.editPrefs([](class_wnd_main_prefs& p) { p.str_ef_randomsample = "-1"; });
    search("man");
    EXPECT_EQ(selectRows(m_db, "select count(*), count(distinct textname) from table1"), (Rows{{"6", "6"}}));
}

TEST_F(SearchRunTest, PatternPerlCannotCompileShowsTheRegexMessage)
{
    add("a.txt", "x man y\n");
    search("(man");
    const auto boxes = m_host.base.messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(std::string(runTexts::kRegexFailure), 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("Unmatched ("), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[0].find("search_file.pl"), std::string::npos) << boxes[0];
    EXPECT_TRUE(m_host.hasEvent("close"));
    EXPECT_FALSE(m_host.hasEvent("show"));
    EXPECT_TRUE(m_host.logRows.empty());
}

TEST_F(SearchRunTest, DatabaseThatCannotBeOpenedShowsAnEmptyList)
{
    add("a.txt", "x man y\n");
    SearchInputs inputs;
    inputs.searchPattern = "man";
    inputs.f = (m_scratch / "no such folder" / "db").string();
    SearchRun run(inputs);
    run.run(m_host);
    EXPECT_TRUE(m_host.hasEvent("attach none"));
    EXPECT_FALSE(m_host.hasEvent("open 0 of 0"));
    EXPECT_TRUE(m_host.hasEvent("show"));
    EXPECT_EQ(m_host.shownRows, 0);
    EXPECT_EQ(m_host.base.outputs(), std::vector<std::string>{"SQL syntax error (dbModule)"});
    EXPECT_EQ(m_host.logRows.at(0).matches, 0);
}

TEST_F(SearchRunTest, EmptyFolderSearchesNothing)
{
    search("man");
    EXPECT_TRUE(m_host.hasEvent("open -1 of -1"));
    EXPECT_TRUE(m_host.base.puts().empty());
    EXPECT_EQ(m_host.shownRows, 0);
    EXPECT_EQ(m_host.logRows.at(0).matches, 0);
}

TEST_F(SearchRunTest, PerlThatTakesTooLongIsKilledAndReported)
{
    // The back reference keeps perl from cutting the backtracking short:
    // "b.txt" takes minutes, the others a moment.
    add("a.txt", "q man y\n");
    add("b.txt", "q " + std::string(30, 'x') + " z y\n");
    add("c.txt", "q man y\n");
    SearchInputs inputs;
    inputs.searchPattern = "man|(x+x+)+\\2y";
    inputs.f = m_db;
    inputs.perFileTimeout = std::chrono::milliseconds(1500);
    SearchRun run(inputs);
    const auto start = std::chrono::steady_clock::now();
    run.run(m_host);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(m_host.base.puts(),
              std::vector<std::string>{
                  fileError("b.txt", "It took longer than 1.5 seconds, the most one file may take, and was stopped.")});
    // The killed file loads nothing, not even what the file before it left.
    EXPECT_EQ(selectRows(m_db, "select textname from table1"), (Rows{{"a.txt"}, {"c.txt"}}));
    EXPECT_EQ(selectRows(m_db, "select textname from table2"), (Rows{{"a.txt"}, {"c.txt"}}));
    EXPECT_EQ(run.totalMatches(), 2);
}

// With context filters too, the message window says why a file failed: a
// filter that takes too long, or perl that fails on a file.
TEST_F(SearchRunTest, AFileStoppedForTakingTooLongWithAFilterSaysSo)
{
    add("a.txt", "q man y\n");
    add("b.txt", "q " + std::string(30, 'x') + " man y\n");
    add("c.txt", "q man y\n");
    m_host.base.editPrefs([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPretext = true;
        p.str_ef_searchRegexPretext = "q|(x+x+)+\\2y";
    });
    SearchInputs inputs;
    inputs.searchPattern = "man";
    inputs.f = m_db;
    inputs.contextFilters = true;
    inputs.searchPatternPretext = "q|(x+x+)+\\2y";
    inputs.searchPatternPosttext = "3";
    inputs.perFileTimeout = std::chrono::milliseconds(1500);
    SearchRun run(inputs);
    run.run(m_host);
    EXPECT_EQ(m_host.base.puts(),
              std::vector<std::string>{fileError(
                  "b.txt", "It took longer than 1.5 seconds, the most one file may take, and was stopped.", "ERR108")});
    EXPECT_EQ(selectRows(m_db, "select textname from table1"), (Rows{{"a.txt"}, {"c.txt"}}));
}

// Perl stops a repeated group of the pattern after 65,534 repeats and
// then matches less: the file keeps the rows found, and the message window
// says once, beside them, that an item may be missing. An ordinary search
// says nothing.
TEST_F(SearchRunTest, ARepeatedGroupThatPerlStopsIsNotedBesideTheFilesRows)
{
    std::string item;
    for (int i = 0; i < 70000; ++i)
        item += "ab";
    add("long.txt", "x " + item + " y x y\n");
    add("short.txt", "x abab y\n");
    const std::string note = runTexts::perFileNotice("long.txt", m_corpus.string(), runTexts::kRepeatLimitNote);
    struct Case {
        const char* search;
        const char* pretextFilter; // none: a search without filters
        std::vector<std::string> puts;
        Rows rows;
    } cases[] = {
        {"(?:ab|x)+", nullptr, {note}, {{"long.txt", "x"}, {"long.txt", "x"}, {"short.txt", "x"}, {"short.txt", "abab"}}},
        {"y", "(?:ab|x)+", {note}, {{"long.txt", "y"}, {"short.txt", "y"}}},
        {"ab|abab|y", nullptr, {}, {{"long.txt", "y"}, {"long.txt", "y"}, {"short.txt", "abab"}, {"short.txt", "y"}}},
        {"y", "x|abab", {}, {{"long.txt", "y"}, {"short.txt", "y"}}},
    };
    for (const Case& c : cases) {
        m_host.base.clear();
        const bool filters = c.pretextFilter != nullptr;
        if (filters)
            m_host.base.editPrefs([&](class_wnd_main_prefs& p) {
                p.bool_cb_searchRegexPretext = true;
                p.str_ef_searchRegexPretext = c.pretextFilter;
            });
        search(c.search, filters);
        EXPECT_EQ(m_host.base.puts(), c.puts) << c.search;
        EXPECT_EQ(selectRows(m_db, "select textname, trim(match) from table1"), c.rows) << c.search;
    }
    EXPECT_EQ(runTexts::kRepeatLimitNote,
              "A repeated group of the pattern stopped after 65,534 repeats, the most perl takes, so an item longer "
              "than that may be missing.");
}

// No perl at all is no fault of the pattern: the run stops naming the
// reason, never with the hint about the regex checkbox.
TEST_F(SearchRunTest, PerlThatCannotBeStartedStopsTheRunNamingTheReason)
{
    add("a.txt", "x man y\n");
    const std::string path = std::getenv("PATH");
    setenv("PATH", m_scratch.path().c_str(), 1);
    search("man");
    setenv("PATH", path.c_str(), 1);
    const std::string message = "The search stopped: cannot start perl: No such file or directory. "
                                "No file was searched.";
    EXPECT_EQ(m_host.base.messageBoxes(), std::vector<std::string>{message});
    EXPECT_EQ(m_host.base.outputs(), std::vector<std::string>{message});
    EXPECT_FALSE(m_host.hasEvent("show"));
    EXPECT_TRUE(m_host.logRows.empty());
}

// The Search command rewrites the search text for tags before its
// refusals; the run searches for what it is given and rewrites nothing again.
TEST_F(SearchRunTest, AutoParseFindsWordsWithAnyTag)
{
    add("a.txt", "the^DT man^NN saw^VB the^DT dog^NN\n");
    m_host.base.editPrefs([](class_wnd_main_prefs& p) { p.bool_cb_autoparse = true; });
    const SearchRun run = search(threadsModule::autoParseSearchPattern("man saw", m_host.base.prefs()));
    EXPECT_EQ(run.searchPattern(), "man\\^[^ ]+ saw\\^[^ ]+");
    EXPECT_EQ(selectRows(m_db, "select pretext, match, posttext from table1"),
              (Rows{{"the^DT", " man^NN saw^VB ", "the^DT dog^NN"}}));
}

TEST_F(SearchRunTest, ContextFiltersKeepOnlyPassingMatches)
{
    add("a.txt", "the big man left . a small man came\n");
    std::filesystem::create_directory(m_corpus / "sub");
    m_host.base.editPrefs([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPretext = true;
        p.str_ef_searchRegexPretext = "big";
        p.str_ef_contextlength = "2";
    });
    const SearchRun run = search("man", true);
    EXPECT_EQ(selectRows(m_db, "select pretext, match, posttext from table1"), (Rows{{"big", "man", " left"}}));
    EXPECT_EQ(selectRows(m_db, "select textname, words from table2"), (Rows{{"a.txt", "8"}}));
    EXPECT_EQ(m_host.base.puts(), std::vector<std::string>{fileError("sub", "It is a folder, not a file.", "ERR108")});
    EXPECT_EQ(run.totalMatches(), 1);
    EXPECT_EQ(m_host.logRows.at(0).matches, 1);
}

// The filter boxes are read once, as the run starts its files: a box
// ticked or unticked in the palette while the run works changes the next
// search only, never the files of this one, however many perl has
// searched ahead.
TEST_F(SearchRunTest, FilterBoxesCommittedDuringTheRunLeaveItsFilesFilteredAsItStarted)
{
    for (int i = 0; i < 6; ++i)
        add("f" + std::to_string(i) + ".txt", "the big man left . a small man came\n");
    m_host.base.editPrefs([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPretext = true;
        p.str_ef_searchRegexPretext = "big";
        p.str_ef_contextlength = "2";
    });
    SearchInputs inputs;
    inputs.searchPattern = "man";
    inputs.f = m_db;
    inputs.contextFilters = true;
    inputs.searchPatternPretext = "big";
    inputs.searchPatternPosttext = "2";
    inputs.filesAtOnce = 4;
    struct Commit {
        const char* what;
        std::function<void(class_wnd_main_prefs&)> change;
    };
    const Commit commits[] = {
        {"pretext box unticked", [](class_wnd_main_prefs& p) { p.bool_cb_searchRegexPretext = false; }},
        {"posttext box ticked", [](class_wnd_main_prefs& p) { p.bool_cb_searchRegexPosttext = true; }},
    };
    for (const Commit& commit : commits) {
        SCOPED_TRACE(commit.what);
        m_host.base.editPrefs([](class_wnd_main_prefs& p) {
            p.bool_cb_searchRegexPretext = true;
            p.bool_cb_searchRegexPosttext = false;
        });
        m_host.onUpdate = [&](int position) {
            if (position == 1)
                m_host.base.editPrefs(commit.change);
        };
        SearchRun run(inputs);
        run.run(m_host);
        Rows expected;
        for (int i = 0; i < 6; ++i)
            expected.push_back({"f" + std::to_string(i) + ".txt", "big", "man", " left"});
        EXPECT_EQ(selectRows(m_db, "select textname, pretext, match, posttext from table1 order by _rowid"), expected);
        EXPECT_EQ(run.totalMatches(), 6);
    }
}

TEST_F(SearchRunTest, FilterPerlCannotCompileShowsTheRegexMessage)
{
    add("a.txt", "the big man left\n");
    m_host.base.editPrefs([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPosttext = true;
        p.str_ef_searchRegexPosttext = "[left";
    });
    search("man", true);
    ASSERT_EQ(m_host.base.messageBoxes().size(), 1u);
    EXPECT_NE(m_host.base.messageBoxes()[0].find("Unmatched ["), std::string::npos);
    EXPECT_FALSE(m_host.hasEvent("show"));
}

TEST_F(SearchRunTest, SearchTextWithShellCharactersSearchesForItself)
{
    const std::string text = "it's $(touch pwned); `touch pwned` a\\b \"q\"";
    add("a.txt", "before " + text + " after\n");
    search(regexModule::convertCharactersNoRegex(text, Encoding::MacRoman));
    EXPECT_EQ(selectRows(m_db, "select pretext, match, posttext from table1"), (Rows{{"before", " " + text + " ", "after"}}));
    EXPECT_FALSE(std::filesystem::exists(m_scratch / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(m_corpus / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
}

TEST_F(SearchRunTest, SearchTextWithLineEndsSearchesForItself)
{
    // A CR ends a line as an LF does, and a line end is a blank to the
    // script, so a text holding either is found nowhere.
    add("a.txt", "a one\rtwo b\n");
    add("b.txt", "a one\ntwo b\n");
    search(regexModule::convertCharactersNoRegex("one\rtwo", Encoding::MacRoman));
    EXPECT_EQ(selectRows(m_db, "select count(*) from table1"), (Rows{{"0"}}));
    search(regexModule::convertCharactersNoRegex("one\ntwo", Encoding::MacRoman));
    EXPECT_EQ(selectRows(m_db, "select count(*) from table1"), (Rows{{"0"}}));
    EXPECT_EQ(selectRows(m_db, "select textname, words from table2"), (Rows{{"a.txt", "4"}, {"b.txt", "4"}}));
    EXPECT_TRUE(m_host.base.puts().empty());
    EXPECT_TRUE(m_host.base.messageBoxes().empty());
}

TEST_F(SearchRunTest, EmptyContextColumnsAreEmptyTextsNotNull)
{
    add("a.txt", "x man y\n");
    m_host.base.editPrefs([](class_wnd_main_prefs& p) { p.str_ef_contextlength = "0"; });
    search("man");
    EXPECT_EQ(selectRows(m_db, "select typeof(pretext), typeof(match), typeof(posttext), pretext = '', posttext = '' "
                           "from table1"),
              (Rows{{"text", "text", "text", "1", "1"}}));
}

TEST_F(SearchRunTest, DatabaseReturnsToSafeWritingWhenTheRunEndsOrFails)
{
    // The results window goes on writing to the run's connection (clones,
    // report tables), and the file may be one the user keeps.
    add("a.txt", "x man y\n");
    for (const std::string pattern : {"man", "(man"}) {
        SCOPED_TRACE(pattern);
        FakeSearchHost host;
        host.base.setMainState(m_host.mainState());
        SearchInputs inputs;
        inputs.searchPattern = pattern;
        inputs.f = m_db;
        SearchRun(inputs).run(host);
        ASSERT_TRUE(host.database);
        Statement journal(*host.database, "pragma journal_mode");
        ASSERT_EQ(journal.step(), Statement::Step::Row);
        EXPECT_EQ(journal.text(0), "delete");
        Statement synchronous(*host.database, "pragma synchronous");
        ASSERT_EQ(synchronous.step(), Statement::Step::Row);
        EXPECT_EQ(synchronous.text(0), "2");
        EXPECT_FALSE(std::filesystem::exists(m_db + "-journal"));
        EXPECT_EQ(host.base.messageBoxes().size(), pattern == "man" ? 0u : 1u);
    }
}

// The next search with the default results file removes it and makes a new
// one at the same path while the earlier results window stays connected to
// the removed one. The earlier connection reads and changes its own rows in
// the middle of the next search's loading (a file's rows added, not yet
// committed) and after it, and the next search keeps every row.
TEST_F(SearchRunTest, AnEarlierDefaultDatabaseKeepsWorkingOnItsOwnRowsWhileTheNextSearchReplacesIt)
{
    const int files = 6;
    for (int i = 0; i < files; ++i)
        add("f" + std::to_string(i) + ".txt", "x man y man z\n");
    SearchInputs inputs;
    inputs.f = m_db;
    inputs.defaultDatabase = true;
    auto searchInto = [&](FakeSearchHost& host, const std::string& pattern) {
        host.base.setMainState(m_host.mainState());
        inputs.searchPattern = pattern;
        SearchRun(inputs).run(host);
        EXPECT_TRUE(host.base.messageBoxes().empty()) << pattern;
        EXPECT_TRUE(host.base.puts().empty()) << pattern;
    };
    auto count = [](Database& db, const std::string& sql) {
        const std::optional<RecordSet> rows = dbModule::query(db, sql);
        return rows && rows->rows.size() == 1 ? rows->rows[0].at(0) : "failed: " + db.lastError();
    };

    FakeSearchHost first;
    searchInto(first, "man");
    ASSERT_TRUE(first.database);
    Database& earlier = *first.database;
    ASSERT_EQ(count(earlier, "select count(*) from table1"), std::to_string(2 * files));

    std::vector<std::string> seen;
    int clones = 0;
    auto clone = [&] {
        const std::string column = "clone" + std::to_string(++clones);
        if (!earlier.exec("alter table table1 add column " + column + " VarChar") ||
            !earlier.exec("update table1 set " + column + " = match"))
            seen.push_back(column + ": " + earlier.lastError());
    };
    FakeSearchHost next;
    next.onMatchesCaption = [&](const std::string&) {
        seen.push_back(count(earlier, "select count(*) from table1 where match = ' man '"));
        clone();
    };
    ASSERT_EQ(::unlink(m_db.c_str()), 0);
    searchInto(next, "y");
    clone();

    EXPECT_EQ(seen, std::vector<std::string>(files, std::to_string(2 * files)));
    EXPECT_EQ(count(earlier, "select count(*) from table1 where clone1 = match and clone" + std::to_string(files + 1) +
                                 " = match"),
              std::to_string(2 * files));
    EXPECT_EQ(count(earlier, "select count(*) from table2"), std::to_string(files));
    EXPECT_EQ(selectRows(m_db, "select count(*), min(match), max(match) from table1"),
              (Rows{{std::to_string(files), " y ", " y "}}));
    EXPECT_EQ(selectRows(m_db, "select count(*) from table2"), (Rows{{std::to_string(files)}}));
    ASSERT_TRUE(next.database);
    EXPECT_EQ(count(*next.database, "select count(*) from table1"), std::to_string(files));
    EXPECT_FALSE(std::filesystem::exists(m_db + "-journal"));
}

TEST(HeaderRules, ValuesAndColumnNames)
{
    const std::string text = ">>genre: Short Story\n>>year:2001\n>>time: 10:30\n>>clock:10:30\nbody >>genre: again";
    const std::vector<std::string> tokens = headerRules::tokens(">>genre: >>year: >>author: >>time: >>clock: >>Genre:");
    headerRules::ValueLookup lookup(tokens);
    EXPECT_EQ(lookup.values(text, Encoding::Utf8),
              (std::vector<std::string>{" short story", "2001", "NULL", " 10:30", "30", " short story"}));
    EXPECT_EQ(headerRules::columnName(">>Year:"), "Year");
    EXPECT_EQ(headerRules::columnName(">>a::"), "a");
    EXPECT_TRUE(headerRules::tokens("").empty());
    EXPECT_EQ(headerRules::tokens(">>a: >>b:\n"), (std::vector<std::string>{">>a:", ">>b:"}));
    EXPECT_EQ(headerRules::columnNames({">>textname:", ">>TextName:", ">>:", ">>:"}),
              (std::vector<std::string>{"textname_2", "TextName_3", "header", "header_2"}));

    // A value at the very end of a file without a line end runs to the end;
    // accented capitals are lowered; every encoding gives UTF-8, a byte that
    // does not convert becoming U+FFFD.
    headerRules::ValueLookup author(headerRules::tokens(">>author:"));
    const std::pair<std::string, Encoding> rows[] = {
        {">>author: \xC3\x89MILE", Encoding::Utf8},
        {">>author: \xC9MILE\r\n", Encoding::WindowsAnsi},
        {">>author: \x83MILE\r", Encoding::MacRoman},
    };
    for (const auto& [bytes, encoding] : rows)
        EXPECT_EQ(author.values(bytes, encoding), std::vector<std::string>{" \xC3\xA9mile"}) << bytes;
    EXPECT_EQ(author.values(">>author: \xC9\x81MILE\n", Encoding::WindowsAnsi),
              std::vector<std::string>{" \xC3\xA9\xEF\xBF\xBDmile"});
    EXPECT_EQ(author.values(">>author: \xC9MILE\n", Encoding::Utf8), std::vector<std::string>{" \xEF\xBF\xBDmile"});

    // A field name with a capital beyond ASCII finds its value in the
    // lowered text in every encoding; its ASCII escapes keep their case.
    headerRules::ValueLookup accented(
        headerRules::tokens(">>\xC3\x89poca: >>\xC3\x9C" "bersetzer: >>\xC3\x89" "DITEUR: >>\xC5\x92uvre: >>T\\S+lo:"));
    const std::pair<std::string, Encoding> accentedFiles[] = {
        {">>\xC3\x89poca: 1900\n>>\xC3\x9C" "bersetzer: Ana\n>>\xC3\x89" "diteur: Gallimard\n>>\xC5\x92uvre: X\n>>Titulo: T",
         Encoding::Utf8},
        {">>\xC9poca: 1900\n>>\xDC" "bersetzer: Ana\n>>\xC9" "diteur: Gallimard\n>>\x8Cuvre: X\n>>Titulo: T", Encoding::WindowsAnsi},
        {">>\x83poca: 1900\n>>\x86" "bersetzer: Ana\n>>\x83" "diteur: Gallimard\n>>\xCEuvre: X\n>>Titulo: T", Encoding::MacRoman},
    };
    for (const auto& [bytes, encoding] : accentedFiles)
        EXPECT_EQ(accented.values(bytes, encoding),
                  (std::vector<std::string>{" 1900", " ana", " gallimard", " x", " t"}))
            << bytes;

    headerRules::ValueLookup broken(headerRules::tokens(">>a(:"));
    EXPECT_THROW(broken.values("x", Encoding::Utf8), FileFailure);

    // A field name whose pattern backtracks without end fails the file
    // naming the engine's limit, instead of giving the value NULL.
    headerRules::ValueLookup runaway(headerRules::tokens("(a|aa)+$"));
    try {
        runaway.values(std::string(40, 'a') + "b", Encoding::Utf8);
        ADD_FAILURE() << "no failure";
    } catch (const HeaderFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find("match limit"), std::string::npos) << failure.what();
    }
}

TEST(HeaderRules, AFileReadInBlocksGivesTheSameValuesAsTheWholeText)
{
    // Values found past the first block, in a line cut by a block end, and
    // after a character cut by a block end; a value's first match wins
    // wherever it lies. The file is read block by block, never whole.
    ScratchFolder scratch{"headers"};
    const std::size_t block = 1 << 16;
    std::string text = ">>first: One\n";
    text += std::string(block - text.size() - 1, 'x') + "\xC3\x89"; // "É" cut by the block end
    text += "\n";
    text += std::string(block - 20, 'y') + "\n>>cut: Caf\xC3\xA9 au lait\n";
    text += ">>first: later\n>>last: \xC3\x9C" "ber";
    const auto path = writeFile(scratch.path() / "big.txt", text);

    const headerRules::ValueLookup lookup(headerRules::tokens(">>first: >>cut: >>last: >>none:"));
    const std::vector<std::string> expected = {" one", " caf\xC3\xA9 au lait", " \xC3\xBC" "ber", "NULL"};
    EXPECT_EQ(lookup.valuesOfFile(path.string(), Encoding::Utf8), expected);
    EXPECT_EQ(lookup.values(text, Encoding::Utf8), expected);

    EXPECT_THROW(lookup.valuesOfFile((scratch.path() / "missing").string(), Encoding::Utf8), FileFailure);
    EXPECT_THROW(lookup.valuesOfFile(scratch.path().string(), Encoding::Utf8), FileFailure);
    const headerRules::ValueLookup none(headerRules::tokens(""));
    EXPECT_TRUE(none.valuesOfFile(path.string(), Encoding::Utf8).empty());
    EXPECT_THROW(none.valuesOfFile(scratch.path().string(), Encoding::Utf8), FileFailure);
}

// A run looks up header values on several threads at once with one lookup.
TEST(HeaderRules, OneLookupGivesEachThreadItsOwnFilesValues)
{
    const headerRules::ValueLookup lookup(headerRules::tokens(">>author: >>year:"));
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            // Values of different lengths at different places, so that a
            // match reported for another thread's text cuts a wrong value.
            const std::string author = std::string(static_cast<std::size_t>(t + 1), static_cast<char>('a' + t));
            const std::string year = std::to_string(1700 + 37 * t);
            const std::string text = std::string(static_cast<std::size_t>(t * 7), '\n') + ">>year: " + year +
                                     "\nsome words\n>>author: " + author + "\n";
            const std::vector<std::string> expected = {" " + author, " " + year};
            for (int i = 0; i < 3000; ++i)
                if (lookup.values(text, Encoding::Utf8) != expected)
                    ++wrong;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace

namespace {

// A header name that is no valid pattern fails each file, and the message
// says why on the line after the fixed one.
TEST_F(SearchRunTest, AnInvalidHeaderNameGivesItsReasonAfterTheFileError)
{
    MainState state = m_host.base.mainState();
    state.header_str = ">>a(b:";
    m_host.base.setMainState(state);
    add("a.txt", ">>a(b: x\nthe man\n");
    search("man");
    const auto puts = m_host.base.puts();
    ASSERT_EQ(puts.size(), 1u);
    const std::string fixed = fileError("a.txt", "");
    ASSERT_EQ(puts[0].rfind(fixed, 0), 0u) << puts[0];
    const std::string reason = puts[0].substr(fixed.size());
    EXPECT_EQ(reason.rfind("The header field >>a(b: is not a valid regular expression: ", 0), 0u) << reason;
    EXPECT_GT(reason.size(), std::string("The header field >>a(b: is not a valid regular expression: \r").size());
    EXPECT_EQ(reason.back(), '\r');
}

// Failures that stop a run say what happened in the message box, as they
// are, and never show the results as if they were whole.
TEST_F(SearchRunTest, MoreHeaderFieldsThanATableHoldsLoadNothing)
{
    add("a.txt", "the man\n");
    {
        auto db = Database::open(m_db);
        ASSERT_TRUE(db->exec("create table table1(textname); insert into table1 values ('earlier')"));
    }
    MainState state = m_host.base.mainState();
    std::string header;
    for (int i = 0; i < 2000; ++i)
        header += (i ? " >>f" : ">>f") + std::to_string(i) + ":";
    state.header_str = header;
    m_host.base.setMainState(state);
    search("man");
    const std::string expected =
        "The corpus has 2000 header fields, more than a results table can hold (at most 1995). Nothing was loaded.";
    EXPECT_EQ(m_host.base.messageBoxes(), std::vector<std::string>{expected});
    EXPECT_EQ(m_host.base.outputs(), std::vector<std::string>{expected});
    EXPECT_EQ(m_host.shownRows, -1) << "no results are shown";
    EXPECT_TRUE(m_host.logRows.empty());
    EXPECT_EQ(selectRows(m_db, "select textname from table1"), (Rows{{"earlier"}})) << "nothing is changed half-way";
}

TEST_F(SearchRunTest, ASearchTextPerlCannotBeGivenIsRefusedWithItsOwnMessage)
{
    add("a.txt", "the man\n");
    struct Case {
        std::string pattern;
        std::string message;
    } cases[] = {
        {std::string(200 * 1024, 'a'),
         "The search text is 204800 bytes long; perl can be given at most 131069. Shorten it and search again."},
        {std::string("man\0woman", 9),
         "The search text holds a NUL character, which cannot be searched for. Remove it and search again."},
    };
    for (const Case& c : cases) {
        m_host.base.clear();
        m_host.shownRows = -1;
        search(c.pattern);
        EXPECT_EQ(m_host.base.messageBoxes(), std::vector<std::string>{c.message});
        EXPECT_EQ(m_host.shownRows, -1);
    }
    // The longest text that fits still runs.
    m_host.base.clear();
    const SearchRun run = search("man|" + std::string(131069 - 4, 'x'));
    EXPECT_TRUE(m_host.base.messageBoxes().empty()) << m_host.base.messageBoxes().at(0);
    EXPECT_EQ(run.totalMatches(), 1);
}

// A stop logs the matches of the files loaded before it; a stop before the
// first file was loaded logs nothing, since a row of 0 matches would read
// as a corpus in which nothing matched.
TEST_F(SearchRunTest, AFullDiskStopsTheRunWithTheReasonAndLogsWhatWasLoaded)
{
    struct Case {
        const char* what;
        std::size_t files;
        std::size_t matchesPerFile;
        const char* reason;
        bool filesLoaded;
    } cases[] = {
        // One file whose output alone is past the limit: perl's write fails.
        {"output file", 1, 40000, "The search stopped: File too large (writing the search output).", false},
        // Small outputs, but the database grows past the limit (SQLite
        // calls a write refused for its size an I/O error; on a full disk
        // it says "database or disk is full").
        {"database", 60, 400, "The search stopped: disk I/O error.", true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(m_corpus);
        std::filesystem::create_directory(m_corpus);
        std::filesystem::remove(m_db);
        std::string text;
        for (std::size_t i = 0; i < c.matchesPerFile; ++i)
            text += "a man b\n";
        for (std::size_t f = 0; f < c.files; ++f)
            add("f" + std::to_string(1000 + f) + ".txt", text);
        m_host.base.clear();
        m_host.logRows.clear();
        m_host.shownRows = -1;
        {
            const testSupport::SmallDisk disk(256 * 1024);
            search("man");
        }
        const std::string message = std::string(c.reason)
            + (c.filesLoaded ? " The results are incomplete and are not shown." : " No file was searched.");
        EXPECT_EQ(m_host.base.messageBoxes(), std::vector<std::string>{message}) << c.what;
        EXPECT_EQ(m_host.shownRows, -1) << c.what << ": nothing claims success";
        const Rows files = selectRows(m_db, "select count(*) from table2");
        EXPECT_EQ(files.at(0).at(0) != "0", c.filesLoaded) << c.what;
        if (!c.filesLoaded) {
            EXPECT_TRUE(m_host.logRows.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(m_host.logRows.size(), 1u) << c.what;
        const Rows loaded = selectRows(m_db, "select count(*) from table1");
        EXPECT_EQ(std::to_string(m_host.logRows[0].matches), loaded.at(0).at(0)) << c.what;
        EXPECT_LT(m_host.logRows[0].matches, static_cast<std::int64_t>(c.files * c.matchesPerFile)) << c.what;
    }
}

} // namespace
