// Under UTF8 a run of a set before a word boundary, a run up to a closing
// guillemet and words between boundaries find, through the real program,
// the rows perl finds matching the pattern as typed on the decoded
// characters: on items of ideographs, accented Latin words with capitals,
// lines in nine scripts and Thai with its vowel and tone marks.
#include "e2e/usersearch.h"

#include <QProcess>

#include <random>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

class Utf8RunsEndToEnd : public e2e::OneFileSearchHarness {
protected:
    Utf8RunsEndToEnd() : OneFileSearchHarness("utf8-runs") {}
};

std::string utf8Of(char32_t code)
{
    std::string bytes;
    if (code < 0x80) {
        bytes += static_cast<char>(code);
    } else if (code < 0x800) {
        bytes += static_cast<char>(0xC0 | (code >> 6));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        bytes += static_cast<char>(0xE0 | (code >> 12));
        bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (code >> 18));
        bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    }
    return bytes;
}

// Words of letters from the ranges given, between blanks; now and then a
// word begins with a guillemet or ends with one, or is a lone x after a
// sign.
std::string words(const std::vector<std::pair<char32_t, char32_t>>& ranges, int lettersPerWord, int count,
                  unsigned seed)
{
    std::mt19937 rng(seed);
    std::string text;
    for (int w = 0; w < count; ++w) {
        std::string word;
        const int letters = 1 + static_cast<int>(rng() % lettersPerWord);
        for (int i = 0; i < letters; ++i) {
            const auto& [first, last] = ranges[rng() % ranges.size()];
            word += utf8Of(first + static_cast<char32_t>(rng() % (last - first + 1)));
        }
        switch (rng() % 12) {
        case 0: word = utf8Of(0xAB) + word; break;
        case 1: word += utf8Of(0xBB); break;
        case 2: word = utf8Of(0xBF) + "x"; break;
        case 3: word += "x"; break;
        default: break;
        }
        text += word + " ";
    }
    return text;
}

// The items perl finds with the pattern as typed on the decoded
// characters, as the search script looks for them: the pattern between
// blanks, each search from the blank that ended the match before.
Words onCharacters(const std::string& pattern, const std::string& text)
{
    static const char* const kItems =
        "my ($p, $s) = @ARGV; utf8::decode($p); utf8::decode($s); my $padded = ' ' . $s . ' ';"
        "binmode(STDOUT, ':encoding(UTF-8)');"
        "while ($padded =~ /( (?:$p) )/g) { my $item = $1; $item =~ s/\\A +| +\\z//g; print $item, \"\\n\";"
        " pos($padded) = pos($padded) - 1; }";
    QProcess perl;
    perl.start("perl", {"-e", kItems, QString::fromStdString(pattern), QString::fromStdString(text)});
    EXPECT_TRUE(perl.waitForFinished(60'000));
    Words items;
    for (const QByteArray& line : perl.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            items.push_back(line.toStdString());
    }
    return items;
}

TEST_F(Utf8RunsEndToEnd, RunsBeforeABoundaryAndUpToASignFindWhatPerlFindsOnCharacters)
{
    // Items of one to three ideographs, then " ax", and a few that end in an
    // x after a sign; random Latin-script words with accents and capitals.
    std::string ideographs = words({{0x4E00, 0x4E00 + 2999}}, 3, 300, 17) + " ax";
    const std::string latin =
        words({{U'a', U'z'}, {0xE0, 0xFC}, {0x100, 0x17F}, {U'A', U'Z'}, {0xC0, 0xDC}}, 9, 400, 19);
    const char* const patterns[] = {"\\P{Lu}+\\bx", "[^\u00AB]+\\bx", "\\b\\p{L}+\\b", "[^\u00AB]*\u00BB"};
    for (const std::string& text : {ideographs, latin}) {
        load(text, "utf8");
        for (const char* pattern : patterns) {
            const Words expected = onCharacters(pattern, text);
            EXPECT_FALSE(expected.empty()) << pattern;
            EXPECT_EQ(found(pattern), expected) << pattern;
        }
    }
}

TEST_F(Utf8RunsEndToEnd, WordsAndQuotationsInNineScriptsAndThaiFindWhatPerlFindsOnCharacters)
{
    // Lines in Chinese, Japanese, Korean, Hindi, Thai, Arabic, Russian,
    // Greek and accented Latin; Thai words with marks above and below.
    const std::vector<std::vector<std::pair<char32_t, char32_t>>> scripts = {
        {{0x4E00, 0x9FA5}},
        {{0x3041, 0x3093}, {0x30A1, 0x30F3}},
        {{0xAC00, 0xD7A3}},
        {{0x0905, 0x0939}, {0x093E, 0x094D}},
        {{0x0E01, 0x0E30}, {0x0E31, 0x0E3A}, {0x0E40, 0x0E4E}},
        {{0x0627, 0x064A}},
        {{0x0430, 0x044F}, {0x0410, 0x042F}},
        {{0x03B1, 0x03C9}, {0x03AC, 0x03AF}},
        {{U'a', U'z'}, {0xE0, 0xFC}},
    };
    std::string nine;
    unsigned seed = 23;
    for (const auto& script : scripts)
        nine += words(script, 5, 40, seed++);
    const std::string thai = words({{0x0E01, 0x0E2E}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4C}}, 6, 400, 29);
    const char* const patterns[] = {"[^\u00AB]*\u00BB", "\\b\\p{L}+\\b", "\\P{Lu}+\\bx", "[\\p{L}\\p{M}]+\\b\u00BB"};
    for (const std::string& text : {nine, thai}) {
        load(text, "utf8");
        for (const char* pattern : patterns) {
            const Words expected = onCharacters(pattern, text);
            EXPECT_FALSE(expected.empty()) << pattern;
            EXPECT_EQ(found(pattern), expected) << pattern;
        }
    }
}

} // namespace
