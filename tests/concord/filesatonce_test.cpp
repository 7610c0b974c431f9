// A concordance run that counts several files at once gives, byte for
// byte, what it gives one file at a time: rows, row ids, messages and
// progress, with entries that cannot be read and files perl fails on mixed
// in.

#include "concordhost.h"
#include "common/mixedcorpus.h"
#include "core/dbmodule.h"
#include "engine/embeddedscripts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

namespace {

using Rows = std::vector<std::vector<std::string>>;

struct Counted {
    Rows rows;
    std::vector<std::string> events;
    std::vector<std::string> lines;
    std::vector<std::string> boxes;
};

TEST(ConcordFilesAtOnce, RowsMessagesAndProgressAreThoseOfAOneAtATimeRun)
{
    testSupport::ScratchFolder scratch{"concord-atonce"};
    const std::filesystem::path corpus = scratch / "corpus";
    testSupport::buildMixedCorpus(corpus);
    const std::string failingPerl = testSupport::writePerlFailingSomeFiles(scratch.path());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());

    struct Case {
        const char* what;
        bool sample; // a sample of 9 files, in the order given
    };
    for (const Case c : {Case{"all selected files", false}, Case{"sample of 9", true}}) {
        std::map<std::size_t, Counted> runs;
        for (const std::size_t atOnce : {1u, 3u, 8u}) {
            SCOPED_TRACE(std::string(c.what) + ", files at once " + std::to_string(atOnce));
            RecordingConcordHost host;
            MainState state;
            state.st_path = corpus.string() + "/";
            state.searchFolder = corpus.string();
            state.header_str = ">>author: >>year:";
            host.base.setMainState(state);
            if (c.sample) {
                host.base.editPrefs([](class_wnd_main_prefs& p) {
                    p.bool_cb_randomsample = true;
                    p.str_ef_randomsample = "9";
                });
            }
            concord::ConcordInputs inputs;
            inputs.a_fileNames = names;
            inputs.scriptTemplate = engine::scriptTemplate("concord");
            inputs.perl = failingPerl;
            inputs.filesAtOnce = atOnce;
            inputs.shuffle = [](std::vector<std::string>& files) { std::reverse(files.begin(), files.end()); };
            std::atomic<bool> cancel{false};
            concord::run(inputs, host, cancel);
            ASSERT_TRUE(host.shownDb && host.shownDb->db);
            std::string error;
            const auto records =
                dbModule::query(*host.shownDb->db, "select * from table1 order by _rowid", &error);
            ASSERT_TRUE(records) << error;
            runs[atOnce] = {records->rows, host.events, host.base.lines(), host.base.messageBoxes()};
        }
        SCOPED_TRACE(c.what);
        const Counted& one = runs[1];
        EXPECT_GT(one.rows.size(), 20u);
        // The sample takes the last nine names (the shuffle reverses them),
        // "f23 dangling" among them.
        EXPECT_EQ(one.lines.size(), c.sample ? 1u : testSupport::kMixedCorpusBrokenEntries + 3);
        EXPECT_TRUE(one.boxes.empty());
        for (const std::size_t atOnce : {3u, 8u}) {
            EXPECT_EQ(runs[atOnce].rows, one.rows) << atOnce;
            EXPECT_EQ(runs[atOnce].events, one.events) << atOnce;
            EXPECT_EQ(runs[atOnce].lines, one.lines) << atOnce;
            EXPECT_EQ(runs[atOnce].boxes, one.boxes) << atOnce;
        }
    }
}

} // namespace
