// The context filters of the two context-filter scripts: every row against
// the step-by-step search for a table of filters, on either side, over
// generated tagged and untagged texts, prose and dialogue, and the work
// perl does as the text grows: the steps of its regex engine and the bytes
// it copies.
#include "common/scratchfolder.h"

#include "core/pattern/filterreach.h"
#include "core/process.h"
#include "core/pattern/regexmodule.h"
#include "core/textvalue.h"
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

namespace contextFilterTest {

struct Outcome {
    std::string output;  // the output file
    std::string printed; // standard output
    int status = -1;
    std::string err;
};

// The arguments of a context-filter script as the runs pass them, from the
// typed ones (pattern, flags, filters or context lengths, limit, encoding):
// each filter written for the corpus, then what the program reads of the
// reach of each, from the filter as typed.
std::vector<std::string> asTheRunPassesThem(std::vector<std::string> arguments)
{
    const std::string encoding = arguments[6];
    for (std::size_t side : {3, 4}) {
        arguments.push_back(filterReachArgument(readFilterReach(arguments[side], encodingFromCode(encoding))));
        if (arguments[side - 2] == "1")
            arguments[side] = patternForCorpus(arguments[side], encoding, PatternUse::ContextFilter);
    }
    return arguments;
}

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

// Prose with dialogue, as a novel has it: every eighth item opens with a
// mark that sticks to its word (an opening guillemet, question or
// exclamation mark, a dash or a parenthesis), some close with one, some
// words carry an accent, and tagged text has items such as "(106-43^nc".
// Candidates then start inside items. In UTF-8 or in Windows ANSI.
std::string dialogueText(std::mt19937& rng, std::size_t items, bool tags, bool utf8)
{
    static const std::vector<std::string> words = {"the", "casa", "perro", "x", "de", "la", "at", "nada", "y", "dijo"};
    static const std::vector<std::string> tagNames = {"nc", "nr", "at", "vm"};
    static const std::vector<std::string> opensUtf8 = {"\xC2\xAB", "\xC2\xBF", "\xC2\xA1", "\xE2\x80\x94", "("};
    static const std::vector<std::string> closesUtf8 = {"\xC2\xBB", "?", "!", "", ")"};
    static const std::vector<std::string> opensAnsi = {"\xAB", "\xBF", "\xA1", "\x97", "("};
    static const std::vector<std::string> closesAnsi = {"\xBB", "?", "!", "", ")"};
    static const std::vector<std::string> taggedOdd = {"(106-43^nc", "A.C.)^nc", "\xC2\xAB" "casa^nc"};
    const std::vector<std::string>& opens = utf8 ? opensUtf8 : opensAnsi;
    const std::vector<std::string>& closes = utf8 ? closesUtf8 : closesAnsi;
    const std::string accent = utf8 ? "\xC3\xA9" : "\xE9";
    std::string text;
    for (std::size_t i = 0; i < items; ++i) {
        std::string word = words[rng() % words.size()];
        if (rng() % 6 == 0)
            word += accent;
        if (tags)
            word += "^" + tagNames[rng() % tagNames.size()];
        if (i % 8 == 0) {
            const std::size_t mark = rng() % opens.size();
            word = opens[mark] + word + (rng() % 2 ? closes[mark] : std::string());
        } else if (tags && rng() % 29 == 0) {
            word = taggedOdd[rng() % taggedOdd.size()];
        } else if (rng() % 9 == 0) {
            word += ",";
        }
        text += word + (rng() % 13 == 0 ? "\n" : " ");
    }
    return text;
}

class ContextFilter : public ::testing::Test {
protected:
    ScratchFolder m_scratch{"contextfilter"};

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
// \G, atomic groups, possessives, whole-pattern recursion, conditions on a
// group, filters that reach back over the whole text or come with blanks at
// their ends).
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
    "[^x]*(?(1)|q)",
    "[^ ]{2,}",
    ".{2} the\\^at",
};

// The filters of dialogue: words that follow a mark inside their item,
// Unicode and POSIX classes, escapes with braces that are no quantifiers,
// the one-character groups of UTF-8, and the constructs that read before a
// filter's start or after its end (look-behinds, "^", "\A", "\b", "\X",
// look-aheads, a brace quantifier made possessive, extended syntax).
const std::vector<std::string> kDialogueFilters = {
    "\\S+",
    "[^ ]+",
    "\\p{L}+\\^at",
    "\\p{L}+",
    "[[:alpha:]]+\\^at",
    "[[:alpha:]]+",
    "\\x{e9}+[^ ]*",
    "\\N{U+E9}[^ ]*|casa",
    "[^ ]+\\^at( [^ ]+){0,2}",
    "[^ ]+\\^nc( [^ ]+){0,2}",
    "\\S",
    "[^ ]*\\S",
    "(?![\\x80-\\xBF])[^ ]+",
    "[^ ]+(?![\\x80-\\xBF]{4})",
    "[^ ]+(?=\\xC2|\\xAB)",
    "[^ ]+\\b",
    "\\b[^ ]+",
    "\\bcasa\\b",
    "[^ ]*\\B",
    "[^ ]+\\X",
    "(?<=\\xAB)[^ ]+",
    "(?<![a-z])[^ ]+",
    "^[^ ]+",
    "\\A[^ ]*",
    "[^ ]+$",
    "(?x) [^ ]+ ",
    "x{1}+|[^ ]+",
    "[^ ]{1,3}+",
    "\\{[^ ]*|[^ ]+",
    "(?#[)[^ ]+",
    "[\\]\\[(?=]*[^ ]+",
    "\\c[?[^ ]+",
    ".*",
    "(?:[^ ]+ ){0,2}[^ ]*",
    "[^ ]+(?(1)x)",
    "(?:(a)|[^ ]+)\\2?[^ ]*",
    "",
};

// Both scripts and the steps, installed once for a comparison of rows.
class ContextFilterRows : public ContextFilter {
protected:
    void SetUp() override
    {
        m_search = install("search_file_regexcontext");
        m_sample = install("sample_search_file_regexcontext");
        m_steps = (m_scratch / "steps.pl").string();
        writeFile(m_steps, withReferenceBoundaries(readFile(std::string(TAVELIN_SOURCE_DIR)
                                                            + "/tests/engine/reference/search_file_regexcontext_steps.pl")));
    }

