// The concordance run headless, with the real word-count script and perl
// over a small corpus each test builds.
#include "concordhost.h"
#include "common/distinctwords.h"
#include "common/fulldatabase.h"
#include "common/fulltemporarydisk.h"
#include "common/scratchfolder.h"

#include "core/dbmodule.h"
#include "engine/embeddedscripts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

using testSupport::ScratchFolder;
using testSupport::writeFile;
using ::testing::ElementsAre;

namespace {

using Rows = std::vector<std::vector<std::string>>;

class ConcordRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainState state;
        state.st_path = m_corpus.path().string() + "/";
        state.searchFolder = m_corpus.path().string();
        host.base.setMainState(state);
    }

    void setHeaders(const std::string& header_str)
    {
        MainState state = host.base.mainState();
        state.header_str = header_str;
        host.base.setMainState(state);
    }

    void file(const std::string& name, const std::string& bytes) { writeFile(m_corpus / name, bytes); }

    concord::ConcordInputs inputs(std::vector<std::string> names)
    {
        concord::ConcordInputs in;
        in.a_fileNames = std::move(names);
        in.scriptTemplate = engine::scriptTemplate("concord");
        return in;
    }

    void run(concord::ConcordInputs in) { concord::run(std::move(in), host, m_cancel); }

    // The run stopped because SQLite found no room: the message in a box and
    // among the messages, no window, and the progress closed.
    void expectStoppedOnAFullDatabaseOrDisk(
        const std::string& message =
            "The word counts stopped: database or disk is full. The results are incomplete and are not shown.")
    {
        EXPECT_EQ(host.base.messageBoxes(), std::vector<std::string>{message});
        EXPECT_EQ(host.base.outputs(), std::vector<std::string>{message});
        EXPECT_FALSE(host.shownDb) << "nothing claims success";
        EXPECT_EQ(host.events.back(), "close");
    }

    Rows select(const std::string& sql)
    {
        EXPECT_TRUE(host.shownDb && host.shownDb->db) << "no results database";
        if (!host.shownDb || !host.shownDb->db)
            return {};
        std::string error;
        const auto records = dbModule::query(*host.shownDb->db, sql, &error);
        EXPECT_TRUE(records) << error;
        return records ? records->rows : Rows{};
    }

    std::vector<std::string> columns()
    {
        return host.shownDb->db->columnNames("table1");
    }

    // The per-file error, with the reason on a line of its own.
    std::string errorLine(const std::string& name, const std::string& reason)
    {
        return "Error searching file:\r" + name + "\r(Folder: " + m_corpus.path().string() + ") (ERR110).\r" + reason
               + "\r";
    }

    RecordingConcordHost host;
    std::atomic<bool> m_cancel{false};
    ScratchFolder m_corpus{"corpus"};
};

TEST_F(ConcordRun, CountsEveryWordOfTheSelectedFilesAndShowsTotalsLargestFirst)
{
    file("a.txt", "casa casa");
    file("b.txt", "Casa perro");
    file("c.txt", "not selected");
    run(inputs({"a.txt", "b.txt"}));

    EXPECT_THAT(host.events, ElementsAre("open 1 ' of 1'", "update 0", "update 1", "close", "show"));
    EXPECT_EQ(host.shownQuery, "select token, sum(n) 'count' from table1 group by token order by sum(n) desc");
    EXPECT_EQ(select("select textname, token, n from table1 order by textname, token"),
              (Rows{{"a.txt", "casa", "2"}, {"b.txt", "casa", "1"}, {"b.txt", "perro", "1"}}));
    EXPECT_EQ(select(host.shownQuery), (Rows{{"casa", "3"}, {"perro", "1"}}));
    EXPECT_THAT(columns(), ElementsAre("_rowid", "textname", "token", "n"));
    EXPECT_TRUE(host.base.lines().empty());
    EXPECT_TRUE(host.base.messageBoxes().empty());
}

