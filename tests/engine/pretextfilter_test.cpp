// The pretext filter of the two context-filter scripts: every row against
// the step-by-step search for a table of filters, over generated tagged and
// untagged texts, and the work of perl's regex engine as the text grows.
#include "common/scratchfolder.h"

#include "core/process.h"
#include "core/regexmodule.h"
#include "engine/embeddedscripts.h"
#include "engine/perlcommand.h"
#include "engine/threadsmodule.h"
#include "referencesteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using testSupport::readFile;
using testSupport::ScratchFolder;
using testSupport::writeFile;

namespace pretextFilterTest {

struct Outcome {
    std::string output;  // the output file
    std::string printed; // standard output
    int status = -1;
    std::string err;
};

// The rows of the search script as the sample script lays them out: the
// sample script's four substitutions.
std::string sampleLayout(const std::string& rows)
{
    std::string text;
    for (char c : rows)
        text += c == '\n' ? std::string("\n\n") : std::string(1, c);
    // A tab, a run of other characters and a tab: "< run >" on a line of
    // its own, the search going on after the second tab; two tabs in a row
    // hold no run, and the search goes on from the second.
    std::string marked;
    std::size_t from = 0;
    for (std::size_t tab = text.find('\t'); tab != std::string::npos; tab = text.find('\t', from)) {
        const std::size_t next = text.find('\t', tab + 1);
        if (next == std::string::npos)
            break;
        if (next == tab + 1) {
            marked += text.substr(from, next - from);
            from = next;
            continue;
        }
        marked += text.substr(from, tab - from) + "\n< " + text.substr(tab + 1, next - tab - 1) + " >\n";
        from = next + 1;
    }
    marked += text.substr(from);
    std::string out;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        const char c = marked[i] == '\t' ? '\n' : marked[i];
        out += c;
        if (c == '\n')
            while (i + 1 < marked.size() && marked[i + 1] == ' ')
                ++i;
    }
    return out;
}

// Tagged Spanish-like text with items that end in punctuation or stand in
// guillemets, so that candidates also start inside an item; untagged when
// tags is false. Lines, tabs and runs of blanks go through the white-space
// step of the scripts.
std::string generatedText(std::mt19937& rng, std::size_t items, bool tags)
{
    static const std::vector<std::string> words = {"the", "casa", "perro", "x", "a", "de", "la", "at", "nr", "y"};
    static const std::vector<std::string> tagNames = {"nc", "nr", "at", "vm", "N"};
    static const std::vector<std::string> odd = {"\xC2\xAB" "casa\xC2\xBB", "\xAB" "casa\xBB", "(x)", "casa,", "--",
                                                 "...", "caf\xE9", "\xC3\x89x", ",^fc", "the^at"};
    static const std::vector<std::string> gaps = {" ", " ", " ", " ", "  ", "\n", "\t", " \n "};
    std::string text;
    for (std::size_t i = 0; i < items; ++i) {
        if (rng() % 7 == 0) {
            text += odd[rng() % odd.size()];
        } else {
            text += words[rng() % words.size()];
            if (tags)
                text += "^" + tagNames[rng() % tagNames.size()];
        }
        text += gaps[rng() % gaps.size()];
    }
    return text;
}

class PretextFilter : public ::testing::Test {
protected:
    ScratchFolder m_scratch{"pretextfilter"};

    std::string install(const std::string& name)
    {
        const std::string path = (m_scratch / (name + ".pl")).string();
        writeFile(path, threadsModule::scriptFileText(engine::scriptTemplate(name)));
        return path;
    }

    // perl, then its options, the script, the corpus and output files and
    // the rest of the arguments.
    Outcome run(const std::vector<std::string>& perlOptions, const std::string& script, const std::string& text,
                const std::vector<std::string>& rest)
    {
        const std::string corpus = (m_scratch / "corpus.txt").string();
        const std::string output = (m_scratch / "out.txt").string();
        writeFile(corpus, text);
        writeFile(output, "junk\n");
        std::vector<std::string> argv = {"perl"};
        argv.insert(argv.end(), perlOptions.begin(), perlOptions.end());
        argv.push_back(script);
        argv.push_back(corpus);
        argv.push_back(output);
        argv.insert(argv.end(), rest.begin(), rest.end());
        const ProcessResult result = runProcess(argv, std::chrono::minutes(5));
        EXPECT_TRUE(result.started) << result.error;
        return {readFile(output), result.out, result.exitStatus, result.err};
    }
};

// The filters that span a few items, the help's example, and the ones the
// one walk over the text leaves to the per-candidate test (look-arounds,
// \G, atomic groups, possessives, whole-pattern recursion, filters that
// reach back over the whole text or come with blanks at their ends).
const std::vector<std::string> kFilters = {
    "[^ ]+",
    "the\\^at",
    "(?:[^ ]+ ){0,3}the\\^at",
    "\\bthe\\b",
    ".*",
    "[\\x21-\\xFF ]+",
    "[^ ]* [^ ]*",
    "x|the\\^at|casa",
    "([^ ]+) \\2",
    "(?<w>[a-z]+)\\^[^ ]+ \\k<w>\\^[^ ]+",
    "(?=x)[^ ]+",
    "[^ ]+(?! )",
    "[^ ]+$",
    "[^ ]+ \\z",
    "[^ ]++",
    "(?>[^ ]+ [^ ]+|[^ ]+)",
    "(?:[^ ]+ ?)+",
    "(?<= )[^ ]+",
    "[^ ]+(?<=a)",
    "\\G[^ ]+",
    "(?i)THE\\^[^ ]+",
    "[^ ]+(*ACCEPT)",
    "(?R)?x",
    "\\Bx",
    "\\b{wb}[^ ]+",
    "",
    "  [^ ]+  ",
    " the\\^at",
    "if( [^ ]+){0,3} then",
    "[^ ]+\\^[^ ]+ [^ ]+\\^[^ ]+",
    // One character of a UTF-8 corpus, as the program writes it.
    regexModule::wholeUtf8Characters("[^ ]{2,}"),
    regexModule::wholeUtf8Characters(".{2} the\\^at"),
};

