// Character classes of letters outside ASCII in a UTF-8 corpus, through the
// real program: in the search text, in a pretext filter and in the
// type/token filter, a class is one character of those it names, negated
// or not and where case is ignored, and the program finds what PCRE2 finds
// on the same text read as characters.
#include "e2e/typetokenharness.h"
#include "e2e/usersearch.h"

#include "core/pcrematch.h"
#include "core/ui/recordsetlist.h"
#include "typetoken/ui/th_typetoken.h"
#include "typetoken/ui/wnd_typetoken.h"

#include <filesystem>

namespace {

using Words = std::vector<std::string>;

// The items of a line (blank-separated) that pattern matches whole, as
// PCRE2 finds them reading characters.
Words itemsOnCharacters(const std::string& line, const std::string& pattern)
{
    const auto code = pcreMatch::compile("(?<= )(?:" + pattern + ")(?= )", true, nullptr);
    EXPECT_TRUE(code) << pattern;
    Words items;
    if (!code)
        return items;
    const std::string padded = " " + line + " ";
    for (const auto& [from, to] : pcreMatch::allMatches(code.get(), padded))
        items.push_back(padded.substr(from, to - from));
    return items;
}

// The candidates of a line, in order, that a pretext filter keeps, by PCRE2
// reading characters: the filter must match, after a blank, up to the end
// of the text before the candidate, which ends with the blank before it,
// or with a blank put where it starts inside an item ("\u00ABs\u00ED").
Words keptOnCharacters(const std::string& line, const Words& candidates, const std::string& filter)
{
    const auto code = pcreMatch::compile(" (?:" + filter + ") $", true, nullptr);
    EXPECT_TRUE(code) << filter;
    Words kept;
    if (!code)
        return kept;
    const std::string padded = " " + line;
    std::size_t from = 0;
    for (const std::string& candidate : candidates) {
        const std::size_t at = padded.find(candidate, from);
        EXPECT_NE(at, std::string::npos) << candidate;
        if (at == std::string::npos)
            break;
        std::string before = padded.substr(0, at);
        if (before.back() != ' ')
            before += ' ';
        if (!pcreMatch::allMatches(code.get(), before).empty())
            kept.push_back(candidate);
        from = at + candidate.size();
    }
    return kept;
}

class Utf8ClassesEndToEnd : public e2e::UserSearchHarness {
protected:
    void load(const std::string& line)
    {
        holdOnly(m_corpus, {{"a.txt", line + "\n"}}, "utf8");
        changeSettings([](class_wnd_main_prefs& p) { p.str_ef_randomitemsperfile = "-1"; });
    }

    Words found(const char* search) { return trimmedMatches(search); }