TEST_F(ConcordRun, HeaderColumnsCarryEachFilesValues)
{
    setHeaders(">>author: >>year:");
    file("a.txt", ">>author: Ana Lopez\nhola mundo\n");
    file("b.txt", ">>year:1999\nhola\n");
    run(inputs({"a.txt", "b.txt"}));

    EXPECT_THAT(columns(), ElementsAre("_rowid", "textname", "token", "n", "author", "year"));
    EXPECT_EQ(select("select textname, token, n, author, year from table1 order by textname, token"),
              (Rows{{"a.txt", "hola", "1", " ana lopez", "NULL"},
                    {"a.txt", "mundo", "1", " ana lopez", "NULL"},
                    {"b.txt", "hola", "1", "NULL", "1999"}}));
}

TEST_F(ConcordRun, HeaderNamesThatCollideStillLoad)
{
    // A field named like a fixed column, two names differing in case, and
    // names that only the search's tables have as columns.
    setHeaders(">>token: >>Genre: >>genre: >>N: >>textname: >>match: >>words:");
    file("a.txt", ">>token: t1\nword\n");
    run(inputs({"a.txt"}));

    EXPECT_THAT(columns(), ElementsAre("_rowid", "textname", "token", "n", "token_2", "Genre", "genre_2", "N_2",
                                       "textname_2", "match", "words"));
    EXPECT_EQ(select("select token, token_2 from table1"), (Rows{{"word", " t1"}}));
}

TEST_F(ConcordRun, NoSelectedFileStillShowsAnEmptyResult)
{
    run(inputs({}));
    EXPECT_THAT(host.events, ElementsAre("open -1 ' of -1'", "close", "show"));
    EXPECT_TRUE(select(host.shownQuery).empty());
}

TEST_F(ConcordRun, AFileThatCannotBeReadIsReportedAndTheRunGoesOn)
{
    file("a.txt", "uno");
    file("c.txt", "tres");
    std::filesystem::create_directory(m_corpus / "sub");
    run(inputs({"a.txt", "gone.txt", "sub", "c.txt"}));

    EXPECT_THAT(host.base.puts(), ElementsAre(errorLine("gone.txt", "The file is gone."),
                                              errorLine("sub", "It is a folder, not a file.")));
    EXPECT_EQ(select("select token, n from table1 order by token"), (Rows{{"tres", "1"}, {"uno", "1"}}));
    EXPECT_EQ(host.events.back(), "show");
}

TEST_F(ConcordRun, CancelStopsBeforeTheNextFile)
{
    for (int i = 0; i < 5; ++i)
        file("f" + std::to_string(i), "w" + std::to_string(i));
    host.onUpdate = [&](int i) {
        if (i == 2)
            m_cancel = true;
    };
    run(inputs({"f0", "f1", "f2", "f3", "f4"}));

    // Raised as file 2 is taken: its perl, when it has not ended yet, is
    // stopped and the file left out, as if Cancel had come between files;
    // no later file is counted.
    EXPECT_THAT(host.events, ElementsAre("open 4 ' of 4'", "update 0", "update 1", "update 2", "close", "show"));
    const Rows counted = select("select token from table1 order by token");
    EXPECT_TRUE(counted == (Rows{{"w0"}, {"w1"}}) || counted == (Rows{{"w0"}, {"w1"}, {"w2"}}))
        << ::testing::PrintToString(counted);
}

TEST_F(ConcordRun, RandomSampleOfEveryFileCountsAllInShuffledOrder)
{
    host.base.editPrefs([](auto& p) {
        p.bool_cb_randomsample = true;
        p.str_ef_randomsample = "-1";
    });
    for (const char* name : {"a", "b", "c"})
        file(name, std::string("w") + name);
    auto in = inputs({"a", "b", "c"});
    in.shuffle = [](std::vector<std::string>& names) { std::reverse(names.begin(), names.end()); };
    run(std::move(in));

    EXPECT_THAT(host.events, ElementsAre("open 2 ' of 2'", "update 0", "update 1", "update 2", "close", "show"));
    EXPECT_EQ(select("select textname from table1 order by _rowid"), (Rows{{"c"}, {"b"}, {"a"}}));
}

