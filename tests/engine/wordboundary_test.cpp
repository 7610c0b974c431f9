// The scripts in each corpus encoding: the context filters' word boundary
// tells letters from punctuation, and one text counts the same words (and
// the same word frequencies) whether it is written in UTF-8, Mac OS Roman or
// Windows-1252. Corpus text is made in UTF-8 and converted by iconv, as the
// end-to-end tests make it.
#include "common/scratchfolder.h"
#include "e2e/corpusencoding.h"

#include "core/process.h"
#include "core/textvalue.h"
#include "engine/embeddedscripts.h"
#include "engine/perlcommand.h"
#include "engine/threadsmodule.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>

using testSupport::readFile;
using testSupport::ScratchFolder;
using testSupport::writeFile;
using e2e::utf8Of;

namespace {

const char* const kEncodings[] = {"utf8", "macroman", "ansi"};

struct EncodedRun {
    std::string output;  // the output file
    std::string printed; // standard output
    int exitStatus = -1;
    std::string err;
};

class EncodedScripts : public ::testing::Test {
protected:
    ScratchFolder m_scratch{"encodedscripts"};

    std::string script(const std::string& name)
    {
        const std::string path = (m_scratch / (name + ".pl")).string();
        if (!std::filesystem::exists(path))
            writeFile(path, threadsModule::scriptFileText(engine::scriptTemplate(name)));
        return path;
    }

    // The script (or a reference at a path) on a corpus file holding text;
    // rest follows the corpus file and, when output is set, the output file.
    EncodedRun run(const std::string& nameOrPath, const std::string& text, std::vector<std::string> rest,
                   bool output = true)
    {
        const std::string corpus = writeFile(m_scratch / "corpus.txt", text).string();
        const std::string out = (m_scratch / "out.txt").string();
        writeFile(out, "stale");
        std::vector<std::string> arguments = {corpus};
        if (output)
            arguments.push_back(out);
        arguments.insert(arguments.end(), rest.begin(), rest.end());
        const std::string path = nameOrPath.find('/') == std::string::npos ? script(nameOrPath) : nameOrPath;
        const ProcessResult result = runPerl(PerlCommand{path, arguments}, std::chrono::seconds(120));
        return {readFile(out), result.out, result.exitStatus, result.err};
    }

    // The matched texts, in order, of both context-filter scripts with a
    // pretext filter that keeps every candidate; they must agree.
    std::vector<std::string> boundedMatches(const std::string& text, const std::string& pattern,
                                            const std::string& encoding)
    {
        const EncodedRun search =
            run("search_file_regexcontext", text, {" " + pattern + " ", "1", "0", "[^ ]*", "0", "-1", encoding});
        EXPECT_EQ(search.exitStatus, 0) << search.err;
        std::vector<std::string> found;
        std::istringstream lines(search.output);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t tab = line.find('\t');
            found.push_back(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
        }
        const EncodedRun sample = run("sample_search_file_regexcontext", text,
                                      {" " + pattern + " ", "1", "0", " [^ ]*", " 0", "-1", encoding});
        EXPECT_EQ(sample.exitStatus, 0) << sample.err;
        std::vector<std::string> sampled;
        std::istringstream blocks(sample.output);
        for (std::string line; std::getline(blocks, line);)
            if (line.size() >= 4 && line.compare(0, 2, "< ") == 0 && line.compare(line.size() - 2, 2, " >") == 0)
                sampled.push_back(line.substr(2, line.size() - 4));
        EXPECT_EQ(sampled, found) << "the sample script finds other words than the search script";
        return found;
    }

