#include "common/cutdecoding.h"
#include "core/prefs.h"
#include "core/regex.h"
#include "core/pattern/regexmodule.h"
#include "core/textvalue.h"
#include "recordinghost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Encodings, CodesChooseTheirEncoding)
{
    EXPECT_EQ(encodingFromCode("macroman"), Encoding::MacRoman);
    EXPECT_EQ(encodingFromCode("utf8"), Encoding::Utf8);
    for (const char* other : {"ansi", "", "MacRoman", "latin1"})
        EXPECT_EQ(encodingFromCode(other), Encoding::WindowsAnsi) << other;
}

TEST(Encodings, EveryEncodingBecomesUtf8AndABadByteOneReplacementCharacter)
{
    const std::string r = "\xEF\xBF\xBD";
    struct Row {
        std::string bytes;
        Encoding from;
        std::string utf8;
    };
    const Row rows[] = {
        {"caf\x8E", Encoding::MacRoman, "caf\u00E9"},
        {"\x96", Encoding::MacRoman, "\u00F1"},
        {"\xC3\xA9", Encoding::MacRoman, "\u221A\u00A9"}, // UTF-8 bytes read as Mac OS Roman
        {"caf\xE9", Encoding::WindowsAnsi, "caf\u00E9"},
        {"\x80", Encoding::WindowsAnsi, "\u20AC"},
        {"a\x81" "b\x8D\x8F\x90\x9D" "c", Encoding::WindowsAnsi, "a" + r + "b" + r + r + r + r + "c"},
        {"caf\u00E9", Encoding::Utf8, "caf\u00E9"},
        {"caf\u00E9", Encoding::None, "caf\u00E9"},
        {"bad \xFF byte", Encoding::Utf8, "bad " + r + " byte"},
        {"caf\xE9 x", Encoding::Utf8, "caf" + r + " x"},
        {"cut \xC3", Encoding::Utf8, "cut " + r},
        {"\xE2\x82", Encoding::Utf8, r + r},
        {"\xC0\xAF", Encoding::Utf8, r + r},         // overlong "/"
        {"\xED\xA0\x80", Encoding::Utf8, r + r + r}, // a surrogate
        // Past U+10FFFF and the old five- and six-byte forms, which glibc's
        // iconv lets through: one U+FFFD per byte all the same.
        {"\xF4\x90\x80\x80", Encoding::Utf8, r + r + r + r},
        {"a\xF4\xBF\xBF\xBF" "b", Encoding::Utf8, "a" + r + r + r + r + "b"},
        {"\xF5\x80\x80\x80", Encoding::Utf8, r + r + r + r},
        {"\xF7\xBF\xBF\xBF", Encoding::Utf8, r + r + r + r},
        {"\xF8\x88\x80\x80\x80", Encoding::Utf8, r + r + r + r + r},
        {"\xFC\x84\x80\x80\x80\x80 x", Encoding::Utf8, r + r + r + r + r + r + " x"},
        {"\xF0\x8F\xBF\xBF", Encoding::Utf8, r + r + r + r},     // overlong
        {"\xF4\x8F\xBF\xBF", Encoding::Utf8, "\xF4\x8F\xBF\xBF"}, // U+10FFFF itself
        {"\xF4\x90\x80\x80", Encoding::None, r + r + r + r},
        {std::string("a\0b", 3), Encoding::Utf8, std::string("a\0b", 3)},
        {"", Encoding::MacRoman, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(toUtf8(row.bytes, row.from), row.utf8) << row.bytes;
        EXPECT_EQ(TextValue(row.bytes, row.from).toUtf8(), row.utf8) << row.bytes;
    }
}

TEST(Encodings, PiecesConvertLikeTheWholeText)
{
    // A file read block by block: every cut, also one inside a character,
    // gives the same text as converting it whole.
    const std::string text =
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xFF\xC3 \xF4\x90\x80\x80 \xF8\x88\x80\x80\x80 \xF4\x8F\xBF\xBF end\xC3";
    const std::string whole = toUtf8(text, Encoding::Utf8);
    for (std::size_t cut = 0; cut <= text.size(); ++cut)
        EXPECT_EQ(testSupport::decodedInTwoPieces(text, cut, Encoding::Utf8), whole) << "cut at " << cut;
    // Bad bytes right before a character, the character cut anywhere, and
    // the same bytes in three pieces and one byte at a time.
    const std::string bad = "\xFF\xBF\xF8\xFF\xF0\x9F\x98\x80\xFF\xFF\xE2\x82\xAC" + text + "\x80\x80\x80\xF0\x9F\x98";
    const std::string badWhole = toUtf8(bad, Encoding::Utf8);
    EXPECT_EQ(badWhole.substr(0, 25), "\uFFFD\uFFFD\uFFFD\uFFFD\U0001F600\uFFFD\uFFFD\u20AC");
    for (std::size_t first = 0; first <= bad.size(); ++first)
        for (std::size_t second = first; second <= bad.size(); ++second) {
            Utf8Decoder decoder(Encoding::Utf8);
            std::string out;
            decoder.append(std::string_view(bad).substr(0, first), out);
            decoder.append(std::string_view(bad).substr(first, second - first), out);
            decoder.append(std::string_view(bad).substr(second), out);
            decoder.finish(out);
            ASSERT_EQ(out, badWhole) << "cut at " << first << " and " << second;
        }
    Utf8Decoder bytes(Encoding::Utf8);
    std::string byByte;
    for (char c : bad)
        bytes.append(std::string_view(&c, 1), byByte);
    bytes.finish(byByte);
    EXPECT_EQ(byByte, badWhole);
    Utf8Decoder roman(Encoding::MacRoman);
    std::string out;
    roman.append("caf", out);
    roman.append("\x8E", out);
    roman.finish(out);
    EXPECT_EQ(out, "caf\u00E9");
}

TEST(Encodings, NamesKeepTheirUtf8OrAreReadInTheCorpusEncoding)
{
    EXPECT_EQ(nameToUtf8("na\xC3\xAFve.txt", Encoding::WindowsAnsi), "na\u00EFve.txt");
    EXPECT_EQ(nameToUtf8("caf\xE9.txt", Encoding::WindowsAnsi), "caf\u00E9.txt");
    EXPECT_EQ(nameToUtf8("caf\x8E.txt", Encoding::MacRoman), "caf\u00E9.txt");
    EXPECT_EQ(nameToUtf8("caf\xE9.txt", Encoding::Utf8), "caf\uFFFD.txt");
    EXPECT_TRUE(isUtf8("plain"));
    EXPECT_TRUE(isUtf8("\xC3\xA9"));
    EXPECT_FALSE(isUtf8("\xC3"));
    EXPECT_FALSE(isUtf8("\xE9t\xE9"));
}

TEST(Encodings, Utf8IsToldFromEveryOtherByteSequence)
{
    // The ASCII runs put a bad byte before, at and after an eight-byte step.
    const struct {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"", true},
        {"abcdefgh", true},
        {"abcdefghijklmnop\xC3\xA9", true},
        {"abcdefg\xC3\xA9z", true},                 // a character across the step
        {"\xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF", true}, // three and four bytes
        {"\xF4\x8F\xBF\xBF", true},                 // U+10FFFF
        {"abcdefgh\x8E", false},
        {"abcdefg\x8E", false},
        {"caf\xE9 y m\xE1s", false},
        {"\xC3\xA9\xC3", false},                    // cut short
        {"\xE2\x82", false},
        {"\xC0\xAF", false},                        // overlong forms
        {"\xC1\xBF", false},
        {"\xE0\x9F\xBF", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xED\xA0\x80", false},                    // a surrogate
        {"\xF4\x90\x80\x80", false},                // past U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xF7\xBF\xBF\xBF", false},
        {"\xF8\x88\x80\x80\x80", false},           // five and six bytes
        {"\xFC\x84\x80\x80\x80\x80", false},
        {"\xFE", false},
        {"\xE2\x28\xA1", false},                    // a continuation byte missing
        {"\xBF", false},                            // one standing alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(isUtf8(c.bytes), c.utf8) << testing::PrintToString(c.bytes);
}

TEST(Encodings, ReadingAndCheckingUtf8FollowOneRule)
{
    // Text is kept as it is when read under UTF-8 exactly when the check
    // calls it UTF-8, and what reading gives always passes the check: every
    // pair of bytes, and every lead byte from C0 up with every second byte
    // before two continuation bytes.
    std::vector<std::string> disagree;
    const auto agree = [&](const std::string& bytes) {
        const std::string read = toUtf8(bytes, Encoding::Utf8);
        if ((read == bytes) != isUtf8(bytes) || !isUtf8(read))
            disagree.push_back(bytes);
    };
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            agree({static_cast<char>(a), static_cast<char>(b)});
    for (int lead = 0xC0; lead < 256; ++lead)
        for (int second = 0; second < 256; ++second)
            agree({static_cast<char>(lead), static_cast<char>(second), '\x80', '\xBF'});
    disagree.resize(std::min<std::size_t>(disagree.size(), 10));
    EXPECT_TRUE(disagree.empty()) << "first of them: " << testing::PrintToString(disagree);
}

TEST(Encodings, ThreadsReadUtf8AtOnce)
{
    // A run's worker and the window read text at the same time.
    const std::string text = "CAF\xC3\x89 \xFF\xF4\x90\x80\x80 \xE2\x82\xAC x";
    const std::string read = "CAF\u00C9 \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD \u20AC x";
    const std::string lower = "caf\u00E9 \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD \u20AC x";
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < wrong.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                if (toUtf8(text, Encoding::Utf8) != read || lowercaseUtf8(text) != lower || isUtf8(text))
                    ++wrong[t];
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(Encodings, StoredTextKeepsItsUtf8AndReadsOlderBytesInTheirEncoding)
{
    const struct {
        std::string bytes;
        Encoding older;
        std::string utf8;
    } cases[] = {
        {"caf\xC3\xA9", Encoding::MacRoman, "caf\u00E9"},
        {"caf\xC3\xA9", Encoding::WindowsAnsi, "caf\u00E9"},
        {"caf\x8E ni\x96os", Encoding::MacRoman, "caf\u00E9 ni\u00F1os"},
        {"caf\xE9 ni\xF1os", Encoding::WindowsAnsi, "caf\u00E9 ni\u00F1os"},
        // One byte that is not UTF-8 makes the whole text older text.
        {"\xC3\xA9 \x8E", Encoding::MacRoman, "\u221A\u00A9 \u00E9"},
        {"caf\xE9", Encoding::Utf8, "caf\uFFFD"},
        {"plain", Encoding::MacRoman, "plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storedTextUtf8(c.bytes, c.older), c.utf8) << testing::PrintToString(c.bytes);
        std::string scratch;
        EXPECT_EQ(storedTextUtf8(c.bytes, c.older, scratch), c.utf8) << testing::PrintToString(c.bytes);
    }
    // Text that is UTF-8 already is not copied.
    const std::string kept = "ni\xC3\xB1os";
    std::string scratch;
    EXPECT_EQ(storedTextUtf8(kept, Encoding::MacRoman, scratch).data(), kept.data());
}

TEST(Encodings, LowercaseCoversAccentedCapitals)
{
    EXPECT_EQ(lowercaseUtf8("\u00C9MILE \u00DCBER \u0411"), "\u00E9mile \u00FCber \u0431");
    EXPECT_EQ(lowercaseUtf8("ABC xyz"), "abc xyz");
    EXPECT_EQ(lowercaseUtf8("A\xFF" "B"), "a\uFFFD" "b");
    EXPECT_EQ(lowercaseUtf8("A\xF4\x90\x80\x80" "B"), "a\uFFFD\uFFFD\uFFFD\uFFFD" "b");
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
        {"\\w+", "[^ ]+"}, // a quantifier counts characters of a word
        {"\\W", "\\W"}, // plain replacement tells cases apart
        {"a\u00F1o", "a\\x96o"},
        {"\u00C6r\u00F8", "\\xAEr\\xBF"},
        {"e\u0301", "e(?!)"}, // a combining accent has no Mac OS Roman byte: no text holds it
        {"\u222B \u0178 \u0153", "\\xBA \\xD9 \\xCF"},
        {"10", "10"},
        {"", ""},
        // Quoted text is the characters it holds, to the "\E" or the end;
        // a backslash in it quotes the next character with it, and a "\E"
        // that ends nothing is no character.
        {"\\Q\\w\\E", "\\\\w"},
        {"\\Qa.b (c)\\E+", "a\\.b \\(c\\)+"},
        {"\\Qcaf\u00E9?", "caf\\x8E\\?"},
        {"\\Q\\\\E.\\E\\w", "\\\\\\\\E\\.[^ ]+"},
        {"x\\Ey\\Q\\E+", "xy+"},
        {"\\\\Q[\\Q]\\E", "\\\\Q[\\Q]"},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(regexModule::convertCharacters(in, "[^ ]+", Encoding::MacRoman), out) << in;
}

TEST(SearchTextConversion, WordClassComesFromTheCaller)
{
    EXPECT_EQ(regexModule::convertCharacters("\\w\\^V", "[a-z]+", Encoding::MacRoman), "[a-z]+\\^V");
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
        EXPECT_EQ(regexModule::convertCharactersNoRegex(in, Encoding::MacRoman), out) << in;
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

// A value of the length the program stores (a context of many thousand
// words) is matched as perl matches it, however deep the pattern recurses.
TEST(RegexSubstitute, LongValuesAreRewrittenAsPerlRewritesThem)
{
    RecordingHost host;
    for (const std::size_t length : {1000u, 10000u, 100000u}) {
        std::string value;
        for (std::size_t i = 0; i < length; ++i)
            value += i % 2 ? 'a' : 'b';
        EXPECT_EQ(regexModule::regexSubstitute("(a|b)*x", "[$1]", value + "x!", host), "[a]!") << length;
        EXPECT_EQ(regexModule::regexSubstitute("(a|b)*x", "[$1]", value, host), value) << length;
    }
    EXPECT_TRUE(host.boxes.empty());
}

// A pattern that backtracks without end is no "no match": the box names the
// engine's limit and the caller gets the empty text, as for an invalid one.
TEST(RegexSubstitute, ALimitMetShowsOneBoxNamingItAndYieldsEmptyText)
{
    std::string source(40, 'a');
    source += 'b';
    RecordingHost host;
    EXPECT_EQ(regexModule::regexSubstitute("(a+)+$", "x", source, host), "");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].find("match limit"), std::string::npos) << host.boxes[0];
    EXPECT_TRUE(host.lines.empty());

    const Regex regex = std::move(std::get<Regex>(Regex::compile("(a+)+$")));
    EXPECT_THROW(regex.search(source), RegexLimit);
    EXPECT_THROW(regex.replaceAll(source, "x"), RegexLimit);
    try {
        regex.matches(source);
        ADD_FAILURE() << "no limit met";
    } catch (const RegexLimit& limit) {
        EXPECT_NE(std::string(limit.what()).find("match limit"), std::string::npos) << limit.what();
    }
}

TEST(PlainText, ReplaceAllDoesNotSearchInsertedText)
{
    EXPECT_EQ(regexModule::replaceAllText("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(regexModule::replaceAllText("abc", "", "x"), "abc");
    EXPECT_TRUE(regexModule::textEquals("words", "words"));
    EXPECT_FALSE(regexModule::textEquals("Words", "words"));
}

} // namespace
