// A character in a pattern is the character typed, through the real program
// in every corpus encoding, as perl finds it on the decoded characters: a
// range is the characters between its ends, whatever bytes stand for them;
// a code point in braces ("\x{e9}", "\N{U+E9}") is its character; and a
// character the encoding cannot hold cannot occur in its corpus, so it
// matches nothing. The same in the search text, both context filters and
// the type/token filter.
#include "e2e/corpusencoding.h"
#include "e2e/typetokenharness.h"
#include "e2e/usersearch.h"

#include "core/ui/recordsetlist.h"
#include "typetoken/ui/th_typetoken.h"
#include "typetoken/ui/wnd_typetoken.h"

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

class TypedCharactersEndToEnd : public e2e::OneFileSearchHarness {
protected:
    TypedCharactersEndToEnd() : OneFileSearchHarness("typed-characters") {}

    // The items found by the search with one context filter on.
    Words foundWithFilter(const char* search, bool pretext, const char* filter)
    {
        changeSettings([pretext, filter](class_wnd_main_prefs& p) {
            p.bool_cb_searchRegexPretext = pretext;
            p.bool_cb_searchRegexPosttext = !pretext;
            (pretext ? p.str_ef_searchRegexPretext : p.str_ef_searchRegexPosttext) = filter;
        });
        return found(search);
    }
};

const char* const kEncodings[] = {"utf8", "macroman", "ansi"};

TEST_F(TypedCharactersEndToEnd, ARangeIsTheCharactersBetweenItsEnds)
{
    for (const char* encoding : kEncodings) {
        SCOPED_TRACE(encoding);
        load("Pit\u00E1goras \u00E0 \u00FC \u00E9 nephew;\u2014but \u00B5 \u00AB \u00AA \u00BA x\n", encoding);
        EXPECT_EQ(found("\\S*[\u00C0-\u00FF]\\S*"), (Words{"Pit\u00E1goras", "\u00E0", "\u00FC", "\u00E9"}));
        EXPECT_EQ(found("\\S*[\u00E0-\u00FC]\\S*"), (Words{"Pit\u00E1goras", "\u00E0", "\u00FC", "\u00E9"}));
        EXPECT_EQ(found("[\u00AA-\u00BA]"), (Words{"\u00B5", "\u00AB", "\u00AA", "\u00BA"}));
        EXPECT_EQ(found("(?i)\\S*[\u00C0-\u00DC]\\S*"), (Words{"Pit\u00E1goras", "\u00E0", "\u00FC", "\u00E9"}));
    }
}

// A range whose lower end is an ASCII code, written as a byte or a code
// point, and whose upper end is a character beyond ASCII, is the characters
// between them; only one whose end is a byte beyond ASCII stays refused
// under UTF8, and its ends typed back as characters are taken.
TEST_F(TypedCharactersEndToEnd, ARangeFromAnAsciiCodeToACharacterIsTheCharactersBetween)
{
    const Words between = {"A\u00E9", "z\u00E0", "\u00C9"}; // not @, \u00EA, \u00FF, 9 or the euro sign
    for (const char* encoding : kEncodings) {
        SCOPED_TRACE(encoding);
        load("@ A\u00E9 \u00EA z\u00E0 \u00FF 9 \u00C9 \u20AC\n", encoding);
        for (const char* range : {"[\\x{41}-\\x{e9}]+", "[\\x41-\u00E9]+", "[\\N{U+41}-\\N{U+E9}]+"})
            EXPECT_EQ(found(range), between) << range;
    }
    load("@ A\u00E9 \u00EA z\u00E0 \u00E8\n", "utf8");
    clearMessages();
    typeSearch("[\\x41-\\xE9\u00E8]+");
    ASSERT_TRUE(pressSearchAndSettle());
    const QStringList lines = messageLines();
    ASSERT_EQ(lines.size(), 1);
    const QString head = QString::fromUtf8("The character class [\\x41-\\xE9\u00E8] in the search text ");
    EXPECT_TRUE(lines.front().startsWith(head)) << lines.front().toStdString();
    EXPECT_EQ(found("[\\x41-\u00E9\u00E8]+"), (Words{"A\u00E9", "z\u00E0", "\u00E8"}));
}

