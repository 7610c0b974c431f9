// The two search-text conversions against their full tables: the 57
// accented-letter escapes in each corpus encoding, every other character
// the encoding holds, and the 25 escaped metacharacters; and the classes of
// letters outside ASCII that a UTF8 search cannot match.

#include "core/pattern/regexmodule.h"
#include "core/textvalue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iconv.h>

#include <cstdio>
#include <string>

namespace {

struct Escape {
    const char* letter; // UTF-8
    const char* escape;
};

// In the order the conversion applies them.
const Escape kAccentTable[57] = {
    {"\u222B", "\\xBA"}, {"\u00E1", "\\x87"}, {"\u00C1", "\\xE7"}, {"\u00E0", "\\x88"}, {"\u00C0", "\\xCB"},
    {"\u00E2", "\\x89"}, {"\u00C2", "\\xE5"}, {"\u00C4", "\\x80"}, {"\u00E4", "\\x8A"}, {"\u00E3", "\\x8B"},
    {"\u00C3", "\\xCC"}, {"\u00C5", "\\x81"}, {"\u00E5", "\\x8C"}, {"\u00C6", "\\xAE"}, {"\u00C7", "\\x82"},
    {"\u00E7", "\\x8D"}, {"\u00C9", "\\x83"}, {"\u00E9", "\\x8E"}, {"\u00E8", "\\x8F"}, {"\u00C8", "\\xE9"},
    {"\u00EA", "\\x90"}, {"\u00CA", "\\xE6"}, {"\u00EB", "\\x91"}, {"\u00CB", "\\xE8"}, {"\u00ED", "\\x92"},
    {"\u00CD", "\\xEA"}, {"\u00EC", "\\x93"}, {"\u00CC", "\\xED"}, {"\u00EE", "\\x94"}, {"\u00CE", "\\xEB"},
    {"\u00EF", "\\x95"}, {"\u00CF", "\\xEC"}, {"\u00D1", "\\x84"}, {"\u00F1", "\\x96"}, {"\u00F3", "\\x97"},
    {"\u00D3", "\\xEE"}, {"\u00F2", "\\x98"}, {"\u00D2", "\\xF1"}, {"\u00F4", "\\x99"}, {"\u00D4", "\\xEF"},
    {"\u00D6", "\\x85"}, {"\u00F6", "\\x9A"}, {"\u00F5", "\\x9B"}, {"\u00D5", "\\xCD"}, {"\u00D8", "\\xAF"},
    {"\u0152", "\\xCE"}, {"\u0153", "\\xCF"}, {"\u00FA", "\\x9C"}, {"\u00DA", "\\xF2"}, {"\u00F9", "\\x9D"},
    {"\u00D9", "\\xF4"}, {"\u00FB", "\\x9E"}, {"\u00DB", "\\xF3"}, {"\u00DC", "\\x86"}, {"\u00FC", "\\x9F"},
    {"\u00FF", "\\xD8"}, {"\u0178", "\\xD9"},
};

// The escape of a character's single byte in a one-byte encoding, from
// iconv's own table.
std::string escapeOf(const char* utf8, const char* encoding)
{
    iconv_t cd = iconv_open(encoding, "UTF-8");
    char out[8];
    char* in = const_cast<char*>(utf8);
    std::size_t inLeft = std::strlen(utf8);
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    const bool converted = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!converted || outPtr - out != 1)
        return std::string("(no single byte in ") + encoding + ")";
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(out[0]));
    return escape;
}

TEST(AccentTable, EveryEntryBecomesItsMacRomanEscapeInBothConversions)
{
    for (const Escape& e : kAccentTable) {
        // The escape is the letter's own Mac OS Roman byte, upper-case hex.
        EXPECT_EQ(escapeOf(e.letter, "MACINTOSH"), e.escape) << e.letter;
        const std::string in = std::string("<") + e.letter + e.letter + ">";
        const std::string out = std::string("<") + e.escape + e.escape + ">";
        EXPECT_EQ(regexModule::convertCharacters(in, "[^ ]+", Encoding::MacRoman), out) << e.letter;
        EXPECT_EQ(regexModule::convertCharactersNoRegex(in, Encoding::MacRoman), out) << e.letter;
    }
}

