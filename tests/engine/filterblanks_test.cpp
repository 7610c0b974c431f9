// The blanks at the ends of a context filter, in both context-filter
// scripts: every candidate of a file is tested against the same filter, the
// one without blanks at its ends, whether it is a file's first candidate or
// a later one.
#include "common/scratchfolder.h"

#include "core/process.h"
#include "engine/embeddedscripts.h"
#include "engine/threadsmodule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testSupport::readFile;
using testSupport::ScratchFolder;
using testSupport::writeFile;

namespace filterBlanksTest {

struct Outcome {
    std::string output;  // the output file
    std::string printed; // standard output
    int status = -1;
};

class FilterBlanks : public ::testing::Test {
protected:
    ScratchFolder m_scratch{"filterblanks"};

    std::string install(const std::string& name)
    {
        const std::string path = (m_scratch / (name + ".pl")).string();
        writeFile(path, threadsModule::scriptFileText(engine::scriptTemplate(name)));
        return path;
    }

    Outcome run(const std::string& script, const std::string& text, const std::vector<std::string>& rest)
    {
        const std::string corpus = (m_scratch / "corpus.txt").string();
        const std::string output = (m_scratch / "out.txt").string();
        writeFile(corpus, text);
        writeFile(output, "junk\n");
        std::vector<std::string> argv = {"perl", script, corpus, output};
        argv.insert(argv.end(), rest.begin(), rest.end());
        const ProcessResult result = runProcess(argv, std::chrono::minutes(1));
        EXPECT_TRUE(result.started) << result.error;
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        return {readFile(output), result.out, result.exitStatus};
    }
};

// The file's first "man" follows "the" as much as the later ones do: with
// blanks typed at either end of a filter, or several, the rows are those of
// the bare filter, on the pretext side, the posttext side and both.
TEST_F(FilterBlanks, EveryCandidateMeetsTheFilterWithoutItsEndBlanks)
{
    const std::string text = "the man saw the man . a man and the man left\n";
    struct Case {
        const char* what;
        std::string preFlag, postFlag;
        std::string bare;   // the filter as the bare form, on the filtered side(s)
        std::vector<std::string> typed; // the same filter with blanks at its ends
    } cases[] = {
        {"pretext", "1", "0", "the", {"the  ", "  the", "   the   ", " the ", "the    "}},
        {"posttext", "0", "1", "[^ ]+", {"[^ ]+  ", "  [^ ]+", "    [^ ]+  "}},
        {"both", "1", "1", "[^ ]+", {"[^ ]+  ", "   [^ ]+"}},
    };
    for (const char* name : {"search_file_regexcontext", "sample_search_file_regexcontext"}) {
        const std::string script = install(name);
        for (const Case& c : cases) {
            const auto arguments = [&](const std::string& filter) {
                return std::vector<std::string>{" man ", c.preFlag, c.postFlag,
                                                c.preFlag == "1" ? filter : "3",
                                                c.postFlag == "1" ? filter : "3", "-1", "ansi"};
            };
            const Outcome bare = run(script, text, arguments(c.bare));
            ASSERT_FALSE(bare.output.empty()) << name << " " << c.what;
            for (const std::string& typed : c.typed) {
                SCOPED_TRACE(std::string(name) + " " + c.what + " [" + typed + "]");
                const Outcome got = run(script, text, arguments(typed));
                EXPECT_EQ(got.output, bare.output);
                EXPECT_EQ(got.printed, bare.printed);
            }
        }
    }
}

// The pretext filter "the  " keeps the first "man" of the file: its rows
// are the three of "the", not the two that a filter shortened by one blank
// at each test would leave.
TEST_F(FilterBlanks, TheFirstCandidateOfAFileIsKept)
{
    const std::string script = install("search_file_regexcontext");
    const Outcome got = run(script, "the man saw the man . a man and the man left",
                            {" man ", "1", "0", "the  ", "2", "-1", "ansi"});
    EXPECT_EQ(got.output, "the\tman\t saw\nthe\tman\t .\nthe\tman\t left\n");
    EXPECT_EQ(got.printed, "3 11");
}

} // namespace filterBlanksTest
