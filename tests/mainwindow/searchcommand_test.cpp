#include "mainwindow/searchcommand.h"

#include <gtest/gtest.h>

using searchCommand::planSample;
using searchCommand::planSearch;

TEST(SearchCommand, GateNeedsSearchTextAndFolder)
{
    class_wnd_main_prefs prefs = defaultPrefs();
    EXPECT_FALSE(planSearch(prefs, "", "/corpus/"));
    EXPECT_FALSE(planSearch(prefs, "word", ""));
    EXPECT_FALSE(planSample(prefs, "", "/corpus/"));
    EXPECT_FALSE(planSample(prefs, "word", ""));
    // Nothing is trimmed.
    EXPECT_TRUE(planSearch(prefs, "  ", "/corpus/"));
    // The gate changes no setting, even with a filter on.
    prefs.bool_cb_useregex = false;
    prefs.bool_cb_searchRegexPretext = true;
    EXPECT_FALSE(planSearch(prefs, "", "/corpus/"));
    EXPECT_FALSE(prefs.bool_cb_useregex);
}

TEST(SearchCommand, SearchTextConversionFollowsTheRegexSetting)
{
    const struct {
        bool useregex;
        const char* text;
        const char* pattern;
    } cases[] = {
        {true, "a.b\\w", "a.b[^ ]+"},
        {false, "a.b\\w", "a\\.b\\\\w"},
        {true, "caf\xC3\xA9", "caf\\x8E"},
        {false, "caf\xC3\xA9", "caf\\x8E"},
        {false, "(x)", "\\(x\\)"},
    };
    for (const auto& c : cases) {
        class_wnd_main_prefs prefs = defaultPrefs();
        prefs.bool_cb_useregex = c.useregex;
        auto in = planSearch(prefs, c.text, "/corpus/");
        ASSERT_TRUE(in);
        EXPECT_FALSE(in->contextFilters);
        EXPECT_EQ(in->searchPattern, c.pattern) << c.text << " useregex=" << c.useregex;
        EXPECT_EQ(prefs.bool_cb_useregex, c.useregex);
    }
}

TEST(SearchCommand, ContextFiltersTakeTheFilterOrTheContextLength)
{
    class_wnd_main_prefs prefs = defaultPrefs();
    prefs.bool_cb_useregex = false;
    prefs.bool_cb_searchRegexPretext = true;
    prefs.str_ef_searchRegexPretext = "the\\w";
    prefs.str_ef_searchRegexPosttext = "ignored";
    prefs.str_ef_contextlength = "10";
    auto in = planSearch(prefs, "a.b", "/corpus/");
    ASSERT_TRUE(in);
    EXPECT_TRUE(in->contextFilters);
    EXPECT_EQ(in->searchPattern, "a.b"); // a regular expression although the setting said literal
    EXPECT_EQ(in->searchPatternPretext, "the[^ ]+");
    EXPECT_EQ(in->searchPatternPosttext, "10");
    EXPECT_TRUE(prefs.bool_cb_useregex);

    prefs.bool_cb_searchRegexPretext = false;
    prefs.bool_cb_searchRegexPosttext = true;
    prefs.str_ef_searchRegexPosttext = "\xC3\xA9t\xC3\xA9";
    in = planSearch(prefs, "x", "/corpus/");
    ASSERT_TRUE(in);
    EXPECT_EQ(in->searchPatternPretext, "10");
    EXPECT_EQ(in->searchPatternPosttext, "\\x8Et\\x8E");
}