    e2e::Corpus m_corpus{"utf8-classes"};
};

TEST_F(Utf8ClassesEndToEnd, AClassInTheSearchTextIsOneCharacterOfThoseItNames)
{
    // "\u00C3" begins with the first byte of "\u00E9" and "\u00E8".
    const std::string line = "x caf\u00E9 caf\u00E8 cafe caf\u00C3 caf\u00E9s \u00E9l \u00C9l \u00C9L el \u00E8l x";
    load(line);
    const struct {
        const char* search;
        Words meant;
    } cases[] = {
        {"caf[\u00E9\u00E8]", {"caf\u00E9", "caf\u00E8"}},
        {"(?i)[\u00E9\u00C9]l", {"\u00E9l", "\u00C9l", "\u00C9L"}},
        {"caf[^\u00E9 ]", {"caf\u00E8", "cafe", "caf\u00C3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(itemsOnCharacters(line, c.search), c.meant);
        EXPECT_EQ(found(c.search), c.meant);
    }
}

TEST_F(Utf8ClassesEndToEnd, AClassReadsItsMembersAsPerlReadsThem)
{
    // A hyphen beside a property or a POSIX class is one more member, and
    // the POSIX word class is perl's "\p{Word}"; "\d" stays the ASCII
    // digits, as the help says, where "\p{Nd}" takes those of every script.
    const std::string line = "d\u00E9j\u00E0-vu Paris \u00C9T\u00C9 \u00B2 -d na\u00EFve \u216B a\u203Fb l'\u00E9t\u00E9 "
                             "\u0967\u096F\u096A\u096D 1947";
    load(line);
    const std::string devanagari = "\u0967\u096F\u096A\u096D";
    const struct {
        const char* search;
        const char* meaning; // the same in PCRE2's reading of characters
        Words meant;
    } cases[] = {
        {"[\\pL-u]+", "[\\p{L}\\-u]+", {"d\u00E9j\u00E0-vu", "Paris", "\u00C9T\u00C9", "-d", "na\u00EFve"}},
        {"[\\pN-d]+", "[\\p{N}\\-d]+", {"\u00B2", "-d", "\u216B", devanagari, "1947"}},
        {"[\\p{L}-']+", "[\\p{L}\\-']+",
         {"d\u00E9j\u00E0-vu", "Paris", "\u00C9T\u00C9", "-d", "na\u00EFve", "l'\u00E9t\u00E9"}},
        {"[[:word:]]+", "[\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\x{200C}\\x{200D}]+",
         {"Paris", "\u00C9T\u00C9", "na\u00EFve", "\u216B", "a\u203Fb", devanagari, "1947"}},
        {"\\d+", "[0-9]+", {"1947"}},
        {"\\p{Nd}+", "\\p{Nd}+", {devanagari, "1947"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(itemsOnCharacters(line, c.meaning), c.meant);
        EXPECT_EQ(found(c.search), c.meant);
    }
}

TEST_F(Utf8ClassesEndToEnd, AQuotationPretextFilterKeepsTheWordsInsideAQuotation)
{
    // U+01BB ends in the last byte of the closing guillemet.
    const std::string line = "x \u00ABs\u00ED, dijo\u00BB \u00E9l y \u00AB\u01BB no s\u00E9\u00BB z \u00ABqu\u00E9 x "
                             "\u00ABa\u00BB b";
    load(line);
    // The words the search finds, with a filter that keeps them all; a
    // word inside an item ("s\u00ED" in "\u00ABs\u00ED,") is one too.
    changeSettings([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPretext = true;
        p.str_ef_searchRegexPretext = ".*";
    });
    const Words candidates = found("[^ ]+");
    ASSERT_EQ(candidates, (Words{"x", "s\u00ED", "dijo", "\u00E9l", "y", "\u01BB", "no", "s\u00E9", "z", "qu\u00E9",
                                 "x", "a", "b"}));
    const Words meant = {"s\u00ED", "dijo", "\u01BB", "no", "s\u00E9", "qu\u00E9", "x", "a"};
    EXPECT_EQ(keptOnCharacters(line, candidates, "\u00AB[^\u00BB]*"), meant);
    changeSettings([](class_wnd_main_prefs& p) { p.str_ef_searchRegexPretext = "\u00AB[^\u00BB]*"; });
    EXPECT_EQ(found("[^ ]+"), meant);
}

using Utf8ClassesTypeTokenEndToEnd = e2e::TypeTokenHarness;

TEST_F(Utf8ClassesTypeTokenEndToEnd, TheTypeTokenFilterCountsTheWordsAClassOfLettersNames)
{
    const std::string line = "caf\u00E9 caf\u00E8 cafe caf\u00C3 caf\u00E9 x,";
    e2e::Corpus corpus("utf8-classes-typetoken");
    corpus.write("a.txt", line + "\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    changeSettings([](class_wnd_main_prefs& p) { p.str_pm_encoding = "utf8"; });
    ASSERT_EQ(itemsOnCharacters(line, "caf[\u00E9\u00E8]").size(), 3u);
    answerInputBoxes({"-1", "caf[\u00E9\u00E8]"});
    wnd_typetoken* counted = runMenuAndWait<wnd_typetoken>("OperationsGetTypeTokenFiltered");
    ASSERT_NE(counted, nullptr) << "no type/token window";
    ASSERT_EQ(counted->lb_1->rowCount(), 1);
    EXPECT_EQ(counted->lb_1->cell(0, 3), "3") << "caf\u00E9 caf\u00E8 caf\u00E9";
}

} // namespace