TEST(AccentTable, UnderWindowsAnsiEveryEntryBecomesItsWindows1252Escape)
{
    // The integral sign has no Windows-1252 byte: it cannot occur in the
    // corpus, and matches nothing.
    for (const Escape& e : kAccentTable) {
        const bool integral = std::string(e.letter) == "\u222B";
        const std::string escape = integral ? std::string("(?!)") : escapeOf(e.letter, "CP1252");
        if (!integral) {
            EXPECT_EQ(escape.size(), 4u) << e.letter;
        }
        const std::string in = std::string("<") + e.letter + e.letter + ">";
        const std::string out = "<" + escape + escape + ">";
        EXPECT_EQ(regexModule::convertCharacters(in, "[^ ]+", Encoding::WindowsAnsi), out) << e.letter;
        EXPECT_EQ(regexModule::convertCharactersNoRegex(in, Encoding::WindowsAnsi), out) << e.letter;
    }
    // Those that differ from Latin-1 or whose byte means another letter in
    // Mac OS Roman.
    EXPECT_EQ(regexModule::convertCharacters("\u0152\u0153\u0178 caf\u00E9", "", Encoding::WindowsAnsi),
              "\\x8C\\x9C\\x9F caf\\xE9");
}

TEST(AccentTable, UnderUtf8EveryLetterStaysItsOwnBytes)
{
    std::string letters;
    for (const Escape& e : kAccentTable)
        letters += e.letter;
    EXPECT_EQ(regexModule::convertCharacters(letters, "[^ ]+", Encoding::Utf8), letters);
    EXPECT_EQ(regexModule::convertCharactersNoRegex(letters, Encoding::Utf8), letters);
    // The word class and the metacharacters are what they are in every encoding.
    EXPECT_EQ(regexModule::convertCharacters("\\w caf\u00E9", "[^ ]+", Encoding::Utf8), "[^ ]+ caf\u00E9");
    EXPECT_EQ(regexModule::convertCharactersNoRegex("caf\u00E9 (x)", Encoding::Utf8), "caf\u00E9 \\(x\\)");
}

TEST(AccentTable, AllFiftySevenInOneText)
{
    std::string in;
    std::string out;
    for (const Escape& e : kAccentTable) {
        in += e.letter;
        out += e.escape;
    }
    EXPECT_EQ(regexModule::convertCharacters(in, "[^ ]+", Encoding::MacRoman), out);
    // The backslashes of the escapes come after the metacharacter step and stay single.
    EXPECT_EQ(regexModule::convertCharactersNoRegex(in, Encoding::MacRoman), out);
}

