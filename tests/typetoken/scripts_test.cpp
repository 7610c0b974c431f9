// The two type/token templates, run with the real perl on files the tests
// write, against the counting rules and their edge cases.

#include "engine/embeddedscripts.h"
#include "core/process.h"
#include "common/scratchfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testSupport::ScratchFolder;

namespace {

// What one perl run printed to each stream and how it exited.
struct ScriptRun {
    std::string out;
    std::string err;
    int exitStatus = -1;
};

class TypeTokenScripts : public ::testing::Test {
protected:
    // Writes the named template beside the corpus file in this test's scratch folder, then runs
    // perl with the script, the file path and the extra arguments as separate argv entries; a
    // process that fails to start counts as a failure, but its result is still returned.
    ScriptRun run(const std::string& templateName, const std::string& fileBytes,
                  const std::vector<std::string>& arguments, const std::string& fileName = "corpus.txt")
    {
        const std::string script = scratch.write(templateName + ".pl", engine::scriptTemplate(templateName)).string();
        const std::string file = scratch.write(fileName, fileBytes).string();
        std::vector<std::string> argv{"perl", script, file};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const ProcessResult r = runProcess(argv);
        EXPECT_TRUE(r.started) << r.error;
        return {r.out, r.err, r.exitStatus};
    }
    // Both helpers pass the limit first; the filter helper adds the pattern as the second
    // argument, and each treats any text on stderr as a failure.
    std::string plain(const std::string& text, const std::string& limit = "-1")
    {
        const ScriptRun r = run("typetoken", text, {limit});
        EXPECT_EQ(r.err, "");
        return r.out;
    }
    std::string filtered(const std::string& text, const std::string& filter, const std::string& limit = "-1")
    {
        const ScriptRun r = run("typetoken_regexfilter", text, {limit, filter});
        EXPECT_EQ(r.err, "");
        return r.out;
    }

