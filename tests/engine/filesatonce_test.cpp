// Search and sample runs that work on several files at once give, byte for
// byte, what the same run gives one file at a time: rows, row ids, counts,
// messages and progress, with failing entries mixed into the corpus.
#include "common/mixedcorpus.h"
#include "common/processlimits.h"
#include "common/scratchfolder.h"
#include "fakesearchhost.h"
#include "mixedcorpussearch.h"
#include "samplefakehost.h"
#include "selectrows.h"

#include "core/database.h"
#include "core/dbmodule.h"
#include "engine/runerrors.h"
#include "engine/samplerun.h"
#include "engine/searchrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sys/stat.h>

using testSupport::writeFile;

namespace {

// The base class rebuilds the mixed corpus in SetUp for every test, inside a scratch folder tagged
// "filesatonce", so no test sees another test's corpus or databases.
class FilesAtOnce : public MixedCorpusSearch {
protected:
    FilesAtOnce() : MixedCorpusSearch("filesatonce") {}
};

// What one run leaves behind, kept so that later runs can be compared with it. logged stays -1
// until the run's single search-log row is read.
struct SearchOutcome {
    Rows table1;
    Rows table2;
    std::vector<std::string> events;
    std::vector<std::string> lines;
    std::vector<std::string> boxes;
    std::int64_t logged = -1;
};

TEST_F(FilesAtOnce, SearchRowsRowIdsMessagesAndProgressAreThoseOfAOneAtATimeRun)
{
    struct Case {
        const char* what;
        std::string pattern;
        bool contextFilters;
    };
    const Case cases[] = {
        {"plain", "man\\S*", false},
        {"every word", "\\w+", false},
        {"context filters", "man\\S*", true},
    };
    for (const Case& c : cases) {
        // Outcomes are keyed by files-at-once count. The serial run, key 1, is the reference that
        // keys 3, 8 and 80 are checked against.
        std::map<std::size_t, SearchOutcome> outcomes;
        // 80: eight at once, asked of a process that may open only a few
        // more descriptors (as under "ulimit -n 40"): fewer at once, the
        // same rows.
        for (const std::size_t atOnce : {1u, 3u, 8u, 80u}) {
            SCOPED_TRACE(std::string(c.what) + ", files at once " + std::to_string(atOnce));
            FakeSearchHost host;
            host.base.setMainState(state());
            // Each count writes its own database file, so no run's rows can land in the tables of
            // another run.
            const std::string db = (m_scratch / ("db-" + std::to_string(atOnce))).string();
            SearchInputs inputs;
            inputs.searchPattern = c.pattern;
            inputs.f = db;
            inputs.contextFilters = c.contextFilters;
            // The context-filter search keeps a match only where a filter
            // is on and passes.
            host.base.editPrefs([](class_wnd_main_prefs& p) { p.bool_cb_searchRegexPretext = true; });
            inputs.searchPatternPretext = "the\\S*";
            inputs.searchPatternPosttext = "4";
            // The key 80 only labels the run made under a descriptor limit. The run itself is
            // still asked for eight files at once.
            inputs.filesAtOnce = atOnce == 80 ? 8 : atOnce;
            SearchRun run(inputs);
            {
                // The optional lives only inside this block, so whatever FewDescriptors sets up
                // covers run.run alone and not the database reads below.
                std::optional<testSupport::FewDescriptors> few;
                if (atOnce == 80)
                    few.emplace(24);
                run.run(host);
            }
            // A finished run must log exactly one search, and that entry's match count is what
            // gets compared.
            ASSERT_EQ(host.logRows.size(), 1u);

            SearchOutcome& o = outcomes[atOnce];
            // Rows are ordered by their row ids and table2 selects its rowid too. Matching tables
            // therefore mean matching ids as well as matching contents.
            o.table1 = selectRows(db, "select * from table1 order by _rowid");
            o.table2 = selectRows(db, "select rowid, * from table2 order by rowid");
            o.events = host.events();
            o.lines = host.base.lines();
            o.boxes = host.base.messageBoxes();
            o.logged = host.logRows[0].matches;
        }
        SCOPED_TRACE(c.what);
        const SearchOutcome& one = outcomes[1];
        // The serial run itself saw every kind of entry.
        EXPECT_GT(one.table1.size(), 200u);
        EXPECT_EQ(one.lines.size(), testSupport::kMixedCorpusBrokenEntries);
        EXPECT_TRUE(one.boxes.empty());
        for (const std::size_t atOnce : {3u, 8u, 80u}) {
            const SearchOutcome& many = outcomes[atOnce];
            // Whole tables are compared as one value; a mismatch reports only the files-at-once
            // count.
            EXPECT_TRUE(many.table1 == one.table1) << "table1 differs at " << atOnce;
            EXPECT_EQ(many.table2, one.table2);
            EXPECT_EQ(many.events, one.events);
            EXPECT_EQ(many.lines, one.lines);
            EXPECT_EQ(many.boxes, one.boxes);
            EXPECT_EQ(many.logged, one.logged);
        }
    }
}

// A sample of six files in a random order: six files taken, each file's
// rows together and in the order of the files' own rows.
TEST_F(FilesAtOnce, ASearchSampleTakesItsFilesWholeAndInTurn)
{
    FakeSearchHost host;
    host.base.setMainState(state());
    // A random sample of six files, taking at most two items from each.
    host.base.editPrefs([](class_wnd_main_prefs& p) {
        p.bool_cb_randomsample = true;
        p.str_ef_randomsample = "6";
        p.str_ef_randomitemsperfile = "2";
    });
    const std::string db = (m_scratch / "sample-db").string();
    SearchInputs inputs;
    inputs.searchPattern = "man\\S*";
    inputs.f = db;
    inputs.filesAtOnce = 8;
    SearchRun run(inputs);
    run.run(host);

    // Only progress updates are kept, one per sampled file, numbered from 0 in order.
    std::vector<std::string> updates;
    for (const std::string& e : host.events())
        if (e.rfind("update ", 0) == 0)
            updates.push_back(e);
    EXPECT_EQ(updates, (std::vector<std::string>{"update 0", "update 1", "update 2", "update 3", "update 4", "update 5"}));
    const Rows files = selectRows(db, "select textname from table2 order by rowid");
    // Each sampled file either gets a table2 row or a message through puts, so together they
    // always count six.
    EXPECT_EQ(files.size() + host.base.puts().size(), 6u);
    EXPECT_GT(host.logRows.at(0).matches, 0);
    // Runs of table1 rows from the same file are collapsed into one name. If a file's rows were
    // interleaved with another file's, its name would show up twice and the comparison would fail.
    Rows inTurn;
    for (const auto& row : selectRows(db, "select textname from table1 order by _rowid"))
        if (inTurn.empty() || inTurn.back() != row)
            inTurn.push_back(row);
    // Files from table2, in their order, that have at least one row in table1. A sampled file with
    // no match appears in table2 but contributes no rows.
    Rows withRows;
    for (const auto& file : files)
        if (!selectRows(db, "select 1 from table1 where textname = '" + file[0] + "'").empty())
            withRows.push_back(file);
    EXPECT_EQ(inTurn, withRows);
}

// The sample text cut at each entry's "name:" line: the part before the
// first block, and each entry's block. A sample comes in a random order,
// so runs are compared block by block.
struct SampleBlocks {
    std::string head;
    std::map<std::string, std::string> blocks;
    bool operator==(const SampleBlocks&) const = default;
};

// Only the first "name:\r" of each corpus entry counts, and entries whose line is absent get no
// block. For example, with starts at 10 for a and 50 for b in an 80-byte text, the head is bytes 0
// to 10, a is 10 to 50 and b is 50 to 80. With no starts at all, the whole text becomes the head.
SampleBlocks cutIntoBlocks(const std::string& text, const std::filesystem::path& corpus)
{
    std::vector<std::pair<std::size_t, std::string>> starts;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string name = entry.path().filename().string();
        const std::size_t at = text.find(name + ":\r");
        if (at != std::string::npos)
            starts.emplace_back(at, name);
    }
    // Sorting by position makes each block end where the next entry's line begins.
    std::sort(starts.begin(), starts.end());
    SampleBlocks cut;
    cut.head = text.substr(0, starts.empty() ? text.size() : starts.front().first);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1].first : text.size();
        cut.blocks[starts[i].second] = text.substr(starts[i].first, end - starts[i].first);
    }
    return cut;
}