TEST(AccentTable, EveryOtherCharacterTheEncodingHoldsBecomesItsByteTheRestMatchNothing)
{
    // Beyond the table's letters: those of Danish, Norwegian and German, the
    // Spanish marks, and signs one of the two encodings lacks (a combining
    // accent has a byte in neither). A character the encoding cannot hold
    // cannot occur in the corpus.
    struct Row {
        const char* character;
        const char* macRoman;
        const char* windows;
    } rows[] = {
        {"\u00DF", "\\xA7", "\\xDF"},      {"\u00F8", "\\xBF", "\\xF8"}, {"\u00E6", "\\xBE", "\\xE6"},
        {"\u00BF", "\\xC0", "\\xBF"},      {"\u00A1", "\\xC1", "\\xA1"}, {"\u00A9", "\\xA9", "\\xA9"},
        {"\u00AB", "\\xC7", "\\xAB"},      {"\u00B5", "\\xB5", "\\xB5"}, {"\u2211", "\\xB7", "(?!)"},
        {"\u0131", "\\xF5", "(?!)"},      {"\u0160", "(?!)", "\\x8A"}, {"\u015F", "(?!)", "(?!)"},
        {"e\u0301", "e(?!)", "e(?!)"},         {"\u263A", "(?!)", "(?!)"}, {"\U0001F600", "(?!)", "(?!)"},
    };
    for (const Row& row : rows) {
        for (const auto& [corpus, escape] : {std::pair{Encoding::MacRoman, row.macRoman}, std::pair{Encoding::WindowsAnsi, row.windows}}) {
            const std::string expected = escape;
            const std::string in = std::string("<") + row.character + ">";
            EXPECT_EQ(regexModule::convertCharacters(in, "[^ ]+", corpus), "<" + expected + ">") << row.character;
            EXPECT_EQ(regexModule::convertCharactersNoRegex(in, corpus), "<" + expected + ">") << row.character;
        }
        EXPECT_EQ(regexModule::convertCharacters(row.character, "[^ ]+", Encoding::Utf8), row.character);
        EXPECT_EQ(regexModule::convertCharactersNoRegex(row.character, Encoding::Utf8), row.character);
    }
    // Whole words, as a search text holds them.
    EXPECT_EQ(regexModule::convertCharacters("Stra\u00DFe s\u00F8ster \u00E6ble Fu\u00DF", "", Encoding::MacRoman),
              "Stra\\xA7e s\\xBFster \\xBEble Fu\\xA7");
    EXPECT_EQ(regexModule::convertCharactersNoRegex("Stra\u00DFe s\u00F8ster \u00E6ble Fu\u00DF", Encoding::WindowsAnsi),
              "Stra\\xDFe s\\xF8ster \\xE6ble Fu\\xDF");
}

TEST(MetacharacterTable, EachOfTheTwentyFiveGetsOneBackslash)
{
    const char kListed[] = "\\^_-:!?.()[]{}@*/&#%+=|~$";
    ASSERT_EQ(sizeof kListed - 1, 25u);
    for (const char* p = kListed; *p; ++p) {
        const std::string in = std::string("a") + *p + "b" + *p;
        const std::string out = std::string("a\\") + *p + "b\\" + *p;
        EXPECT_EQ(regexModule::convertCharactersNoRegex(in, Encoding::MacRoman), out) << *p;
        EXPECT_EQ(regexModule::convertCharacters(in, "[^ ]+", Encoding::MacRoman), in) << "a regular expression keeps " << *p;
    }
}

TEST(MetacharacterTable, UnlistedPunctuationPassesUnchanged)
{
    for (const char* c : {" ", "\"", "'", ",", ";", "`", "<", ">", "\t"}) {
        const std::string in = std::string("x") + c + "y";
        EXPECT_EQ(regexModule::convertCharactersNoRegex(in, Encoding::MacRoman), in) << c;
    }
}

TEST(SearchTextConversion, WordClassOnlyInRegularExpressions)
{
    struct Row {
        const char* text;
        const char* wordClass;
        const char* regex;
        const char* literal;
    } rows[] = {
        {"\\w\\^NN", "[^ ]+", "[^ ]+\\^NN", "\\\\w\\\\\\^NN"},
        {"\\w \\w", "[a-z\u00E9]+", "[a-z\\x8E]+ [a-z\\x8E]+", "\\\\w \\\\w"}, // the word class's own accents are escaped too
        {"\\\\w", "X", "\\\\w", "\\\\\\\\w"}, // a backslash, then the letter w
        {"caf\u00E9\\w", "\\w", "caf\\x8E\\w", "caf\\x8E\\\\w"}, // a word class of "\w" is not replaced again
    };
    for (const Row& row : rows) {
        EXPECT_EQ(regexModule::convertCharacters(row.text, row.wordClass, Encoding::MacRoman), row.regex) << row.text;
        EXPECT_EQ(regexModule::convertCharactersNoRegex(row.text, Encoding::MacRoman), row.literal) << row.text;
    }
}

} // namespace