    // The word count that a search script prints after the match count.
    std::string wordCount(const std::string& name, const std::string& text, const std::string& encoding)
    {
        const EncodedRun r = name == "search_file"
                                 ? run(name, text, {" Bonjour ", "1", "-1", encoding})
                                 : run(name, text, {" Bonjour ", "1", "0", "[^ ]*", "1", "-1", encoding});
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        return r.printed.substr(r.printed.find(' ') + 1);
    }
};

// ------------------------------------------------------------ the boundary

TEST_F(EncodedScripts, AWordNextToPunctuationOutsideAsciiIsFoundAndALetterStaysInsideItsWord)
{
    struct Case {
        const char* what;
        std::string text; // UTF-8
        std::string pattern;
        std::vector<std::string> found;
    };
    const std::vector<std::string> tenCasa(10, "casa");
    const Case cases[] = {
        {"quotes, dashes, marks and symbols", "la «casa» y “casa” y ‹casa› y „casa“ y sí—casa y casa… y ¡casa! y "
                                              "¿casa? y casa© y 5°casa",
         "casa", tenCasa},
        {"before a no-break space", "Section\u00A0: Comment\u00A0? Debian\u00A0!", "Section|Comment|Debian",
         {"Section", "Comment", "Debian"}},
        {"after an inverted mark", "¿Que pasa? ¡Que bien!", "Que", {"Que", "Que"}},
        {"a word that ends in a letter outside ASCII", "le café noir, cafés et caféine; Café", "café", {"café"}},
        {"a letter outside ASCII goes on the word", "café caf", "caf", {"caf"}},
        {"letters outside ASCII on either side", "øcasa casaß Ñcasa casañ casa", "casa", {"casa"}},
        {"a capital outside ASCII begins the word", "Überall berall", "berall", {"berall"}},
        {"the caret of a tag", "la casa^N y", "casa", {"casa"}},
    };
    for (const char* encoding : kEncodings) {
        for (const Case& c : cases) {
            std::vector<std::string> expected;
            for (const std::string& word : c.found)
                expected.push_back(e2e::inEncoding(word, encoding));
            EXPECT_EQ(boundedMatches(e2e::inEncoding(c.text, encoding), e2e::inEncoding(c.pattern, encoding), encoding),
                      expected)
                << c.what << " in " << encoding;
        }
    }
}

// Unicode's letters, decimal digits and combining marks, by PCRE2 in UTF
// mode: a reference that shares nothing with the scripts' tables.
class UnicodeWordCharacter {
public:
    UnicodeWordCharacter()
    {
        int error = 0;
        PCRE2_SIZE offset = 0;
        m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>("^[\\p{L}\\p{Nd}\\p{M}]$"), PCRE2_ZERO_TERMINATED,
                               PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
        m_data = pcre2_match_data_create(4, nullptr);
    }
    ~UnicodeWordCharacter()
    {
        pcre2_match_data_free(m_data);
        pcre2_code_free(m_code);
    }
    UnicodeWordCharacter(const UnicodeWordCharacter&) = delete;
    UnicodeWordCharacter& operator=(const UnicodeWordCharacter&) = delete;

    bool operator()(const std::string& utf8) const
    {
        return pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(), 0, 0, m_data, nullptr) >= 0;
    }

private:
    pcre2_code* m_code = nullptr;
    pcre2_match_data* m_data = nullptr;
};