std::vector<std::string> updatesOf(const std::vector<std::string>& events)
{
    std::vector<std::string> updates;
    // rfind from position 0 succeeds only when the event starts with "update ".
    for (const std::string& e : events)
        if (e.rfind("update ", 0) == 0)
            updates.push_back(e);
    return updates;
}

TEST_F(FilesAtOnce, SampleBlocksAreThoseOfAOneAtATimeRun)
{
    struct Case {
        const char* what;
        bool filters;
        const char* size;
        std::size_t blocks; // every entry of the corpus, or the sample size
    };
    const Case cases[] = {
        {"sample", false, "-1", testSupport::kMixedCorpusEntries},
        {"sample of 5", false, "5", 5},
        {"sample with filters", true, "-1", testSupport::kMixedCorpusEntries},
    };
    for (const Case& c : cases) {
        std::map<std::size_t, SampleBlocks> cuts;
        std::map<std::size_t, std::string> lastCaption;
        // One file at a time against eight at once. Each run starts from a fresh host and the same
        // corpus.
        for (const std::size_t atOnce : {1u, 8u}) {
            SCOPED_TRACE(std::string(c.what) + ", files at once " + std::to_string(atOnce));
            SampleRecordingHost host;
            host.base.setMainState(state());
            host.base.editPrefs([&](class_wnd_main_prefs& p) {
                p.str_ef_randomsample = c.size;
                p.str_ef_randomitemsperfile = "-1";
                p.str_ef_contextlength = "3";
                p.bool_cb_searchRegexPretext = true;
            });
            if (c.filters)
                sampleRun::runSampleRegexContext({"man\\S*", "the\\S*", "3"}, host, kPerFileTimeout, atOnce);
            else
                sampleRun::runSample("man\\S*", host, kPerFileTimeout, atOnce);
            ASSERT_EQ(host.samples().size(), 1u);
            EXPECT_TRUE(host.base.messageBoxes().empty());
            cuts[atOnce] = cutIntoBlocks(host.samples()[0], m_corpus);
            // A run that takes the whole corpus has one block per entry; the five-file sample has
            // five.
            EXPECT_EQ(cuts[atOnce].blocks.size(), c.blocks);
            std::vector<std::string> expectedUpdates;
            for (std::size_t p = 0; p < c.blocks; ++p)
                expectedUpdates.push_back("update " + std::to_string(p));
            EXPECT_EQ(updatesOf(host.events()), expectedUpdates);
            // The last matches caption carries the run's final count, when any caption was shown.
            if (!host.matchesCaptions().empty())
                lastCaption[atOnce] = host.matchesCaptions().back();
        }
        SCOPED_TRACE(c.what);
        // The head is compared in every case. Blocks and captions are compared only when the whole
        // corpus was taken, since a sample of five may pick different files in each run.
        EXPECT_EQ(cuts[8].head, cuts[1].head);
        if (c.blocks == testSupport::kMixedCorpusEntries) {
            EXPECT_TRUE(cuts[8].blocks == cuts[1].blocks);
            EXPECT_EQ(lastCaption[8], lastCaption[1]);
            // Guards against both runs producing the same empty block: the first file's block must
            // actually hold a match.
            EXPECT_NE(cuts[1].blocks["f00.txt"].find("man"), std::string::npos);
        }
    }
}

} // namespace