    // Both scripts against the steps on one text and one set of arguments
    // (pattern, flags, filters or context lengths, limit, encoding); true
    // when the steps kept a row.
    bool compareWithSteps(const std::string& text, const std::vector<std::string>& typed)
    {
        const std::vector<std::string> arguments = asTheRunPassesThem(typed);
        std::string shown;
        for (const std::string& argument : typed)
            shown += "[" + argument + "] ";
        SCOPED_TRACE(shown + "text [" + text.substr(0, 300) + "]");
        const Outcome expected = run({}, m_steps, text, arguments);
        EXPECT_EQ(expected.status, 0) << expected.err;
        const Outcome searched = run({}, m_search, text, arguments);
        EXPECT_EQ(searched.status, 0) << searched.err;
        EXPECT_EQ(searched.output, expected.output);
        EXPECT_EQ(searched.printed, expected.printed);
        const Outcome sampled = run({}, m_sample, text, arguments);
        EXPECT_EQ(sampled.status, 0) << sampled.err;
        EXPECT_EQ(sampled.output, sampleLayout(expected.output));
        EXPECT_EQ(sampled.printed, expected.printed.substr(0, expected.printed.find(' ')));
        return !expected.output.empty();
    }

    std::string m_search;
    std::string m_sample;
    std::string m_steps;
};

// Every filter of the table, with the pretext filter alone and with both
// filters, gives the rows and counts of the search done step by step, in
// both scripts; the sample script's rows are the same in its own layout.
TEST_F(ContextFilterRows, EveryFilterKeepsTheRowsOfTheStepByStepSearch)
{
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
        withRows += compareWithSteps(text, {patterns[rng() % patterns.size()], "1", both ? "1" : "0", " " + filter,
                                            both ? " " + posttexts[rng() % posttexts.size()] : "4",
                                            limits[rng() % limits.size()], encodings[rng() % encodings.size()]});
    }
    EXPECT_GT(withRows, kFilters.size() * 2) << "most cases keep rows";
}

// On dialogue, where candidates start and end inside items, every filter of
// both tables on the pretext side, the posttext side and both gives the
// rows of the search done step by step.
TEST_F(ContextFilterRows, EveryFilterOnEitherSideKeepsTheRowsOfTheStepByStepSearchInDialogue)
{
    std::vector<std::string> filters = kDialogueFilters;
    filters.insert(filters.end(), kFilters.begin(), kFilters.end());
    const std::vector<std::string> patterns = {" [^ ]+ ", " casa ", " [^ ]+\\^nc ", " \\S+ ", " de|la ", " nada "};
    const std::vector<std::string> limits = {"-1", "-1", "-1", "-1", "2"};
    std::mt19937 rng(1605);
    std::size_t withRows = 0;
    for (std::size_t i = 0; i < filters.size() * 3; ++i) {
        const std::string& filter = filters[i % filters.size()];
        const int side = static_cast<int>(i / filters.size()); // 0 pretext, 1 posttext, 2 both
        const bool utf8 = rng() % 3 != 0;
        const std::size_t items = rng() % 5 == 0 ? 700 : 8 + rng() % 80;
        const std::string text = dialogueText(rng, items, rng() % 2 == 0, utf8);
        const std::string other = side == 2 ? " " + filters[rng() % filters.size()] : "3";
        withRows += compareWithSteps(text, {patterns[rng() % patterns.size()], side != 1 ? "1" : "0",
                                            side != 0 ? "1" : "0", side != 1 ? " " + filter : other,
                                            side == 1 ? " " + filter : side == 2 ? other : "3",
                                            limits[rng() % limits.size()], utf8 ? "utf8" : "ansi"});
    }
    EXPECT_GT(withRows, filters.size()) << "most cases keep rows";
}