TEST_F(ConcordRun, RandomSampleStopsWhenTheSampleIsComplete)
{
    host.base.editPrefs([](auto& p) {
        p.bool_cb_randomsample = true;
        p.str_ef_randomsample = "3";
    });
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) {
        names.push_back("f" + std::to_string(i));
        file(names.back(), "w");
    }
    run(inputs(names));

    ASSERT_FALSE(host.events.empty());
    EXPECT_EQ(host.events.front(), "open 9 ' of 3'");
    EXPECT_EQ(std::count_if(host.events.begin(), host.events.end(),
                            [](const std::string& e) { return e.rfind("update", 0) == 0; }),
              3);
    EXPECT_EQ(select(host.shownQuery), (Rows{{"w", "3"}}));
}

TEST_F(ConcordRun, AnInvalidHeaderNameFailsEveryFile)
{
    setHeaders(">>a(b:"); // an unclosed group
    file("a.txt", "uno");
    file("b.txt", "dos");
    run(inputs({"a.txt", "b.txt"}));

    // The fixed lines, each followed by the reason.
    const auto puts = host.base.puts();
    ASSERT_EQ(puts.size(), 2u);
    for (std::size_t i = 0; i < puts.size(); ++i) {
        std::string fixed = errorLine(i == 0 ? "a.txt" : "b.txt", "");
        fixed.pop_back();
        ASSERT_EQ(puts[i].rfind(fixed, 0), 0u) << puts[i];
        EXPECT_EQ(puts[i].substr(fixed.size()).rfind("The header field >>a(b: is not a valid regular expression: ", 0),
                  0u)
            << puts[i];
        EXPECT_EQ(puts[i].back(), '\r');
    }
    EXPECT_TRUE(select(host.shownQuery).empty());
    EXPECT_TRUE(host.base.messageBoxes().empty());
}

TEST_F(ConcordRun, AFullDiskUnderTheCountsFileStopsTheRunWithTheReason)
{
    file("a.txt", "uno dos");
    // A script whose writes fail as on a full disk, whatever the file.
    auto in = inputs({"a.txt"});
    in.scriptTemplate = engine::scriptTemplate("concord");
    const std::string full = "$ARGV[1] = '/dev/full';\r";
    in.scriptTemplate = full + in.scriptTemplate;
    run(std::move(in));
    const std::string message = "The word counts stopped: No space left on device (writing the counts file). "
                                "The results are incomplete and are not shown.";
    EXPECT_EQ(host.base.messageBoxes(), std::vector<std::string>{message});
    EXPECT_FALSE(host.shownDb) << "nothing claims success";
}

// The in-memory table cannot take another row (no memory, or no room): the
// run stops with the reason and shows nothing, rather than a part of the
// counts as all of them.
TEST_F(ConcordRun, ATableThatCannotGrowStopsTheRunWithTheReason)
{
    std::vector<std::string> names;
    for (int f = 0; f < 4; ++f) {
        std::string text;
        for (int w = 0; w < 300; ++w)
            text += "word" + std::to_string(f) + "x" + std::to_string(w) + " ";
        names.push_back("f" + std::to_string(f) + ".txt");
        file(names.back(), text);
    }
    {
        const testSupport::DatabasesOfFewPages full(3);
        run(inputs(names));
    }
    expectStoppedOnAFullDatabaseOrDisk();
}

const std::string kTotalsOnAFullDisk =
    "The word counts stopped: the files were counted, but their totals could not be computed: database or disk is "
    "full (adding up and sorting the counts of every file needs room in the system's temporary folder or in "
    "memory). Nothing is shown.";