// Every character of the one-byte encodings, and of the UTF-8 blocks below,
// is put after a word ("k" and its number) and before one ("m" and its
// number); the pattern [km][0-9]+ finds the word only where the character
// is no word character. The Mac OS Roman characters come from perl's Encode
// (the encoding's published table, which glibc's MACINTOSH differs from),
// the Windows-1252 ones from iconv's table, the UTF-8 ones from iconv's
// UTF-32 decoder, and whether a character is a word character from PCRE2's
// Unicode properties: nothing here shares the tables or the encoder that
// wrote the boundary.
TEST_F(EncodedScripts, TheBoundaryTakesUnicodeLettersDigitsAndMarksAsWordCharactersCharacterByCharacter)
{
    struct Character {
        std::string bytes; // in the corpus encoding
        std::string utf8;
    };
    std::map<std::string, std::vector<Character>> characters;
    const ProcessResult macRoman = runProcess(
        {"perl", "-MEncode", "-e", "print encode('UTF-8', decode('MacRoman', chr($_))), qq(\\n) for 0x80 .. 0xFF;"},
        std::chrono::seconds(60));
    ASSERT_TRUE(macRoman.succeeded()) << macRoman.err;
    std::istringstream macRomanLines(macRoman.out);
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        std::string utf8;
        std::getline(macRomanLines, utf8);
        characters["macroman"].push_back({std::string(1, static_cast<char>(byte)), utf8});
    }
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        iconv_t cd = iconv_open("UTF-8", "CP1252");
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
        char out[8];
        char* in = const_cast<char*>(one.data());
        std::size_t inLeft = 1;
        char* outPtr = out;
        std::size_t outLeft = sizeof out;
        const std::size_t converted = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        iconv_close(cd);
        // Windows-1252 leaves five bytes without a character.
        if (converted != static_cast<std::size_t>(-1))
            characters["ansi"].push_back({one, std::string(out, sizeof out - outLeft)});
    }
    EXPECT_EQ(characters["macroman"].size(), 128u);
    EXPECT_EQ(characters["ansi"].size(), 123u);
    // Two-byte forms whole; of the longer ones the scripts whose letters,
    // marks and signs fill many first pairs, with the blocks' ends, where a
    // pair starts or stops being all letters.
    const std::pair<char32_t, char32_t> blocks[] = {
        {0x0080, 0x07FF},   // every two-byte form: Latin to NKo
        {0x0900, 0x0DFF},   // Devanagari to Sinhala, with their vowel signs and viramas
        {0x0E00, 0x0FFF},   // Thai, Lao, Tibetan
        {0x1000, 0x10FF},   // Myanmar, Georgian
        {0x1100, 0x11FF},   // Hangul Jamo
        {0x1780, 0x18AF},   // Khmer, Mongolian
        {0x1AB0, 0x1AFF},   // Combining Diacritical Marks Extended
        {0x1DC0, 0x1EFF},   // Combining Diacritical Marks Supplement, Latin Extended Additional
        {0x2000, 0x20FF},   // General Punctuation, currency signs, marks for symbols
        {0x2C60, 0x2C7F},   // Latin Extended-C
        {0x3000, 0x31FF},   // CJK Symbols and Punctuation, kana, Bopomofo, Hangul compatibility Jamo
        {0x3400, 0x34FF},   // CJK Extension A, its start
        {0x4D80, 0x4EFF},   // CJK Extension A's end, Yijing hexagrams, CJK's start
        {0x9F00, 0xA0FF},   // CJK's end, Yi's start
        {0xA720, 0xA7FF},   // Latin Extended-D
        {0xA8E0, 0xA8FF},   // Devanagari Extended
        {0xAB30, 0xAB6F},   // Latin Extended-E
        {0xAC00, 0xACFF},   // Hangul syllables, their start
        {0xD700, 0xD7FF},   // Hangul syllables' end, Hangul Jamo Extended-B
        {0xF900, 0xF9FF},   // CJK compatibility ideographs
        {0xFB00, 0xFB4F},   // ligatures, Hebrew presentation forms
        {0xFE00, 0xFE2F},   // variation selectors, half marks
        {0xFF00, 0xFFEF},   // halfwidth and fullwidth forms
        {0x10780, 0x107BF}, // Latin Extended-F
        {0x11000, 0x1107F}, // Brahmi
        {0x1D400, 0x1D4FF}, // Mathematical Alphanumeric Symbols
        {0x1DF00, 0x1DFFF}, // Latin Extended-G
        {0x1F300, 0x1F3FF}, // pictographs
        {0x20000, 0x200FF}, // CJK Extension B, its start
        {0x2A6C0, 0x2A6FF}, // CJK Extension B's end
        {0xE0100, 0xE01EF}, // variation selectors supplement
    };
    for (const auto& [first, last] : blocks)
        for (char32_t code = first; code <= last; ++code)
            characters["utf8"].push_back({utf8Of(code), utf8Of(code)});

    // The pretext filter is tried on everything before each candidate, so
    // the characters go in texts of a few hundred each.
    constexpr std::size_t kCharactersPerText = 600;
    const UnicodeWordCharacter isWordCharacter;
    for (const auto& [encoding, list] : characters) {
        int wrong = 0;
        for (std::size_t from = 0; from < list.size() && wrong < 20; from += kCharactersPerText) {
            const std::size_t to = std::min(list.size(), from + kCharactersPerText);
            std::string text;
            for (std::size_t i = from; i < to; ++i)
                text += "k" + std::to_string(i) + list[i].bytes + " " + list[i].bytes + "m" + std::to_string(i) + " ";
            const std::vector<std::string> found = boundedMatches(text, "[km][0-9]+", encoding);
            const std::set<std::string> foundSet(found.begin(), found.end());
            for (std::size_t i = from; i < to && wrong < 20; ++i) {
                const bool word = isWordCharacter(list[i].utf8);
                const bool afterWord = foundSet.count("k" + std::to_string(i)) == 0;
                const bool beforeWord = foundSet.count("m" + std::to_string(i)) == 0;
                if (afterWord != word || beforeWord != word)
                    ++wrong;
                EXPECT_EQ(afterWord, word) << encoding << " " << list[i].utf8 << " after a word";
                EXPECT_EQ(beforeWord, word) << encoding << " " << list[i].utf8 << " before a word";
            }
        }
    }
}