// Dialogue whose items open with « ¿ ¡ " ( or a dash, so that candidates
// start inside items; some texts hold a quotation longer than the walk may
// reach. In UTF-8 or in Windows ANSI.
std::string quotedDialogue(std::mt19937& rng, std::size_t items, bool utf8)
{
    static const std::vector<std::string> words = {"que", "and", "de", "x", "casa", "dijo", "nada", "QUE", "y"};
    static const std::vector<std::string> opensUtf8 = {"\xC2\xAB", "\xC2\xBF", "\xC2\xA1", "\"", "(", "\xE2\x80\x94"};
    static const std::vector<std::string> closesUtf8 = {"\xC2\xBB", "?", "!", "\"", ")", ""};
    static const std::vector<std::string> opensAnsi = {"\xAB", "\xBF", "\xA1", "\"", "(", "\x97"};
    static const std::vector<std::string> closesAnsi = {"\xBB", "?", "!", "\"", ")", ""};
    const std::vector<std::string>& opens = utf8 ? opensUtf8 : opensAnsi;
    const std::vector<std::string>& closes = utf8 ? closesUtf8 : closesAnsi;
    const bool longQuotation = rng() % 3 == 0;
    std::string text;
    for (std::size_t i = 0; i < items; ++i) {
        std::string word = words[rng() % words.size()];
        if (longQuotation && i == items / 4) {
            word = opens[0] + word;
            for (int j = 0; j < 1000; ++j)
                word += j % 3 ? " que" : " nada";
        } else if (i % 8 == 0) {
            const std::size_t mark = rng() % opens.size();
            word = opens[mark] + word + (rng() % 2 ? closes[mark] : std::string());
        } else if (rng() % 9 == 0) {
            word += ",";
        }
        text += word + " ";
    }
    return text;
}

// Filters of bounded reach, whatever they hold, keep the rows of the test of
// the whole text on either side, for candidates after a blank and inside
// items, in UTF-8 and in a one-byte encoding; so do the filters bounded by a
// closing mark, over quotations longer than the walk may reach, and those
// that end with one.
TEST_F(ContextFilterRows, AFilterOfBoundedReachKeepsTheRowsOfTheTestOfTheWholeText)
{
    const std::vector<std::string> filters = {
        "\\bque\\b", "\\b\\S+", "\\S+\\b", "\\S++", "(?>\\S+)", "(?=\\S)\\S+", "(?!x)\\S+",
        "(*FAIL)|\\S+", "(?!and\\b)[a-z]+", "\xC2\xAB[^\xC2\xBB]*", "\xC2\xAB[^\xC2\xBB]*\xC2\xBB?",
        "\\([^)]*", "[^ ]+( [^ ]+){0,2}", "(?<=\\xAB)\\S+", "(?<![a-z])[^ ]+", "^[^ ]+", "[^ ]+$",
        "\\S+(?= que)", "[^ ]*\\B", "[^ ]+\\X", "(?i)QUE\\b", "\\Bue\\b", "(?:\\S+ ){0,2}que",
        "[^\xC2\xAB]*\xC2\xBB", "\\([^)]*\\)",
    };
    const std::vector<std::string> patterns = {" [^ ]+ ", " que ", " \\S+ ", " nada "};
    std::mt19937 rng(4242);
    std::size_t withRows = 0;
    for (std::size_t i = 0; i < filters.size() * 3; ++i) {
        const int side = static_cast<int>(i / filters.size()); // 0 pretext, 1 posttext, 2 both
        const bool utf8 = i % 2 == 0;
        std::string filter = filters[i % filters.size()];
        if (!utf8) {
            for (const auto& [from, to] : {std::pair<std::string, std::string>{"\xC2\xAB", "\xAB"}, {"\xC2\xBB", "\xBB"}})
                for (std::size_t at = filter.find(from); at != std::string::npos; at = filter.find(from, at))
                    filter.replace(at, from.size(), to);
        }
        const std::string text = quotedDialogue(rng, 60 + rng() % 200, utf8);
        const std::string other = side == 2 ? " " + filters[rng() % 9] : "3";
        withRows += compareWithSteps(text, {patterns[rng() % patterns.size()], side != 1 ? "1" : "0",
                                            side != 0 ? "1" : "0", side != 1 ? " " + filter : other,
                                            side == 1 ? " " + filter : side == 2 ? other : "3", "-1",
                                            utf8 ? "utf8" : "ansi"});
    }
    EXPECT_GT(withRows, filters.size()) << "most cases keep rows";
}

