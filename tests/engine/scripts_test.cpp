// The search scripts on real perl: the worked examples and edge cases, and
// a byte-for-byte comparison with the same steps written out literally
// (whole-text splits) over many generated texts.
#include "common/scratchfolder.h"

#include "core/textsplit.h"
#include "engine/embeddedscripts.h"
#include "engine/filepipeline.h"
#include "perlplace.h"
#include "referencesteps.h"
#include "engine/perlcommand.h"
#include "engine/threadsmodule.h"

#include <algorithm>
#include <random>

using testSupport::readFile;
using testSupport::ScratchFolder;
using testSupport::writeFile;

namespace {

// The result of one script run as the tests compare it: the output file read back after perl ends,
// standard output, the exit status and standard error. The output file is read whatever the
// status, so a failing run still shows whether it wrote anything.
struct ScriptRun {
    std::string output;  // the output file
    std::string printed; // standard output
    // Stays -1 only until run fills it; run always copies the status from the ProcessResult.
    int exitStatus = -1;
    std::string err;
};

// Each test gets its own scratch folder. install writes scripts into it, and run writes the corpus
// and output files under fixed names there, so every run in one test replaces the files of the run
// before.
class ScriptFixture : public ::testing::Test {
protected:
    ScratchFolder m_scratch{"scripts"};

    // Writes the template named name, as threadsModule::scriptFileText makes it, to name.pl in the
    // scratch folder and returns that path. Calling it again with the same name rewrites the same
    // file, which the loops below rely on when they install inside each case.
    std::string install(const std::string& name)
    {
        const std::string path = (m_scratch / (name + ".pl")).string();
        writeFile(path, threadsModule::scriptFileText(engine::scriptTemplate(name)));
        return path;
    }
    // The literal-steps script in the source tree, run in place and not copied. For example
    // "search_file" gives TAVELIN_SOURCE_DIR + "/tests/engine/reference/search_file_steps.pl".
    static std::string reference(const std::string& name)
    {
        return std::string(TAVELIN_SOURCE_DIR) + "/tests/engine/reference/" + name + "_steps.pl";
    }

