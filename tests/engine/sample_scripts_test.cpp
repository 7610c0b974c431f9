// The two sample scripts run with the real perl on small files the tests
// write: worked examples and edge cases as tables, and a comparison with a
// plain step-by-step version of each script on generated texts, which is
// where a faster way of taking the context columns would go wrong.
#include "common/scratchfolder.h"

#include "core/process.h"
#include "engine/embeddedscripts.h"
#include "referencesteps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

using testSupport::readFile;
using testSupport::ScratchFolder;
using testSupport::writeFile;

namespace {

// The sample script exactly as its steps read: every match splits the whole
// text before and after it. The pattern is searched for with a blank on
// each side in the text with a blank put at each end, and the next search
// starts at the last blank of the match.
const char* const kStepByStepSample = R"PL(
my ($filePath, $outputFile, $searchString, $c, $m) = @ARGV;
my $contextLength = $c + 0;
$contextLength = 10 if $contextLength < 0;
$contextLength = int($contextLength);
my $matchesToProcess = $m + 0;
my $s = '';
if (open(my $in, '<', $filePath)) { binmode $in; while (defined(my $line = <$in>)) { $s .= $line; } close $in; }
$s =~ s/\r\n?/\n/g;
$s =~ s/^>>[^\n]+\n/\n/;
$s =~ s/\n>>[^\n]+(?=\n)/\n/g;
$s =~ s/\n+/ /g; $s =~ s/\t+/ /g; $s =~ s/ +/ /g; $s =~ s/^ +//; $s =~ s/ +$//;
my $out = '';
my $n = 0;
my $bare = $searchString;
$bare =~ s/^ //;
$bare =~ s/ \z//;
my $padded = length($s) ? " $s " : "";
while ($padded =~ /( (?:$bare) )/g) {
    $n++;
    my $tx = $1;
    my $end = pos($padded) - 1;
    my $p = $end - length($tx);
    $p = 0 if $p < 0;
    $end = length($s) if $end > length($s);
    pos($padded) = pos($padded) - 1;
    my @pre = split(/ /, substr($s, 0, $p));
    my @post = split(/ /, substr($s, $end));
    @pre = @pre[@pre - $contextLength .. $#pre] if @pre > $contextLength;
    @post = @post[0 .. $contextLength - 1] if @post > $contextLength;
    $out .= join(' ', @pre) . " \t" . $tx . "\t" . join(' ', @post) . " \n";
    last if $matchesToProcess > -1 && $n >= $matchesToProcess;
}
$out =~ s/\n/\n\n/g;
$out =~ s/\t([^\t]+)\t/\t< $1 >\t/g;
$out =~ s/\t/\n/g;
$out =~ s/\n +/\n/g;
open(my $o, '>', $outputFile); binmode $o; print $o $out; close $o;
print $n;
)PL";

// The context-filter script as its steps read. Arguments four and five are the pretext and
// posttext flags. A side whose flag is 0 takes its argument as a context length; when both flags
// are 0 the posttext argument wins. A side whose flag is 1 takes its argument as a filter. preTest
// and postTest strip the filter's blanks on every call and require it to touch the match across
// one blank. Only kept matches are counted, so with limit 0 the loop stops after the first
// candidate whether or not it was kept.
const char* const kStepByStepRegexContext = R"PL(
my ($filePath, $outputFile, $searchString, $a4, $a5, $a6, $a7, $a8, $enc) = @ARGV;
$enc = '' unless defined $enc;
my $pf = $a4 + 0;
my $qf = $a5 + 0;
my $contextLength;
my ($pretextSearch, $posttextSearch);
$contextLength = $a6 + 0 if $pf == 0;
$contextLength = $a7 + 0 if $qf == 0;
$contextLength = 10 if defined $contextLength && $contextLength < 0;
$contextLength = int($contextLength) if defined $contextLength;
$pretextSearch = $a6 if $pf != 0;
$posttextSearch = $a7 if $qf != 0;
my $m = $a8 + 0;
my $s = '';
if (open(my $in, '<', $filePath)) { binmode $in; while (defined(my $line = <$in>)) { $s .= $line; } close $in; }
$s =~ s/\r\n?/\n/g;
$s =~ s/^>>[^\n]+\n/\n/;
$s =~ s/\n>>[^\n]+(?=\n)/\n/g;
$s =~ s/\n+/ /g; $s =~ s/\t+/ /g; $s =~ s/ +/ /g; $s =~ s/^ +//; $s =~ s/ +$//;
$searchString =~ s/^ //;
$searchString =~ s/ \z//;
sub lastItems { my @a = split(/ /, $_[0]); @a = @a[@a - $contextLength .. $#a] if @a > $contextLength; return join(' ', @a); }
sub firstItems { my @a = split(/ /, $_[0]); @a = @a[0 .. $contextLength - 1] if @a > $contextLength; return join(' ', @a); }
sub preTest {
    my $t = $_[0]; $t =~ s/^ //; $t =~ s/ \z//; $t = " $t ";
    $pretextSearch =~ s/^ +//; $pretextSearch =~ s/ +\z//;
    return $t =~ / ($pretextSearch) $/ ? (1, $1) : (0, '');
}
sub postTest {
    my $t = $_[0]; $t =~ s/^ //; $t =~ s/ \z//; $t = " $t ";
    $posttextSearch =~ s/^ +//; $posttextSearch =~ s/ +\z//;
    return $t =~ /^ ($posttextSearch) / ? (1, $1) : (0, '');
}
my $out = '';
my $n = 0;
# The boundary by decoded characters: "_" and what Unicode calls L, Nd or
# M are word characters; no boundary falls inside a character.
my @isBoundary = boundaries($s, $enc);
use re 'eval';
my $boundary = qr/(?(?{ $isBoundary[pos()] })|(*FAIL))/;
while ($s =~ /$boundary($searchString)$boundary/g) {
    my $tx = $1; my $pre = $`; my $post = $';
    my ($keep, $a, $b) = (0, '', '');
    if ($pf == 0 && $qf == 1) { ($keep, $b) = postTest($post); $a = lastItems($pre); }
    elsif ($pf == 1 && $qf == 0) { ($keep, $a) = preTest($pre); $b = firstItems($post); }
    elsif ($pf == 1 && $qf == 1) { ($keep, $a) = preTest($pre); ($keep, $b) = postTest($post) if $keep; }
    if ($keep) { $out .= "$a\t$tx\t$b\n"; $n++; }
    last if $m > -1 && $n >= $m;
}
$out =~ s/\n/\n\n/g;
$out =~ s/\t([^\t]+)\t/\t< $1 >\t/g;
$out =~ s/\t/\n/g;
$out =~ s/\n +/\n/g;
open(my $o, '>', $outputFile); binmode $o; print $o $out; close $o;
print $n;

)PL";

// Result of one script run. The output file is read even when the script failed, so a file still
// reading "stale" shows that the script never opened it.
struct ScriptOutcome {
    std::string file;   // the output file's bytes
    std::string stdOut; // what the script printed
    std::string stdErr;
    // The exit status; it stays -1 unless the run fills it in.
    int status = -1;
};

// Fixture that puts four scripts in its scratch folder before each test: the two embedded sample
// scripts and the two step-by-step versions.
class SampleScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The embedded templates are written under their own names plus ".pl", which runScript
        // later resolves against the scratch folder.
        for (const char* name : {"sample_search_file", "sample_search_file_regexcontext"}) {
            const std::string text = engine::scriptTemplate(name);
            // An empty template means the script is not embedded; the fatal assertion ends SetUp,
            // so the test body does not run against a missing file.
            ASSERT_FALSE(text.empty()) << name << ".pl is not embedded";
            writeFile(m_dir / (std::string(name) + ".pl"), text);
        }
        writeFile(m_dir / "stepwise_sample.pl", kStepByStepSample);
        // Only the context-filter steps go through withReferenceBoundaries before they are
        // written; the sample steps are written exactly as the constant reads.
        writeFile(m_dir / "stepwise_regexcontext.pl", withReferenceBoundaries(kStepByStepRegexContext));
    }

    // Runs one script from the scratch folder with the given arguments and collects its output
    // file, stdout, stderr and exit status.
    ScriptOutcome runScript(const std::string& script, const std::vector<std::string>& args)
    {
        // Left over from an earlier case on purpose: a script that fails
        // before writing must leave it alone.
        writeFile(m_dir / "out.txt", "stale");
        // The script path is always taken relative to the scratch folder, so callers pass only a
        // file name.
        std::vector<std::string> argv = {"perl", (m_dir / script).string()};
        argv.insert(argv.end(), args.begin(), args.end());
        // Each run is limited to sixty seconds, so a script that hangs fails the case instead of
        // blocking the suite.
        const ProcessResult r = runProcess(argv, std::chrono::seconds(60));
        // A process that could not start still returns an outcome; the expectation records the
        // launch error so that later comparisons are not the only clue.
        EXPECT_TRUE(r.started) << r.error;
        // The output file is read back unconditionally, so a run that never wrote it returns the
        // stale marker.
        return {readFile(m_dir / "out.txt"), r.out, r.err, r.exitStatus};
    }

    // Sample script on the text: pattern as the run passes it (one blank on
    // each side), context length, matches to take.
    ScriptOutcome sample(const std::string& text, const std::string& pattern, const std::string& context,
                         const std::string& matches, const std::string& script = "sample_search_file.pl")
    {
        // Each call overwrites the same corpus file, so the cases never see each other's text.
        writeFile(m_dir / "corpus.txt", text);
        // The pattern gets one blank on each side; both scripts strip exactly one blank from each
        // end before searching.
        return runScript(script, {(m_dir / "corpus.txt").string(), (m_dir / "out.txt").string(),
                                  " " + pattern + " ", context, matches});
    }

    // Context-filter sample script; the filters as the run passes them (a
    // blank before each).
    ScriptOutcome filtered(const std::string& text, const std::string& pattern, const std::string& preFlag,
                           const std::string& postFlag, const std::string& pre, const std::string& post,
                           const std::string& matches,
                           const std::string& script = "sample_search_file_regexcontext.pl")
    {
        writeFile(m_dir / "corpus.txt", text);
        // The filter and length strings go through untouched, so a case must supply the leading
        // blank itself, as the real run does.
        return runScript(script, {(m_dir / "corpus.txt").string(), (m_dir / "out.txt").string(),
                                  " " + pattern + " ", preFlag, postFlag, pre, post, matches});
    }

    // The context-filter script against steps, over generated texts.
    void compareContextFilterScript(const std::string& steps, bool asciiOnly);

    // Scratch folder owned by the fixture; every path the tests use lives inside it.
    ScratchFolder m_dir;
};

// One row of the sample-script table: the inputs, the exact bytes expected in the output file, and
// the count expected on stdout.
struct SampleCase {
    const char* what;
    std::string text;
    std::string pattern;
    std::string context;
    std::string matches;
    std::string expectedFile;
    std::string expectedCount;
};

// Each match becomes a block of pretext, the match inside angle brackets, the posttext and an
// empty line.
TEST_F(SampleScripts, SampleScriptWritesBlocksOfFourLines)
{
    // Worked example: in " a b c d e " the search finds " c ", the text before it is "a b" and the
    // text after it is "d e". The line "a b \t c \td e \n" then becomes "a b \n<  c  >\nd e \n\n".
    // With context 0 every line but the first is a lone blank after a line end, and the final
    // substitution removes those blanks.
    const SampleCase cases[] = {
        {"worked example", "a b c d e", "c", "2", "-1", "a b \n<  c  >\nd e \n\n", "1"},
        {"no match", "a b c", "z", "10", "-1", "", "0"},
        {"five matches, two taken: the first two", "a x b x c x d x e x f", "x", "1", "2",
         "a \n<  x  >\nb \n\nb \n<  x  >\nc \n\n", "2"},
        {"context 0: only the very first line keeps its blank", "a x b x c", "x", "0", "-1",
         " \n<  x  >\n\n\n\n<  x  >\n\n\n", "2"},
        {"pretext shorter than the context", "a x b c d", "x", "3", "-1", "a \n<  x  >\nb c d \n\n", "1"},
        {"context -1 means 10", "1 2 3 4 5 6 7 8 9 10 11 x 1 2 3 4 5 6 7 8 9 10 11", "x", "-1", "-1",
         "2 3 4 5 6 7 8 9 10 11 \n<  x  >\n1 2 3 4 5 6 7 8 9 10 \n\n", "1"},
        {"the first and the last item", "x a x", "x", "5", "-1", " \n<  x  >\na x \n\nx a \n<  x  >\n\n\n", "2"},
        {"neighbours share their blank", "a x x x b", "x", "10", "-1",
         "a \n<  x  >\nx x b \n\na x \n<  x  >\nx b \n\na x x \n<  x  >\nb \n\n", "3"},
        {"every x, at the ends and next to each other", "x a x x x b x", "x", "10", "-1",
         " \n<  x  >\na x x x b x \n\nx a \n<  x  >\nx x b x \n\nx a x \n<  x  >\nx b x \n\n"
         "x a x x \n<  x  >\nb x \n\nx a x x x b \n<  x  >\n\n\n",
         "5"},
        {"a bar outside a group: the blanks belong to the whole", "a b c d", "b|c", "10", "-1",
         "a \n<  b  >\nc d \n\na b \n<  c  >\nd \n\n", "2"},
        {"cat|dog finds cat and dog, not catalog or hotdog", "the catalog cat hotdog dog cats", "cat|dog", "1", "-1",
         "catalog \n<  cat  >\nhotdog \n\nhotdog \n<  dog  >\ncats \n\n", "2"},
        {"0 matches to take still takes one", "a x b x c", "x", "1", "0", "a \n<  x  >\nb \n\n", "1"},
        {"header lines are removed, a last one without LF stays", ">>title: t\na x b\n>>genre: g\nc x >>end: e",
         "x", "10", "-1", "a \n<  x  >\nb c x >>end: e \n\na x b c \n<  x  >\n>>end: e \n\n", "2"},
        {"white space collapses to single blanks", "  a\t\tx \n\n b   c  ", "x", "10", "-1",
         "a \n<  x  >\nb c \n\n", "1"},
        {"CR LF ends a line", "a x b\r\nc\r\n", "x", "10", "-1", "a \n<  x  >\nb c \n\n", "1"},
        {"CR ends a line, and a header line after it goes", "a x\rb x\r>>h: x\rx c", "x", "1", "-1",
         "a \n<  x  >\nb \n\nb \n<  x  >\nx \n\nx \n<  x  >\nc \n\n", "3"},
        {"CR LF ends a line, and a header line after it goes", "a x\r\nb x\r\n>>h: x\r\nx c", "x", "1", "-1",
         "a \n<  x  >\nb \n\nb \n<  x  >\nx \n\nx \n<  x  >\nc \n\n", "3"},
        {"bytes are not decoded", "a \x8E x \xC3\xA9 b", "x", "10", "-1",
         "a \x8E \n<  x  >\n\xC3\xA9 b \n\n", "1"},
        {"a pattern of two words", "the big man ran", "big man", "1", "-1", "the \n<  big man  >\nran \n\n", "1"},
        {"a pattern holding a quote", "it's a d'x thing", "d'x", "1", "-1", "a \n<  d'x  >\nthing \n\n", "1"},
    };
    // Each case runs the embedded sample script on a fresh corpus file.
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptOutcome got = sample(c.text, c.pattern, c.context, c.matches);
        EXPECT_EQ(got.file, c.expectedFile);
        // The count is printed with no line end, so stdout must equal the bare number.
        EXPECT_EQ(got.stdOut, c.expectedCount);
        EXPECT_EQ(got.stdErr, "");
        EXPECT_EQ(got.status, 0);
    }
}

// Input the script cannot read, and patterns it must refuse.
TEST_F(SampleScripts, SampleScriptFailures)
{
    {
        // The read loop is skipped when open fails, so the script goes on with an empty text,
        // writes an empty file and prints 0.
        SCOPED_TRACE("a corpus file that cannot be opened reads as an empty text");
        const ScriptOutcome got = runScript("sample_search_file.pl",
                                            {(m_dir / "missing.txt").string(), (m_dir / "out.txt").string(), " x ", "10", "-1"});
        EXPECT_EQ(got.file, "");
        EXPECT_EQ(got.stdOut, "0");
    }
    {
        SCOPED_TRACE("a folder in place of the corpus file");
        // A folder passed as the corpus is expected to give the same result as a missing file.
        std::filesystem::create_directory(m_dir / "sub");
        const ScriptOutcome got = runScript("sample_search_file.pl",
                                            {(m_dir / "sub").string(), (m_dir / "out.txt").string(), " x ", "10", "-1"});
        EXPECT_EQ(got.file, "");
        EXPECT_EQ(got.stdOut, "0");
    }
    {
        SCOPED_TRACE("a pattern perl cannot compile stops the script before it writes, with a marked message");
        // "x(" has an unmatched parenthesis, so the script stops with status 2 before it opens the
        // output file.
        const ScriptOutcome got = sample("a x( b", "x(", "10", "-1");
        EXPECT_EQ(got.file, "stale");
        EXPECT_EQ(got.stdOut, "");
        EXPECT_EQ(got.status, 2);
        // rfind with start 0 can only match at offset 0, so this checks that stderr begins with
        // the marker.
        EXPECT_EQ(got.stdErr.rfind("tavelin-regex-error: ", 0), 0u) << got.stdErr;
        EXPECT_NE(got.stdErr.find("Unmatched ("), std::string::npos) << got.stdErr;
    }
    {
        SCOPED_TRACE("code in a pattern is not run");
        // A code block inside the pattern must not run: the script exits with status 2, the file
        // stays stale and nothing it would print reaches stdout.
        const ScriptOutcome got = sample("a x b", "(?{ print 'ran' })x", "10", "-1");
        EXPECT_EQ(got.file, "stale");
        EXPECT_EQ(got.status, 2);
        EXPECT_EQ(got.stdOut.find("ran"), std::string::npos);
    }
}

// One row of the context-filter table: both flags and both side arguments exactly as passed, plus
// the expected file and count.
struct SampleFilterCase {
    const char* what;
    std::string text;
    std::string pattern;
    std::string preFlag;
    std::string postFlag;
    std::string pre;
    std::string post;
    std::string matches;
    std::string expectedFile;
    std::string expectedCount;
};

// A match is kept only when every side whose flag is 1 passes its filter; a side whose flag is 0
// shows a counted context.
TEST_F(SampleScripts, ContextFilterScriptKeepsWhatPassesTheFilters)
{
    // Counted posttext starts with a blank, so split yields a leading empty field that counts as
    // an item. In the first case, context 2 on " d e" keeps the empty field and "d", the line
    // reads " d", and the final substitution drops the blank. The pretext "a b " ends in a blank,
    // but split drops trailing empty fields, so context 2 there gives "a b".
    const SampleFilterCase cases[] = {
        {"pretext filter on, posttext counted: the posttext line loses its leading blank", "a b c d e", "c", "1",
         "0", " b", " 2", "-1", "b\n< c >\nd\n\n", "1"},
        {"posttext filter on, pretext counted", "a b c d e f", "c", "0", "1", " 2", " d [^ ]+", "-1",
         "a b\n< c >\nd e\n\n", "1"},
        {"both filters", "x a c d y a c e", "c", "1", "1", " a", " d", "-1", "a\n< c >\nd\n\n", "1"},
        {"nothing passes", "a b c d e", "c", "1", "0", " z", " 10", "-1", "", "0"},
        {"both flags off keeps nothing", "a b c d e", "c", "0", "0", " 10", " 10", "-1", "", "0"},
        {"a match at the very start is found", "c d e", "c", "0", "1", " 10", " d", "-1", "\n< c >\nd\n\n", "1"},
        {"an empty pretext filter keeps only a match at the start", "c d c e", "c", "1", "0", " ", " 10", "-1",
         "\n< c >\nd c e\n\n", "1"},
        {"an empty posttext filter keeps only a match at the end", "c d c", "c", "0", "1", " 10", " ", "-1",
         "c d\n< c >\n\n\n", "1"},
        {"a pretext filter that matches blanks reaches back to the start", "a b c d", "d", "1", "0",
         " [\\x21-\\xFF ]+", " 10", "-1", "a b c\n< d >\n\n\n", "1"},
        {"a tag after the match fails a plain posttext filter", "a b^N c^A d", "b", "0", "1", " 10", " c", "-1", "",
         "0"},
        {"a posttext filter that allows the tag keeps it", "a b^N c^A d", "b", "0", "1", " 10",
         " [^ ]* c[^ ]*", "-1", "a\n< b >\n^N c^A\n\n", "1"},
        {"the limit counts kept matches only", "x c y x c z x c y x c y", "c", "0", "1", " 1", " y", "2",
         "x\n< c >\ny\n\nx\n< c >\ny\n\n", "2"},
        {"limit 0 looks at the first candidate only", "x c z x c y", "c", "0", "1", " 1", " y", "0", "", "0"},
        {"context -1 means 10", "1 2 3 4 5 6 7 8 9 10 11 c d", "c", "0", "1", " -1", " d", "-1",
         "2 3 4 5 6 7 8 9 10 11\n< c >\nd\n\n", "1"},
        {"context 0 gives an empty counted line", "a b c d e", "c", "1", "0", " b", " 0", "-1", "b\n< c >\n\n\n",
         "1"},
        {"a filter passed with two leading blanks passes both times", "q x b z x b", "x", "0", "1", " 10", "  b",
         "-1", "q\n< x >\nb\n\nq x b z\n< x >\nb\n\n", "2"},
        {"the same filter with one blank passes both times", "q x b z x b", "x", "0", "1", " 10", " b", "-1",
         "q\n< x >\nb\n\nq x b z\n< x >\nb\n\n", "2"},
        {"bytes from 0x80 up are word characters", "a \x8E" "c\x8E d c e", "c", "0", "1", " 10", " [^ ]+", "-1",
         "a \x8E" "c\x8E d\n< c >\ne\n\n", "1"},
        {"the caret of a tag is still a boundary", "le caf\xE9^N x", "caf\xE9", "1", "0", " [^ ]+", " 1", "-1",
         "le\n< caf\xE9 >\n^N\n\n", "1"},
    };
    // Each case writes its own corpus and passes the arguments through filtered, whose default
    // script is the embedded one.
    for (const SampleFilterCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptOutcome got = filtered(c.text, c.pattern, c.preFlag, c.postFlag, c.pre, c.post, c.matches);
        EXPECT_EQ(got.file, c.expectedFile);
        EXPECT_EQ(got.stdOut, c.expectedCount);
        EXPECT_EQ(got.stdErr, "");
        EXPECT_EQ(got.status, 0);
    }
}

// Failures of the context-filter script, and when a bad filter goes unnoticed.
TEST_F(SampleScripts, ContextFilterScriptFailures)
{
    {
        // As with the sample script, an unreadable corpus gives an empty text, an empty output
        // file and a count of 0.
        SCOPED_TRACE("a corpus file that cannot be opened");
        const ScriptOutcome got = runScript("sample_search_file_regexcontext.pl",
                                            {(m_dir / "missing.txt").string(), (m_dir / "out.txt").string(), " c ",
                                             "0", "1", " 10", " d", "-1"});
        EXPECT_EQ(got.file, "");
        EXPECT_EQ(got.stdOut, "0");
    }
    {
        SCOPED_TRACE("a filter perl cannot compile stops the script at its first test");
        // The posttext filter is only compiled when the first candidate is tested, here at "c";
        // the script dies with status 2 before it writes.
        const ScriptOutcome got = filtered("a c d", "c", "0", "1", " 10", " d(", "-1");
        EXPECT_EQ(got.file, "stale");
        EXPECT_EQ(got.stdOut, "");
        EXPECT_EQ(got.status, 2);
        EXPECT_EQ(got.stdErr.rfind("tavelin-regex-error: ", 0), 0u) << got.stdErr;
    }
    {
        SCOPED_TRACE("the same filter in a file without candidates is never compiled");
        // Without a "c" the loop never runs postTest, so the broken filter is never compiled and
        // the run ends normally with an empty file.
        const ScriptOutcome got = filtered("a b d", "c", "0", "1", " 10", " d(", "-1");
        EXPECT_EQ(got.file, "");
        EXPECT_EQ(got.stdOut, "0");
    }
    {
        SCOPED_TRACE("an invalid search pattern fails even in an empty file");
        // Unlike a filter, the search pattern is compiled even when the text is empty, so it fails
        // with status 2 and the file stays stale.
        const ScriptOutcome got = filtered("", "c(", "0", "1", " 10", " d", "-1");
        EXPECT_EQ(got.status, 2);
        EXPECT_EQ(got.file, "stale");
    }
}

// The expected files assume that int truncates 2.5 to 2 and that a counted posttext loses an item
// to its leading empty field.
TEST_F(SampleScripts, FractionalContextLengthTakesWholeItemsInEveryScript)
{
    // The sample scripts cut their context as the search scripts do: a
    // length of 2.5 takes 2 items on a counted side.
    writeFile(m_dir / "search_file.pl", engine::scriptTemplate("search_file"));
    // The two search scripts are not written by SetUp, so this test writes them itself.
    writeFile(m_dir / "search_file_regexcontext.pl", engine::scriptTemplate("search_file_regexcontext"));
    writeFile(m_dir / "corpus.txt", "a b c d x e f g h");
    const std::string corpus = (m_dir / "corpus.txt").string();
    const std::string out = (m_dir / "out.txt").string();
    struct Case {
        std::string script;
        std::vector<std::string> arguments;
        std::string file;
    };
    // The search scripts take their filter and length arguments without leading blanks, while the
    // sample versions get them with one.
    const Case cases[] = {
        {"search_file.pl", {" x ", "2.5", "-1"}, "c d\t x \te f\n"},
        {"sample_search_file.pl", {" x ", "2.5", "-1"}, "c d \n<  x  >\ne f \n\n"},
        {"search_file_regexcontext.pl", {" x ", "1", "0", "d", "2.5", "-1"}, "d\tx\t e\n"},
        {"sample_search_file_regexcontext.pl", {" x ", "1", "0", " d", " 2.5", "-1"}, "d\n< x >\ne\n\n"},
        {"search_file_regexcontext.pl", {" x ", "0", "1", "2.5", "e", "-1"}, "c d\tx\te\n"},
        {"sample_search_file_regexcontext.pl", {" x ", "0", "1", " 2.5", " e", "-1"}, "c d\n< x >\ne\n\n"},
    };
    for (const Case& c : cases) {
        // The trace names the script and its first argument after the pattern.
        SCOPED_TRACE(c.script + " " + c.arguments[1]);
        std::vector<std::string> arguments = {corpus, out};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // Only the output file is compared; the count and stderr are not checked here.
        EXPECT_EQ(runScript(c.script, arguments).file, c.file);
    }
}

// Generated texts over a few items that exercise blanks, tabs, line ends,
// header lines, tags, CRs and bytes above 0x7F (the last four items).
// asciiOnly leaves out the items with bytes from 0x80 up.
std::string generatedText(std::mt19937& random, bool asciiOnly = false)
{
    // Items repeat "x" so matches are common. Tag suffixes, "x,", "--" and a lone "\r" give
    // boundaries and line ends that the collapsing steps must handle.
    static const std::vector<std::string> allItems = {"a", "b", "x", "x", "c", "d", "b^N", "c^A", "x,", "--", "\r",
                                                      "\x8E", "x\x8E", "\x8E" "c", "c\x8E^N"};
    // With asciiOnly the last four items are cut from the list, so no byte above 0x7F appears.
    const std::vector<std::string> items(allItems.begin(), allItems.end() - (asciiOnly ? 4 : 0));
    // Blank gaps are weighted three to one against double blanks, tabs, LF, LF LF, blank LF and CR
    // LF.
    static const std::vector<std::string> gaps = {" ", " ", " ", "  ", "\t", "\n", "\n\n", " \n", "\r\n"};
    std::string text;
    // One text in three opens with a header line, which the scripts replace with a line end.
    if (random() % 3 == 0)
        text += ">>title: t x\n";
    if (random() % 4 == 0)
        text += gaps[random() % gaps.size()];
    // From 0 to 24 items, so empty texts and texts with no match also occur.
    const int count = static_cast<int>(random() % 25);
    for (int i = 0; i < count; ++i) {
        text += items[random() % items.size()];
        text += gaps[random() % gaps.size()];
        // About one gap in twelve is followed by a header line in mid-text.
        if (random() % 12 == 0)
            text += ">>genre: g\n";
    }
    // Half the non-empty texts lose their last byte, so a text can end without a line end, or with
    // a lone CR where CR LF was.
    if (random() % 2 == 0 && !text.empty())
        text.pop_back();
    return text;
}

// The embedded sample script must give the same file and count as the step-by-step version on
// every generated text.
TEST_F(SampleScripts, SampleScriptAgreesWithTheStepByStepVersion)
{
    // The patterns include one that can match empty ("x?", "\S*"), a bare alternation ("a|"),
    // groups, escaped tag carets and patterns spanning two items.
    static const std::vector<std::string> patterns = {"x", "x x", "b|x", "a|", "[^ ]+", "x [^ ]+", "b\\^N",
                                                      "\\^[^ ]+", "x?", "(x) (b|c)", "c\\^A|a", "\\S*"};
    // A fixed seed makes every run of the test draw the same 120 texts and settings.
    std::mt19937 random(20240611);
    for (int i = 0; i < 120; ++i) {
        const std::string text = generatedText(random);
        const std::string pattern = patterns[random() % patterns.size()];
        // Context runs from -1 to 3; one draw in four adds ".5" to test truncation.
        const std::string context =
            std::to_string(static_cast<int>(random() % 5) - 1) + (random() % 4 == 0 ? ".5" : "");
        // The limit runs from -1, meaning all matches, up to 3, so 0 is also drawn.
        const std::string matches = std::to_string(static_cast<int>(random() % 5) - 1);
        SCOPED_TRACE("text '" + text + "' pattern '" + pattern + "' context " + context + " matches " + matches);
        // The step-by-step run goes first; both runs share the corpus and output files, and each
        // call rewrites them.
        const ScriptOutcome expected = sample(text, pattern, context, matches, "stepwise_sample.pl");
        const ScriptOutcome got = sample(text, pattern, context, matches);
        EXPECT_EQ(got.file, expected.file);
        EXPECT_EQ(got.stdOut, expected.stdOut);
    }
}

// Runs the embedded context-filter script and the given steps script on the same generated inputs
// and requires equal files and counts.
void SampleScripts::compareContextFilterScript(const std::string& steps, bool asciiOnly)
{
    // The patterns include ones made of bytes above 0x7F, which asciiOnly texts cannot contain.
    static const std::vector<std::string> patterns = {"x", "b", "c", "[a-z]+", "x|b", "x x", "a", "\x8E" "c", "c\x8E"};
    // The filters include an empty one, one with two leading blanks and one spanning blanks, which
    // the step-by-step tests strip and anchor.
    static const std::vector<std::string> filters = {"b", "[^ ]+", "[^ ]* [^ ]+", "[\\x21-\\xFF ]+", "", "x [^ ]+",
                                                     "b\\^N", "\\^N", "a|x", "  x"};
    std::mt19937 random(77);
    for (int i = 0; i < 120; ++i) {
        const std::string text = generatedText(random, asciiOnly);
        const std::string pattern = patterns[random() % patterns.size()];
        const std::string preFlag = std::to_string(random() % 2);
        // A pretext flag of 0 makes a posttext flag of 1 more likely, but both flags can still be
        // 0, in which case nothing is kept.
        const std::string postFlag = std::to_string(random() % 2 == 0 && preFlag == "0" ? 1 : random() % 2);
        // A side with flag 1 gets a filter, and a side with flag 0 gets a length from -1 to 3;
        // each gets the leading blank the run adds.
        const auto side = [&](const std::string& flag) {
            return flag == "1" ? " " + filters[random() % filters.size()]
                               : " " + std::to_string(static_cast<int>(random() % 5) - 1);
        };
        const std::string pre = side(preFlag);
        const std::string post = side(postFlag);
        // The limit runs from -1 to 2 and includes 0, which looks only at the first candidate.
        const std::string matches = std::to_string(static_cast<int>(random() % 4) - 1);
        SCOPED_TRACE("text '" + text + "' pattern '" + pattern + "' flags " + preFlag + postFlag + " pre '" + pre +
                     "' post '" + post + "' matches " + matches);
        const ScriptOutcome expected =
            filtered(text, pattern, preFlag, postFlag, pre, post, matches, steps);
        const ScriptOutcome got = filtered(text, pattern, preFlag, postFlag, pre, post, matches);
        EXPECT_EQ(got.file, expected.file);
        EXPECT_EQ(got.stdOut, expected.stdOut);
    }
}

TEST_F(SampleScripts, ContextFilterScriptAgreesWithTheStepByStepVersion)
{
    // Checks the full text generator, bytes above 0x7F included, against the steps that test
    // boundaries by the isBoundary table.
    compareContextFilterScript("stepwise_regexcontext.pl", false);
}

// In text without bytes from 0x80 up the boundary around the pattern is
// Perl's own \b: the script gives byte for byte what the steps give with it.
TEST_F(SampleScripts, ContextFilterScriptOnTextWithoutHighBytesAgreesWithTheStepsWithPerlsBoundary)
{
    // The step-by-step script is copied and its table-driven boundary swapped for Perl's \b.
    std::string steps = kStepByStepRegexContext;
    const std::string boundary = "my $boundary = qr/(?(?{ $isBoundary[pos()] })|(*FAIL))/;";
    const std::size_t at = steps.find(boundary);
    // If the boundary line no longer appears word for word, the replace would silently do nothing,
    // so the test stops here.
    ASSERT_NE(at, std::string::npos);
    steps.replace(at, boundary.size(), "my $boundary = qr/\\b/;");
    writeFile(m_dir / "stepwise_perl_boundary.pl", withReferenceBoundaries(steps));
    // asciiOnly keeps bytes above 0x7F out of the texts, the only case in which this comparison is
    // claimed to hold.
    compareContextFilterScript("stepwise_perl_boundary.pl", true);
}

} // namespace
