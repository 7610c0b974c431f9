// The rewrite that the UTF8 refusal of a character class offers: it must be
// a pattern that the scripts accept and that matches, in UTF-8 text read as
// bytes (as perl reads the corpus), exactly what the class means when the
// same text is read as characters.

#include "core/regexmodule.h"
#include "core/pcrematch.h"
#include "e2e/corpusencoding.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Form = regexModule::ClassRewrite::Form;
using e2e::utf8Of;
using pcreMatch::allMatches;
using pcreMatch::CodePtr;

CodePtr compileRewrite(const std::string& pattern, bool characters, std::string* error)
{
    return pcreMatch::compile(pattern, characters, error);
}

// The characters each class is tried on: every one below U+0300, the
// boundaries of UTF-8's lengths, signs, CJK and emoji, and each character
// the class names with its two neighbours.
std::vector<char32_t> trialCharacters(const std::string& characterClass)
{
    std::set<char32_t> set;
    for (char32_t c = 0; c < 0x300; ++c)
        set.insert(c);
    for (char32_t c : {0x7FF, 0x800, 0x801, 0xFFF, 0x1000, 0x2013, 0x201C, 0x20AC, 0x4E00, 0x4E01, 0x9FA5, 0x9FA6,
                       0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x1F64F, 0x1F650, 0x10FFFF})
        set.insert(c);
    for (std::size_t at = 0; at < characterClass.size();) {
        const auto lead = static_cast<unsigned char>(characterClass[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (std::size_t i = 1; i < length && at + i < characterClass.size(); ++i)
            c = (c << 6) | (static_cast<unsigned char>(characterClass[at + i]) & 0x3F);
        for (const char32_t near : {char32_t(c - 1), c, char32_t(c + 1)})
            if (near <= 0x10FFFF && (near < 0xD800 || near > 0xDFFF))
                set.insert(near);
        at += length;
    }
    return {set.begin(), set.end()};
}

// The class as it means (characters) against its rewrite as the scripts
// run it (bytes): one character at a time, then every match in a text
// that holds them all between ASCII letters and blanks.
void expectSameMatches(const std::string& characterClass, const std::string& rewrite)
{
    std::string error;
    const CodePtr meant = compileRewrite("\\A" + characterClass + "\\z", true, &error);
    ASSERT_TRUE(meant) << characterClass << ": " << error;
    const CodePtr asRun = compileRewrite("\\A" + rewrite + "\\z", false, &error);
    ASSERT_TRUE(asRun) << rewrite << ": " << error;
    std::string text;
    std::vector<char32_t> differ;
    for (char32_t c : trialCharacters(characterClass)) {
        const std::string one = utf8Of(c);
        if (!allMatches(meant.get(), one).empty() != !allMatches(asRun.get(), one).empty())
            differ.push_back(c);
        text += "ca" + one + (c % 3 == 0 ? " " : "");
    }
    EXPECT_TRUE(differ.empty()) << characterClass << " and " << rewrite << " differ first at U+" << std::hex
                                << static_cast<unsigned>(differ.empty() ? 0 : differ.front()) << " and at "
                                << std::dec << differ.size() << " characters in all";

    const CodePtr meantAnywhere = compileRewrite("a" + characterClass + "+", true, nullptr);
    const CodePtr asRunAnywhere = compileRewrite("a" + rewrite + "+", false, nullptr);
    ASSERT_TRUE(meantAnywhere && asRunAnywhere) << characterClass;
    EXPECT_EQ(allMatches(meantAnywhere.get(), text), allMatches(asRunAnywhere.get(), text))
        << characterClass << " and " << rewrite;
}

TEST(ClassRewrite, EveryRewriteIsAValidPatternThatMatchesWhatTheClassMeans)
{
    struct Row {
        const char* characterClass;
        Form form;
        const char* pattern; // nullptr: checked by its matches alone
    } rows[] = {
        // Classes that list their letters, as the refusal has always shown them.
        {"[\u00E9\u00E8]", Form::Alternatives, "(\u00E9|\u00E8)"},
        {"[a-z\u00E9]", Form::Alternatives, "([a-z]|\u00E9)"},
        {"[]\u00E9]", Form::Alternatives, "([]]|\u00E9)"},
        {"[\\]\u00E9]", Form::Alternatives, "([\\]]|\u00E9)"},
        {"[[:alpha:]\u00E9]", Form::Alternatives, "([[:alpha:]]|\u00E9)"},
        {"[\u00E9\u00E8\u00E9]", Form::Alternatives, "(\u00E9|\u00E8)"},
        {"[\u20AC$\U0001F600]", Form::Alternatives, "([$]|\u20AC|\U0001F600)"},
        // A backslash before a letter outside ASCII takes nothing from it.
        {"[\\\u00E9]", Form::Alternatives, "(\u00E9)"},
        {"[\\\\\u00E9]", Form::Alternatives, "([\\\\]|\u00E9)"},
        {"[x\\\u00E9y]", Form::Alternatives, "([xy]|\u00E9)"},
        // What stays in the class must mean there what it meant beside the letters.
        {"[\u00E9^]", Form::Alternatives, nullptr},
        {"[\u00E9-]", Form::Alternatives, nullptr},
        {"[-\u00E9]", Form::Alternatives, nullptr},
        {"[a\u00E9-]", Form::Alternatives, nullptr},
        {"[[\u00E9:]", Form::Alternatives, nullptr},
        {"[\\n\\t\\x41\\d\\s\u00E9]", Form::Alternatives, nullptr},
        {"[ \u00E9]", Form::Alternatives, nullptr},
        {"[\\x4\u00E9a]", Form::Alternatives, "([\\x04a]|\u00E9)"},
        // Ranges are the letters between their ends, not the ends and a hyphen.
        {"[\u00E0-\u00FC]", Form::Alternatives, nullptr},
        {"[a-c\u00E0-\u00E4x]", Form::Alternatives, "([a-cx]|\u00E0|\u00E1|\u00E2|\u00E3|\u00E4)"},
        {"[\u00E0-\u00E2\u00E1]", Form::Alternatives, "(\u00E0|\u00E1|\u00E2)"},
        {"[a-\u00E9]", Form::ByteSequences, "([a-\\x7F]|\\xC2[\\x80-\\xBF]|\\xC3[\\x80-\\xA9])"},
        {"[\u00C0-\u00FF]", Form::ByteSequences, "(\\xC3[\\x80-\\xBF])"},
        {"[\u0100-\u017F]", Form::ByteSequences, nullptr},
        {"[\u00FF-\u0100]", Form::Alternatives, nullptr},
        {"[\u00A0-\u07FF\u0800-\u0FFF]", Form::ByteSequences, nullptr},
        {"[\u4E00-\u9FA5]", Form::ByteSequences, nullptr},
        {"[\U0001F600-\U0001F64F]", Form::ByteSequences, nullptr},
        {"[\u0080-\U0010FFFF]", Form::ByteSequences, nullptr},
        {"[\u00E9a-z\u4E00-\u9FA5]", Form::ByteSequences, nullptr},
        // A negated class is one character that is none of its members.
        {"[^\u00E9]", Form::LookAhead, "([\\x00-\\x7F]|(?!\u00E9)[\\xC0-\\xFF][\\x80-\\xBF]*+)"},
        {"[^a \u00E9\u00E8]", Form::LookAhead, "([^a \\x80-\\xFF]|(?!\u00E9|\u00E8)[\\xC0-\\xFF][\\x80-\\xBF]*+)"},
        {"[^]\u00E9]", Form::LookAhead, nullptr},
        {"[^-\u00E9]", Form::LookAhead, nullptr},
        {"[^\u00E9^]", Form::LookAhead, nullptr},
        {"[^\u00E0-\u00FC]", Form::LookAhead, nullptr},
        {"[^a-z\u00C0-\u00FF]", Form::LookAhead, nullptr},
        {"[^\u4E00-\u9FA5 ]", Form::LookAhead, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.characterClass);
        const regexModule::ClassRewrite rewrite = regexModule::rewriteClassForUtf8(row.characterClass);
        EXPECT_EQ(rewrite.form, row.form);
        EXPECT_EQ(rewrite.negated, row.characterClass[1] == '^');
        if (row.pattern) {
            EXPECT_EQ(rewrite.pattern, row.pattern);
        }
        expectSameMatches(row.characterClass, rewrite.pattern);
    }
}

TEST(ClassRewrite, AMemberWhoseMeaningOutsideAsciiIsUncertainGetsNoPattern)
{
    // Negated shorthands hold every character outside ASCII; "\xE9" is the
    // byte E9 to perl but é to a reader; "\p" and "\h" hold characters
    // outside ASCII of their own; a range whose ends are reversed is no class.
    for (const char* characterClass :
         {"[\\W\u00E9]", "[\\S\u00E9]", "[\\D\u00E9]", "[\\p{L}\u00E9]", "[\\h\u00E9]", "[\\xE9\u00E8]",
          "[\\x{e9}\u00E8]", "[[:^alpha:]\u00E9]", "[\u00E9-a]", "[\u00FC-\u00E0]", "[\\d-\u00E9]", "[^\\W\u00E9]",
          "[^\\p{Lu}\u00E9]", "[\\0\u00E9]", "[\\N{U+E9}\u00E8]", "[\u00E9\xFF]"}) {
        SCOPED_TRACE(characterClass);
        const regexModule::ClassRewrite rewrite = regexModule::rewriteClassForUtf8(characterClass);
        EXPECT_EQ(rewrite.form, Form::None);
        EXPECT_EQ(rewrite.negated, characterClass[1] == '^');
        EXPECT_EQ(rewrite.pattern, "");
    }
}

} // namespace
