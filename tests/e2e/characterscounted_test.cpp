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
