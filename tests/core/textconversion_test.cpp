#include "core/prefs.h"
#include "core/regexmodule.h"
#include "core/textvalue.h"
#include "recordinghost.h"

#include <gtest/gtest.h>

namespace {

TEST(Encodings, CodesChooseTheirEncoding)
{
    EXPECT_EQ(encodingFromCode("macroman"), Encoding::MacRoman);
    EXPECT_EQ(encodingFromCode("utf8"), Encoding::Utf8);
    for (const char* other : {"ansi", "", "MacRoman", "latin1"})
        EXPECT_EQ(encodingFromCode(other), Encoding::WindowsAnsi) << other;
}

TEST(Encodings, ConvertBetweenTheThree)
{
    struct Row {
        std::string bytes;
        Encoding from;
        std::string utf8;
    };
    const Row rows[] = {
        {"caf\x8E", Encoding::MacRoman, "caf\u00E9"},
        {"\x96", Encoding::MacRoman, "\u00F1"},
        {"caf\xE9", Encoding::WindowsAnsi, "caf\u00E9"},
        {"\x80", Encoding::WindowsAnsi, "\u20AC"},
        {"caf\u00E9", Encoding::Utf8, "caf\u00E9"},
        {"", Encoding::MacRoman, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(convertEncoding(row.bytes, row.from, Encoding::Utf8), row.utf8);
        EXPECT_EQ(convertEncoding(row.utf8, Encoding::Utf8, row.from), row.bytes);
    }
}

TEST(Encodings, UtfEightBytesReadAsMacRomanShowTwoCharacters)
{
    // The two bytes of é in UTF-8 are two Mac OS Roman characters.
    const TextValue text("\xC3\xA9", Encoding::MacRoman);
    EXPECT_EQ(text.toUtf8(), "\u221A\u00A9");
    EXPECT_EQ(text.defined(Encoding::Utf8).toUtf8(), "\u00E9");
}

TEST(Encodings, InvalidBytesDoNotConvert)
{
    EXPECT_FALSE(convertEncoding("\xC3", Encoding::Utf8, Encoding::Utf8));
    EXPECT_FALSE(convertEncoding("\xFF\xFE", Encoding::Utf8, Encoding::MacRoman));
    EXPECT_FALSE(convertEncoding("\x81", Encoding::WindowsAnsi, Encoding::Utf8)); // unassigned in 1252
    EXPECT_FALSE(convertEncoding("\u4E2D", Encoding::Utf8, Encoding::MacRoman));   // no Mac OS Roman form
}

TEST(Encodings, CharacterCountFollowsTheEncoding)
{
    EXPECT_EQ(characterCount("a\u00F1o", Encoding::Utf8), 3u);
    EXPECT_EQ(characterCount("a\x96o", Encoding::MacRoman), 3u);
    EXPECT_EQ(characterCount("", Encoding::Utf8), 0u);
}

TEST(Prefs, DefaultsOfANewLaunch)
{
    const class_wnd_main_prefs p = defaultPrefs();
    EXPECT_FALSE(p.bool_cb_promptfordbfile);
    EXPECT_TRUE(p.bool_cb_useregex);
    EXPECT_FALSE(p.bool_cb_searchRegexPretext);
    EXPECT_FALSE(p.bool_cb_searchRegexPosttext);
    EXPECT_EQ(p.str_ef_contextlength, "10");
    EXPECT_EQ(p.str_ef_searchRegexPretext, "");
    EXPECT_EQ(p.str_ef_searchRegexPosttext, "");
    EXPECT_FALSE(p.bool_cb_randomsample);
    EXPECT_FALSE(p.bool_cb_kwiksnotags);
    EXPECT_EQ(p.str_ef_randomsample, "10");
    EXPECT_EQ(p.str_ef_randomitemsperfile, "2");
    EXPECT_FALSE(p.bool_cb_autoparse);
    EXPECT_EQ(p.str_ef_tagfield_separator, "\\^");
    EXPECT_EQ(p.str_ef_w, "[^ ]+");
    EXPECT_EQ(p.str_ef_header_line_prefix, ">>");
    EXPECT_EQ(p.str_pm_encoding, "macroman");
}

TEST(Prefs, ANewRecordHoldsFalseAndEmptyTextsUntilItGetsItsDefaults)
{
    const class_wnd_main_prefs p;
    for (bool flag : {p.bool_cb_promptfordbfile, p.bool_cb_useregex, p.bool_cb_searchRegexPretext,
                      p.bool_cb_searchRegexPosttext, p.bool_cb_randomsample, p.bool_cb_kwiksnotags,
                      p.bool_cb_autoparse})
        EXPECT_FALSE(flag);
    for (const std::string* text : {&p.str_ef_contextlength, &p.str_ef_searchRegexPretext,
                                    &p.str_ef_searchRegexPosttext, &p.str_ef_randomsample,
                                    &p.str_ef_randomitemsperfile, &p.str_ef_tagfield_separator, &p.str_ef_w,
                                    &p.str_ef_header_line_prefix, &p.str_pm_encoding})
        EXPECT_TRUE(text->empty());
}

TEST(Prefs, AutoParseKeepsTheFalseOfANewRecord)
{
    class_wnd_main_prefs p;
    p.bool_cb_autoparse = true;
    assignDefaults(p);
    EXPECT_TRUE(p.bool_cb_autoparse);
    EXPECT_FALSE(defaultPrefs().bool_cb_autoparse);
}

TEST(Prefs, LeadingNumber)
{
    const std::pair<const char*, double> rows[] = {
        {"10", 10}, {"  -1", -1}, {"2abc", 2}, {"abc", 0}, {"", 0}, {"+3.5e2x", 350}, {".5", 0.5}, {"-", 0}, {"1e", 1},
    };
    for (const auto& [text, value] : rows)
        EXPECT_DOUBLE_EQ(leadingNumber(text), value) << text;
}

TEST(SearchTextConversion, RegularExpressionTable)
{
    const std::pair<const char*, const char*> rows[] = {
        {"\\w\\^NN", "[^ ]+\\^NN"},
        {"\\w+", "[^ ]++"},
        {"\\W", "\\W"}, // plain replacement tells cases apart
        {"a\u00F1o", "a\\x96o"},
        {"\u00C6r\u00F8", "\\xAEr\u00F8"},
        {"e\u0301", "e\u0301"}, // combining accent: not in the table
        {"\u222B \u0178 \u0153", "\\xBA \\xD9 \\xCF"},
        {"10", "10"},
        {"", ""},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(regexModule::convertCharacters(in, "[^ ]+"), out) << in;
}

TEST(SearchTextConversion, WordClassComesFromTheCaller)
{
    EXPECT_EQ(regexModule::convertCharacters("\\w\\^V", "[a-z]+"), "[a-z]+\\^V");
}

TEST(SearchTextConversion, LiteralTable)
{
    const std::pair<const char*, const char*> rows[] = {
        {"a.b (c)", "a\\.b \\(c\\)"},
        {"50%+", "50\\%\\+"},
        {"caf\u00E9", "caf\\x8E"},
        {"\\w", "\\\\w"},
        {"\\^_-:!?.()[]{}@*/&#%+=|~$", "\\\\\\^\\_\\-\\:\\!\\?\\.\\(\\)\\[\\]\\{\\}\\@\\*\\/\\&\\#\\%\\+\\=\\|\\~\\$"},
        {"it's \"so\", `x`; <y>", "it's \"so\", `x`; <y>"},
        {"", ""},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(regexModule::convertCharactersNoRegex(in), out) << in;
}

TEST(RegexSubstitute, ReplacesEveryMatch)
{
    RecordingHost host;
    struct Row {
        const char* pattern;
        const char* replacement;
        const char* source;
        const char* result;
    };
    const Row rows[] = {
        {" +", " ", "a   b  c", "a b c"},
        {"^>*", "", ">>title:", "title:"},
        {"(\\w+)\\^\\w+", " \\1", "the^AT dog^NN", " the  dog"},
        {"(a)(b)", "$2$1", "abab", "baba"},
        {"\\r+", "\\r", "a\r\r\rb", "a\rb"},
        {"x*", "-", "abc", "-a-b-c-"},
        {"nothing", "y", "unchanged", "unchanged"},
        {"(.*)", "$1", "same", "same"},
        {"TITLE", "t", "Title: x", "t: x"}, // the program's expressions ignore case
        {"\\x8E", "e", "caf\x8E", "cafe"},  // bytes, not characters
    };
    for (const Row& row : rows)
        EXPECT_EQ(regexModule::regexSubstitute(row.pattern, row.replacement, row.source, host), row.result)
            << row.pattern;
    EXPECT_TRUE(host.boxes.empty());
}

TEST(RegexSubstitute, InvalidPatternShowsOneBoxAndYieldsEmptyText)
{
    RecordingHost host;
    EXPECT_EQ(regexModule::regexSubstitute("(", "x", "source", host), "");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_FALSE(host.boxes[0].empty());
    EXPECT_TRUE(host.lines.empty());
}

TEST(PlainText, ReplaceAllDoesNotSearchInsertedText)
{
    EXPECT_EQ(regexModule::replaceAllText("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(regexModule::replaceAllText("abc", "", "x"), "abc");
    EXPECT_TRUE(regexModule::textEquals("words", "words"));
    EXPECT_FALSE(regexModule::textEquals("Words", "words"));
}

} // namespace
