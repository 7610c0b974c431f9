// A type/token run that counts several files at once gives, byte for byte,
// what it gives one file at a time: rows, row ids, messages and progress,
// with entries that cannot be read and files perl fails on mixed in.

#include "common/mixedcorpus.h"
#include "core/dbmodule.h"
#include "typetoken/faketypetokenhost.h"
#include "typetoken/typetokenrun.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(TypeTokenFilesAtOnce, RowsMessagesAndProgressAreThoseOfAOneAtATimeRun)
{
    testSupport::ScratchFolder scratch{"typetoken-atonce"};
    const std::filesystem::path corpus = scratch / "corpus";
    testSupport::buildMixedCorpus(corpus);
    const std::string failingPerl = testSupport::writePerlFailingSomeFiles(scratch.path());

    struct Case {
        const char* what;
        TypeTokenInput input;
    };
    const Case cases[] = {
        {"every word", {"-1", ""}},
        {"first five words", {"5", ""}},
        {"filtered", {"-1", "^[a-z]+$"}},
    };
    for (const Case& c : cases) {
        std::map<std::size_t, testSupport::CountedRun> runs;
        for (const std::size_t atOnce : {1u, 3u, 8u}) {
            SCOPED_TRACE(std::string(c.what) + ", files at once " + std::to_string(atOnce));
            FakeTypeTokenHost host;
            host.base.setMainState(testSupport::mixedCorpusState(corpus));
            TypeTokenOptions options;
            options.perl = failingPerl;
            options.filesAtOnce = atOnce;
            runTypeToken(c.input, host, options);
            ASSERT_TRUE(host.db);
            std::string error;
            const auto records = dbModule::query(*host.db, "select * from table1 order by _rowid", &error);
            ASSERT_TRUE(records) << error;
            runs[atOnce] = {records->rows, host.events, host.base.lines(), host.base.messageBoxes()};
        }
        SCOPED_TRACE(c.what);
        const testSupport::CountedRun& one = runs[1];
        // Files that perl refuses ("f02.txt", "f12.txt", ...) fail besides the
        // entries that are no files.
        EXPECT_EQ(one.lines.size(), testSupport::kMixedCorpusBrokenEntries + 3);
        EXPECT_EQ(one.rows.size(), testSupport::kMixedCorpusEntries - one.lines.size());
        EXPECT_TRUE(one.boxes.empty());
        testSupport::expectSameAsOneAtATime(runs);
    }
}

} // namespace