TEST_F(TypedCharactersEndToEnd, ACodePointInBracesIsItsCharacter)
{
    load("caf\u00E9 caf\u00E8 \u9879\u76EE \u00E9t\u00E9 \u4E00\u4E2A x\u4E00\n", "utf8");
    EXPECT_EQ(found("caf\\x{e9}"), (Words{"caf\u00E9"}));
    EXPECT_EQ(found("caf\\N{U+E9}"), (Words{"caf\u00E9"}));
    EXPECT_EQ(found("[\\N{U+E9}]\\S*"), (Words{"\u00E9t\u00E9"}));
    EXPECT_EQ(found("\\x{4E00}\\S*"), (Words{"\u4E00\u4E2A"}));
    EXPECT_EQ(found("\\S\\x{e9}?t\\x{E9}"), (Words{"\u00E9t\u00E9"}));
    for (const char* encoding : {"macroman", "ansi"}) {
        SCOPED_TRACE(encoding);
        load("caf\u00E9 caf\u00E8 \u00E9t\u00E9 \u00C8 x\n", encoding);
        EXPECT_EQ(found("caf\\x{e9}"), (Words{"caf\u00E9"}));
        EXPECT_EQ(found("[\\N{U+E9}]\\S*"), (Words{"\u00E9t\u00E9"}));
        EXPECT_EQ(found("\\S*[\\x{e0}-\\x{ea}]"), (Words{"caf\u00E9", "caf\u00E8", "\u00E9t\u00E9"}));
        EXPECT_EQ(found("\\x{4E00}\\S*"), Words{});
    }
}