TEST_F(EncodedScripts, TheWordCharacterTablesAreThoseTheirGeneratorWrites)
{
    const ProcessResult result = runProcess(
        {"perl", std::string(TAVELIN_SOURCE_DIR) + "/scripts/wordcharacters.pl", "--check"}, std::chrono::seconds(120));
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

// The regular expressions perl compiles while a context-filter script runs
// on a UTF-8 text, counted in the compile log of "use re". The pattern has
// no candidate in the text, so no filter is compiled: what is left is the
// script's own patterns and the boundary.
int boundaryCompilations(const std::string& script, const std::string& corpus, const std::string& out)
{
    const bool sample = script.find("sample_") != std::string::npos;
    const ProcessResult result =
        runProcess({"perl", "-Mre=Debug,COMPILE", script, corpus, out, " zqzq ", "1", "0", sample ? " [^ ]*" : "[^ ]*",
                    sample ? " 0" : "0", "-1", "utf8"},
                   std::chrono::seconds(300));
    EXPECT_EQ(result.exitStatus, 0) << script;
    int count = 0;
    for (std::size_t at = result.err.find("Compiling REx"); at != std::string::npos;
         at = result.err.find("Compiling REx", at + 1))
        ++count;
    return count;
}

// One word of each code point from first to last, a step apart.
std::string wordsOf(char32_t first, char32_t last, char32_t step)
{
    std::string text;
    for (char32_t code = first; code <= last; code += step)
        if (code < 0xD800 || code > 0xDFFF)
            text += utf8Of(code) + " ";
    return text;
}

// The boundary of a UTF-8 text is built from the first two bytes of the
// longer letters it holds; finding those must not take a compilation per
// pair, or a CJK file costs a large fraction of a second however small.
TEST_F(EncodedScripts, TheUtf8BoundaryTakesAsManyCompilationsWhateverLettersTheTextHolds)
{
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"CJK, one letter in 64", wordsOf(0x4E00, 0x9FFF, 64)},
        {"Hangul, one syllable in 64", wordsOf(0xAC00, 0xD7A3, 64)},
        {"Devanagari, Thai and Japanese kana", wordsOf(0x0900, 0x097F, 1) + wordsOf(0x0E00, 0x0E7F, 1) +
                                                   wordsOf(0x3040, 0x30FF, 1)},
        {"every first pair of a three- or four-byte form",
         wordsOf(0x800, 0xFFFF, 64) + wordsOf(0x10000, 0x10FFFF, 0x1000)},
    };
    const std::string out = (m_scratch / "out.txt").string();
    for (const char* name : {"search_file_regexcontext", "sample_search_file_regexcontext"}) {
        const std::string ascii = writeFile(m_scratch / "ascii.txt", "the cat sat on the mat ").string();
        const int floor = boundaryCompilations(script(name), ascii, out);
        EXPECT_GT(floor, 0) << name << ": no compile log";
        for (const Case& c : cases) {
            const std::string corpus = writeFile(m_scratch / "corpus.txt", c.text).string();
            EXPECT_EQ(boundaryCompilations(script(name), corpus, out), floor) << name << ", " << c.what;
        }
    }
}

