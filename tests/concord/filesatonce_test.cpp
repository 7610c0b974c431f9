// A concordance run that counts several files at once gives, byte for
// byte, what it gives one file at a time: rows, row ids, messages and
// progress, with entries that cannot be read and files perl fails on mixed
// in.

#include "concordhost.h"
#include "common/mixedcorpus.h"
#include "core/dbmodule.h"
#include "engine/embeddedscripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <thread>

namespace {

using Rows = std::vector<std::vector<std::string>>;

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
        std::map<std::size_t, testSupport::CountedRun> runs;
        for (const std::size_t atOnce : {1u, 3u, 8u}) {
            SCOPED_TRACE(std::string(c.what) + ", files at once " + std::to_string(atOnce));
            RecordingConcordHost host;
            host.base.setMainState(testSupport::mixedCorpusState(corpus));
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
        const testSupport::CountedRun& one = runs[1];
        EXPECT_GT(one.rows.size(), 20u);
        // The sample takes the last nine names (the shuffle reverses them),
        // "f23 dangling" among them.
        EXPECT_EQ(one.lines.size(), c.sample ? 1u : testSupport::kMixedCorpusBrokenEntries + 3);
        EXPECT_TRUE(one.boxes.empty());
        testSupport::expectSameAsOneAtATime(runs);
    }
}

} // namespace

namespace {

// Cancel while the second file is counted and the files after it are
// counted ahead: the run ends at once with the first file's rows, and none
// of the perl it started is left.
TEST(ConcordFilesAtOnce, CancelEndsTheRunAtOnceAndLeavesNoPerlStartedAhead)
{
    testSupport::ScratchFolder scratch{"concord-cancel"};
    const std::filesystem::path corpus = scratch / "corpus";
    const std::filesystem::path pids = scratch / "pids";
    std::filesystem::create_directories(pids);
    for (int i = 0; i < 12; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%02d.txt", i);
        testSupport::writeFile(corpus / name, "word" + std::to_string(i) + "\n");
    }
    RecordingConcordHost host;
    MainState state;
    state.st_path = corpus.string() + "/";
    state.searchFolder = corpus.string();
    host.base.setMainState(state);
    std::atomic<bool> cancel{false};
    const auto pidFiles = [&] {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(pids))
            n += entry.path().extension() == ".pid";
        return n;
    };
    host.onUpdate = [&](int i) {
        if (i != 1)
            return;
        // The files ahead are at work before the Cancel.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (pidFiles() < 4 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancel = true;
    };
    concord::ConcordInputs inputs;
    for (int i = 0; i < 12; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%02d.txt", i);
        inputs.a_fileNames.push_back(name);
    }
    inputs.scriptTemplate = engine::scriptTemplate("concord");
    inputs.perl = testSupport::writePerlSleepingAfterTheFirstFile(scratch.path(), pids);
    inputs.filesAtOnce = 4;
    const auto start = std::chrono::steady_clock::now();
    concord::run(inputs, host, cancel);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    ASSERT_TRUE(host.shownDb && host.shownDb->db);
    const auto records = dbModule::query(*host.shownDb->db, "select textname, token from table1");
    ASSERT_TRUE(records);
    EXPECT_EQ(records->rows, (Rows{{"f00.txt", "word0"}}));
    EXPECT_TRUE(host.base.lines().empty());
    EXPECT_EQ(host.events.back(), "show");
    ASSERT_GE(pidFiles(), 4u);
    for (const auto& entry : std::filesystem::directory_iterator(pids)) {
        if (entry.path().extension() != ".pid")
            continue;
        std::ifstream in(entry.path());
        pid_t pid = 0;
        in >> pid;
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(::kill(pid, 0) == -1 && errno == ESRCH) << entry.path().filename() << " left running";
    }
}

} // namespace