// An escape of a character, within ASCII too, and the charset flags mean
// on the corpus what perl means by them on the characters: none may bring
// perl's Unicode rules (a blank in the byte 0x85 or 0xA0) or its Latin-1
// folds of other bytes' letters onto the corpus bytes. "\o{...}" is a
// code as "\x{...}" is, and a range between a code and a typed character
// the characters between them.
TEST_F(TypedCharactersEndToEnd, EveryEscapeAndFlagMeansItsCharacters)
{
    for (const char* encoding : kEncodings) {
        SCOPED_TRACE(encoding);
        load("\u2026m \u00E9m am m\u00E0 m\u2020 \u00BFm \u2021m \u00ABa \u00C1a a\u00BB a\u00CB caf\u00E9 caf\u00C8\n",
             encoding);
        const Words endsInM = {"\u2026m", "\u00E9m", "am", "\u00BFm", "\u2021m"};
        EXPECT_EQ(found("\\S+\\N{U+6D}"), endsInM);
        EXPECT_EQ(found("\\S+\\N{LATIN SMALL LETTER M}"), endsInM);
        EXPECT_EQ(found("(?u)\\S+m"), endsInM);
        EXPECT_EQ(found("\\N{U+6D}\\S+"), (Words{"m\u00E0", "m\u2020"}));
        EXPECT_EQ(found("\\N{LATIN SMALL LETTER M}\\S+"), (Words{"m\u00E0", "m\u2020"}));
        EXPECT_EQ(found("(?i)\u00BF\\N{U+6D}"), Words{"\u00BFm"});
        EXPECT_EQ(found("(?iu)\u00ABa"), Words{"\u00ABa"});
        EXPECT_EQ(found("(?ia)a\u00BB"), Words{"a\u00BB"});
        EXPECT_EQ(found("(?iaa)a\u00BB"), Words{"a\u00BB"});
        EXPECT_EQ(found("caf\\o{351}"), Words{"caf\u00E9"});

        load("x\u201C x\u00E9 x\u0152 x4 x\u00FF xy x\u0153 Ab\u2013c ~ @ s\u00FAx sus xsx\n", encoding);
        EXPECT_EQ(found("x[\\o{64}-\u00E9]"), (Words{"x\u00E9", "x4", "xy"}));
        EXPECT_EQ(found("x[\\o{64}-\u03C8]"),
                  (Words{"x\u00E9", "x\u0152", "x4", "x\u00FF", "xy", "x\u0153"}));
        EXPECT_EQ(found("x[y\\o{360}-\u0152]"), (Words{"x\u0152", "x\u00FF", "xy"}));
        EXPECT_EQ(found("[\\p{Pd}\\101-\\N{U+4E2D}]{2,}"), (Words{"x\u201C", "x\u00E9", "x\u0152", "x\u00FF", "xy", "x\u0153",
                                                                 "Ab\u2013c", "s\u00FAx", "sus", "xsx"}));
        EXPECT_EQ(found("\\S[^\u00FA\\163 ]\\S"), Words{"sus"});
    }
    // A bare byte is the character it stands for in the encoding: in
    // Windows ANSI 0xF0 is the letter before the range's other end, in Mac
    // OS Roman a sign after it, a range perl would refuse, which the
    // program refuses by what was typed before perl sees it.
    load("x\u201C x\u00E9 x\u0152 x4 x\u00F0 x\u00FF xy x\u0153\n", "ansi");
    EXPECT_EQ(found("x[y\\xF0-\u0152]"), (Words{"x\u0152", "x\u00F0", "x\u00FF", "xy"}));
    for (const char* encoding : {"macroman", "utf8"}) {
        SCOPED_TRACE(encoding);
        load("x\u201C x\u00E9 x\u0152 x4 x\u00FF xy x\u0153\n", encoding);
        clearMessages();
        typeSearch("x[y\\xF0-\u0152]");
        ASSERT_TRUE(pressSearchAndSettle());
        const QStringList lines = messageLines();
        ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.front().startsWith(QString::fromUtf8("The character class [y\\xF0-\u0152] in the search text ")))
            << lines.front().toStdString();
    }
    // A name perl does not know is refused as typed, in every encoding.
    for (const char* encoding : kEncodings) {
        SCOPED_TRACE(encoding);
        load("m a\n", encoding);
        clearMessages();
        typeSearch("\\N{LATIN SMALL LETTER EM}");
        ASSERT_TRUE(pressSearchAndSettle());
        const QStringList lines = messageLines();
        ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.front().startsWith("The escape \\N{LATIN SMALL LETTER EM} in the search text names no "
                                             "character"))
            << lines.front().toStdString();
    }
}

// Under UTF8 "\xE9" is one byte, for files that hold another encoding's
// bytes; beside letters in a class it is refused, and the pattern offered
// instead, typed back, finds the letter "\x{E9}" is.
TEST_F(TypedCharactersEndToEnd, TheAdviceForAByteBesideLettersFindsTheLetter)
{
    load("caf\u00E9 caf\u00E8 cafe x\n", "utf8");
    clearMessages();
    typeSearch("caf[\\xE9\u00E8]");
    ASSERT_TRUE(pressSearchAndSettle());
    const QStringList lines = messageLines();
    ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
    const QString offered = e2e::offeredPattern(lines.front());
    ASSERT_FALSE(offered.isEmpty()) << lines.front().toStdString();
    EXPECT_EQ(found(("caf" + offered).toUtf8().constData()), (Words{"caf\u00E9", "caf\u00E8"}));
}

