// The word-count script run with the real perl on small files.
#include "common/scratchfolder.h"

#include "core/process.h"
#include "engine/embeddedscripts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using testSupport::readFile;
using testSupport::ScratchFolder;
using testSupport::writeFile;

namespace {

class WordCountScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string text = engine::scriptTemplate("concord");
        ASSERT_FALSE(text.empty()) << "concord.pl is not embedded";
        writeFile(m_dir / "search_file.pl", text);
    }

    // Runs the script on the bytes; the output file's bytes, checked to be
    // what the script also printed.
    std::string count(const std::string& bytes)
    {
        writeFile(m_dir / "corpus.txt", bytes);
        const ProcessResult r = run((m_dir / "corpus.txt").string(), (m_dir / "out.txt").string());
        const std::string written = readFile(m_dir / "out.txt");
        EXPECT_EQ(r.out, written);
        return written;
    }

    ProcessResult run(const std::string& input, const std::string& output)
    {
        const ProcessResult r = runProcess({"perl", (m_dir / "search_file.pl").string(), input, output},
                                           std::chrono::seconds(30));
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
        {"only ASCII capitals lowered (UTF-8 \xC3\x89l, \xC3\xA9l)", "\xC3\x89l \xC3\xA9l \xC3\x89L",
         "2\t\xC3\x89l\n1\t\xC3\xA9l\n"},
        {"UTF-8 inverted question mark", "\xC2\xBFQu\xC3\xA9?", "1\tqu\xC3\xA9\n"},
        {"UTF-8 a-acute loses its A1 byte", "m\xC3\xA1s", "1\tm\xC3\n1\ts\n"},
        {"Windows ANSI guillemets", "\xABhola\xBB", "1\thola\n"},
        {"Windows ANSI A-circumflex is C2", "x\xC2y", "1\tx\n1\ty\n"},
        {"Mac OS Roman A1 AB BB BF C2 blank", "a\xA1" "b\xAB" "c\xBB" "d\xBF" "e\xC2" "f",
         "1\ta\n1\tb\n1\tc\n1\td\n1\te\n1\tf\n"},
        {"other high bytes stay in words", "\x80\xFF", "1\t\x80\xFF\n"},
        {"control bytes other than TAB, LF, CR stay", "a\x0B" "b\tc\x01", "1\ta\x0B" "b\n1\tc\x01\n"},
        {"LF file: only the top header line dropped", ">>title: x\n>>author: y\nbody\n",
         "1\tauthor\n1\tbody\n1\ty\n"},
        {"CR LF file: only the top header line dropped", ">>title: x\r\n>>author: y\r\nbody\r\n",
         "1\tauthor\n1\tbody\n1\ty\n"},
        {"lone CR file: every header line dropped", ">>title: x\r>>author: y\rbody text\r",
         "1\tbody\n1\ttext\n"},
        {"header line not at the top is counted", "word\n>>genre: z\n", "1\tgenre\n1\tword\n1\tz\n"},
        {"a first line of >> alone is kept but adds no word", ">>\nword", "1\tword\n"},
        {"header line without a line end is kept", ">>title: x", "1\ttitle\n1\tx\n"},
        {"white space runs", "  a \t\t b \n\n\n c  ", "1\ta\n1\tb\n1\tc\n"},
        {"repeats across lines", "the cat\nthe dog\nThe end", "1\tcat\n1\tdog\n1\tend\n3\tthe\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(count(c.input), c.expected) << c.what;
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