// The final query sorts every stored row; over a large selection the sort
// spills into temporary files, and with the temporary folder on a full disk
// it fails. The run stops with that reason, as under the counts, and shows
// no window with an empty list.
TEST_F(ConcordRun, AFullDiskUnderTheFinalQueryStopsTheRunWithTheReason)
{
    // More rows than SQLite sorts in memory: each file has 25,000 words of
    // its own, long ones.
    std::vector<std::string> names;
    for (int f = 0; f < 4; ++f) {
        names.push_back("f" + std::to_string(f) + ".txt");
        file(names.back(), testSupport::manyDistinctLongWords(f));
    }
    {
        const testSupport::TemporaryFilesOnAFullDisk full;
        run(inputs(names));
    }
    // Every file was counted; only the totals could not be made.
    expectStoppedOnAFullDatabaseOrDisk(kTotalsOnAFullDisk);

    // With room on the disk the same files show every word.
    RecordingConcordHost roomy;
    roomy.base.setMainState(host.base.mainState());
    concord::run(inputs(names), roomy, m_cancel);
    ASSERT_TRUE(roomy.shownDb && roomy.shownDb->db);
    EXPECT_EQ(dbModule::query(*roomy.shownDb->db, "select count(*) from (" + std::string(concord::kFinalQuery) + ")")
                  ->rows,
              (Rows{{"100000"}}));
    EXPECT_EQ(roomy.base.outputs(), std::vector<std::string>{});
}

TEST_F(ConcordRun, MoreHeaderFieldsThanATableHoldsStopTheRunWithItsOwnMessage)
{
    file("a.txt", "uno");
    std::string header;
    for (int i = 0; i < 1997; ++i)
        header += (i ? " >>f" : ">>f") + std::to_string(i) + ":";
    setHeaders(header);
    run(inputs({"a.txt"}));
    const std::string expected =
        "The corpus has 1997 header fields, more than a results table can hold (at most 1996). Nothing was loaded.";
    EXPECT_EQ(host.base.messageBoxes(), std::vector<std::string>{expected});
    EXPECT_FALSE(host.shownDb);
}

TEST_F(ConcordRun, WordCountLinesAreReadFieldByField)
{
    // A script that prints fixed lines, whatever the file holds.
    file("a.txt", "x");
    auto in = inputs({"a.txt"});
    in.scriptTemplate = "open(my $o, '>', $ARGV[1]);\rprint $o \"5\\tx\\ty\\n  7\\tz  \\nnotab\\n\\n\\t\\n3\\t\\n\";\r";
    run(std::move(in));

    EXPECT_EQ(select("select n, token from table1 order by _rowid"), (Rows{{"5", "x"}, {"7", "z"}}));
    EXPECT_TRUE(host.base.puts().empty());
}

TEST_F(ConcordRun, OutputOfAnEarlierFileIsNeverLoadedForALaterOne)
{
    // Writes its output only for a.txt; for b.txt it leaves the file alone.
    file("a.txt", "x");
    file("b.txt", "y");
    auto in = inputs({"a.txt", "b.txt"});
    in.scriptTemplate = "if ($ARGV[0] =~ /a\\.txt$/) { open(my $o, '>', $ARGV[1]); print $o \"1\\tfrom_a\\n\"; }\r";
    run(std::move(in));

    EXPECT_EQ(select("select textname, token from table1"), (Rows{{"a.txt", "from_a"}}));
}

TEST_F(ConcordRun, APerlThatHangsIsReportedPerFileAndNoPerlAtAllStopsTheRun)
{
    file("a.txt", "x");
    file("b.txt", "y");
    {
        auto in = inputs({"a.txt", "b.txt"});
        in.perl = "no-such-perl-tavelin";
        run(std::move(in));
        const std::string message = "The word counts stopped: cannot start no-such-perl-tavelin: No such file or "
                                    "directory. The results are incomplete and are not shown.";
        EXPECT_EQ(host.base.messageBoxes(), std::vector<std::string>{message});
        EXPECT_EQ(host.base.outputs(), std::vector<std::string>{message});
        EXPECT_TRUE(host.base.puts().empty());
        EXPECT_FALSE(host.shownDb) << "nothing claims success";
    }
    host.base.clear();
    {
        auto in = inputs({"a.txt", "b.txt"});
        in.scriptTemplate = "if ($ARGV[0] =~ /a\\.txt$/) { sleep 30 } else { open(my $o, '>', $ARGV[1]); "
                            "print $o \"1\\tok\\n\"; }\r";
        in.fileTimeout = std::chrono::milliseconds(1500);
        const auto start = std::chrono::steady_clock::now();
        run(std::move(in));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_THAT(host.base.puts(),
                    ElementsAre(errorLine("a.txt", "It took longer than 1.5 seconds, the most one file may take, "
                                                   "and was stopped.")));
        EXPECT_EQ(select("select textname, token from table1"), (Rows{{"b.txt", "ok"}}));
    }
}