// Items with full stops and closing marks stuck to words, before a blank
// and not ("a.b", "x»y"), opening marks and closing ones of two
// kinds, in UTF-8 or, each mark its byte, in Windows ANSI.
std::string signsInItems(std::mt19937& rng, std::size_t items, bool utf8)
{
    static const std::vector<std::string> words = {
        "a.b", "x.", ".y", "que", "casa", "\xC2\xABla", "dijo\xC2\xBB", "q\xC2\xBBx", "\xC2\xBB", "\xC2\xAB",
        "w\xE2\x80\x9D", "(p", "p)", "(p)", "nada,", "el", "..", "\xC2\xBB.", ".\xC2\xBB"};
    std::string text;
    for (std::size_t i = 0; i < items; ++i) {
        std::string word = words[rng() % words.size()];
        if (!utf8) {
            for (const auto& [from, to] : {std::pair<std::string, std::string>{"\xC2\xAB", "\xAB"}, {"\xC2\xBB", "\xBB"},
                                           {"\xE2\x80\x9D", "\x94"}})
                for (std::size_t at = word.find(from); at != std::string::npos; at = word.find(from, at))
                    word.replace(at, from.size(), to);
        }
        text += word + (rng() % 9 == 0 ? "\n" : " ");
    }
    return text;
}

// A filter that runs to a sign, or that holds its stop only as the sign it
// ends with, keeps the rows of the test of the whole text on either side:
// the posttext test takes the stretch up to the last sign before a blank
// as the match, or ends at the first sign.
TEST_F(ContextFilterRows, AFilterThatRunsToItsSignKeepsTheRowsOfTheTestOfTheWholeText)
{
    const std::vector<std::string> filters = {
        "[^\xC2\xAB]*\xC2\xBB", "[^\xC2\xBB]*\xC2\xBB", "[^.]*\\.", "[^\xC2\xAB]*(?:\xC2\xBB|\xE2\x80\x9D)",
        "[^\xC2\xAB]*(?:\xC2\xBB|\\.)", "\\([^)]*\\)", "[^)]*\\)", "[^\xC2\xAB]*?\xC2\xBB", "x[^.]*\\.",
        "[^.]*\\.\\.",
        // An empty alternative among the signs lets the filter end anywhere.
        "[^\xC2\xAB]*(?:\xC2\xBB|)", "[^\xC2\xAB]*(?:\xC2\xBB|\xE2\x80\x9D|)",
    };
    const std::vector<std::string> patterns = {" [^ ]+ ", " \\S+ ", " [a-z]+ "};
    std::mt19937 rng(1813);
    std::size_t withRows = 0;
    for (std::size_t i = 0; i < filters.size() * 4; ++i) {
        const int side = static_cast<int>(i % 2); // 0 posttext, 1 pretext
        const bool utf8 = (i / 2) % 2 == 0;
        std::string filter = filters[i / 4];
        if (!utf8) {
            for (const auto& [from, to] : {std::pair<std::string, std::string>{"\xC2\xAB", "\xAB"}, {"\xC2\xBB", "\xBB"},
                                           {"\xE2\x80\x9D", "\x94"}})
                for (std::size_t at = filter.find(from); at != std::string::npos; at = filter.find(from, at))
                    filter.replace(at, from.size(), to);
        }
        const std::string text = signsInItems(rng, 40 + rng() % 160, utf8);
        withRows += compareWithSteps(text, {patterns[rng() % patterns.size()], side == 1 ? "1" : "0",
                                            side == 0 ? "1" : "0", side == 1 ? " " + filter : "3",
                                            side == 0 ? " " + filter : "3", "-1", utf8 ? "utf8" : "ansi"});
    }
    EXPECT_GT(withRows, filters.size()) << "most cases keep rows";
}

// Items of characters of every length under UTF8, word characters and
// not (𝒜 and 中 are word characters, 😀 and — are not), and a character cut
// short; in a one-byte encoding its own letters and signs.
std::string charactersOfEveryLength(std::mt19937& rng, std::size_t items, bool utf8)
{
    static const std::vector<std::string> utf8Items = {
        "\xF0\x9D\x92\x9C", "\xF0\x9D\x92\x9C\xF0\x9D\x92\x9C", "x\xF0\x9D\x92\x9C", "\xF0\x9F\x98\x80",
        "\xF0\x9F\x98\x80x", "\xE4\xB8\xAD", "\xE2\x80\x94", "\xC3\xA9", "\xC2\xAB\xF0\x9D\x92\x9C\xC2\xBB",
        "\xF0\x9D\x92", "que", "a", "x", "\xE2\x84\xAA", "\xC5\xBF\xE2\x84\xAA"};
    static const std::vector<std::string> oneByteItems = {"\xE9", "\xE9x", "\xAB" "x\xBB", "\x97", "que", "a", "x"};
    const std::vector<std::string>& words = utf8 ? utf8Items : oneByteItems;
    std::string text;
    for (std::size_t i = 0; i < items; ++i)
        text += words[rng() % words.size()] + (rng() % 7 == 0 ? "  " : " ");
    return text;
}