    ScratchFolder scratch;
};

// One table row: a label for failure messages, the file bytes, the limit argument and the exact
// stdout, which is ratio, distinct words and word total.
struct Case {
    const char* what;
    std::string text;
    std::string limit;
    std::string expected;
};

TEST_F(TypeTokenScripts, TemplatesAreCarriedWithLfLineEnds)
{
    for (const char* name : {"typetoken", "typetoken_regexfilter"}) {
        const std::string text = engine::scriptTemplate(name);
        ASSERT_FALSE(text.empty()) << name;
        // rfind at position 0 checks a prefix: the template must start with that perl line, and no
        // CR may appear anywhere in it.
        EXPECT_EQ(text.rfind("#! /usr/bin/perl\n", 0), 0u) << name;
        EXPECT_EQ(text.find('\r'), std::string::npos) << name;
    }
}

TEST_F(TypeTokenScripts, PlainCountsEveryWordWithPunctuationRemoved)
{
    // Worked example: 'the cat saw the dog.' loses the dot and gives 5 words, 4 of them different,
    // so 4/5 prints as 0.8. Files with no words print 0.00, unlike a whole ratio such as 1.
    const std::vector<Case> cases = {
        {"worked example", "the cat saw the dog.", "-1", "0.8 4 5"},
        {"case makes words differ", "The the", "-1", "1 2 2"},
        {"a word of punctuation vanishes", "a -- b", "-1", "1 2 2"},
        {"punctuation inside a word joins it", "don't dont e-mail email word^tag wordtag", "-1", "0.5 3 6"},
        {"every ASCII punctuation mark", "a!\"#$%&'()*+,-./b :;<=>?@[\\]^_`{|}~", "-1", "1 1 1"},
        {"digits stay", "1999 1999. 2000", "-1", "0.666666666666667 2 3"},
        {"tabs and runs of blanks", "a\t\tb   c\t", "-1", "1 3 3"},
        {"empty file", "", "-1", "0.00 0 0"},
        {"punctuation only", "... -- !!\n?", "-1", "0.00 0 0"},
        {"blank lines only", "\n\n \t\r\n", "-1", "0.00 0 0"},
        {"whole-number ratio prints without a point", "x y", "-1", "1 2 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plain(c.text, c.limit), c.expected) << c.what;
}

TEST_F(TypeTokenScripts, PunctuationClassWorksOnBytes)
{
    // Removal works byte by byte, so a multibyte letter can lose one of its bytes and fall
    // together with a different word.
    const std::vector<Case> cases = {
        // ¿ ¡ « » … vanish whole in UTF-8 text.
        {"UTF-8 marks", "\xC2\xBFqu\xC3\xA9? \xC2\xA1s\xC3\xAD! \xC2\xABqu\xC3\xA9\xC2\xBB \xE2\x80\xA6", "-1", "0.666666666666667 2 3"},
        // á (C3 A1) keeps only C3, so it meets a lone C3.
        {"a letter loses a member byte", "\xC3\xA1 \xC3", "-1", "0.5 1 2"},
        // The dash E2 80 94 keeps only 94.
        {"em dash keeps its last byte", "a\xE2\x80\x94" "b a\x94" "b", "-1", "0.5 1 2"},
        {"Mac OS Roman 0x80 is removed", "\x80x x", "-1", "0.5 1 2"},
        {"other high bytes stay", "\x8E" "t\xE9 et\xE9", "-1", "1 2 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plain(c.text, c.limit), c.expected) << c.what;
}

TEST_F(TypeTokenScripts, LimitCountsTheFirstWords)
{
    // The limit is read as a perl number: non-numeric text and the empty string give 0, which like
    // -1 counts all words, and '  2words' reads as 2. The fractional limit 2.5 counts 3 words but
    // prints 2.5 as the total, so 3 types over 2.5 gives 1.2.
    const std::vector<Case> cases = {
        {"limit 3", "a b a c", "3", "0.666666666666667 2 3"},
        {"limit equal to the word count", "a b a c", "4", "0.75 3 4"},
        {"limit above the word count", "a b a c", "40", "0.75 3 4"},
        {"limit 0", "a b a c", "0", "0.75 3 4"},
        {"limit -1", "a b a c", "-1", "0.75 3 4"},
        {"limit that is no number", "a b a c", "abc", "0.75 3 4"},
        {"empty limit", "a b a c", "", "0.75 3 4"},
        {"leading blanks and trailing text", "a b a c", "  2words", "1 2 2"},
        {"limit with a fraction", "a b c d", "2.5", "1.2 3 2.5"},
        {"limit with an exponent", "a b c d e f g h i j k l", "1e1", "1 10 10"},
        {"limit printed as a number", "a b c d", "3.0", "1 3 3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plain(c.text, c.limit), c.expected) << c.what;
}

TEST_F(TypeTokenScripts, SmallRatioUsesExponentForm)
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "word ";
    // One type over 20000 words is 0.00005, which prints in exponent form as 5e-05.
    EXPECT_EQ(plain(text), "5e-05 1 20000");
}

TEST_F(TypeTokenScripts, HeaderLinesAndLineEnds)
{
    // A line that starts with >> and is followed by a line end is dropped whole. In 'body\n>>year:
    // 1999' the last line has no line end, so it stays as text, and once >> and the colon vanish
    // it gives body, year and 1999: 3 words.
    const std::vector<Case> cases = {
        {"header lines anywhere are skipped", ">>title: My text\nbody one\n>>year: 1999\nbody two\n", "-1", "0.75 3 4"},
        {"a line of only >> is punctuation", ">>\nword\n", "-1", "1 1 1"},
        {"a header line without a final line end is text", "body\n>>year: 1999", "-1", "1 3 3"},
        {"a CR ends a line, so a header line after it goes", ">>title: x\rword\r>>year: 1999\rword", "-1", "0.5 1 2"},
        {"CR and LF mixed", ">>t: h\ra b\n>>u: v\ra\r", "-1", "0.666666666666667 2 3"},
        {"CR LF counts as LF does", ">>t: h\r\na b\r\na\r\n", "-1", "0.666666666666667 2 3"},
        {"LF version of the same", ">>t: h\na b\na\n", "-1", "0.666666666666667 2 3"},
        {"lines join with a blank", "end\nstart", "-1", "1 2 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plain(c.text, c.limit), c.expected) << c.what;
}

// A file made on Windows (CR LF) or on an older Mac (CR) counts as the same
// file with LF line ends, in both templates: its header lines are no words.
TEST_F(TypeTokenScripts, CrLfAndCrFilesCountAsTheLfFile)
{
    // With -1 the words are casa de la casa, una casa and casa: 7 words, 4 of them different, so
    // 4/7. The filter keeps punctuation, so 'casa.' fails to match whole and only casa, la, casa,
    // casa remain: 2 types over 4, with the header words left out.
    const std::string lf = ">>autor: refranero casa\n>>titulo: la casa\ncasa de la casa.\n\nuna casa\n>>year: 1999\ncasa";
    struct Template {
        const char* name;
        std::vector<std::string> arguments;
        std::string onLf;
    } templates[] = {
        {"typetoken", {"-1"}, "0.571428571428571 4 7"},
        {"typetoken", {"3"}, "1 3 3"},
        {"typetoken_regexfilter", {"-1", "casa|la|autor:|refranero"}, "0.5 2 4"},
    };
    for (const Template& t : templates) {
        SCOPED_TRACE(std::string(t.name) + " " + t.arguments.back());
        EXPECT_EQ(run(t.name, lf, t.arguments).out, t.onLf);
        for (const char* lineEnd : {"\r\n", "\r"}) {
            std::string text;
            for (char c : lf)
                text += c == '\n' ? std::string(lineEnd) : std::string(1, c);
            const ScriptRun r = run(t.name, text, t.arguments);
            // lineEnd[1] is the LF of CR LF, and the terminating zero for a lone CR.
            EXPECT_EQ(r.out, t.onLf) << (lineEnd[1] ? "CR LF" : "CR");
            EXPECT_EQ(r.err, "");
        }
    }
}

// A path to no file gives the same line as an empty file, and nothing on stderr.
TEST_F(TypeTokenScripts, UnopenableFileCountsAsEmpty)
{
    const std::string script = scratch.write("typetoken.pl", engine::scriptTemplate("typetoken")).string();
    const ProcessResult r = runProcess({"perl", script, (scratch.path() / "missing.txt").string(), "-1"});
    EXPECT_EQ(r.out, "0.00 0 0");
    EXPECT_EQ(r.err, "");
}

TEST_F(TypeTokenScripts, FilteredCountsWordsTheFilterMatchesWhole)
{
    struct FilterCase {
        const char* what;
        std::string text;
        std::string filter;
        std::string limit;
        std::string expected;
    };
    // The filter must match a whole word after header lines are dropped, and punctuation is not
    // removed first. In 'singing sang Running' only singing fits [a-z]+ing. The limit counts
    // matched words only: ab x ab cd with limit 2 keeps ab, ab, which is 1 type over 2.
    const std::vector<FilterCase> cases = {
        {"worked example", "singing sang Running", "[a-z]+ing", "-1", "1 1 1"},
        {"nothing matches", "a b c", "[0-9]+", "-1", "0.00 0 0"},
        {"punctuation is kept", "dog. dog dog", "dog", "-1", "0.5 1 2"},
        {"punctuation makes words differ", "dog. dog", "dog\\.?", "-1", "1 2 2"},
        {"alternatives stay inside the group", "cat dog cats hotdog", "cat|dog", "-1", "1 2 2"},
        {"case differs", "The the THE", "the", "-1", "1 1 1"},
        {"limit over the matched words", "ab x ab cd", "[a-z]{2}", "2", "0.5 1 2"},
        {"a line of only >> is offered to the filter", ">>\nword\n", ">>|word", "-1", "1 2 2"},
        {"header lines are skipped", ">>genre: fiction\nfiction\n", "fiction", "-1", "1 1 1"},
        {"quotes and backticks are plain pattern text", "it's `x` $(y)", "it's|`x`|\\$\\(y\\)", "-1", "1 3 3"},
        {"backslash classes reach the engine", "a1 b22 c", "\\w\\d+", "-1", "1 2 2"},
    };
    for (const FilterCase& c : cases)
        EXPECT_EQ(filtered(c.text, c.filter, c.limit), c.expected) << c.what;
}

TEST_F(TypeTokenScripts, InvalidFilterStopsBeforePrintingUnlessNothingIsOffered)
{
    const ScriptRun bad = run("typetoken_regexfilter", "some words here", {"-1", "[a-z"});
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.exitStatus, 2);
    // Exit status 2 with nothing on stdout marks a bad pattern; stderr begins with the prefix,
    // followed by the regex engine's message.
    EXPECT_EQ(bad.err.rfind("tavelin-regex-error: Unmatched [", 0), 0u) << bad.err;

    // Code in a pattern is refused, not run.
    const ScriptRun code = run("typetoken_regexfilter", "word", {"-1", "(?{ print 'ran' })"});
    EXPECT_EQ(code.out, "");
    EXPECT_EQ(code.exitStatus, 2);

    // With only a header line, no word reaches the filter, so the bad pattern causes no error and
    // the empty result prints with status 0.
    const ScriptRun empty = run("typetoken_regexfilter", ">>title: only a header\n", {"-1", "[a-z"});
    EXPECT_EQ(empty.out, "0.00 0 0");
    EXPECT_EQ(empty.exitStatus, 0);
}

TEST_F(TypeTokenScripts, ArgumentsWithShellCharactersReachTheScriptUnchanged)
{
    // Quotes, backticks, a command substitution, a semicolon, a backslash and a leading dash all
    // sit in one file name.
    const std::string name = "it's a `file` $(touch pwned); \\ -x.txt";
    const ScriptRun r = run("typetoken", "one two two", {"-1"}, name);
    EXPECT_EQ(r.out, "0.666666666666667 2 3");
    // The right count shows the script opened the file under its exact name, and the missing pwned
    // file shows the $(...) text was never run as a command.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "pwned"));
}

} // namespace