TEST_F(TypedCharactersEndToEnd, ACharacterTheEncodingCannotHoldMatchesNothing)
{
    for (const char* encoding : {"macroman", "ansi"}) {
        SCOPED_TRACE(encoding);
        load("a b \u00DF \u00C9 \u00CF \u00C7 x\n", encoding);
        EXPECT_EQ(found("a\u03C3?"), (Words{"a"}));
        EXPECT_EQ(found("[\u00DF\u03C3\u03C2]"), (Words{"\u00DF"}));
        EXPECT_EQ(found("(?i)[\u00DF\u03C3\u03C2]"), (Words{"\u00DF"}));
        EXPECT_EQ(found("[\u03C3]|b"), (Words{"b"}));
        EXPECT_EQ(found("\\N{U+3C3}|x"), (Words{"x"}));
        // Where case is ignored, the characters of another case that the
        // encoding holds.
        EXPECT_EQ(found("(?i)\u1E9E"), (Words{"\u00DF"}));
    }
}

TEST_F(TypedCharactersEndToEnd, TheFiltersReadCharactersAsTheSearchTextDoes)
{
    const std::string filler = " aaaaaaaaaaaa ";
    const std::string text = "\u00E0 dijo" + filler + "nephew;\u2014but dijo" + filler + "\u00E1 dijo" + filler
                             + "e dijo" + filler + "dijo \u00DF" + filler + "dijo \u00C9" + filler + "dijo \u00E9\n";
    for (const char* encoding : kEncodings) {
        SCOPED_TRACE(encoding);
        load(text, encoding);
        EXPECT_EQ(foundWithFilter("dijo", true, "[\u00E0-\u00FC]"), (Words{"dijo", "dijo"}));
        EXPECT_EQ(foundWithFilter("dijo", true, "[\u00C0-\u00FF]"), (Words{"dijo", "dijo"}));
        EXPECT_EQ(foundWithFilter("dijo", false, "[\u00DF\u03C3\u03C2]"), (Words{"dijo"}));
        EXPECT_EQ(foundWithFilter("dijo", false, "\\x{e9}"), (Words{"dijo"}));
        EXPECT_EQ(foundWithFilter("dijo", false, "[\u00DF\u00C9\u00E9]\u03C3?"), (Words{"dijo", "dijo", "dijo"}));
    }
}

using TypedCharactersTypeTokenEndToEnd = e2e::TypeTokenHarness;

TEST_F(TypedCharactersTypeTokenEndToEnd, TheTypeTokenFilterReadsCharactersAsTheSearchTextDoes)
{
    const struct {
        const char* filter;
        const char* tokens;
    } rows[] = {
        {"\\S*[\u00C0-\u00FF]\\S*", "6"}, // all but nephew, the dash, b and a
        {"\\S*[\u00E0-\u00FC]\\S*", "4"}, // all but nephew, the dash, b, a, the sharp s and the capital
        {"\\S*\\x{e9}\\S*", "1"},
        {"caf\\N{U+E9}", "1"},
        {"[\u00DF\u03C3\u03C2]", "1"},
        {"a\u03C3?", "1"},
    };
    for (const char* encoding : kEncodings) {
        SCOPED_TRACE(encoding);
        e2e::Corpus corpus("typed-characters-typetoken");
        corpus.write("a.txt", e2e::inEncoding("Pit\u00E1goras \u00E0 \u00FC nephew \u2014 b caf\u00E9 a \u00DF \u00C9\n",
                                              encoding));
        ASSERT_TRUE(chooseFolder(corpus.path()));
        changeSettings([encoding](class_wnd_main_prefs& p) { p.str_pm_encoding = encoding; });
        for (const auto& row : rows) {
            SCOPED_TRACE(row.filter);
            answerInputBoxes({"-1", row.filter});
            wnd_typetoken* window = runMenuAndWait<wnd_typetoken>("OperationsGetTypeTokenFiltered");
            ASSERT_NE(window, nullptr) << "no type/token window";
            ASSERT_EQ(window->lb_1->rowCount(), 1);
            EXPECT_EQ(window->lb_1->cell(0, 3), row.tokens);
        }
    }
}

} // namespace