TEST_F(ConcordRun, WordsHeaderValuesAndNamesAreStoredAsUtf8)
{
    // "señor" and the author "Émile" in each encoding, read in the encoding of
    // the settings: the table holds UTF-8, so SQL with the accented literal
    // finds the rows.
    struct Case {
        const char* code;
        std::string name;
        std::string bytes;
        std::string field; // "année"
    } cases[] = {
        {"macroman", "caf\x8E.txt", ">>author: \x83mile\n>>ann\x8E" "e: 1885\nse\x96or se\x96or\n", "ann\x8E" "e"},
        {"ansi", "caf\xE9.txt", ">>author: \xC9mile\r\n>>ann\xE9" "e: 1885\r\nse\xF1or se\xF1or\r\n", "ann\xE9" "e"},
        {"utf8", "caf\xC3\xA9.txt", ">>author: \xC3\x89mile\n>>ann\xC3\xA9" "e: 1885\nse\xC3\xB1or se\xC3\xB1or\n",
         "ann\xC3\xA9" "e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        setHeaders(">>author: >>" + c.field + ":");
        file(c.name, c.bytes);
        host.base.editPrefs([&](class_wnd_main_prefs& p) { p.str_pm_encoding = c.code; });
        run(inputs({c.name}));
        EXPECT_EQ(select("select textname, n, author, \"ann\xC3\xA9" "e\" from table1 where token = 'se\xC3\xB1or'"),
                  (Rows{{"caf\xC3\xA9.txt", "2", " \xC3\xA9mile", " 1885"}}));
        std::filesystem::remove(m_corpus / c.name);
    }
}

// The script blanks the marks as the characters of the corpus encoding that
// each file is read in: an encoding chosen while the run goes on applies
// from the next file, to its words as to its header values.
TEST_F(ConcordRun, EachFileKeepsItsLettersInTheEncodingItIsReadIn)
{
    const struct {
        const char* code;
        const char* name;
        std::string bytes;
        std::string word; // in UTF-8
    } files[] = {
        {"macroman", "mac.txt", "s\xBFster \xC7hola\xC8\n", "s\xC3\xB8ster"},
        {"utf8", "utf.txt", "m\xC3\xA1s \xC2\xABhola\xC2\xBB\n", "m\xC3\xA1s"},
        {"ansi", "win.txt", "\xC2me \xABhola\xBB\n", "\xC3\x82me"},
    };
    std::vector<std::string> names;
    Rows expected;
    for (const auto& f : files) {
        file(f.name, f.bytes);
        names.push_back(f.name);
        expected.push_back({f.name, "hola"});
        expected.push_back({f.name, f.word});
    }
    host.onUpdate = [&](int i) {
        host.base.editPrefs([&](class_wnd_main_prefs& p) { p.str_pm_encoding = files[i].code; });
    };
    run(inputs(names));
    EXPECT_EQ(select("select textname, token from table1 order by textname, token"), expected);
    EXPECT_TRUE(host.base.lines().empty());
}

TEST_F(ConcordRun, FileNamesThatAShellWouldActOnAreCounted)
{
    const std::string nasty = "it's `id` $(touch pwned); -x.txt";
    file(nasty, "hola");
    run(inputs({nasty}));
    EXPECT_EQ(select("select textname, token from table1"), (Rows{{nasty, "hola"}}));
    EXPECT_FALSE(std::filesystem::exists(m_corpus / "pwned"));
    EXPECT_TRUE(host.base.puts().empty());
}

} // namespace