// A filter whose boundaries and look-arounds read beyond its match, beside
// characters of up to four bytes, keeps the rows of the test of the whole
// text on either side: the reach counts the bytes a look-around reads
// (a letter's case partners among them where case is ignored: the Kelvin
// sign and the long s) and four bytes for the character a boundary reads,
// and a look-around that reads one of four bytes ends just where the reach
// does. "(*FAIL)|" leaves every
// candidate to the test of the stretch the reach gives, which neither the
// walk nor the test in place then serves.
TEST_F(ContextFilterRows, AFilterThatReadsToTheEdgeOfItsReachKeepsTheRowsOfTheTestOfTheWholeText)
{
    // In every encoding, and with the characters of UTF-8 under UTF8 alone.
    const std::vector<std::string> filters = {
        "\\b\\S+", "\\S+\\b", "\\B\\S*", "[^ ]*\\b[^ ]*", "(?<=\\w\\b )\\S+", "(?<!\\b\\S )\\S+",
        "\\S+(?= \\b)", "\\S+(?= \\S\\b)", "\\S+(?! \\w\\w\\b)", "\\S+(?= \\S\\S \\B)", "(?<=\\b\\S\\S )x",
    };
    const std::vector<std::string> utf8Filters = {
        "(?<=\xF0\x9D\x92\x9C\xF0\x9D\x92\x9C )\\S+", "(?<=\\b\xF0\x9D\x92\x9C )\\S+", "(?<=\\S\\S )\\S+",
        "\\S+(?= \xF0\x9D\x92\x9C\\b)", "\\S+(?= \xF0\x9D\x92\x9C\xF0\x9D\x92\x9C)", "\\S+(?= \xF0\x9F\x98\x80\\B)",
        "\\S+(?= \\S\\S)", "(?i)(?<=k )\\S+", "(?i)(?<=[s-z][k] )\\S+", "(?i)\\S+(?= \\x{4B}\\b)",
    };
    const std::vector<std::string> patterns = {" [^ ]+ ", " \\S+ ", " x "};
    const std::vector<std::string> oneByte = {"ansi", "macroman"};
    const std::size_t count = filters.size() + utf8Filters.size();
    std::mt19937 rng(2718);
    std::size_t withRows = 0;
    for (std::size_t i = 0; i < count * 3; ++i) {
        const std::size_t which = i % count;
        const int side = static_cast<int>(i / count); // 0 pretext, 1 posttext, 2 both
        const bool utf8 = which >= filters.size() || rng() % 2 == 0;
        const std::string filter =
            "(*FAIL)|" + (which < filters.size() ? filters[which] : utf8Filters[which - filters.size()]);
        const std::string text = charactersOfEveryLength(rng, 20 + rng() % 120, utf8);
        const std::string other = side == 2 ? "(*FAIL)|" + filters[rng() % filters.size()] : "3";
        withRows += compareWithSteps(text, {patterns[rng() % patterns.size()], side != 1 ? "1" : "0",
                                            side != 0 ? "1" : "0", side != 1 ? filter : other,
                                            side == 1 ? filter : side == 2 ? other : "3", "-1",
                                            utf8 ? "utf8" : oneByte[rng() % oneByte.size()]});
    }
    EXPECT_GT(withRows, count) << "most cases keep rows";
}

