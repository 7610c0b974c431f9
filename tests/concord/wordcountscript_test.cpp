// The word-count script run with the real perl on small files.
#include "common/scratchfolder.h"

#include "core/process.h"
#include "core/regex.h"
#include "engine/embeddedscripts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <variant>
#include <vector>

using testSupport::readFile;
using testSupport::ScratchFolder;
using testSupport::writeFile;

namespace {

// The word-count script as it was before it knew the corpus encoding: the
// reference for every text that the encoding and the later header lines
// leave alone.
const char* const kEarlierScript = R"PERL(
my $inputFilePath = $ARGV[0];
my $outFilePath = $ARGV[1];
my @lines = ();
if (defined $inputFilePath && open(my $in, '<:raw', $inputFilePath)) {
    @lines = <$in>;
    close($in);
}
my $s = join(' ', @lines);
$s =~ tr/\r/\n/;
$s =~ s/^>>[^\n]+\n/\n/;
$s =~ s/\n>>[^\n]+(?=\n)/\n/g;
$s =~ tr/\x21-\x2F\x3A-\x40\x5B-\x60\x7B-\x7E\xA1\xAB\xBB\xBF\xC2\n\t / /s;
substr($s, 0, 1, '') if substr($s, 0, 1) eq ' ';
chop($s) if substr($s, -1) eq ' ';
$s =~ tr/A-Z/a-z/;
my %hash = ();
$hash{$_}++ foreach split(/ /, $s);
my $uniq_counts = join('', map { $hash{$_} . "\t" . $_ . "\n" } sort keys %hash);
if (defined $outFilePath && open(my $out, '>:raw', $outFilePath)) {
    print $out $uniq_counts;
    close($out);
}
binmode(STDOUT);
print $uniq_counts;
)PERL";

// The corpus encodings as the run names them to the script.
const char* const kEncodings[] = {"macroman", "utf8", "ansi"};

class WordCountScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string text = engine::scriptTemplate("concord");
        ASSERT_FALSE(text.empty()) << "concord.pl is not embedded";
        writeFile(m_dir / "search_file.pl", text);
    }

    // Runs the script on the bytes, the corpus in the encoding given (none:
    // no third argument); the output file's bytes, checked to be what the
    // script also printed.
    std::string count(const std::string& bytes, const std::string& encoding = {},
                      const std::string& script = "search_file.pl")
    {
        writeFile(m_dir / "corpus.txt", bytes);
        const ProcessResult r = run((m_dir / "corpus.txt").string(), (m_dir / "out.txt").string(), encoding, script);
        const std::string written = readFile(m_dir / "out.txt");
        EXPECT_EQ(r.out, written);
        return written;
    }

    ProcessResult run(const std::string& input, const std::string& output, const std::string& encoding = {},
                      const std::string& script = "search_file.pl")
    {
        std::vector<std::string> argv = {"perl", (m_dir / script).string(), input, output};
        if (!encoding.empty())
            argv.push_back(encoding);
        const ProcessResult r = runProcess(argv, std::chrono::seconds(30));
        EXPECT_TRUE(r.succeeded()) << r.error << r.err;
        EXPECT_EQ(r.err, "");
        return r;
    }

    ScratchFolder m_dir;
};

struct Case {
    const char* what;
    std::string input;
    std::string expected; // lines sorted by word
};

// Text without bytes 80-FF counts alike in every encoding.
TEST_F(WordCountScript, CountsAsTheStepsSay)
{
    const Case cases[] = {
        {"empty file", "", ""},
        {"punctuation and white space only", " ..,;\t\r\n  ?! -- \"'()[] \n", ""},
        {"capitals lowered, full stop dropped", "Casa casa CASA.", "3\tcasa\n"},
        {"comma joins", "uno,dos", "1\tdos\n1\tuno\n"},
        {"apostrophe", "l'agua", "1\tagua\n1\tl\n"},
        {"hyphen", "e-mail", "1\te\n1\tmail\n"},
        {"digits stay", "1999", "1\t1999\n"},
        {"decimal comma", "2,5", "1\t2\n1\t5\n"},
        {"caret tags counted apart", "la^DET casa^N", "1\tcasa\n1\tdet\n1\tla\n1\tn\n"},
        {"every ASCII punctuation mark blanks", "a!b#c$d%e&f*g+h/i<j=k>l@m\\n_o`p{q|r}s~t",
         "1\ta\n1\tb\n1\tc\n1\td\n1\te\n1\tf\n1\tg\n1\th\n1\ti\n1\tj\n1\tk\n1\tl\n1\tm\n1\tn\n1\to\n"
         "1\tp\n1\tq\n1\tr\n1\ts\n1\tt\n"},
        {"control bytes other than TAB, LF, CR stay", "a\x0B" "b\tc\x01", "1\ta\x0B" "b\n1\tc\x01\n"},
        {"a first line of >> alone is kept but adds no word", ">>\nword", "1\tword\n"},
        {"header line without a line end is kept", ">>title: x", "1\ttitle\n1\tx\n"},
        {"white space runs", "  a \t\t b \n\n\n c  ", "1\ta\n1\tb\n1\tc\n"},
        {"repeats across lines", "the cat\nthe dog\nThe end", "1\tcat\n1\tdog\n1\tend\n3\tthe\n"},
    };
    for (const char* encoding : kEncodings)
        for (const Case& c : cases)
            EXPECT_EQ(count(c.input, encoding), c.expected) << c.what << " (" << encoding << ")";
}