// Every filter of the table, with the pretext filter alone and with both
// filters, gives the rows and counts of the search done step by step, in
// both scripts; the sample script's rows are the same in its own layout.
TEST_F(PretextFilter, EveryFilterKeepsTheRowsOfTheStepByStepSearch)
{
    const std::string search = install("search_file_regexcontext");
    const std::string sample = install("sample_search_file_regexcontext");
    const std::string steps = (m_scratch / "steps.pl").string();
    writeFile(steps, withReferenceBoundaries(readFile(std::string(TAVELIN_SOURCE_DIR)
                                                      + "/tests/engine/reference/search_file_regexcontext_steps.pl")));
    const std::vector<std::string> patterns = {" [^ ]+\\^nr ", " casa ", " the ", " x ", " [^ ]+ ", " de|la "};
    const std::vector<std::string> posttexts = {"[^ ]+", "[^ ]* [^ ]*", "x|[^ ]+\\^[^ ]+"};
    const std::vector<std::string> limits = {"-1", "-1", "-1", "0", "1", "3"};
    const std::vector<std::string> encodings = {"utf8", "ansi", "macroman"};
    std::mt19937 rng(5150);
    std::size_t withRows = 0;
    for (std::size_t i = 0; i < kFilters.size() * 6; ++i) {
        const std::string& filter = kFilters[i % kFilters.size()];
        // One text in six is longer than the farthest a walk is let reach.
        const std::size_t items = i % 6 == 5 ? 1200 : 5 + rng() % 60;
        const std::string text = generatedText(rng, items, rng() % 4 != 0);
        const bool both = rng() % 3 == 0;
        const std::vector<std::string> arguments = {patterns[rng() % patterns.size()],
                                                    "1",
                                                    both ? "1" : "0",
                                                    " " + filter,
                                                    both ? " " + posttexts[rng() % posttexts.size()] : "4",
                                                    limits[rng() % limits.size()],
                                                    encodings[rng() % encodings.size()]};
        SCOPED_TRACE("filter [" + filter + "] pattern [" + arguments[0] + "] both " + arguments[2] + " limit "
                     + arguments[5] + " " + arguments[6] + " text [" + text.substr(0, 300) + "]");
        const Outcome expected = run({}, steps, text, arguments);
        ASSERT_EQ(expected.status, 0) << expected.err;
        const Outcome searched = run({}, search, text, arguments);
        EXPECT_EQ(searched.status, 0) << searched.err;
        EXPECT_EQ(searched.output, expected.output);
        EXPECT_EQ(searched.printed, expected.printed);
        const Outcome sampled = run({}, sample, text, arguments);
        EXPECT_EQ(sampled.status, 0) << sampled.err;
        EXPECT_EQ(sampled.output, sampleLayout(expected.output));
        EXPECT_EQ(sampled.printed, expected.printed.substr(0, expected.printed.find(' ')));
        withRows += !expected.output.empty();
    }
    EXPECT_GT(withRows, kFilters.size() * 2) << "most cases keep rows";
}

// The lines of perl's regex execution trace count the steps its regex
// engine takes. With a pretext filter that spans a few items they grow in
// proportion to the text: three times the text, about three times the
// steps, where a test of the whole text before every candidate takes about
// nine times as many.
TEST_F(PretextFilter, RegexWorkGrowsInProportionToTheText)
{
    struct Case {
        const char* script;
        std::string filter;
    } cases[] = {
        {"search_file_regexcontext", "[^ ]+"},
        {"search_file_regexcontext", "the\\^at"},
        {"search_file_regexcontext", "(?:[^ ]+ ){0,3}the\\^at"},
        {"sample_search_file_regexcontext", "[^ ]+"},
        // One character of a UTF-8 corpus, as the program writes it: its
        // look-ahead reads no further than the blank a path ends at.
        {"search_file_regexcontext", regexModule::wholeUtf8Characters("[^ ]{2,}")},
    };
    const auto traceLines = [this](const std::string& script, const std::string& text, const std::string& filter) {
        const Outcome traced =
            run({"-Mre=Debug,EXECUTE"}, script, text, {" [^ ]+\\^nr ", "1", "0", " " + filter, "4", "-1", "ansi"});
        EXPECT_EQ(traced.status, 0);
        return static_cast<double>(std::count(traced.err.begin(), traced.err.end(), '\n'));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " [" + c.filter + "]");
        const std::string script = install(c.script);
        std::mt19937 rng(99);
        const std::string shortText = generatedText(rng, 500, true);
        const std::string longText = shortText + generatedText(rng, 1000, true);
        const double ratio = traceLines(script, longText, c.filter) / traceLines(script, shortText, c.filter);
        EXPECT_LT(ratio, 4.5);
    }
}

} // namespace pretextFilterTest