// Perl does not always undo a capture when it backtracks, so a filter that
// reads one (here a condition on the group around the filter) may pass or
// fail by the ways tried before: the walk over the whole text, which goes past the
// tested text's end first, would keep what the test drops and drop what it
// keeps. Such a filter keeps the test of the tested text, for a candidate
// after a blank as for one inside an item.
TEST_F(ContextFilterRows, AFilterThatReadsACaptureKeepsTheRowsOfTheTestedText)
{
    const struct {
        const char* what;
        std::string text;
        std::string pattern;
        std::string filter;
        std::string output;
    } cases[] = {
        {"after a blank", "a q", " [^ ]+ ", "[^x]*(?(1)|q)", ""},
        {"inside an item", "x(casa y", " casa ", "[^ ]+(?(1)x)", "x(\tcasa\t y\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> arguments = {c.pattern, "1", "0", c.filter, "2", "-1", "ansi"};
        compareWithSteps(c.text, arguments);
        EXPECT_EQ(run({}, m_search, c.text, asTheRunPassesThem(arguments)).output, c.output);
    }
}

// The lines of perl's regex execution trace count the steps its regex
// engine takes. With a filter that spans a few items they grow in
// proportion to the text: three times the text, about three times the
// steps, where a test of the whole text before every candidate takes about
// nine times as many. So on dialogue, whose candidates start inside items,
// for filters that classes with braces in their escapes and the one
// character groups of UTF-8 leave walkable.
TEST_F(ContextFilter, RegexWorkGrowsInProportionToTheText)
{
    enum class Kind { Tagged, Dialogue, TaggedDialogue };
    struct Case {
        const char* script;
        std::string pattern;
        std::string filter;
        Kind kind;
        bool posttext = false;
    } cases[] = {
        {"search_file_regexcontext", " [^ ]+\\^nr ", "[^ ]+", Kind::Tagged},
        {"search_file_regexcontext", " [^ ]+\\^nr ", "the\\^at", Kind::Tagged},
        {"search_file_regexcontext", " [^ ]+\\^nr ", "(?:[^ ]+ ){0,3}the\\^at", Kind::Tagged},
        {"sample_search_file_regexcontext", " [^ ]+\\^nr ", "[^ ]+", Kind::Tagged},
        {"search_file_regexcontext", " [^ ]+ ", "\\S+", Kind::Dialogue},
        {"sample_search_file_regexcontext", " [^ ]+ ", "\\S+", Kind::Dialogue},
        {"search_file_regexcontext", " [^ ]+ ", "[^ ]+\\^nc( [^ ]+){0,2}", Kind::TaggedDialogue},
        {"search_file_regexcontext", " [^ ]+ ", "\\p{L}+\\^at", Kind::Tagged},
        {"search_file_regexcontext", " [^ ]+ ", "\\p{L}+", Kind::Dialogue},
        {"search_file_regexcontext", " [^ ]+ ", "\\x{e9}?[[:alpha:]]+", Kind::Dialogue},
        {"search_file_regexcontext", " [^ ]+ ", "\\S+", Kind::Dialogue},
        {"sample_search_file_regexcontext", " [^ ]+ ", "\\S+", Kind::TaggedDialogue},
        {"search_file_regexcontext", " [^ ]+ ", "\\S+", Kind::Dialogue, true},
        {"search_file_regexcontext", " [^ ]+ ", "[^ ]+(?=\\xC2)|[^ ]+", Kind::Dialogue, true},
        {"search_file_regexcontext", " [^ ]+ ", "[^ ]{2,}", Kind::Dialogue},
        // Filters of bounded reach that hold what the walk cannot serve
        // (a boundary inside an item, look-aheads, what commits to a way,
        // verbs) are tested on the stretch they can reach. (A boundary
        // alone, and the posttext side, are left to the bytes copied below:
        // perl's search for the filter's fixed text keeps their steps few.)
        {"search_file_regexcontext", " [^ ]+ ", "\\b\\S+", Kind::Dialogue},
        {"search_file_regexcontext", " [^ ]+ ", "\\S+\\b", Kind::Dialogue},
        {"search_file_regexcontext", " [^ ]+ ", "\\S++", Kind::Dialogue},
        {"search_file_regexcontext", " [^ ]+ ", "(?>\\S+)", Kind::Dialogue},
        {"search_file_regexcontext", " [^ ]+ ", "(?=\\S)\\S+", Kind::Dialogue},
        {"search_file_regexcontext", " [^ ]+ ", "(?!x)\\S+", Kind::Dialogue},
        {"search_file_regexcontext", " [^ ]+ ", "(*FAIL)|\\S+", Kind::Dialogue},
        {"search_file_regexcontext", " [^ ]+ ", "[^ ]+\\^nc( [^ ]+){0,2}(?= )", Kind::TaggedDialogue},
    };
    const auto makeText = [](Kind kind, std::mt19937& rng, std::size_t items) {
        return kind == Kind::Tagged ? generatedText(rng, items, true)
                                    : dialogueText(rng, items, kind == Kind::TaggedDialogue, true);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " [" + c.filter + "] " + (c.posttext ? "posttext" : "pretext"));
        const std::string script = install(c.script);
        const auto traceLines = [&](const std::string& text) {
            const std::vector<std::string> arguments = asTheRunPassesThem(
                c.posttext ? std::vector<std::string>{c.pattern, "0", "1", "4", " " + c.filter, "-1", "utf8"}
                           : std::vector<std::string>{c.pattern, "1", "0", " " + c.filter, "4", "-1", "utf8"});
            const Outcome traced = run({"-Mre=Debug,EXECUTE"}, script, text, arguments);
            EXPECT_EQ(traced.status, 0);
            return static_cast<double>(std::count(traced.err.begin(), traced.err.end(), '\n'));
        };
        // A count of steps needs no large text, only one on which a test of
        // the text before every candidate outgrows the script's own work
        // on each item: a few hundred tagged items, whose candidates start
        // at item starts, and a few dozen items of dialogue, where they
        // also start inside items.
        std::mt19937 rng(99);
        const std::size_t items = c.kind == Kind::Tagged ? 250 : 40;
        const std::string shortText = makeText(c.kind, rng, items);
        const std::string longText = shortText + makeText(c.kind, rng, 2 * items);
        const double ratio = traceLines(longText) / traceLines(shortText);
        EXPECT_LT(ratio, 4.5);
    }
}

