// The run steps shared by every search and sample run: word/tag rewriting,
// the file list, script files, the progress label and the sample rule.
#include "common/scratchfolder.h"

#include "common/fakehost.h"
#include "engine/perlcommand.h"
#include "engine/randomsample.h"
#include "engine/threadsmodule.h"
#include "engine/runerrors.h"
#include "engine/writtenperencoding.h"
#include "core/tempfolder.h"

#include <functional>

#include <algorithm>
#include <set>

using testSupport::ScratchFolder;

namespace {

struct AutoParseCase {
    std::string typed;
    std::string expected;
};

class AutoParseDefaults : public ::testing::TestWithParam<AutoParseCase> {};

// The search text is rewritten as typed; a "\w" the rewrite leaves is
// the search-text conversion's to replace afterwards.
TEST_P(AutoParseDefaults, RewritesWordsAndTags)
{
    const auto& c = GetParam();
    EXPECT_EQ(threadsModule::autoParseSearchPattern(c.typed, defaultPrefs()), c.expected) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, AutoParseDefaults,
    ::testing::Values(AutoParseCase{"the man", "the\\^[^ ]+ man\\^[^ ]+"},
                      // A bare tag is one item that carries it: its word takes no blank.
                      AutoParseCase{"\\^DT \\^NN", "[^ \\^]+\\^DT [^ \\^]+\\^NN"},
                      // A "\w" alone is one character of the word; one with a
                      // quantifier counts the characters of the word.
                      AutoParseCase{"the \\w", "the\\^[^ ]+ [^\\^]\\^[^ ]+"},
                      AutoParseCase{"un\\w", "un[^\\^]\\^[^ ]+"},
                      AutoParseCase{"\\w+", "[^ \\^]+\\^[^ ]+"},
                      AutoParseCase{"\\w+cion", "[^ \\^]+cion\\^[^ ]+"},
                      AutoParseCase{"\\w{2,5}", "[^ \\^]{2,5}\\^[^ ]+"},
                      // Where the word keeps its tag the conversion replaces the "\w".
                      AutoParseCase{"\\w+\\^NN", "\\w+\\^NN"},
                      AutoParseCase{"\\^NN\\w+?", "[^ \\^]+\\^NN\\w+?"},
                      AutoParseCase{"\\^[^ ]+", "[^ \\^]+\\^[^ ]+"},
                      AutoParseCase{"man\\^NN", "man\\^NN"},
                      AutoParseCase{"[^ ]+\\^NN", "[^ ]+\\^NN"},
                      AutoParseCase{"\\^\\^x", "\\^\\^x"},
                      AutoParseCase{"  the   man ", "the\\^[^ ]+ man\\^[^ ]+"},
                      AutoParseCase{"\\^", "[^ \\^]+\\^"},
                      AutoParseCase{"a_H_b", "a_H_b\\^[^ ]+"},
                      AutoParseCase{"   ", ""},
                      AutoParseCase{"\t the\tman \t", "the\tman\\^[^ ]+"}));

INSTANTIATE_TEST_SUITE_P(
    ReadAsPerlReadsIt, AutoParseDefaults,
    ::testing::Values(
        // Each alternative of a word gets its tag, each bare tag its word.
        AutoParseCase{"said|told", "said\\^[^ ]+|told\\^[^ ]+"},
        AutoParseCase{"\\w+ing|\\w+ed", "[^ \\^]+ing\\^[^ ]+|[^ \\^]+ed\\^[^ ]+"},
        AutoParseCase{"\\^nn|\\^nns", "[^ \\^]+\\^nn|[^ \\^]+\\^nns"},
        AutoParseCase{"\\^(nn|nns)", "[^ \\^]+\\^(nn|nns)"},
        AutoParseCase{"the man|a dog", "the\\^[^ ]+ man\\^[^ ]+|a\\^[^ ]+ dog\\^[^ ]+"},
        // Flags and comments ahead of a word leave it what it is.
        AutoParseCase{"(?i)\\^NN", "(?i)[^ \\^]+\\^NN"},
        AutoParseCase{"(?#noun)\\^NN", "(?#noun)[^ \\^]+\\^NN"},
        AutoParseCase{"(?i) the", "(?i) the\\^[^ ]+"},
        // Only a "\w" the user typed is one: a class typed keeps its meaning.
        AutoParseCase{"[^ ]+ing", "[^ ]+ing\\^[^ ]+"},
        AutoParseCase{"\\^NN[^ ]+?", "[^ \\^]+\\^NN[^ ]+?"},
        AutoParseCase{"\\\\w", "\\\\w\\^[^ ]+"},
        // A "\w" in a class is one character of the word: no blank, no separator.
        AutoParseCase{"[\\w']+", "[^ \\x5E]+\\^[^ ]+"},
        AutoParseCase{"[\\w]", "[^ \\^]\\^[^ ]+"},
        AutoParseCase{"[^\\w]", "[ \\^]\\^[^ ]+"},
        // A blank in a group or a class does not cut it; a group with a
        // blank holds words of its own, any other is part of its word.
        AutoParseCase{"(?:the man|a dog)", "(?:the\\^[^ ]+ man\\^[^ ]+|a\\^[^ ]+ dog\\^[^ ]+)"},
        AutoParseCase{"(?:big )?dog", "(?:big\\^[^ ]+ )?dog\\^[^ ]+"},
        AutoParseCase{"if( [^ ]+){0,3} then", "if\\^[^ ]+( [^ ]+\\^[^ ]+){0,3} then\\^[^ ]+"},
        AutoParseCase{"man(?= said)", "man\\^[^ ]+(?= said\\^[^ ]+)"},
        AutoParseCase{"[ab ]x", "[ab ]x\\^[^ ]+"},
        AutoParseCase{"walk(s|ed|ing)?", "walk(s|ed|ing)?\\^[^ ]+"},
        AutoParseCase{"(?<w>[a-z]+) \\k<w>", "(?<w>[a-z]+)\\^[^ ]+ \\k<w>\\^[^ ]+"},
        // A group alone that holds a tag: its alternatives are words.
        AutoParseCase{"(\\^nn|\\^nns)", "([^ \\^]+\\^nn|[^ \\^]+\\^nns)"},
        AutoParseCase{"(said|told\\^vbd)", "(said\\^[^ ]+|told\\^vbd)"},
        AutoParseCase{"man(?:\\^NN|\\^NNS)", "man(?:\\^NN|\\^NNS)"},
        // A blank with a quantifier is blanks between words.
        AutoParseCase{"a +b", "a\\^[^ ]+ +b\\^[^ ]+"},
        AutoParseCase{"a  b", "a\\^[^ ]+ b\\^[^ ]+"},
        // An escaped caret is the separator; a bare one an anchor.
        AutoParseCase{"\\\\^nn", "\\\\^nn\\^[^ ]+"}));

// The words in a look-behind get their tags too, each tag of a length
// perl can bound: perl reads at most 255 bytes behind, so the tags share
// what the look-behind's own atoms leave of that, each counted at the most
// bytes it takes in any corpus encoding (a letter its UTF-8 bytes, an atom
// that may be a character beyond ASCII four). Under UTF8 a look-behind
// whose characters come to more is read in parts.
INSTANTIATE_TEST_SUITE_P(
    LookBehinds, AutoParseDefaults,
    ::testing::Values(
        AutoParseCase{"(?<=the )man", "(?<=the\\^[^ ]{1,249} )man\\^[^ ]+"},
        AutoParseCase{"(?<=the )\\w+", "(?<=the\\^[^ ]{1,249} )[^ \\^]+\\^[^ ]+"},
        AutoParseCase{"(?<!the )\\w+", "(?<!the\\^[^ ]{1,249} )[^ \\^]+\\^[^ ]+"},
        AutoParseCase{"(*plb:the )man", "(*plb:the\\^[^ ]{1,249} )man\\^[^ ]+"},
        // Two words share the room; so do the alternatives.
        AutoParseCase{"(?<=the old )man", "(?<=the\\^[^ ]{1,121} old\\^[^ ]{1,121} )man\\^[^ ]+"},
        AutoParseCase{"(?<=the|a )man", "(?<=the\\^[^ ]{1,124}|a\\^[^ ]{1,124} )man\\^[^ ]+"},
        AutoParseCase{"(?<=(?:the|a) )man", "(?<=(?:the|a)\\^[^ ]{1,249} )man\\^[^ ]+"},
        AutoParseCase{"(?<=th\\w{2} )man", "(?<=th[^ \\^]{2}\\^[^ ]{1,248} )man\\^[^ ]+"},
        // Perl takes a tab beside a count as it takes a blank.
        AutoParseCase{"(?<=th\\w{1,\t2} )man", "(?<=th[^ \\^]{1,\t2}\\^[^ ]{1,248} )man\\^[^ ]+"},
        // A bare tag behind gets a word of bounded length.
        AutoParseCase{"(?<=\\^at )man", "(?<=[^ \\^]{1,249}\\^at )man\\^[^ ]+"},
        // A word behind with its tag written needs nothing more, and the
        // tag behind is not the tag of the word after it.
        AutoParseCase{"(?<=the\\^at )man", "(?<=the\\^at )man\\^[^ ]+"},
        AutoParseCase{"(?<=the )man\\^nn", "(?<=the\\^[^ ]{1,249} )man\\^nn"},
        AutoParseCase{"(?<=the )\\^nn", "(?<=the\\^[^ ]{1,249} )[^ \\^]+\\^nn"},
        AutoParseCase{"(?i)(?<=THE )man", "(?i)(?<=THE\\^[^ ]{1,249} )man\\^[^ ]+"},
        AutoParseCase{"big (?<=big )man", "big\\^[^ ]+ (?<=big\\^[^ ]{1,249} )man\\^[^ ]+"},
        AutoParseCase{"(?:a|(?<=the )man) x", "(?:a\\^[^ ]+|(?<=the\\^[^ ]{1,249} )man\\^[^ ]+) x\\^[^ ]+"},
        // A look-behind with no bound of its own keeps none: perl refuses it
        // as it refuses it without tags.
        AutoParseCase{"(?<=\\w+ )man", "(?<=[^ \\^]+\\^[^ ]+ )man\\^[^ ]+"}));

TEST(AutoParse, OtherSeparatorAndEmptySeparator)
{
    class_wnd_main_prefs prefs = defaultPrefs();
    prefs.str_ef_tagfield_separator = "/";
    EXPECT_EQ(threadsModule::autoParseSearchPattern("the man", prefs), "the/[^ ]+ man/[^ ]+");
    EXPECT_EQ(threadsModule::autoParseSearchPattern("said|told", prefs), "said/[^ ]+|told/[^ ]+");
    // An escaped "/" is the separator as much as one written as itself.
    EXPECT_EQ(threadsModule::autoParseSearchPattern("cat\\/NN /NN", prefs), "cat\\/NN [^ /]+/NN");

    prefs.str_ef_tagfield_separator = "";
    EXPECT_EQ(threadsModule::autoParseSearchPattern("  a   [^ ]+  b ", prefs), "a [^ ]+ b");

    prefs = defaultPrefs();
    prefs.str_ef_w = "";
    EXPECT_EQ(threadsModule::autoParseSearchPattern("the", prefs), "the\\^[^ ]+");
}

TEST(FileList, ListsEveryNameAFileSystemAllows)
{
    ScratchFolder scratch;
    // The corpus folder's own name holds a blank, quotes and "$(".
    const std::filesystem::path corpus = scratch / "my corpus 'x' \"y\" $(touch pwned)";
    std::filesystem::create_directory(corpus);
    const std::vector<std::string> names = {
        "a.txt", "b.txt", "with blank.txt", "quote'single", "quote\"double", "$(touch pwned2)",
        "back\\slash", "-leading-dash", "--help", "pipe|name", "line\nend", "semi;colon`tick`",
        std::string("\xff\xfe latin1 \xe9"),
    };
    for (const auto& name : names)
        testSupport::writeFile(corpus / name, "x");
    std::filesystem::create_directory(corpus / "old");
    testSupport::writeFile(corpus / ".hidden", "x");

    const std::string script = threadsModule::createGetFiles();
    const auto listed = threadsModule::getFileNames(script, corpus.string() + "/");

    std::vector<std::string> expected = names;
    expected.push_back("old");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_FALSE(std::filesystem::exists(corpus / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned2"));
}

TEST(FileList, EmptyOrMissingFolderGivesNoEntry)
{
    ScratchFolder scratch;
    const std::string script = threadsModule::createGetFiles();
    EXPECT_TRUE(threadsModule::getFileNames(script, scratch.folderText()).empty());
    EXPECT_TRUE(threadsModule::getFileNames(script, (scratch / "gone").string() + "/").empty());
    EXPECT_TRUE(threadsModule::splitFileList("").empty());
    EXPECT_EQ(threadsModule::splitFileList(std::string("a\0b", 3)), (std::vector<std::string>{"a", "b"}));
}

TEST(ScriptFiles, TemplatesGetLfLineEndsAndOneMore)
{
    const std::string path = threadsModule::createSearchFile("line1\rline2\r\nline3");
    EXPECT_EQ(testSupport::readFile(path), "line1\nline2\n\nline3\n");
    EXPECT_EQ(std::filesystem::path(path).filename(), "search_file.pl");

    const std::string output = threadsModule::createOutputFile();
    testSupport::writeFile(output, "left over\tfrom\tbefore\n");
    EXPECT_EQ(threadsModule::createOutputFile(), output);
    EXPECT_EQ(testSupport::readFile(output), "");
    testSupport::writeFile(output, "left over\n");
    threadsModule::emptyOutputFile(output);
    EXPECT_EQ(testSupport::readFile(output), "");
}

TEST(ScriptFiles, ALinkUnderAScriptOrOutputNameIsReplacedNotWrittenThrough)
{
    ScratchFolder scratch("links");
    const auto victim = testSupport::writeFile(scratch / "victim.txt", "the user's data");
    struct Case {
        const char* name;
        std::function<std::string()> make;
    } cases[] = {
        {"search_output.txt", [] { return threadsModule::createOutputFile(); }},
        {"search_file.pl", [] { return threadsModule::createSearchFile("print 1;"); }},
        {"getall_files.pl", [] { return threadsModule::createGetFiles(); }},
    };
    for (const Case& c : cases) {
        const std::string path = tempFolder::file(c.name);
        std::filesystem::remove(path);
        std::filesystem::create_symlink(victim, path);
        EXPECT_EQ(c.make(), path) << c.name;
        EXPECT_FALSE(std::filesystem::is_symlink(path)) << c.name;
        EXPECT_EQ(testSupport::readFile(victim), "the user's data") << c.name;
    }
    const std::string output = tempFolder::file("search_output.txt");
    std::filesystem::remove(output);
    std::filesystem::create_symlink(victim, output);
    threadsModule::emptyOutputFile(output);
    EXPECT_EQ(testSupport::readFile(victim), "the user's data");
    EXPECT_THROW(threadsModule::emptyOutputFile(victim.string()), RunFailure) << "only a file of the temporary folder";
}

TEST(ProgressLabel, SampleSizeOrLastPosition)
{
    class_wnd_main_prefs prefs = defaultPrefs();
    prefs.bool_cb_randomsample = true;
    prefs.str_ef_randomsample = "10";
    EXPECT_EQ(threadsModule::progressOfCaption(prefs, 24), " of 10");
    prefs.str_ef_randomsample = "-1";
    EXPECT_EQ(threadsModule::progressOfCaption(prefs, 24), " of 24");
    prefs.bool_cb_randomsample = false;
    prefs.str_ef_randomsample = "10";
    EXPECT_EQ(threadsModule::progressOfCaption(prefs, 24), " of 24");
}

TEST(RandomSample, SizeNTakesExactlyNFiles)
{
    struct Case {
        const char* size;
        std::size_t taken;
        bool complete;
    };
    const Case cases[] = {
        {"-1", 0, false}, {"-1", 100000, false}, {"10", 9, false}, {"10", 10, true}, {"0", 0, true},
        {"", 0, true},    {"abc", 0, true},      {"-2", 0, true},  {"2.5", 2, true}, {"3", 2, false},
        {" 3", 3, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(randomSample::complete(c.size, c.taken), c.complete) << c.size << " after " << c.taken;
}

TEST(RandomSample, FilesToTakeIsWhereTheSampleCompletesWithinTheList)
{
    struct Case {
        const char* size;
        std::size_t available;
        std::size_t taken;
    };
    const Case cases[] = {
        {"-1", 7, 7}, {"10", 7, 7}, {"3", 7, 3}, {"2.5", 7, 2}, {"0", 7, 0}, {"abc", 7, 0}, {"3", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(randomSample::filesToTake(c.size, c.available), c.taken) << c.size << " of " << c.available;
}

TEST(RandomSample, ShuffleKeepsEveryName)
{
    std::vector<std::string> files;
    for (int i = 0; i < 200; ++i)
        files.push_back("f" + std::to_string(i));
    auto shuffled = files;
    randomSample::shuffle(shuffled);
    EXPECT_NE(shuffled, files);
    EXPECT_EQ(std::multiset<std::string>(shuffled.begin(), shuffled.end()),
              std::multiset<std::string>(files.begin(), files.end()));
}

TEST(PerlCommandLine, ArgumentsTravelUnchanged)
{
    ScratchFolder scratch;
    const std::string script = (scratch / "echo.pl").string();
    testSupport::writeFile(script, "binmode(STDOUT); print join(\"\\0\", @ARGV);");
    const std::vector<std::string> arguments = {"/a b/c'd\\e.txt", " it's `id` $(id); rm -rf / ", "-e", "\n"};
    const ProcessResult result = runPerl(PerlCommand{script, arguments});
    ASSERT_TRUE(result.succeeded()) << result.err;
    EXPECT_EQ(threadsModule::splitFileList(result.out), arguments);
    EXPECT_EQ(PerlCommand({"/t/s.pl", {"a", "-1"}}).argv(), (std::vector<std::string>{"perl", "/t/s.pl", "a", "-1"}));
    EXPECT_EQ(paddedPattern("  the man \t"), " the man ");
}

// A run writes its patterns when its first file's turn comes and again
// only when a file's turn finds another encoding: the files of a corpus
// under one encoding share one writing.
TEST(PerlCommandLine, PatternsAreWrittenOnceForEachEncodingInTurn)
{
    std::vector<std::string> writings;
    WrittenPerEncoding<std::string> written([&](const std::string& encoding) {
        writings.push_back(encoding);
        return "for " + encoding;
    });
    for (const char* encoding : {"utf8", "utf8", "utf8", "ansi", "ansi", "utf8"})
        EXPECT_EQ(written(encoding), std::string("for ") + encoding);
    EXPECT_EQ(writings, (std::vector<std::string>{"utf8", "ansi", "utf8"}));
}

} // namespace