// The marks ¡ « » ¿ are blanked as the characters they are in the corpus
// encoding, and no other byte is touched, so every letter stays whole.
TEST_F(WordCountScript, MarksAreBlankedAsCharactersOfTheCorpusEncodingAndLettersStayWhole)
{
    struct EncodedCase {
        const char* encoding;
        const char* what;
        std::string input;
        std::string expected;
    };
    const EncodedCase cases[] = {
        {"utf8", "inverted question mark", "\xC2\xBFQu\xC3\xA9?", "1\tqu\xC3\xA9\n"},
        {"utf8", "guillemets and inverted exclamation mark", "\xC2\xABhola\xC2\xBB \xC2\xA1S\xC3\xAD!",
         "1\thola\n1\ts\xC3\xAD\n"},
        {"utf8", "letters holding A1, AB, BB, BF or C2 stay whole (m\xC3\xA1s, br\xC3\xBBl\xC3\xA9" "e, No\xC3\xABl, "
                 "\xC2\xA9, \xC3\xBF)",
         "m\xC3\xA1s br\xC3\xBBl\xC3\xA9" "e No\xC3\xABl \xC2\xA9 \xC3\xBF",
         "1\tbr\xC3\xBBl\xC3\xA9" "e\n1\tm\xC3\xA1s\n1\tno\xC3\xABl\n1\t\xC2\xA9\n1\t\xC3\xBF\n"},
        {"utf8", "a lone byte of a mark is no mark", "x\xA1y \xC2z", "1\tx\xA1y\n1\t\xC2z\n"},
        {"macroman", "guillemets and inverted marks", "\xC7hola\xC8 \xC0Qu\x8E? \xC1S\x92!",
         "1\thola\n1\tqu\x8E\n1\ts\x92\n"},
        {"macroman", "s\xC3\xB8ster keeps its \xC3\xB8 (BF)", "s\xBFster", "1\ts\xBFster\n"},
        {"macroman", "A1, AB, BB and C2 are letters and signs", "a\xA1" "b\xAB" "c\xBB" "d\xC2" "e",
         "1\ta\xA1" "b\xAB" "c\xBB" "d\xC2" "e\n"},
        {"ansi", "guillemets and inverted marks", "\xABhola\xBB \xBFQu\xE9? \xA1S\xED!",
         "1\thola\n1\tqu\xE9\n1\ts\xED\n"},
        {"ansi", "\xC3\x82 (C2) stays", "\xC2me x\xC2y", "1\tx\xC2y\n1\t\xC2me\n"},
        {"ansi", "C0, C1, C7 and C8 are letters", "\xC0\xC1\xC7\xC8", "1\t\xC0\xC1\xC7\xC8\n"},
    };
    for (const EncodedCase& c : cases)
        EXPECT_EQ(count(c.input, c.encoding), c.expected) << c.what << " (" << c.encoding << ")";

    // Every byte from 80 to FF in a row: only the encoding's marks and its
    // no-break space (Windows ANSI A0, Mac OS Roman CA) split it.
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high += static_cast<char>(b);
    const auto bytes = [](int from, int to) {
        std::string run;
        for (int b = from; b <= to; ++b)
            run += static_cast<char>(b);
        return "1\t" + run + "\n";
    };
    EXPECT_EQ(count(high, "utf8"), "1\t" + high + "\n");
    EXPECT_EQ(count(high, "ansi"),
              bytes(0x80, 0x9F) + bytes(0xA2, 0xAA) + bytes(0xAC, 0xBA) + bytes(0xBC, 0xBE) + bytes(0xC0, 0xFF));
    EXPECT_EQ(count(high, "macroman"),
              bytes(0x80, 0xBF) + bytes(0xC2, 0xC6) + bytes(0xC9, 0xC9) + bytes(0xCB, 0xFF));
}

