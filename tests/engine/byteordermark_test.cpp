// A UTF-8 file that begins with a byte-order mark (EF BB BF) is read as the
// same file without it by everything that reads corpus text: the search,
// sample, type/token, word-count and header scripts and the header values.
#include "common/scratchfolder.h"

#include "engine/embeddedscripts.h"
#include "engine/headers.h"
#include "engine/perlcommand.h"
#include "engine/threadsmodule.h"

#include <filesystem>

using testSupport::readFile;
using testSupport::ScratchFolder;
using testSupport::writeFile;

namespace {

const std::string kMark = "\xEF\xBB\xBF";

struct Printed {
    std::string output; // the output file, where the script writes one
    std::string printed;
    int exitStatus = -1;
    bool operator==(const Printed&) const = default;
};

void PrintTo(const Printed& p, std::ostream* os)
{
    *os << "{output \"" << p.output << "\", printed \"" << p.printed << "\", status " << p.exitStatus << "}";
}

class ByteOrderMark : public ::testing::Test {
protected:
    ScratchFolder m_scratch{"bom"};

    std::string install(const std::string& name)
    {
        const std::string path = (m_scratch / (name + ".pl")).string();
        writeFile(path, threadsModule::scriptFileText(engine::scriptTemplate(name)));
        return path;
    }

    // Runs a script whose first argument is the corpus file; "@out" in the
    // arguments stands for the output file.
    Printed run(const std::string& script, const std::string& text, const std::vector<std::string>& rest)
    {
        const std::string corpus = (m_scratch / "corpus.txt").string();
        const std::string output = (m_scratch / "out.txt").string();
        writeFile(corpus, text);
        writeFile(output, "junk\n");
        std::vector<std::string> arguments = {corpus};
        for (const std::string& argument : rest)
            arguments.push_back(argument == "@out" ? output : argument);
        const ProcessResult result = runPerl(PerlCommand{script, arguments});
        EXPECT_EQ(result.err, "");
        return {readFile(output), result.out, result.exitStatus};
    }
};

// The files of the worked examples, the second with a header line at the
// very top where the mark used to hide it, and a tagged text with CR LF.
const std::string kTexts[] = {
    "Das Haus das\n",
    ">>titel: Debian\nDas Haus\n",
    ">>autor: Ana\r\n>>titel: Debian\r\nDas^art Haus^nn das^art \xC2\xABHaus\xC2\xBB^nn\r\n",
    ">>titel: Debian",
    "",
};

TEST_F(ByteOrderMark, TheWorkedExamplesFindTheFirstWordAndNoHeaderLine)
{
    const std::string search = install("search_file");
    Printed das = run(search, kMark + "Das Haus das\n", {"@out", " Das ", "2", "-1", "utf8"});
    EXPECT_EQ(das.printed, "1 3");
    EXPECT_EQ(das.output, "\t Das \tHaus das\n");
    Printed debian = run(search, kMark + ">>titel: Debian\nDas Haus\n", {"@out", " Debian ", "2", "-1", "utf8"});
    EXPECT_EQ(debian.printed, "0 2");
    EXPECT_EQ(debian.output, "");
    Printed first = run(search, kMark + "Das Haus das\n", {"@out", " [^ ]+ ", "0", "1", "utf8"});
    EXPECT_EQ(first.output, "\t Das \t\n");

    const std::string filtered = install("search_file_regexcontext");
    EXPECT_EQ(run(filtered, kMark + "Das Haus das\n", {"@out", " Das ", "0", "1", "2", "[^ ]+", "-1", "utf8"}).output,
              "\tDas\tHaus\n");

    const std::string words = install("concord");
    EXPECT_EQ(run(words, kMark + ">>titel: Debian\nDas Haus das\n", {"@out", "utf8"}).printed, "2\tdas\n1\thaus\n");
    EXPECT_EQ(run(install("typetoken"), kMark + "Das Haus Das\n", {"-1", "utf8"}).printed,
              run(install("typetoken"), "Das Haus Das\n", {"-1", "utf8"}).printed);
}

// Every script gives for a file with the mark exactly what it gives for the
// same file without it, in every encoding: the three bytes are never text
// at a file's start.
TEST_F(ByteOrderMark, EveryScriptReadsAFileWithTheMarkAsTheFileWithout)
{
    struct Case {
        const char* script;
        std::vector<std::string> arguments; // after the corpus file
    } const cases[] = {
        {"search_file", {"@out", " [^ ]+ ", "3", "-1"}},
        {"search_file", {"@out", " Das ", "3", "-1"}},
        {"search_file", {"@out", " [^ ]+ ", "3", "1"}},
        {"search_file_regexcontext", {"@out", " [^ ]+ ", "1", "0", "[^ ]*", "3", "-1"}},
        {"search_file_regexcontext", {"@out", " [^ ]+ ", "0", "1", "3", "[^ ]+", "-1"}},
        {"sample_search_file", {"@out", " [^ ]+ ", "3", "-1"}},
        {"sample_search_file_regexcontext", {"@out", " Das ", "0", "1", "3", "[^ ]+", "-1"}},
        {"typetoken", {"-1"}},
        {"typetoken_regexfilter", {"-1", "[^ ]+"}},
        {"concord", {"@out"}},
    };
    for (const Case& c : cases) {
        const std::string script = install(c.script);
        for (const char* encoding : {"utf8", "macroman", "ansi"}) {
            std::vector<std::string> arguments = c.arguments;
            arguments.push_back(encoding);
            for (const std::string& text : kTexts) {
                SCOPED_TRACE(std::string(c.script) + " " + c.arguments[c.arguments.size() > 1 ? 1 : 0] + " "
                             + encoding + " on \"" + text + "\"");
                EXPECT_EQ(run(script, kMark + text, arguments), run(script, text, arguments));
            }
        }
    }
}

TEST_F(ByteOrderMark, TheHeaderScriptAndTheHeaderValuesSkipTheMark)
{
    const std::filesystem::path marked = m_scratch / "marked";
    const std::filesystem::path plain = m_scratch / "plain";
    std::filesystem::create_directories(marked);
    std::filesystem::create_directories(plain);
    for (std::size_t i = 0; i < std::size(kTexts); ++i) {
        writeFile((marked / ("f" + std::to_string(i))).string(), kMark + kTexts[i]);
        writeFile((plain / ("f" + std::to_string(i))).string(), kTexts[i]);
    }
    const std::string script = install("getheaders");
    const ProcessResult onMarked = runPerl(PerlCommand{script, {marked.string(), "u", "8"}});
    EXPECT_EQ(onMarked.out, ">>titel: >>autor:");
    EXPECT_EQ(onMarked.out, runPerl(PerlCommand{script, {plain.string(), "u", "8"}}).out);

    // A token that can match at the very start of the text: the mark is not
    // a part of the file's first line.
    const headerRules::ValueLookup lookup(headerRules::tokens(">>titel: >>autor: [^\\n]*Haus"));
    for (Encoding encoding : {Encoding::Utf8, Encoding::MacRoman, Encoding::WindowsAnsi})
        for (const std::string& text : kTexts) {
            SCOPED_TRACE("\"" + text + "\"");
            EXPECT_EQ(lookup.values(kMark + text, encoding), lookup.values(text, encoding));
            const std::string path = (m_scratch / "values.txt").string();
            writeFile(path, kMark + text);
            EXPECT_EQ(lookup.valuesOfFile(path, encoding), lookup.values(text, encoding));
        }
}

} // namespace