// --------------------------------------------------------- the word count

// French and Spanish as they are typed: guillemets with no-break spaces
// inside, a no-break space before ; : ! ?, inverted marks, ellipses alone
// and after a word, and a run of no-break spaces on its own.
const char* const kMarkedText = "«\u00A0Bonjour\u00A0», dit-il\u00A0; ¿Qué tal? ¡Muy bien! … Attends\u00A0… "
                                "« et » \u00A0\u00A0\u00A0 fin…\n";

TEST_F(EncodedScripts, OneTextCountsTheSameWordsInEveryEncoding)
{
    // Bonjour, ditil, Qué, tal, Muy, bien, Attends, et, fin: the marks and
    // the no-break spaces alone are no words.
    for (const char* encoding : kEncodings) {
        const std::string text = e2e::inEncoding(kMarkedText, encoding);
        EXPECT_EQ(wordCount("search_file", text, encoding), "9") << encoding;
        EXPECT_EQ(wordCount("search_file_regexcontext", text, encoding), "9") << encoding;
    }
}

TEST_F(EncodedScripts, TheMarksAreCharactersOfTheEncodingAndNoOtherByte)
{
    struct Case {
        const char* what;
        const char* encoding;
        std::string text; // in that encoding
        std::string words;
    };
    const Case cases[] = {
        {"UTF-8 marks and ellipsis alone", "utf8", "\xC2\xBF qu\xC3\xA9 \xE2\x80\xA6 \xC2\xA1 x", "2"},
        {"UTF-8 letters holding the marks' bytes stay whole", "utf8", "\xC3\xA1 \xC3\xBF \xC3\xAB \xE2\x80\x94", "4"},
        {"Mac OS Roman A-umlaut and o-slash are letters", "macroman", "\x80 B\x80R \xBF x", "4"},
        {"Mac OS Roman marks", "macroman", "\xC1 \xC0 \xC7 \xC8 \xC9 \xCA x", "1"},
        {"Windows-1252 marks", "ansi", "\xA1 \xBF \xAB \xBB \x85 \xA0 x", "1"},
        {"Windows-1252 A-circumflex, a-circumflex and the euro sign stay", "ansi", "\xC2 \xE2 \x80", "3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wordCount("search_file", c.text, c.encoding), c.words) << c.what;
        EXPECT_EQ(wordCount("search_file_regexcontext", c.text, c.encoding), c.words) << c.what;
    }
}

// The word-count lines of concord.pl, sorted, in UTF-8.
std::string frequencies(const std::string& counts, const char* encoding)
{
    return toUtf8(counts, encodingFromCode(encoding));
}

TEST_F(EncodedScripts, WordFrequenciesAreTheSameInEveryEncodingAndTheNoBreakSpacePartsWords)
{
    std::string first;
    for (const char* encoding : kEncodings) {
        const EncodedRun counted = run("concord", e2e::inEncoding(kMarkedText, encoding), {encoding});
        const std::string lines = frequencies(counted.output, encoding);
        EXPECT_EQ(lines.find("\u00A0"), std::string::npos) << encoding << ": " << lines;
        if (first.empty())
            first = lines;
        EXPECT_EQ(lines, first) << encoding;

        const EncodedRun debian =
            run("concord", e2e::inEncoding("Debian\u00A0: debian \u00A0\u00A0\u00A0 debian\u00A0\n", encoding), {encoding});
        EXPECT_EQ(debian.output, "3\tdebian\n") << encoding;
    }
}

TEST_F(EncodedScripts, TypeTokenTakesTheNoBreakSpaceAsABlankInEveryEncoding)
{
    for (const char* encoding : kEncodings) {
        const std::string text = e2e::inEncoding("debian\u00A0debian debian \u00A0\u00A0\u00A0 x\n", encoding);
        EXPECT_EQ(run("typetoken", text, {"-1", encoding}, false).printed, "0.5 2 4") << encoding;
        EXPECT_EQ(run("typetoken_regexfilter", text, {"-1", "debian", encoding}, false).printed, "0.333333333333333 1 3")
            << encoding;
    }
}

// ------------------------------------------- against the steps, per encoding

// Pieces in every encoding, and a few bytes that are no character of it.
std::vector<std::string> piecesIn(const char* encoding)
{
    std::vector<std::string> pieces = {"a", "x", "x", "b^N", "--", "...", " ", "  ", "\n", "\t", "_"};
    for (const char* utf8 : {"«", "»", "“x”", "é", "xé", "éx", "ÉX", "—", "x—x", "\u00A0", "x\u00A0", "…", "x…",
                             "¿x", "¡", "ß", "ñx", "x©", "°", "é^N"})
        pieces.push_back(e2e::inEncoding(utf8, encoding));
    for (const char* raw : {"\xE9", "\x80", "\xC3", "\xA0", "\xC2\xBF"})
        pieces.push_back(raw);
    if (std::string(encoding) == "utf8")
        for (const char* utf8 : {"e\u0301", "x\u0301", "\u2019", "\U0001D400x", "\U0001F600", "中文", "x中。",
                                 "한국어", "हिन्दी", "ภาษาไทย", "日本語の", "\U00020000x", "、"})
            pieces.push_back(utf8);
    return pieces;
}

std::string piecedText(std::mt19937& rng, const std::vector<std::string>& pieces)
{
    std::string text;
    const int n = static_cast<int>(rng() % 30);
    for (int i = 0; i < n; ++i) {
        text += pieces[rng() % pieces.size()];
        if (rng() % 3)
            text += ' ';
    }
    return text;
}

TEST_F(EncodedScripts, TheContextScriptAgreesWithTheStepsInEveryEncoding)
{
    const std::string steps = std::string(TAVELIN_SOURCE_DIR) + "/tests/engine/reference/search_file_regexcontext_steps.pl";
    std::mt19937 rng(33);
    for (const char* encoding : kEncodings) {
        const std::vector<std::string> pieces = piecesIn(encoding);
        const std::vector<std::string> patterns = {" x ", " a ", " [^ ]+ ", " \\S+ ", " x? ",
                                                   " " + e2e::inEncoding("é", encoding) + " ",
                                                   " x" + e2e::inEncoding("é", encoding) + " ", " . ", " \\^N "};
        for (int i = 0; i < 40; ++i) {
            const std::string text = piecedText(rng, pieces);
            const std::vector<std::string> arguments = {patterns[rng() % patterns.size()], "1", "0", "[^ ]*",
                                                        std::to_string(rng() % 3), "-1", encoding};
            const EncodedRun mine = run("search_file_regexcontext", text, arguments);
            const EncodedRun literal = run(steps, text, arguments);
            ASSERT_EQ(mine.output, literal.output) << encoding << " text [" << text << "] " << arguments[0];
            ASSERT_EQ(mine.printed, literal.printed) << encoding << " text [" << text << "]";
        }
    }
}

TEST_F(EncodedScripts, TheWordCountAgreesWithTheStepsInEveryEncoding)
{
    const std::string steps = std::string(TAVELIN_SOURCE_DIR) + "/tests/engine/reference/search_file_steps.pl";
    std::mt19937 rng(34);
    for (const char* encoding : kEncodings) {
        const std::vector<std::string> pieces = piecesIn(encoding);
        for (int i = 0; i < 30; ++i) {
            const std::string text = piecedText(rng, pieces);
            const std::vector<std::string> arguments = {" x ", "2", "-1", encoding};
            const EncodedRun mine = run("search_file", text, arguments);
            const EncodedRun literal = run(steps, text, arguments);
            ASSERT_EQ(mine.printed, literal.printed) << encoding << " text [" << text << "]";
        }
    }
}

} // namespace