// A posttext filter that runs to a closing mark ("[^\xAB]*\xBB") and stops at an
// opening one: where the narrative between two quotations is long, a
// match in place runs through all of it to the next opening mark and back,
// for every candidate. The test ends where the last match can end, so the
// steps grow with the text, in UTF-8 and in a one-byte encoding, whether
// the quotation closes before a blank or not (then no match can end there).
TEST_F(ContextFilter, AFilterEndingWithASignWorksInProportionToTheNarrative)
{
    const struct {
        const char* encoding;
        std::string opens;
        std::string closes;
        std::string filter;
    } cases[] = {
        {"utf8", "\xC2\xAB", "\xC2\xBB", "[^\xC2\xAB]*\xC2\xBB"},
        {"utf8", "\xC2\xAB", "\xC2\xBB,", "[^\xC2\xAB]*\xC2\xBB"},
        {"ansi", "\xAB", "\xBB", "[^\\xAB]*\\xBB"},
    };
    const std::string script = install("search_file_regexcontext");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " [" + c.filter + "] closed by [" + c.closes + "]");
        const auto traceLines = [&](std::size_t narrative) {
            std::string text = c.opens + "she said so" + c.closes + " ";
            for (std::size_t i = 0; i < narrative; ++i)
                text += i % 3 ? "and " : "the ";
            text += c.opens + "not" + c.closes + " he said\n";
            const std::vector<std::string> arguments = asTheRunPassesThem(
                {" [^ ]+ ", "0", "1", "4", " " + c.filter, "-1", c.encoding});
            const Outcome traced = run({"-Mre=Debug,EXECUTE"}, script, text, arguments);
            EXPECT_EQ(traced.status, 0);
            return static_cast<double>(std::count(traced.err.begin(), traced.err.end(), '\n'));
        };
        EXPECT_LT(traceLines(300) / traceLines(100), 4.5);
    }
}

// A pretext filter that stops at a closing mark ("\xAB[^\xBB]*") in a quotation
// longer than the walk once reached: the walk goes through the quotation
// from its opening mark once and serves every candidate in it, where a
// test of each candidate would cut the text from the last closing mark on,
// all of the quotation before it, from the padded text. A module loaded
// before the script stands in for substr and counts the bytes cut from a
// string of the padded text's length: no more than the text holds, in
// UTF-8 and in a one-byte encoding.
TEST_F(ContextFilter, AQuotationLongerThanTheWalkReachedIsWalkedOnce)
{
    writeFile(m_scratch / "PaddedCuts.pm", "package PaddedCuts;\n"
                                           "my ($padded, $cut) = (-1, 0);\n"
                                           "sub import { $padded = $_[1] + 2; }\n"
                                           "BEGIN {\n"
                                           "    *CORE::GLOBAL::substr = sub ($$;$$) {\n"
                                           "        return CORE::substr($_[0], $_[1], $_[2], $_[3]) if @_ > 3;\n"
                                           "        my $part = @_ > 2 ? CORE::substr($_[0], $_[1], $_[2])\n"
                                           "                          : CORE::substr($_[0], $_[1]);\n"
                                           "        $cut += length($part) if defined $part && length($_[0]) == $padded;\n"
                                           "        return $part;\n"
                                           "    };\n"
                                           "}\n"
                                           "END { print STDERR \"cut-bytes $cut\\n\"; }\n"
                                           "1;\n");
    const struct {
        const char* encoding;
        std::string opens;
        std::string closes;
    } cases[] = {
        {"utf8", "\xC2\xAB", "\xC2\xBB"},
        {"ansi", "\xAB", "\xBB"},
    };
    const std::string script = install("search_file_regexcontext");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        // Short quotations, the long one, and a quotation left open; single
        // blanks, none at either end, so that the padded text is two bytes
        // longer than the text.
        std::string text;
        for (int i = 0; i < 300; ++i)
            text += (i % 8 == 0 ? c.opens + "casa" : std::string("de")) + (i % 8 == 3 ? c.closes : "") + " ";
        text += c.opens + "que";
        for (int i = 0; i < 3000; ++i)
            text += i % 3 ? " que" : " nada";
        text += c.closes + " y dijo " + c.opens + "nada la casa";
        const std::vector<std::string> arguments =
            asTheRunPassesThem({" [^ ]+ ", "1", "0", " " + c.opens + "[^" + c.closes + "]*", "4", "-1", c.encoding});
        const Outcome counted = run({"-I" + m_scratch.path().string(), "-MPaddedCuts=" + std::to_string(text.size())},
                                    script, text, arguments);
        EXPECT_EQ(counted.status, 0) << counted.err;
        const std::size_t at = counted.err.rfind("cut-bytes ");
        ASSERT_NE(at, std::string::npos) << counted.err;
        EXPECT_LT(std::stod(counted.err.substr(at + 10)), static_cast<double>(text.size()));
    }
}