// Every header line drops out, the first and those after it, whatever the
// line ends; a line that only looks like one stays.
TEST_F(WordCountScript, EveryHeaderLineDropsOutWhateverTheLineEnds)
{
    const Case cases[] = {
        {"three header lines", ">>title: x\n>>author: y\n>>genre: z\nbody\n", "1\tbody\n"},
        {"a header line further down", "word\n>>genre: z\nmore\n", "1\tmore\n1\tword\n"},
        {"header lines one after another at the end", "word\n>>a: b\n>>c: d\n", "1\tword\n"},
        {"a field name with letters of the encoding", ">>t\xC3\xADtulo: Uno\n>>\xC3\xA9" "diteur: Dos\nbody\n",
         "1\tbody\n"},
        {"a last header line without a line end is counted", "word\n>>title: x", "1\ttitle\n1\tword\n1\tx\n"},
        {"a line of >> alone adds no word", "word\n>>\nmore\n", "1\tmore\n1\tword\n"},
        {"a line that begins with a blank is no header line", "a\n >>b: c\n", "1\ta\n1\tb\n1\tc\n"},
    };
    const struct {
        const char* name;
        const char* end;
    } lineEnds[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}};
    for (const auto& lineEnd : lineEnds) {
        for (const Case& c : cases) {
            std::string input;
            for (const char ch : c.input)
                input += ch == '\n' ? std::string(lineEnd.end) : std::string(1, ch);
            for (const char* encoding : kEncodings)
                EXPECT_EQ(count(input, encoding), c.expected) << c.what << " (" << lineEnd.name << ", " << encoding << ")";
        }
    }
}

// Text without bytes 80-FF and without header lines after the first counts
// byte for byte as it did before the script knew the encoding.
TEST_F(WordCountScript, TextWithoutHighBytesOrLaterHeaderLinesCountsAsBefore)
{
    writeFile(m_dir / "earlier.pl", kEarlierScript);
    const std::string alphabet = "aZ9 >>:.,'-?!^\t\n\r\x01";
    std::mt19937 rng(27);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 60);
    // A line end, ">>", at least one byte that ends no line, and a line end.
    const auto compiled = Regex::compile("[\\r\\n]>>[^\\r\\n]+[\\r\\n]");
    ASSERT_TRUE(std::holds_alternative<Regex>(compiled)) << std::get<std::string>(compiled);
    const Regex& laterHeaderLine = std::get<Regex>(compiled);
    ASSERT_TRUE(laterHeaderLine.matches("a\r\n>>b: c\r\n"));
    // Near misses of a header line first, then texts drawn at random.
    std::vector<std::string> texts = {"a\r >>b: c\rd", ">>t: x\r\n >>y\r\n", "a\n >>b\n", "a\n>>\nb",
                                      ">>\r\n>>", "a\n>>b", ">> x\n >\n > >\n"};
    while (texts.size() < 70) {
        std::string text = texts.size() % 3 == 0 ? ">>title: x" + std::string(texts.size() % 2 ? "\r\n" : "\n") : "";
        for (int n = length(rng); n > 0; --n)
            text += alphabet[pick(rng)];
        if (!laterHeaderLine.matches(text))
            texts.push_back(text);
    }
    for (const std::string& text : texts) {
        const std::string before = count(text, {}, "earlier.pl");
        for (const char* encoding : kEncodings)
            EXPECT_EQ(count(text, encoding), before) << testing::PrintToString(text) << " (" << encoding << ")";
    }
}

TEST_F(WordCountScript, SameFileGivesTheSameLines)
{
    const std::string text = "b a c a b a zeta alpha\n";
    EXPECT_EQ(count(text), count(text));
}

TEST_F(WordCountScript, UnreadableFileEmptiesTheOutputAndPrintsNothing)
{
    writeFile(m_dir / "out.txt", "7\tleftover\n");
    const ProcessResult r = run((m_dir / "missing.txt").string(), (m_dir / "out.txt").string());
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(m_dir / "out.txt"), "");
}

TEST_F(WordCountScript, UnwritableOutputStillPrints)
{
    writeFile(m_dir / "corpus.txt", "hola hola");
    const ProcessResult r = run((m_dir / "corpus.txt").string(), (m_dir / "no-folder" / "out.txt").string());
    EXPECT_EQ(r.out, "2\thola\n");
}

TEST_F(WordCountScript, PathsAreTakenLiterally)
{
    // Names a shell or a two-argument open would act on.
    const std::string names[] = {"-x 'q' $(touch pwned) `id`.txt", "< lead", "trail |", " spaced \\ name"};
    for (const std::string& name : names) {
        writeFile(m_dir / name, "uno dos");
        const std::string out = m_dir.path().string() + "/" + name + ".out";
        const ProcessResult r = run((m_dir / name).string(), out);
        EXPECT_EQ(r.out, "1\tdos\n1\tuno\n") << name;
        EXPECT_EQ(readFile(out), "1\tdos\n1\tuno\n") << name;
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir / "pwned"));
}

} // namespace
