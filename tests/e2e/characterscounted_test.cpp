// Under UTF8 the program counts characters where the user counts them,
// through the real program: a look-behind reads as many characters as it
// holds atoms, in the search text, both context filters and the type/token
// filter ("\u00E9" is one character, "\u4E2D" one, not three), and quoted
// text is the characters it quotes, a case that is ignored folding them, a
// quantifier after it counting its last character.
#include "e2e/typetokenharness.h"
#include "e2e/usersearch.h"

#include "core/ui/recordsetlist.h"
#include "typetoken/ui/th_typetoken.h"
#include "typetoken/ui/wnd_typetoken.h"

namespace {

using Words = std::vector<std::string>;

class CharactersCountedEndToEnd : public e2e::OneFileSearchHarness {
protected:
    CharactersCountedEndToEnd() : OneFileSearchHarness("characters-counted") {}
};

TEST_F(CharactersCountedEndToEnd, ALookBehindInTheSearchTextCountsCharacters)
{
    load("\u00E9x ax abx x \u4E2Dx \u00ABx \u00E9\u00E9x\n", "utf8");
    const struct {
        const char* search;
        Words meant; // as perl finds them reading characters
    } rows[] = {
        {"\\S*(?<=[^ ]{2})x\\S*", {"abx", "\u00E9\u00E9x"}},
        // "\w" is the word class "[^ ]+" of the settings.
        {"\\w*(?<=\\b.)x\\w*", {"\u00E9x", "ax", "x", "\u4E2Dx"}},
        {"\\S*(?<!\\S{2})x", {"\u00E9x", "ax", "x", "\u4E2Dx", "\u00ABx"}},
        {"\\S*(?<=\\W)x", {"x", "\u00ABx"}},
        {"\\S*(?<=\u00E9.)x", {"\u00E9\u00E9x"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(found(row.search), row.meant) << row.search;
}

TEST_F(CharactersCountedEndToEnd, ALookBehindOfMoreBytesThanPerlReadsBehindCountsCharacters)
{
    std::string han86;
    for (int i = 0; i < 86; ++i)
        han86 += "\u4E2D";
    load("\u00E9\u00E9x \u00E9x x \u00E9\u00E9\u00E9x " + han86 + "x " + han86.substr(3) + "x\n", "utf8");
    EXPECT_EQ(found("\\S*(?<=\u00E9{2,200})x"), (Words{"\u00E9\u00E9x", "\u00E9\u00E9\u00E9x"}));
    EXPECT_EQ(found("\\S*(?<=\u00E9{2,127})x"), (Words{"\u00E9\u00E9x", "\u00E9\u00E9\u00E9x"}));
    EXPECT_EQ(found("\\S*(?<=\u4E2D{86})x"), (Words{han86 + "x"}));

    // One that cannot be read in parts is refused, named as typed, with
    // the limit; no results window comes. So is one whose atoms of ASCII
    // stand for any character ("\S", "[^ ]"): the program keeps those in
    // bytes, as its own tags in a look-behind need.
    const QList<wnd_results*> before = resultsWindows();
    for (const std::string& behind : {"(?<=(?:a|" + han86 + "))", std::string("(?<![^ ]{86})"),
                                      std::string("(?<=\\S{86})")}) {
        SCOPED_TRACE(behind);
        clearMessages();
        typeSearch(QString::fromStdString("\\S*" + behind + "x"));
        ASSERT_TRUE(pressSearchAndSettle());
        EXPECT_EQ(resultsWindows(), before);
        const QStringList lines = messageLines();
        ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.front().startsWith(QString::fromStdString(
            "The look-behind " + behind + " in the search text may read more than the 255 bytes that perl reads behind")))
            << lines.front().toStdString();
    }
    EXPECT_EQ(messageBoxTexts, QStringList());
    messageBoxTexts.clear();
}

// Where case is ignored, "s" takes the long s and "k" the Kelvin sign, as
// perl reading characters folds them; a one-byte encoding, which holds
// neither, finds what it found.
TEST_F(CharactersCountedEndToEnd, AFoldOfOneCharacterIsAFoldWhereverItIsWritten)
{
    load("\u017Fun sun Sun \u212Aelvin kelvin \u00DF\n", "utf8");
    EXPECT_EQ(found("(?i)s\\w*"), (Words{"\u017Fun", "sun", "Sun"}));
    EXPECT_EQ(found("(?i)k\\w*"), (Words{"\u212Aelvin", "kelvin"}));
    EXPECT_EQ(found("(?i)[sk]\\w*"), (Words{"\u017Fun", "sun", "Sun", "\u212Aelvin", "kelvin"}));
    for (const char* encoding : {"ansi", "macroman"}) {
        SCOPED_TRACE(encoding);
        load("sun Sun kelvin SS \u00DF\n", encoding);
        EXPECT_EQ(found("(?i)s\\w*"), (Words{"sun", "Sun", "SS"}));
        EXPECT_EQ(found("(?i)k\\w*"), (Words{"kelvin"}));
    }
}

// "\X" is a character with the marks that follow it, as perl reads it on
// characters: "e" with a combining acute, a syllable of Devanagari.
TEST_F(CharactersCountedEndToEnd, AClusterIsACharacterWithItsMarks)
{
    load("a e\u0301 \u4E2D \u0915\u093F \u0435\u0308 ae\u0301 \u4E2D\u6587\n", "utf8");
    EXPECT_EQ(found("\\X"), (Words{"a", "e\u0301", "\u4E2D", "\u0915\u093F", "\u0435\u0308"}));
    EXPECT_EQ(found("\\p{L}\\X"), (Words{"e\u0301", "\u0915\u093F", "\u0435\u0308", "ae\u0301", "\u4E2D\u6587"}));
}

TEST_F(CharactersCountedEndToEnd, ALookBehindInAContextFilterCountsCharacters)
{
    load("\u00E9x a abx b \u4E2Dx c \u00E9\u00E9x d\n", "utf8");
    changeSettings([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPretext = true;
        p.str_ef_searchRegexPretext = "\\S*(?<=[^ ]{2})x";
    });
    EXPECT_EQ(found("[a-d]"), (Words{"b", "d"}));
    changeSettings([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPretext = false;
        p.bool_cb_searchRegexPosttext = true;
        p.str_ef_searchRegexPosttext = "\\S*(?<=[^ ]{2})x";
    });
    EXPECT_EQ(found("[a-d]"), (Words{"a", "c"}));
}

TEST_F(CharactersCountedEndToEnd, QuotedTextIsTheCharactersItQuotes)
{
    load("\u00E9 \u00C9 e E .\u00E9 .\u00E9\u00E9 .\u00C9 a\u00E9 .\u00E9e\n", "utf8");
    const struct {
        const char* search;
        Words meant; // as perl finds them reading characters
    } rows[] = {
        {"(?i)\\Q\u00E9\\E", {"\u00E9", "\u00C9"}},
        {"\\Q.\u00E9\\E+", {".\u00E9", ".\u00E9\u00E9"}},
        {"(?i)\\Q.\u00E9\\E+", {".\u00E9", ".\u00E9\u00E9", ".\u00C9"}},
        {"\\Q.\u00E9", {".\u00E9"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(found(row.search), row.meant) << row.search;
}

using CharactersCountedTypeTokenEndToEnd = e2e::TypeTokenHarness;

TEST_F(CharactersCountedTypeTokenEndToEnd, ALookBehindInTheTypeTokenFilterCountsCharacters)
{
    e2e::Corpus corpus("characters-counted-typetoken");
    corpus.write("a.txt", "\u00E9x ax abx \u4E2Dx \u4E2D\u6587x\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    changeSettings([](class_wnd_main_prefs& p) { p.str_pm_encoding = "utf8"; });
    answerInputBoxes({"-1", "\\S*(?<=[^ ]{2})x"});
    wnd_typetoken* counted = runMenuAndWait<wnd_typetoken>("OperationsGetTypeTokenFiltered");
    ASSERT_NE(counted, nullptr) << "no type/token window";
    ASSERT_EQ(counted->lb_1->rowCount(), 1);
    EXPECT_EQ(counted->lb_1->cell(0, 3), "2") << "abx \u4E2D\u6587x";
}

} // namespace