// What the scripts copy: they cut text with substr alone, so the bytes
// that substr hands out, counted by a module loaded before the script that
// stands in for it, count the bytes copied. The posttext test reads the
// text where it stands, and the pretext test of a candidate inside an item
// copies no text before it: three times the text, about three times the
// bytes, where a copy of the rest of the text (or of all the text before)
// for every candidate takes about nine times as many.
TEST_F(ContextFilter, BytesCopiedGrowInProportionToTheText)
{
    writeFile(m_scratch / "CopiedBytes.pm", "package CopiedBytes;\n"
                                            "my $copied = 0;\n"
                                            "BEGIN {\n"
                                            "    *CORE::GLOBAL::substr = sub ($$;$$) {\n"
                                            "        return CORE::substr($_[0], $_[1], $_[2], $_[3]) if @_ > 3;\n"
                                            "        my $part = @_ > 2 ? CORE::substr($_[0], $_[1], $_[2])\n"
                                            "                          : CORE::substr($_[0], $_[1]);\n"
                                            "        $copied += length($part) if defined $part;\n"
                                            "        return $part;\n"
                                            "    };\n"
                                            "}\n"
                                            "END { print STDERR \"copied-bytes $copied\\n\"; }\n"
                                            "1;\n");
    struct Case {
        const char* script;
        std::string filter;
        bool posttext;
        bool quotation = false; // the text opens with a quotation of 5 KB
    } cases[] = {
        {"search_file_regexcontext", "\\S+", true},
        {"sample_search_file_regexcontext", "\\S+", true},
        {"search_file_regexcontext", "[^ ]+(?=\\xC2)|[^ ]+", true},
        {"search_file_regexcontext", "\\S+", false},
        {"sample_search_file_regexcontext", "\\S+", false},
        // Filters of bounded reach that the walk cannot serve everywhere
        // copy only the stretch they can reach.
        {"search_file_regexcontext", "\\bde\\b", false},
        {"sample_search_file_regexcontext", "\\bde\\b", false},
        {"search_file_regexcontext", "\\S++", false},
        {"search_file_regexcontext", "(?!x)\\S+", false},
        {"search_file_regexcontext", "(?!de\\b)[a-z]+", false},
        {"search_file_regexcontext", "\\bde\\b", true},
        {"search_file_regexcontext", "(?<=\\xAB)\\S+", true},
        // A quotation longer than the walk may reach: the filter that
        // stops at its closing mark is tested from the last such mark on.
        {"search_file_regexcontext", "\xC2\xAB[^\xC2\xBB]*", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " [" + c.filter + "] " + (c.posttext ? "posttext" : "pretext"));
        const std::string script = install(c.script);
        const auto bytesCopied = [&](const std::string& text) {
            const std::vector<std::string> arguments = asTheRunPassesThem(
                c.posttext ? std::vector<std::string>{" [^ ]+ ", "0", "1", "4", " " + c.filter, "-1", "utf8"}
                           : std::vector<std::string>{" [^ ]+ ", "1", "0", " " + c.filter, "4", "-1", "utf8"});
            const Outcome counted =
                run({"-I" + m_scratch.path().string(), "-MCopiedBytes"}, script, text, arguments);
            EXPECT_EQ(counted.status, 0) << counted.err;
            const std::size_t at = counted.err.rfind("copied-bytes ");
            EXPECT_NE(at, std::string::npos) << counted.err;
            return at == std::string::npos ? 0.0 : std::stod(counted.err.substr(at + 13));
        };
        std::mt19937 rng(7);
        std::string quotation;
        if (c.quotation) {
            quotation = "\xC2\xAB";
            for (int i = 0; i < 1000; ++i)
                quotation += i % 2 ? "dijo " : "nada ";
        }
        const std::string shortText = quotation + dialogueText(rng, 3000, false, true);
        const std::string longText = shortText + dialogueText(rng, 6000, false, true);
        const double ratio = bytesCopied(longText) / bytesCopied(shortText);
        EXPECT_LT(ratio, 4.5);
    }
}

} // namespace contextFilterTest
