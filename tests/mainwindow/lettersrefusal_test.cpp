// A property the program cannot write for the corpus encoding is refused
// before the run starts (before any save dialog), in whichever field it
// stands, with a pattern to write instead that is itself taken.
#include "mainwindow/searchcommand.h"

#include <gtest/gtest.h>

#include <string>

using searchCommand::planSample;
using searchCommand::planSearch;

namespace {

const std::string kUnknown =
    "The property \\p{Letters}%FIELD% is not one the program knows, so it cannot be matched in the corpus: write a "
    "general category such as \\p{L}, \\p{Lu}, \\p{Ll}, \\p{M}, \\p{N} or \\p{P}, a script such as \\p{Latin}, "
    "\\p{Greek} or \\p{Han}, or a POSIX class in a class, such as [[:alpha:]].";

std::string inField(std::string text, const std::string& field)
{
    return text.replace(text.find("%FIELD%"), 7, field);
}

TEST(LettersRefusal, AnUnknownPropertyIsRefusedInEveryFieldAndEncoding)
{
    for (const char* code : {"utf8", "macroman", "ansi"}) {
        class_wnd_main_prefs prefs = defaultPrefs();
        prefs.str_pm_encoding = code;
        prefs.bool_cb_useregex = true;
        EXPECT_EQ(planSearch(prefs, "\\p{Letters}+", "/corpus/")->refusal, inField(kUnknown, " in the search text"))
            << code;
        EXPECT_EQ(planSample(prefs, "x\\p{Letters}", "/corpus/")->refusal, inField(kUnknown, " in the search text"));
        prefs.bool_cb_searchRegexPretext = true;
        prefs.str_ef_searchRegexPretext = "[^ ]+ \\p{Letters}";
        EXPECT_EQ(planSearch(prefs, "\\w", "/corpus/")->refusal, inField(kUnknown, " in the pretext filter"));
        prefs.bool_cb_searchRegexPretext = false;
        prefs.bool_cb_searchRegexPosttext = true;
        prefs.str_ef_searchRegexPosttext = "\\p{Letters}";
        EXPECT_EQ(planSample(prefs, "\\w", "/corpus/")->refusal, inField(kUnknown, " in the posttext filter"));
        EXPECT_EQ(menuCommand::planTypeTokenFilter("\\p{Letters}+", prefs).refusal,
                  inField(kUnknown, " in the filter"));
        // The advice, typed back, is taken.
        for (const char* advised : {"\\p{L}+", "\\p{Lu}\\p{Ll}", "\\p{Han}", "[[:alpha:]]+", "\\p{IsL}"}) {
            prefs.str_ef_searchRegexPosttext = advised;
            EXPECT_EQ(planSearch(prefs, advised, "/corpus/")->refusal, "") << advised;
            EXPECT_EQ(menuCommand::planTypeTokenFilter(advised, prefs).refusal, "") << advised;
        }
    }
}

TEST(LettersRefusal, AClassWithAMemberThatIsNoCertainCharacterIsRefusedWithItsMembersAsAlternatives)
{
    class_wnd_main_prefs prefs = defaultPrefs();
    prefs.str_pm_encoding = "utf8";
    prefs.bool_cb_useregex = true;
    // Under UTF8 "\xE9" is one byte of a letter's two.
    const auto in = planSearch(prefs, "[\\p{L}\\xE9]+", "/corpus/");
    EXPECT_EQ(in->refusal,
              "The character class [\\p{L}\\xE9] in the search text holds a property, a POSIX class or a letter "
              "outside ASCII beside a member that is not certainly one character of the corpus encoding: write that "
              "member as an alternative of its own, as in (?:[\\p{L}]|\\x{E9}).");
    EXPECT_EQ(planSearch(prefs, "(?:[\\p{L}]|\\x{E9})+", "/corpus/")->refusal, "");
    // In a one-byte encoding the same byte is a letter, and the class is taken.
    prefs.str_pm_encoding = "ansi";
    EXPECT_EQ(planSearch(prefs, "[\\p{L}\\xE9]+", "/corpus/")->refusal, "");
}

// The refusal quotes the class as the user typed it, whatever the
// conversion for the corpus made of its codes and letters.
TEST(LettersRefusal, ARefusedClassIsQuotedAsTyped)
{
    const struct {
        const char* encoding;
        const char* typed;
        const char* theClass;
    } rows[] = {
        {"utf8", "[\\x{e9}\\xE8]+", "[\\x{e9}\\xE8]"},
        {"utf8", "x[^\\N{U+E9}\\xE8]", "[^\\N{U+E9}\\xE8]"},
        {"utf8", "[\\x{fc}-\\x{e0}]", "[\\x{fc}-\\x{e0}]"}, // a range the wrong way round
        {"ansi", "[\\p{L}\u00E9\\cA]", "[\\p{L}\u00E9\\cA]"},
        {"macroman", "[\\p{L}\\x{e9}\\cA]+", "[\\p{L}\\x{e9}\\cA]"},
        // Where case is ignored, a letter the encoding cannot hold is written
        // as its other case that it holds ("\u1E9E" as "\u00DF", "\u03C9" as
        // "\u03A9"): the class is written otherwise than alone.
        {"ansi", "(?i)[\\p{L}\u1E9E\\cA]", "[\\p{L}\u1E9E\\cA]"},
        {"macroman", "x(?i:[\\p{L}\u03C9\\cA])+", "[\\p{L}\u03C9\\cA]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        class_wnd_main_prefs prefs = defaultPrefs();
        prefs.str_pm_encoding = row.encoding;
        prefs.bool_cb_useregex = true;
        const std::string head = std::string("The character class ") + row.theClass;
        const std::string search = planSearch(prefs, row.typed, "/corpus/")->refusal;
        EXPECT_TRUE(search.starts_with(head + " in the search text holds ")) << search;
        const std::string filter = menuCommand::planTypeTokenFilter(row.typed, prefs).refusal;
        EXPECT_TRUE(filter.starts_with(head + " in the filter holds ")) << filter;
        prefs.bool_cb_searchRegexPosttext = true;
        prefs.str_ef_searchRegexPosttext = row.typed;
        const std::string posttext = planSearch(prefs, "x", "/corpus/")->refusal;
        EXPECT_TRUE(posttext.starts_with(head + " in the posttext filter holds ")) << posttext;
    }
}

} // namespace