TEST(SearchCommand, AccentsAreEscapedForTheCorpusEncodingInEveryText)
{
    // The search text and both context filters, in the search and in the
    // sample, as a regular expression and as a literal text.
    const struct {
        const char* code;
        const char* escaped; // "é" as the scripts get it
    } cases[] = {
        {"macroman", "\\x8E"},
        {"ansi", "\\xE9"},
        {"", "\\xE9"},
        {"utf8", "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string e = c.escaped;
        class_wnd_main_prefs prefs = defaultPrefs();
        prefs.str_pm_encoding = c.code;
        for (const bool regex : {true, false}) {
            prefs.bool_cb_useregex = regex;
            EXPECT_EQ(planSearch(prefs, "caf\xC3\xA9", "/corpus/")->searchPattern, "caf" + e);
        }
        EXPECT_EQ(planSample(prefs, "caf\xC3\xA9", "/corpus/")->searchPattern, "caf" + e);

        prefs.bool_cb_searchRegexPretext = true;
        prefs.bool_cb_searchRegexPosttext = true;
        prefs.str_ef_searchRegexPretext = "d\xC3\xA9j\xC3\xA0";
        prefs.str_ef_searchRegexPosttext = "\xC3\xA9t\xC3\xA9";
        const std::string a = std::string(c.code) == "macroman" ? "\\x88" : std::string(c.code) == "utf8" ? "\xC3\xA0" : "\\xE0";
        for (const auto& in : {planSearch(prefs, "\xC3\xA9", "/corpus/"), planSample(prefs, "\xC3\xA9", "/corpus/")}) {
            ASSERT_TRUE(in);
            EXPECT_EQ(in->searchPattern, e);
            EXPECT_EQ(in->searchPatternPretext, "d" + e + "j" + a);
            EXPECT_EQ(in->searchPatternPosttext, e + "t" + e);
        }
    }
}

TEST(SampleCommand, AlwaysARegularExpressionAndNoSettingChanges)
{
    class_wnd_main_prefs prefs = defaultPrefs();
    prefs.bool_cb_useregex = false;
    auto in = planSample(prefs, "a.b\\w", "/corpus/");
    ASSERT_TRUE(in);
    EXPECT_FALSE(in->contextFilters);
    EXPECT_EQ(in->searchPattern, "a.b[^ ]+");

    prefs.bool_cb_searchRegexPosttext = true;
    prefs.str_ef_searchRegexPosttext = "x+";
    const class_wnd_main_prefs withFilter = prefs;
    in = planSample(prefs, "w", "/corpus/");
    ASSERT_TRUE(in);
    EXPECT_TRUE(in->contextFilters);
    EXPECT_EQ(in->searchPatternPretext, "10");
    EXPECT_EQ(in->searchPatternPosttext, "x+");
    EXPECT_EQ(prefs, withFilter);
}

TEST(TypeTokenFilter, WordClassThenBackslashesDoubled)
{
    const struct {
        const char* answer;
        const char* wordClass;
        const char* filter;
    } cases[] = {
        {"\\w+", "[^ ]+", "[^ ]+"},
        {"\\d+", "[^ ]+", "\\\\d+"},
        {"\\w", "[^\\s]+", "[^\\\\s]+"},
        {"", "[^ ]+", ""},
        {"\\W", "[^ ]+", "\\\\W"},
        // A "\w" with a quantifier of its own counts the characters of a
        // word, as in a search.
        {"\\w+ci\xC3\xB3n", "[^ ]+", "[^ ]+ci\xC3\xB3n"},
        {"[a-z]\\w*", "[^ ]+", "[a-z][^ ]*"},
        {"\\w{2,3}", "\\S+", "\\\\S{2,3}"},
    };
    for (const auto& c : cases) {
        class_wnd_main_prefs prefs = defaultPrefs();
        prefs.str_ef_w = c.wordClass;
        const menuCommand::TypeTokenFilter planned = menuCommand::planTypeTokenFilter(c.answer, prefs);
        EXPECT_EQ(planned.filter, c.filter) << c.answer;
        EXPECT_EQ(planned.refusal, "") << c.answer;
    }

    // A word class that has no character to count refuses such a filter
    // before the run, as the Search command refuses such a search, and a
    // refused filter is handed to no run.
    class_wnd_main_prefs prefs;
    prefs.str_ef_w = "[^ ]+\\^[^ ]+";
    const menuCommand::TypeTokenFilter refused = menuCommand::planTypeTokenFilter("\\w+ci\xC3\xB3n", prefs);
    EXPECT_NE(refused.refusal, "");
    EXPECT_EQ(refused.filter, "");
    EXPECT_EQ(menuCommand::planTypeTokenFilter("\\w", prefs).refusal, "");
    EXPECT_EQ(menuCommand::planTypeTokenFilter("\\w", prefs).filter, "[^ ]+\\\\^[^ ]+");
    prefs.str_ef_w = "[^ ]+";
    EXPECT_EQ(menuCommand::planTypeTokenFilter("\\w+ci\xC3\xB3n", prefs).refusal, "");

    // A class the corpus encoding cannot be written for is refused in the
    // same plan, with no filter beside it.
    prefs = defaultPrefs();
    prefs.str_pm_encoding = "utf8";
    const menuCommand::TypeTokenFilter unwritable = menuCommand::planTypeTokenFilter("caf[\\xE9\u00E8]", prefs);
    EXPECT_TRUE(unwritable.refusal.starts_with("The character class [\\xE9\u00E8] in the filter holds"))
        << unwritable.refusal;
    EXPECT_EQ(unwritable.filter, "");
}

// Under UTF8 a class of letters outside ASCII is written for the corpus
// when the run starts, in every field and command; only a class with a
// member that is no certain character is refused, with the field it stands
// in, as it is in no other encoding.
TEST(SearchCommand, AClassOutsideAsciiUnderUtf8RunsAndOnlyAnUncertainMemberIsRefused)
{
    const std::string head = "The character class ";
    const std::string unsure = " holds a property, a POSIX class or a letter outside ASCII beside a member that is "
                               "not certainly one character of the corpus encoding: write that member as an "
                               "alternative of its own, as in ";
    const struct {
        const char* text;
        std::string refusal; // with %F% for the field
    } cases[] = {
        {"caf[\u00E9\u00E8]", ""},
        {"caf[^\u00E9]", ""},
        {"\u00AB[^\u00BB]*", ""},
        {"(?i)[\u00E9\u00C9]l", ""},
        {"[\u00E0-\u00FC]+", ""},
        {"x[\\\u00E9]", ""},
        {"[\\W\u00E9]", ""},
        {"[^\\W\u00E9]", ""},
        {"caf(\u00E9|\u00E8) [a-z]", ""},
        {"caf[\\xE9\u00E8]", head + "[\\xE9\u00E8]%F%" + unsure + "(?:[\u00E8]|\\x{E9})."},
        {"[^\\xE9\u00E8]", head + "[^\\xE9\u00E8]%F%" + unsure + "(?!\\x{E9})[^\u00E8]."},
        // A code in braces is the character, which the class holds beside
        // the others.
        {"caf[\\x{e9}\u00E8]", ""},
        {"[\\N{U+E9}\u00E8]+", ""},
        {"[\\x{e0}-\u00FC]+", ""},
        {"[\\x{41}-\\x{e9}]+", ""},
        {"[\\x41-\u00E9]+", ""},
        {"[^\\N{U+41}-\\N{U+E9}]", ""},
        // A range from a byte beyond ASCII is no range of characters.
        {"[\\x41-\\xE9\u00E8]", head + "[\\x41-\\xE9\u00E8]%F% holds a range that does not run from one character "
                                      "of the corpus encoding to a later one: write its ends as characters, the lower "
                                      "first, or a hyphen that is no range as \\-."},
        // Refused for the byte beside it, it is named in its field as
        // typed, and the advice holds the character its code names.
        {"[\\x{e9}\\xE8]", head + "[\\x{e9}\\xE8]%F%" + unsure + "(?:[\u00E9]|\\x{E8})."},
        {"[\u00FC-\u00E0]", head + "[\u00FC-\u00E0]%F% holds a range that does not run from one character of the "
                                   "corpus encoding to a later one: write its ends as characters, the lower first, or "
                                   "a hyphen that is no range as \\-."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        class_wnd_main_prefs prefs = defaultPrefs();
        prefs.str_pm_encoding = "utf8";
        const auto in = [&](const std::string& field) {
            std::string refusal = c.refusal;
            if (const std::size_t at = refusal.find("%F%"); at != std::string::npos)
                refusal.replace(at, 3, field);
            return refusal;
        };
        prefs.bool_cb_useregex = true;
        const auto search = planSearch(prefs, c.text, "/corpus/");
        ASSERT_TRUE(search);
        EXPECT_EQ(search->refusal, in(" in the search text"));
        const auto sample = planSample(prefs, c.text, "/corpus/");
        ASSERT_TRUE(sample);
        EXPECT_EQ(sample->refusal, in(" in the search text"));
        EXPECT_EQ(menuCommand::planTypeTokenFilter(c.text, prefs).refusal, in(" in the filter"));
        // The same class in a filter.
        prefs.bool_cb_useregex = false;
        prefs.bool_cb_searchRegexPretext = true;
        prefs.str_ef_searchRegexPretext = c.text;
        const auto filtered = planSearch(prefs, "le", "/corpus/");
        ASSERT_TRUE(filtered);
        EXPECT_EQ(filtered->refusal, in(" in the pretext filter"));
        // One byte per letter in the other encodings: nothing to refuse,
        // but a range the wrong way round, which perl would refuse there.
        const bool reversed = c.text == std::string("[\u00FC-\u00E0]");
        prefs.bool_cb_useregex = true;
        prefs.bool_cb_searchRegexPretext = false;
        for (const char* code : {"macroman", "ansi"}) {
            prefs.str_pm_encoding = code;
            const auto other = planSearch(prefs, c.text, "/corpus/");
            ASSERT_TRUE(other);
            EXPECT_EQ(other->refusal, reversed ? in(" in the search text") : "") << code;
        }
    }
    // A class that came with the word class says so.
    class_wnd_main_prefs prefs = defaultPrefs();
    prefs.str_pm_encoding = "utf8";
    prefs.bool_cb_useregex = true;
    prefs.str_ef_w = "[a-z\\xE9\u00E8]+";
    EXPECT_EQ(planSearch(prefs, "\\w", "/corpus/")->refusal,
              head + "[a-z\\xE9\u00E8] of the word class in the Tag Preferences" + unsure
                  + "(?:[a-z\u00E8]|\\x{E9}).");
    // As typed there.
    prefs.str_ef_w = "[a-z\\x{e9}\\xE8]+";
    EXPECT_EQ(planSearch(prefs, "\\w", "/corpus/")->refusal,
              head + "[a-z\\x{e9}\\xE8] of the word class in the Tag Preferences" + unsure
                  + "(?:[a-z\u00E9]|\\x{E8}).");
}

TEST(SearchCommand, AWordTheWordClassCannotServeIsRefusedInTheFieldItStandsIn)
{
    class_wnd_main_prefs prefs = defaultPrefs();
    prefs.str_ef_w = "[^ ]+\\^[^ ]+"; // a word and its tag
    const std::string middle = " cannot be searched: \\w stands for the word class [^ ]+\\^[^ ]+ of the Tag "
                               "Preferences, which is not one character or class followed by \"+\", so ";
    const std::string counted = "no quantifier can count its characters. Write \\w alone for a whole word, or a class "
                                "of the characters you mean with your quantifier, as in ";

    const auto search = planSearch(prefs, "\\w+ci\xC3\xB3n", "/corpus/");
    ASSERT_TRUE(search);
    EXPECT_EQ(search->refusal, "\\w+ in the search text" + middle + counted + "[^ ]+ci\xC3\xB3n\\^[^ ]+.");

    // In a filter the refusal names the filter, and the search text, which
    // holds no "\w", is not blamed.
    prefs.bool_cb_searchRegexPosttext = true;
    prefs.str_ef_searchRegexPosttext = "de|\\w{2}";
    const auto filtered = planSample(prefs, "la", "/corpus/");
    ASSERT_TRUE(filtered);
    EXPECT_EQ(filtered->refusal, "\\w{2} in the posttext filter" + middle + counted + "de|[^ ]{2}\\^[^ ]+.");

    // A class with "\w": the class as written, with a class to write instead.
    prefs.bool_cb_searchRegexPosttext = false;
    const auto inClass = planSearch(prefs, "[\\w']+", "/corpus/");
    ASSERT_TRUE(inClass);
    EXPECT_EQ(inClass->refusal, "[\\w'] in the search text" + middle
                                    + "a class cannot hold its characters. Write a class of the characters you mean, "
                                      "as in [^ ]+\\^[^ ]+.");

    EXPECT_EQ(menuCommand::planTypeTokenFilter("[\\w-]+", prefs).refusal.substr(0, 21), "[\\w-] in the filter c");

    // Under a word class whose atom is a group, a quantified "\w" counts
    // it, and only a class with "\w" is refused, with alternatives.
    prefs.str_ef_w = "([a-z]|\xC3\xA1)+";
    const auto grouped = planSearch(prefs, "\\w+ci\xC3\xB3n [\\w']", "/corpus/");
    ASSERT_TRUE(grouped);
    EXPECT_EQ(grouped->refusal,
              "[\\w'] in the search text cannot be searched: \\w stands for the word class ([a-z]|\xC3\xA1)+ of the "
              "Tag Preferences, whose characters cannot stand in a class. Write them and the rest of the class "
              "as alternatives, as in \\w+ci\xC3\xB3n (?:([a-z]|\xC3\xA1)|[']).");
    prefs.str_pm_encoding = "utf8";
    const auto counts = planSearch(prefs, "\\w+ci\xC3\xB3n", "/corpus/");
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->searchPattern, "([a-z]|\xC3\xA1)+ci\xC3\xB3n");
    EXPECT_EQ(counts->refusal, "");
}

// Under auto parsing the commands rewrite the search text for tags as
// typed, then convert it for the corpus; the filters are never rewritten.
TEST(SearchCommand, UnderAutoParsingTheCommandsHandTheRunTheRewrittenPattern)
{
    class_wnd_main_prefs prefs = defaultPrefs();
    prefs.bool_cb_autoparse = true;
    const auto search = planSearch(prefs, "\\w+ci\xC3\xB3n \\w{2}|\\^nn", "/corpus/");
    ASSERT_TRUE(search);
    EXPECT_EQ(search->searchPattern, "[^ \\^]+ci\\x97n\\^[^ ]+ [^ \\^]{2}\\^[^ ]+|[^ \\^]+\\^nn");
    // A "\w" in a word that keeps its tag is the conversion's, as without it.
    EXPECT_EQ(planSample(prefs, "\\w+\\^NN \\^NN\\w", "/corpus/")->searchPattern, "[^ ]+\\^NN [^ \\^]+\\^NN[^ ]+");

    prefs.bool_cb_searchRegexPretext = true;
    prefs.str_ef_searchRegexPretext = "the|a";
    for (const auto& in : {planSearch(prefs, "said|told", "/corpus/"), planSample(prefs, "said|told", "/corpus/")}) {
        ASSERT_TRUE(in);
        EXPECT_EQ(in->searchPattern, "said\\^[^ ]+|told\\^[^ ]+");
        EXPECT_EQ(in->searchPatternPretext, "the|a");
    }

    // A literal search is escaped, then its words and tags rewritten.
    prefs.bool_cb_searchRegexPretext = false;
    prefs.bool_cb_useregex = false;
    EXPECT_EQ(planSearch(prefs, "the ^nn", "/corpus/")->searchPattern, "the\\^[^ ]+ [^ \\^]+\\^nn");
    EXPECT_EQ(planSearch(prefs, "a|b", "/corpus/")->searchPattern, "a\\|b\\^[^ ]+");

    prefs.bool_cb_autoparse = false;
    prefs.bool_cb_useregex = true;
    EXPECT_EQ(planSearch(prefs, "\\w+ci\xC3\xB3n \\w{2}", "/corpus/")->searchPattern, "[^ ]+ci\\x97n [^ ]{2}");
}

// A refusal judges the pattern that runs: under auto parsing a "\w" in a
// word without a tag counts the characters of the word whatever the word
// class, so a word class that could not serve it refuses nothing; a "\w"
// left for the conversion is still judged by the word class.
TEST(SearchCommand, UnderAutoParsingTheRefusalsJudgeTheRewrittenPattern)
{
    class_wnd_main_prefs prefs = defaultPrefs();
    prefs.str_ef_w = "[^ ]+\\^[^ ]+"; // a word and its tag
    EXPECT_NE(planSearch(prefs, "\\w+ing", "/corpus/")->refusal, "");
    EXPECT_NE(planSearch(prefs, "[\\w']+", "/corpus/")->refusal, "");

    prefs.bool_cb_autoparse = true;
    for (const char* typed : {"\\w+ing", "[\\w']+", "said|\\w{2}"}) {
        const auto search = planSearch(prefs, typed, "/corpus/");
        ASSERT_TRUE(search);
        EXPECT_EQ(search->refusal, "") << typed;
        EXPECT_EQ(planSample(prefs, typed, "/corpus/")->refusal, "") << typed;
    }
    const auto tagged = planSearch(prefs, "\\w+\\^NN", "/corpus/");
    ASSERT_TRUE(tagged);
    EXPECT_EQ(tagged->refusal.substr(0, 26), "\\w+ in the search text can");
}