    // Runs the script on a corpus file holding text; the output file starts
    // with junk so that a script that does not write it shows.
    ScriptRun run(const std::string& script, const std::string& text, std::vector<std::string> rest)
    {
        // Fixed names: a second run in the same test overwrites the first run's corpus and output.
        const std::string corpus = (m_scratch / "corpus.txt").string();
        const std::string output = (m_scratch / "out.txt").string();
        writeFile(corpus, text);
        // The junk line has three tab-separated fields, the shape of a real row. The error tests
        // expect these exact bytes back to show that the script never opened the output for
        // writing.
        writeFile(output, "junk\tjunk\tjunk\n");
        // The scripts take the corpus and the output file first, then the pattern and the script's
        // own arguments in the order rest holds them.
        std::vector<std::string> arguments = {corpus, output};
        arguments.insert(arguments.end(), rest.begin(), rest.end());
        const ProcessResult result = runPerl(PerlCommand{script, arguments});
        // Field order follows ScriptRun: output file, standard output, status, standard error.
        return {readFile(output), result.out, result.exitStatus, result.err};
    }
};

// ---------------------------------------------------------------- search

struct SearchCase {
    const char* what;
    std::string text;
    // The pattern keeps its blanks, e.g. " c ", and search_file writes the match column with them:
    // "a b\t c \td e".
    std::string pattern; // as the run passes it, blanks around
    std::string context;
    // The limit argument; -1 takes every match, and 0 still takes one, as the "limit 0 takes one"
    // case shows.
    std::string matches;
    std::string output;
    // Standard output "M N": M rows written and N items in the text after header lines go. For
    // example "a x b x c x d" with limit 2 gives "2 7".
    std::string printed;
};

// Groups the search tests under one name; it adds nothing to the fixture.
class SearchScript : public ScriptFixture {};

TEST_F(SearchScript, WorkedExamplesAndEdgeCases)
{
    const std::string script = install("search_file");
    // Worked example from the first row: in "a b c d e", " c " with context 2 gives pretext "a b",
    // the match " c " with its blanks, and posttext "d e". One match among five items prints "1
    // 5". Context -1 acts as 10, a context that is not a number acts as 0, and ">>" header lines
    // are dropped whether lines end in LF, CR or CR LF.
    const SearchCase cases[] = {
        {"worked example", "a b c d e", " c ", "2", "-1", "a b\t c \td e\n", "1 5"},
        {"neighbours share a blank", "a x x x b", " x ", "10", "-1",
         "a\t x \tx x b\na x\t x \tx b\na x x\t x \tb\n", "3 5"},
        {"the first and the last item", "x a x", " x ", "10", "-1", "\t x \ta x\nx a\t x \t\n", "2 3"},
        {"a file of one item", "x", " x ", "10", "-1", "\t x \t\n", "1 1"},
        {"every x, at the ends and next to each other", "x a x x x b x", " x ", "10", "-1",
         "\t x \ta x x x b x\nx a\t x \tx x b x\nx a x\t x \tx b x\nx a x x\t x \tb x\nx a x x x b\t x \t\n",
         "5 7"},
        {"two items that both match, one after the other", "a x y x y b", " x y ", "1", "-1",
         "a\t x y \tx\ny\t x y \tb\n", "2 6"},
        {"| outside a group: the blanks belong to the whole", "the catalog cat hotdog dog cats", " cat|dog ", "1",
         "-1", "catalog\t cat \thotdog\nhotdog\t dog \tcats\n", "2 6"},
        {"| outside a group: first alternative", "a b c d", " b|q ", "2", "-1", "a\t b \tc d\n", "1 4"},
        {"| outside a group: last alternative", "a b c d", " q|c ", "2", "-1", "a b\t c \td\n", "1 4"},
        {"context -1 is 10", "1 2 3 4 5 6 7 8 9 10 11 x 1 2 3 4 5 6 7 8 9 10 11", " x ", "-1", "-1",
         "2 3 4 5 6 7 8 9 10 11\t x \t1 2 3 4 5 6 7 8 9 10\n", "1 23"},
        {"context 0", "a b c d e", " c ", "0", "-1", "\t c \t\n", "1 5"},
        {"context not a number", "a b c d e", " c ", "abc", "-1", "\t c \t\n", "1 5"},
        {"fewer items than the context", "a c e", " c ", "5", "-1", "a\t c \te\n", "1 3"},
        {"limit 2", "a x b x c x d", " x ", "1", "2", "a\t x \tb\nb\t x \tc\n", "2 7"},
        {"limit 0 takes one", "a x b x c", " x ", "1", "0", "a\t x \tb\n", "1 5"},
        {"header lines go", ">>title: T\nbody x one\n>>year: 2001\nx two\n", " x ", "10", "-1",
         "body\t x \tone x two\nbody x one\t x \ttwo\n", "2 5"},
        {"header lines only", ">>a: 1\n>>b: 2\n", " x ", "10", "-1", "", "0 0"},
        {"last header line without LF stays", "a x b\n>>year: 2001", " x ", "10", "-1",
         "a\t x \tb >>year: 2001\n", "1 5"},
        {"CR line ends", ">>t: T x\rone x\rx two\r>>u: x\rthree x", " x ", "10", "-1",
         "one\t x \tx two three x\none x\t x \ttwo three x\none x x two three\t x \t\n", "3 6"},
        {"CR LF line ends", ">>t: T x\r\none x\r\nx two\r\n>>u: x\r\nthree x\r\n", " x ", "10", "-1",
         "one\t x \tx two three x\none x\t x \ttwo three x\none x x two three\t x \t\n", "3 6"},
        {"a last header line without a line end stays, after CR too", "a x\r>>year: 2001", " x ", "10", "-1",
         "a\t x \t>>year: 2001\n", "1 4"},
        {"white space runs", "\n\n  a \t\t b  \n x \t c  \n\n", " x ", "10", "-1", "a b\t x \tc\n", "1 4"},
        {"punctuation items are not words", "a -- ... ?! it's x b", " x ", "1", "-1", "it's\t x \tb\n", "1 4"},
        {"tags: caret is not a word byte", "the^DT man^NN x^V", " man\\^NN ", "1", "-1",
         "the^DT\t man^NN \tx^V\n", "1 3"},
        {"empty file", "", " x ", "10", "-1", "", "0 0"},
        {"a text of header lines holds no item, not even an empty one", ">>a: 1\n", " x? ", "10", "-1", "", "0 0"},
        {"binary bytes", std::string("a\0b x \xff\x01 c", 10), " x ", "10", "-1",
         std::string("a\0b\t x \t\xff\x01 c\n", 13), "1 4"},
    };
    // All cases share corpus.txt and out.txt, which run rewrites each time. Every case must also
    // exit with status 0, including the empty file and the binary bytes.
    for (const auto& c : cases) {
        const ScriptRun r = run(script, c.text, {c.pattern, c.context, c.matches});
        EXPECT_EQ(r.output, c.output) << c.what;
        EXPECT_EQ(r.printed, c.printed) << c.what;
        EXPECT_EQ(r.exitStatus, 0) << c.what << r.err;
    }
}

// A corpus that cannot be read, whether it is missing or a directory, counts as an empty text: "0
// 0" is printed and no error is raised.
TEST_F(SearchScript, UnreadableFileGivesNothing)
{
    const std::string script = install("search_file");
    const std::string output = (m_scratch / "out.txt").string();
    writeFile(output, "junk\n");
    // Called through runPerl directly, because run would create the corpus file; this path is
    // never written.
    const auto result = runPerl(PerlCommand{script, {(m_scratch / "missing.txt").string(), output, " x ", "10", "-1"}});
    EXPECT_EQ(result.out, "0 0");
    // The junk written above is gone, so the output file is still written, empty, when the input
    // cannot be read.
    EXPECT_EQ(readFile(output), "");

    std::filesystem::create_directory(m_scratch / "sub");
    // Only the printed count is checked for the directory; the output file is left over from the
    // run above.
    const auto folder = runPerl(PerlCommand{script, {(m_scratch / "sub").string(), output, " x ", "10", "-1"}});
    EXPECT_EQ(folder.out, "0 0");
}

// " (b " leaves a group open. The script must stop with the regex status before printing the count
// or touching the output file.
TEST_F(SearchScript, PatternPerlCannotCompileWritesNothingAndSaysWhy)
{
    const std::string script = install("search_file");
    const ScriptRun r = run(script, "a (b c", {" (b ", "10", "-1"});
    EXPECT_EQ(r.exitStatus, kScriptRegexErrorStatus);
    EXPECT_EQ(r.printed, "");
    EXPECT_EQ(r.output, "junk\tjunk\tjunk\n");
    // ScriptRun holds no ProcessResult, so one is rebuilt from its status and standard error for
    // scriptRegexError.
    ProcessResult result;
    result.started = true;
    result.exitStatus = r.exitStatus;
    result.err = r.err;
    // The reported text must hold perl's own complaint about the open group.
    EXPECT_NE(scriptRegexError(result).find("Unmatched ("), std::string::npos) << r.err;
}

// A pattern or filter with a ")" too many would close the script's own
// group around it and shift the columns; perl is asked about it alone
// first. Back references keep the numbers they have inside the group.
TEST_F(SearchScript, UnbalancedParenthesesAreReportedAsInvalidInEveryScript)
{
    // The text holds "cat" and "sat", so with the stray ")" a pattern could otherwise match across
    // the script's group.
    const std::string text = "the cat sat on the mat\n";
    struct Case {
        const char* script;
        // For search_file_regexcontext the arguments are pattern, pretext flag, posttext flag,
        // then a filter or a context for each side and the limit. These cases put the ")" in the
        // pattern, the pretext filter or the posttext filter.
        std::vector<std::string> arguments; // after the corpus and output files
    } cases[] = {
        {"search_file", {" cat) (sat ", "10", "-1"}},
        {"search_file_regexcontext", {" cat) (sat ", "0", "0", "3", "3", "-1"}},
        {"search_file_regexcontext", {" sat ", "1", "0", " cat) (x ", "3", "-1"}},
        {"search_file_regexcontext", {" sat ", "0", "1", "3", " on) (the ", "-1"}},
        {"sample_search_file", {" cat) (sat ", "10", "-1"}},
        {"sample_search_file_regexcontext", {" cat) (sat ", "0", "0", "3", "3", "-1"}},
        {"sample_search_file_regexcontext", {" sat ", "1", "0", " cat) (x ", "3", "-1"}},
    };
    // Every script is installed fresh on the same text, and none may write its output.
    for (const Case& c : cases) {
        const ScriptRun r = run(install(c.script), text, c.arguments);
        ProcessResult result;
        result.started = true;
        result.exitStatus = r.exitStatus;
        result.err = r.err;
        EXPECT_EQ(r.exitStatus, kScriptRegexErrorStatus) << c.script << " " << c.arguments[0];
        EXPECT_NE(scriptRegexError(result).find("Unmatched )"), std::string::npos) << c.script << ": " << r.err;
        EXPECT_EQ(r.output, "junk\tjunk\tjunk\n") << c.script;
    }
    // typetoken_regexfilter takes the corpus, -1 and the filter, with no output file. The corpus
    // here is the file left by the last run of the loop above.
    const ProcessResult filter =
        runPerl(PerlCommand{install("typetoken_regexfilter"), {(m_scratch / "corpus.txt").string(), "-1", "a)|(b"}});
    EXPECT_EQ(filter.exitStatus, kScriptRegexErrorStatus);
    EXPECT_NE(scriptRegexError(filter).find("Unmatched )"), std::string::npos) << filter.err;

    // A back reference counted inside the wrapping group still works.
    const ScriptRun echo = run(install("search_file"), "a b b c\n", {" (b) \\2 ", "1", "-1"});
    EXPECT_EQ(echo.exitStatus, 0) << echo.err;
    EXPECT_EQ(echo.output, "a\t b b \tc\n");
}

// Every search and sample script says a regex failure alike: perl's message
// whole, ending in the script's file and line, which the run drops. A
// pattern that holds " at " and " line " itself then keeps them.
TEST_F(SearchScript, EveryScriptReportsARegexFailureInOneForm)
{
    // The text holds " at " and " line " so that a pattern using them looks, inside the message,
    // like perl's place.
    const std::string text = "look at the line now\n";
    struct Case {
        const char* script;
        std::vector<std::string> arguments;
    } cases[] = {
        {"search_file", {" (look at a line now ", "10", "-1"}},
        {"search_file_regexcontext", {" (look at a line now ", "0", "1", "3", "x", "-1"}},
        {"search_file_regexcontext", {" the ", "1", "0", " (look at a line now", "3", "-1"}},
        {"search_file_regexcontext", {" the ", "0", "1", "3", " (look at a line now", "-1"}},
        {"sample_search_file", {" (look at a line now ", "10", "-1"}},
        {"sample_search_file_regexcontext", {" the ", "1", "0", " (look at a line now", "3", "-1"}},
        {"sample_search_file_regexcontext", {" the ", "0", "1", "3", " (look at a line now", "-1"}},
    };
    // The scripts differ in where the bad pattern sits: in the search pattern, in the pretext
    // filter or in the posttext filter.
    for (const Case& c : cases) {
        const std::string script = install(c.script);
        const ScriptRun r = run(script, text, c.arguments);
        ProcessResult result;
        result.started = true;
        result.exitStatus = r.exitStatus;
        result.err = r.err;
        const std::string message = scriptRegexError(result);
        // The place is the script or the shared piece that compiled it.
        const std::string front = "Unmatched ( in regex; marked by <-- HERE in m/()( <-- HERE look at a line now/ at ";
        EXPECT_EQ(message.substr(0, front.size()), front) << c.script << " " << c.arguments[0];
        const std::optional<testSupport::PerlPlace> place = testSupport::perlPlace(message);
        ASSERT_TRUE(place) << message;
        // The place is either a script template (.pl) or a shared piece (.pli).
        EXPECT_TRUE(place->file.ends_with(".pl") || place->file.ends_with(".pli")) << message;
        EXPECT_EQ(front.size() + place->file.size() + std::string(" line ").size() + std::to_string(place->line).size() + 1,
                  message.size())
            << message;
    }
}

// A full disk under the output file ends the script with its own status
// and the system's reason, never with a count that claims success.
TEST_F(SearchScript, AWriteThatFailsEndsTheScriptWithTheReason)
{
    // writeFile returns the path it wrote, so the corpus is made once here for all cases.
    const std::string corpus = writeFile(m_scratch / "corpus.txt", "the cat sat on the mat\n").string();
    struct Case {
        const char* script;
        std::vector<std::string> arguments;
    } cases[] = {
        {"search_file", {" the ", "10", "-1"}},
        {"search_file_regexcontext", {" cat ", "1", "0", " the ", "3", "-1"}},
        {"sample_search_file", {" the ", "10", "-1"}},
        {"sample_search_file_regexcontext", {" cat ", "1", "0", " the ", "3", "-1"}},
        {"concord", {}},
    };
    for (const Case& c : cases) {
        // Writes to /dev/full fail with ENOSPC, which is why "No space left on device" is
        // expected; the test needs a system that has this device.
        std::vector<std::string> arguments = {corpus, "/dev/full"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult result = runPerl(PerlCommand{install(c.script), arguments});
        // A write failure has its own status, apart from the regex status.
        EXPECT_EQ(result.exitStatus, kScriptWriteErrorStatus) << c.script << ": " << result.err;
        EXPECT_EQ(scriptWriteError(result), "No space left on device") << c.script << ": " << result.err;
        // An empty regex message shows the write failure is not also read as a bad pattern.
        EXPECT_EQ(scriptRegexError(result), "") << c.script;
    }
}

TEST_F(SearchScript, PatternTextIsNeverRun)
{
    const std::string script = install("search_file");
    const std::string marker = (m_scratch / "ran").string();
    for (const std::string& pattern : {" (?{ system('touch " + marker + "') }) ", " (??{ `touch " + marker + "` }) ",
                                      " $(touch " + marker + ") ", " a'; `touch " + marker + "`; ' "}) {
        // The run's result is ignored; only the marker file matters.
        run(script, "a b c", {pattern, "10", "-1"});
        EXPECT_FALSE(std::filesystem::exists(marker)) << pattern;
    }
}

// A file made on Windows (CR LF) or on an older Mac (CR) is searched as the
// same file with LF line ends: the word before each line end is found, and
// no header line is searched.
TEST_F(SearchScript, EveryScriptReadsCrLfAndCrAsTheLineEndLf)
{
    // The ">>" lines hold "casa", "refranero", "autor" and "titulo", so a header line that was
    // searched would add rows. The body "casa de la casa una casa casa" has 7 items and holds
    // "casa" 4 times.
    const std::string lf = ">>autor: refranero casa\ncasa de la casa\n>>titulo: casa grande\nuna casa\ncasa\n";
    struct Case {
        const char* script;
        std::vector<std::string> arguments;
        // Counted as a substring of the whole output; search_file shows the match with its blanks
        // and tabs, while the context script shows it without blanks.
        std::string column;  // the match as the output shows it
        // For example, with a pretext filter of one word, the first "casa" starts the body and has
        // no pretext, so 3 of the 4 matches stay.
        std::size_t rows;    // how often it stands in the output of the LF file
        std::string printed; // for the LF file
    } cases[] = {
        {"search_file", {" casa ", "2", "-1"}, "\t casa \t", 4, "4 7"},
        {"search_file", {" refranero ", "2", "-1"}, "refranero", 0, "0 7"},
        {"search_file_regexcontext", {" casa ", "1", "0", "[^ ]+", "2", "-1"}, "\tcasa\t", 3, "3 7"},
        {"search_file_regexcontext", {" casa ", "0", "1", "2", "[^ ]+", "-1"}, "\tcasa\t", 3, "3 7"},
        {"search_file_regexcontext", {" autor ", "0", "1", "2", "[^ ]+", "-1"}, "autor", 0, "0 7"},
        {"sample_search_file", {" casa ", "2", "-1"}, "<  casa  >", 4, "4"},
        {"sample_search_file_regexcontext", {" casa ", "1", "0", " [^ ]+", " 2", "-1"}, "< casa >", 3, "3"},
        {"sample_search_file_regexcontext", {" titulo ", "1", "0", " [^ ]+", " 2", "-1"}, "titulo", 0, "0"},
    };
    // Replaces each LF with the given line end and leaves every other byte as it is.
    const auto withLineEnd = [](const std::string& text, const std::string& lineEnd) {
        std::string out;
        for (char c : text)
            out += c == '\n' ? lineEnd : std::string(1, c);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " [" + c.arguments[0] + "]");
        const std::string script = install(c.script);
        const ScriptRun onLf = run(script, lf, c.arguments);
        EXPECT_EQ(onLf.printed, c.printed);
        std::size_t rows = 0;
        // Searching again from at + 1 counts every start of column, even overlapping ones.
        for (std::size_t at = onLf.output.find(c.column); at != std::string::npos;
             at = onLf.output.find(c.column, at + 1))
            ++rows;
        EXPECT_EQ(rows, c.rows) << onLf.output;
        // lineEnd[1] is not zero only for "\r\n", which picks the label in the messages.
        for (const char* lineEnd : {"\r\n", "\r"}) {
            const ScriptRun other = run(script, withLineEnd(lf, lineEnd), c.arguments);
            // The CR LF and CR files must give the LF file's output and count byte for byte, not
            // just the same row count.
            EXPECT_EQ(other.output, onLf.output) << (lineEnd[1] ? "CR LF" : "CR");
            EXPECT_EQ(other.printed, onLf.printed) << (lineEnd[1] ? "CR LF" : "CR");
        }
    }
}

// ---------------------------------------------------------- context filter

struct ContextFilterCase {
    const char* what;
    std::string text;
    // A flag of 1 makes the argument after the flags a filter, and a flag of 0 makes it a context
    // length. compareContextScript builds its arguments the same way.
    std::vector<std::string> arguments; // pattern, flags, filters, limit
    std::string output;
    // "M N" as for search: kept rows, then items. "tag blocks the bare filter" keeps nothing yet
    // still prints 4 items.
    std::string printed;
};

class ContextScript : public ScriptFixture {};

TEST_F(ContextScript, WorkedExamplesAndEdgeCases)
{
    const std::string script = install("search_file_regexcontext");
    // Here the match column has no blanks. For example, "both filters" on "a b c d e" with " c ",
    // pretext filter "b" and posttext filter "d" gives "b\tc\td" and "1 5".
    const ContextFilterCase cases[] = {
        {"pretext filter, counted posttext", "a b c d e", {" c ", "1", "0", "b", "2", "-1"}, "b\tc\t d\n", "1 5"},
        {"three words after, length 10", "a b c d e", {" b ", "0", "1", "10", "c", "-1"}, "a\tb\tc\n", "1 5"},
        {"posttext filter off, length 10", "a b c d e", {" b ", "1", "0", "a", "10", "-1"}, "a\tb\t c d e\n", "1 5"},
        {"posttext filter keeps two words", "a b d e f", {" b ", "0", "1", "10", "d [^ ]+", "-1"},
         "a\tb\td e\n", "1 5"},
        {"match at the start, empty pretext filter", "b a b", {" b ", "1", "0", "", "1", "-1"}, "\tb\t\n", "1 3"},
        {"empty posttext filter keeps the last match", "b a b", {" b ", "0", "1", "1", "", "-1"}, "a\tb\t\n", "1 3"},
        {"pretext filter back to the start", "x y z b q", {" b ", "1", "0", "[\\x21-\\xFF ]+", "0", "-1"},
         "x y z\tb\t\n", "1 5"},
        {"tag blocks the bare filter", "a b^N c^A d", {" b ", "0", "1", "10", "c", "-1"}, "", "0 4"},
        {"tag-aware filter", "a b^N c^A d", {" b ", "0", "1", "10", "[^ ]* c[^ ]*", "-1"}, "a\tb\t^N c^A\n", "1 4"},
        {"both filters", "a b c d e", {" c ", "1", "1", "b", "d", "-1"}, "b\tc\td\n", "1 5"},
        {"both filters, pretext fails", "a b c d e", {" c ", "1", "1", "a", "d", "-1"}, "", "0 5"},
        {"both flags off keep nothing", "a b c d e", {" c ", "0", "0", "10", "10", "-1"}, "", "0 5"},
        {"limit counts kept matches", "a c x a c y a c z", {" c ", "1", "0", "a", "2", "2"},
         "a\tc\t x\na\tc\t y\n", "2 9"},
        {"limit 0 looks at one candidate", "b c a c", {" c ", "1", "0", "a", "1", "0"}, "", "0 4"},
        {"context 0 and -1", "a b c d e f g h i j k l m n", {" b ", "0", "1", "-1", "c", "-1"},
         "a\tb\tc\n", "1 14"},
        {"a filter is tested without the blanks at its ends", "q a x q a x", {" a ", "1", "0", "  q", "2", "-1"},
         "q\ta\t x\nq\ta\t x\n", "2 6"},
        {"a word that ends in a byte from 0x80 up", "le caf\xE9 noir", {" caf\xE9 ", "1", "0", "[^ ]+", "2", "-1"},
         "le\tcaf\xE9\t noir\n", "1 3"},
        {"a UTF-8 capital at the start of the word", "der \xC3\x9C" "bersetzer x",
         {" \xC3\x9C" "bersetzer ", "1", "0", "der", "10", "-1"}, "der\t\xC3\x9C" "bersetzer\t x\n", "1 3"},
        {"such a byte next to a letter is inside the word", "x\xE9" "a caf\xE9" "a",
         {" caf\xE9 ", "0", "1", "10", "[^ ]*", "-1"}, "", "0 2"},
        {"the caret of a tag is a boundary", "le caf\xE9^N x", {" caf\xE9 ", "1", "0", "le", "10", "-1"},
         "le\tcaf\xE9\t^N x\n", "1 3"},
    };
    // Only output and count are compared; exit status is not checked in these cases.
    for (const auto& c : cases) {
        const ScriptRun r = run(script, c.text, c.arguments);
        EXPECT_EQ(r.output, c.output) << c.what;
        EXPECT_EQ(r.printed, c.printed) << c.what;
    }
}

// The filter "(c" fails only when it is first tested against a candidate. With "b" in the text the
// run stops with the regex status and writes nothing.
TEST_F(ContextScript, FilterPerlCannotCompileStopsAtItsFirstTest)
{
    const std::string script = install("search_file_regexcontext");
    ScriptRun r = run(script, "a b c", {" b ", "0", "1", "10", "(c", "-1"});
    EXPECT_EQ(r.exitStatus, kScriptRegexErrorStatus);
    EXPECT_EQ(r.printed, "");
    EXPECT_EQ(r.output, "junk\tjunk\tjunk\n");
    // No candidate, no test: the file is searched normally.
    r = run(script, "a q c", {" b ", "0", "1", "10", "(c", "-1"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.printed, "0 3");
    EXPECT_EQ(r.output, "");
}

// ------------------------------------------------- byte-for-byte comparison

// asciiOnly leaves out the pieces with bytes from 0x80 up.
std::string randomText(std::mt19937& rng, bool asciiOnly = false)
{
    // The pieces mix words, tagged words, punctuation, runs of blanks, tabs, LF, CR and CR LF,
    // header lines, high bytes and regex characters. "x" and the single blank appear twice, so
    // they are drawn twice as often.
    static const std::vector<std::string> allPieces = {
        "a", "b", "x", "x", "a^N", "x^V", "b^N", "--", "...", ",", "it's", " ", " ", "  ", "\n", "\n\n", "\t",
        "\r", "\r\n", ">>h: v\n", "\n>>y: 2\n", "\xC2\xBF", "\xE9", "\x80", "_", "x,", "(x)", "|",
        "x\xE9", "\xC3\x89x", "\xE9^N",
    };
    // Built once, on first use, from allPieces: only the pieces whose bytes are all below 0x80.
    static const std::vector<std::string> asciiPieces = [] {
        std::vector<std::string> ascii;
        for (const std::string& piece : allPieces)
            if (std::all_of(piece.begin(), piece.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
                ascii.push_back(piece);
        return ascii;
    }();
    const std::vector<std::string>& pieces = asciiOnly ? asciiPieces : allPieces;
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    // Zero to forty pieces, so an empty text is possible.
    std::uniform_int_distribution<int> length(0, 40);
    std::string text;
    const int n = length(rng);
    for (int i = 0; i < n; ++i) {
        text += pieces[pick(rng)];
        // Two times in three a blank follows the piece; otherwise pieces join directly, making new
        // items such as "ax^V".
        if (rng() % 3)
            text += ' ';
    }
    return text;
}

template <class T>
const T& oneOf(std::mt19937& rng, const std::vector<T>& items)
{
    // Picks with rng() % size; items must not be empty.
    return items[rng() % items.size()];
}

// Runs a script and a literal-steps script on the same generated text and arguments and requires
// equal output and count.
class StepByStep : public ScriptFixture {
protected:
    // The context-filter script against steps, over generated texts.
    void compareContextScript(const std::string& steps, bool asciiOnly)
    {
        const std::string script = install("search_file_regexcontext");
        const std::vector<std::string> patterns = {" x ", " a ", " x|a ", " a b ", " [^ ]+ ", " x? ", " b ", " \\S+ ",
                                                   " x\xE9 ", " \xC3\x89x ", " \\^N "};
        const std::vector<std::string> flags = {"0", "1"};
        const std::vector<std::string> filters = {"", "a", "b", "[^ ]+", "[^ ]* [^ ]+", "[\\x21-\\xFF ]+", "  a", "x ",
                                                  "a|b", "\\^N", "[^ ]*", "x [^ ]+"};
        // Beyond plain numbers: "2.5", "inf" and a context longer than any text.
        const std::vector<std::string> contexts = {"-1", "0", "1", "2", "10", "2.5", "inf", "100000"};
        const std::vector<std::string> limits = {"-1", "0", "1", "2"};
        // A fixed seed gives the same 150 cases on every run, so a failure is reproducible from
        // its message.
        std::mt19937 rng(77);
        for (int i = 0; i < 150; ++i) {
            const std::string text = randomText(rng, asciiOnly);
            const std::string pre = oneOf(rng, flags);
            const std::string post = oneOf(rng, flags);
            const std::vector<std::string> arguments = {
                oneOf(rng, patterns), pre, post, pre == "1" ? oneOf(rng, filters) : oneOf(rng, contexts),
                post == "1" ? oneOf(rng, filters) : oneOf(rng, contexts), oneOf(rng, limits)};
            const ScriptRun mine = run(script, text, arguments);
            // run writes the same text to corpus.txt again before the steps script, so both read
            // identical bytes.
            const ScriptRun literal = run(steps, text, arguments);
            std::string shown;
            for (const auto& a : arguments)
                shown += "[" + a + "] ";
            // ASSERT stops at the first difference, so the message shows one failing text and its
            // arguments.
            ASSERT_EQ(mine.output, literal.output) << "text [" << text << "] " << shown;
            ASSERT_EQ(mine.printed, literal.printed) << "text [" << text << "] " << shown;
        }
    }
};

TEST_F(StepByStep, SearchScriptMatchesTheLiteralSteps)
{
    const std::string script = install("search_file");
    const std::string steps = reference("search_file");
    // The patterns include an empty alternative, "|" outside a group, groups, and patterns that
    // can match nothing, which test how matches and blanks are counted.
    const std::vector<std::string> patterns = {" x ",  " a ",    " x|a ", " | ",   " a| ",  " |x ", " x x ", " [^ ]+ ",
                                               " x? ", " \\^N ", " b|x ", " a b ", "  ",    " x* ", " . ",  " \\S* ",
                                               " (x) ", " (x)|(a) "};
    const std::vector<std::string> contexts = {"-1", "0", "1", "2", "3", "10", "abc", "-7", "2.5", "inf", "100000"};
    // "-1" is listed twice, so taking every match is drawn more often; "-3" checks another
    // negative limit.
    const std::vector<std::string> limits = {"-1", "-1", "0", "1", "2", "-3"};
    // Fixed seed, as above.
    std::mt19937 rng(20240611);
    for (int i = 0; i < 150; ++i) {
        const std::string text = randomText(rng);
        const std::vector<std::string> arguments = {oneOf(rng, patterns), oneOf(rng, contexts), oneOf(rng, limits)};
        const ScriptRun mine = run(script, text, arguments);
        const ScriptRun literal = run(steps, text, arguments);
        ASSERT_EQ(mine.output, literal.output) << "text [" << text << "] pattern [" << arguments[0] << "] context "
                                               << arguments[1] << " limit " << arguments[2];
        ASSERT_EQ(mine.printed, literal.printed) << "text [" << text << "]";
    }
}

// The columns of one match are cut from the blanks found for the matches
// before it. On texts of up to a few hundred items, with matches next to
// each other, a few items apart and far apart, matches that span more
// items than a column holds, and contexts shorter and longer than the
// gaps, every line is still the literal steps' line, byte for byte.
TEST_F(StepByStep, ColumnsOfMatchesCloseTogetherAndFarApartMatchTheLiteralSteps)
{
    const std::string script = install("search_file");
    const std::string steps = reference("search_file");
    const std::vector<std::string> patterns = {" [^ ]+ ", " x ", " b ", " a b ", " \\S+ \\S+ ", " x.*?a ",
                                               " x.* ", " (?:[^ ]+ ){3}x ", " \\^N ", " \xC3\x89x "};
    const std::vector<std::string> contexts = {"1", "2", "3", "5", "10", "25", "-1", "100000"};
    std::mt19937 rng(5150);
    for (int i = 0; i < 120; ++i) {
        std::string text;
        // One to twelve generated texts joined by blanks, up to a few hundred items, so gaps
        // between matches vary widely.
        for (int piece = 1 + static_cast<int>(rng() % 12); piece > 0; --piece)
            text += randomText(rng) + " ";
        // The fourth argument "utf8" is passed to both scripts alike.
        const std::vector<std::string> arguments = {oneOf(rng, patterns), oneOf(rng, contexts), "-1", "utf8"};
        const ScriptRun mine = run(script, text, arguments);
        const ScriptRun literal = run(steps, text, arguments);
        ASSERT_EQ(mine.output, literal.output) << "text [" << text << "] pattern [" << arguments[0] << "] context "
                                               << arguments[1];
        ASSERT_EQ(mine.printed, literal.printed) << "text [" << text << "]";
    }
}

// The search as it was while the pattern took its blanks with it: each
// match used up the blank on either side, and the text's ends were no
// blanks.
const char* const kPatternTakesItsBlanks = R"PL(
my ($filePath, $outputFile, $searchString, $cl, $mtp) = @ARGV;
my $contextLength = $cl + 0;
$contextLength = 10 if $contextLength < 0;
$contextLength = int($contextLength);
my $matchesToProcess = $mtp + 0;
my $s = '';
if (open(my $in, '<:raw', $filePath)) { local $/; $s = <$in>; close($in); }
$s =~ s/^>>[^\n]+\n/\n/;
$s =~ s/\n>>[^\n]+(?=\n)/\n/g;
$s =~ s/\n+/ /g; $s =~ s/\t+/ /g; $s =~ s/ +/ /g; $s =~ s/^ +//; $s =~ s/ +$//;
my $out = '';
my $n_matches = 0;
while ($s =~ /($searchString)/g) {
    $n_matches++;
    my $tx = $1;
    my $end = pos($s);
    my $p = $end - length($tx);
    my @pre = split(/ /, substr($s, 0, $p));
    my @post = split(/ /, substr($s, $end));
    my $pretext = (@pre < $contextLength) ? join(' ', @pre) : join(' ', @pre[(@pre - $contextLength) .. $#pre]);
    my $posttext = (@post < $contextLength) ? join(' ', @post) : join(' ', @post[0 .. $contextLength - 1]);
    $out .= $pretext . "\t" . $tx . "\t" . $posttext . "\n";
    last if ($matchesToProcess > -1 && $n_matches >= $matchesToProcess);
}
open(my $o, '>:raw', $outputFile); print $o $out; close($o);
print $n_matches;
)PL";

// For a pattern of one item without a "|" outside a group, in a file with
// LF line ends, every row that the search found when the pattern took its
// blanks with it is still found, byte for byte and in the same order; the
// rows added are the ones at the file's ends and next to another match.
TEST_F(StepByStep, EveryRowFoundWhenThePatternTookItsBlanksStays)
{
    const std::string script = install("search_file");
    // The older search is written to the scratch folder as its own script and run with the same
    // three arguments.
    const std::string before = writeFile(m_scratch / "blanks_taken.pl", kPatternTakesItsBlanks).string();
    const std::vector<std::string> patterns = {" x ", " a ", " [^ ]+ ", " x? ", " \\^N ", " (x) ", " \\S* ",
                                               " . ", " x\\S* ", " [ab] ", " [^ ]*\\^[^ ]+ "};
    const std::vector<std::string> contexts = {"-1", "0", "1", "2", "10"};
    std::mt19937 rng(4711);
    std::size_t added = 0;
    for (int i = 0; i < 150; ++i) {
        std::string text = randomText(rng);
        // CR is removed because the older search splits lines only at LF.
        std::erase(text, '\r');
        const std::vector<std::string> arguments = {oneOf(rng, patterns), oneOf(rng, contexts), "-1"};
        const ScriptRun now = run(script, text, arguments);
        const ScriptRun then = run(before, text, arguments);
        const std::vector<std::string_view> rowsNow = textSplit::splitAt(now.output, '\n');
        const std::vector<std::string_view> rowsThen = textSplit::splitAt(then.output, '\n');
        // Checks the older rows form a subsequence of the new rows: at moves forward past each row
        // found, so rows must keep their order.
        std::size_t at = 0;
        for (const std::string_view row : rowsThen) {
            while (at < rowsNow.size() && rowsNow[at] != row)
                ++at;
            ASSERT_LT(at, rowsNow.size()) << "lost [" << row << "] text [" << text << "] pattern [" << arguments[0] << "]";
            ++at;
        }
        // The subsequence check passed, so rowsNow is at least as long as rowsThen and the
        // unsigned difference cannot wrap.
        added += rowsNow.size() - rowsThen.size();
    }
    // Over all 150 texts the new search must find at least one row the older one missed.
    EXPECT_GT(added, 0u) << "the texts hold matches at the ends and next to each other";
}

TEST_F(StepByStep, ContextScriptMatchesTheLiteralSteps)
{
    // All pieces, high bytes included, against the reference steps as they stand.
    compareContextScript(reference("search_file_regexcontext"), false);
}

// In text without bytes from 0x80 up the boundary around the pattern is
// Perl's own \b: the script gives byte for byte what the steps give with it.
TEST_F(StepByStep, ContextScriptOnTextWithoutHighBytesMatchesTheStepsWithPerlsBoundary)
{
    std::string steps = readFile(reference("search_file_regexcontext"));
    // The steps' boundary test reads a table of positions; it is swapped for perl's \b.
    const std::string boundary = "my $boundary = qr/(?(?{ $isBoundary[pos()] })|(*FAIL))/;";
    const std::size_t at = steps.find(boundary);
    ASSERT_NE(at, std::string::npos);
    // If the text above is absent, the ASSERT before this line ends the test rather than comparing
    // against unchanged steps.
    steps.replace(at, boundary.size(), "my $boundary = qr/\\b/;");
    const std::string perlBoundary = (m_scratch / "perl_boundary_steps.pl").string();
    // withReferenceBoundaries is applied to the edited steps before they are written and run.
    writeFile(perlBoundary, withReferenceBoundaries(steps));
    // asciiOnly is true because \b and the script's boundary are claimed equal only below 0x80.
    compareContextScript(perlBoundary, true);
}

} // namespace

// Perl stops one repeated group after 65,534 repeats and then matches
// less, saying so only as a warning of the regexp category: every script
// that matches a user's pattern or filter notes it on standard error, at
// the search, at each filter (tested in place, on a copy, and walked), and
// at the type/token filter. The same scripts over an ordinary text print
// nothing at all on standard error: no other warning comes with it.
TEST_F(SearchScript, ARepeatedGroupStoppedByPerlIsNotedAndNothingElseIs)
{
    // One item of 70,000 "ab" pairs between "x" and "y", so (?:ab|x)+ would need more repeats than
    // the 65,534 perl allows.
    const std::string longItem = "x " + [] {
        std::string item;
        for (int i = 0; i < 70000; ++i)
            item += "ab";
        return item;
    }() + " y\n";
    const std::string ordinary = "x abab y ab\n";
    // Extra option strings passed after "utf8"; inPlace goes one place later, after an empty
    // argument. With them the same filter is tested in each of the ways the comment above names.
    const std::string walk = "walk=1 place=0 blanks=- behind=- ahead=- start=0 end=0 stop=";
    const std::string inPlace = "walk=0 place=1 blanks=- behind=- ahead=- start=0 end=0 stop=";
    struct Case {
        const char* script;
        std::vector<std::string> arguments; // after the corpus and output files
    } cases[] = {
        {"search_file", {" (?:ab|x)+ ", "3", "-1"}},
        {"search_file_regexcontext", {" (?:ab|x)+ ", "0", "0", "3", "3", "-1"}},
        {"search_file_regexcontext", {" y ", "1", "0", "(?:ab|x)+", "3", "-1", "utf8"}},
        {"search_file_regexcontext", {" y ", "1", "0", "(?:ab|x)+", "3", "-1", "utf8", walk}},
        {"search_file_regexcontext", {" x ", "0", "1", "3", "(?:ab|x)+", "-1", "utf8"}},
        {"search_file_regexcontext", {" x ", "0", "1", "3", "(?:ab|x)+", "-1", "utf8", "", inPlace}},
        {"sample_search_file", {" (?:ab|x)+ ", "3", "-1"}},
        {"sample_search_file_regexcontext", {" (?:ab|x)+ ", "0", "0", "3", "3", "-1"}},
        {"sample_search_file_regexcontext", {" y ", "1", "0", "(?:ab|x)+", "3", "-1", "utf8", walk}},
    };
    for (const Case& c : cases) {
        const std::string script = install(c.script);
        const ScriptRun stopped = run(script, longItem, c.arguments);
        EXPECT_EQ(stopped.exitStatus, 0) << c.script << ": " << stopped.err;
        // Standard error must be exactly the marker and a newline: a single note, with no perl
        // warning beside it.
        EXPECT_EQ(stopped.err, std::string(FilePipeline::kRepeatLimitMarker) + "\n") << c.script << " " << c.arguments[0];
        // The same arguments on a short text must leave standard error empty.
        const ScriptRun plain = run(script, ordinary, c.arguments);
        EXPECT_EQ(plain.exitStatus, 0) << c.script << ": " << plain.err;
        EXPECT_EQ(plain.err, "") << c.script << " " << c.arguments[0];
    }
    // typetoken_regexfilter has no output file, so it is run with runPerl on corpus.txt, written
    // first with the long item and then with the ordinary text.
    const std::string corpus = (m_scratch / "corpus.txt").string();
    const std::string typetoken = install("typetoken_regexfilter");
    writeFile(corpus, longItem);
    const ProcessResult stopped = runPerl(PerlCommand{typetoken, {corpus, "-1", "(?:ab|x)+"}});
    EXPECT_EQ(stopped.exitStatus, 0) << stopped.err;
    // Here repeatLimitReached decides on the result, rather than a comparison of the whole of
    // standard error.
    EXPECT_TRUE(FilePipeline::repeatLimitReached(stopped)) << stopped.err;
    writeFile(corpus, ordinary);
    const ProcessResult plain = runPerl(PerlCommand{typetoken, {corpus, "-1", "(?:ab|x)+"}});
    EXPECT_EQ(plain.exitStatus, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
}
