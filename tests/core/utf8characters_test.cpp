// A pattern for a UTF-8 corpus, which the scripts match as bytes: every atom
// that stands for one character must match one whole character, wherever
// the scripts put the pattern (between blanks, between word boundaries,
// from a blank to the end), exactly as the pattern matches when the text is
// read as characters; and a byte that begins no character is one character
// of its own.
#include "core/pcrematch.h"
#include "core/pattern/regexmodule.h"
#include "core/pattern/utf8characters.h"
#include "core/pattern/utf8forms.h"
#include "e2e/corpusencoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pcreMatch::allMatches;
using pcreMatch::compile;
using regexModule::wholeUtf8Characters;

// Texts of Latin, CJK, Hindi and Korean words, signs, emoji, combining
// marks and quotes that open and close items.
const std::vector<std::string> kTexts = {
    "ni\u00F1o a\u00F1os \u00E9l s\u00ED \u4E2D\u56FD \u6211\u4EEC \u7684 x",
    "\u00ABHola\u00BB \u00A1qu\u00E9! \u00FCber \U0001F600 ok -- ID \u00B7 caf\u00E9s",
    "e\u0301 \u0928\u092E\u0938\u094D\u0924\u0947 \uD55C\uAD6D\uC5B4 \u20AC5 a\u2014b x",
    "the man saw the dog and the big dog^nn ran",
    "la^DA canci\u00F3n^NCFS de^SP la^DA naci\u00F3n^NCFS educaci\u00F3n\u00BB y",
    "\u00E9l s\u00ED \u4E2D\u56FD \u6211\u4EEC casa a\u00F1o x's d\u00EDas \u00F1s \\w QwE Q-E a+ a.\u00E9 (x)",
};

// The pattern as the scripts place it: between blanks (the search script,
// whose text has a blank at each end), between word boundaries (the
// context-filter scripts: none falls inside a character), and from a blank
// to the end (the pretext filter).
const char* const kPlaces[] = {" (?:%) ", "\\b(?:%)\\b", " (?:%)$"};

std::string placed(const char* place, const std::string& pattern)
{
    std::string out = place;
    return out.replace(out.find('%'), 1, pattern);
}

TEST(Utf8Characters, EveryAtomOfOneCharacterMatchesAWholeCharacter)
{
    const char* const patterns[] = {
        "ni.o", "ni..o", "[^ ]{2}", "[^ ]{2,4}", "\\S{2}", "\\S{1,3}\\^[^ ]+", ".", "...", "\\N{2}", "\\W", "\\W\\w",
        "\\D{3}", "[^a-z ]", "[^a-z ]+", "[^ ]+", "[^ ]+.", "[^ ]+?.", "[^ ]*\\S", ".+o", ".*?s", "\\S+", "\\S+\\W",
        "[^ ]+ci\u00F3n", "[^ ]{2}ci\u00F3n[^ ]", "\u00F1+o", "a\u00F1{1,2}os", "(?:[^ ]+|x).", "(.)\\1", "[^ ]+[.,!]",
        "[^ ]+(?:s|o)", "[^ ]+(?:s|\\S)", "(?:[^ ]+)+", "[^]x ]", "[^\\^ ]+\\^[^ ]+", "[^ \\^]{2}\\^[^ ]+",
        "de|[^ ]{2}", "x|\\S\\S", "(?i)[^ ]{3}", "[^\\s]{2}",
        // A run before what may be skipped: what comes after that counts too.
        "\\S+'?[^ ]{2}", "[^ ]+s?.", "[^ ]+s*.", "[^ ]+s{0,2}.", "[^ ]+'?s?\\S", "[^ ]*?[a-z]?.", "\\S+(?:s|x?).",
        "[^ ]+(ci\u00F3n|s)", "\\S+(?:'s)?", "\\S+(?:'s)?.", "[^ ]+(?:|s).", "[^ ]+(?:s|.)", "[^ ]+(?i:S)",
        "[^ ]+(?=s).", "[^ ]+(?<n>s|a)?[^ ]", "[^ ]+(?:(?:s))*.", "[^ ]+(?i)s", "[^ ]+(?#x)(?i).",
        "[^ ]+\\B.", "[^ ]+?\\b.", "[^ ]+(*atomic:s|a).",
        // Open counts, which must not be a repeated group, before
        // anything, lazy and possessive.
        "[^ ]{2,}", "[^ ]{2,}.", "[^ ]{1,}?.", "\\S{2,}+", ".{0,}s", "[^ ]+.{2,}", "\\D{2,}\\S",
        // Negated sets inside a class.
        "[\\S]", "[\\S]{2}", "[\\D]{2,3}", "[\\Sx]+.", "[,\\D]{2}", "[[:^space:]]{2}", "[[:^digit:]a]+[\\S]",
        "[\\S\\d]",
    };
    for (const char* pattern : patterns) {
        const std::string rewritten = wholeUtf8Characters(pattern);
        for (const char* place : kPlaces) {
            std::string error;
            const auto meant = compile(placed(place, pattern), true, &error);
            ASSERT_TRUE(meant) << pattern << ": " << error;
            const auto asRun = compile(placed(place, rewritten), false, &error);
            ASSERT_TRUE(asRun) << rewritten << ": " << error;
            for (const std::string& text : kTexts) {
                const std::string padded = " " + text + " ";
                EXPECT_EQ(allMatches(asRun.get(), padded), allMatches(meant.get(), padded))
                    << pattern << " placed as " << place << " in " << text << "\nrewritten " << rewritten;
            }
        }
    }
}

TEST(Utf8Characters, WhatCannotChangeStaysAsItIs)
{
    // Runs before what begins a character, letters, classes within ASCII,
    // a look-behind without atoms of one character, and one of no letter
    // beyond ASCII whose characters could come to more bytes than perl
    // reads behind.
    for (const char* pattern :
         {"[^ ]+\\^nn", "[^ ]+", "the [^ ]+ man", "[^ ]+ci\u00F3n", ".*man", "\\S+\\^at", "caf\u00E9", "[a-z]+",
          "\\w\\d\\s", "(\\S+) \\1", "[^ ]+|x", "(?<=the )x", "(?<=a\\^[^ ]{1,240} )x", "[^\\S]", "[^\\x80-\\xFF]",
          "\\\\S", "\\.", "[.]", "\\x{2E}", "[^ ]+'?s", "[^ ]*x+y", "[^ ]+(ci\u00F3n|s)", "\\S+(?:'s)?$",
          "[^ ]+(?:(?i)s|a)+", "\\S+\\b", "[^ ]*\\b", "[^ ]+(?>\u00E9)", "[^ ]+(*atomic:\u00E9)",
          "[^ ]{1,}\\^nn", "[^ ]{0,}x", "\\S{ 1 , }+\\^nn", ""})
        EXPECT_EQ(wholeUtf8Characters(pattern), pattern) << pattern;
}

TEST(Utf8Characters, ABytePartOfNoCharacterIsOneCharacter)
{
    // Latin-1 letters, a lone continuation byte, a lead byte without its
    // continuation, an overlong form, a surrogate and a form beyond U+10FFFF.
    const struct {
        std::string pattern;
        std::string text;
        std::vector<std::string> found;
    } rows[] = {
        {"ni.o", " ni\xF1o ni\xC3\xB1o ", {"ni\xF1o", "ni\xC3\xB1o"}},
        {"caf.", " caf\xE9 caf\xC3\xA9 caf\xC3 ", {"caf\xE9", "caf\xC3\xA9", "caf\xC3"}},
        {"a..b", " a\xC3\xB1\x80" "b a\xC0\xAF" "b a\xED\xA0\x80" "b ", {"a\xC3\xB1\x80" "b", "a\xC0\xAF" "b"}},
        {"a...b", " a\xED\xA0\x80" "b a\xF4\x90\x80" "b ", {"a\xED\xA0\x80" "b", "a\xF4\x90\x80" "b"}},
        {"[^ ]{2}", " \xE9\xE8 \xE9 \xC3\xA9\xE8 ", {"\xE9\xE8", "\xC3\xA9\xE8"}},
        {"\\S\\S\\S\\S", " \xF4\x90\x80\x80 \xF0\x9F\x98\x80 ", {"\xF4\x90\x80\x80"}},
        // A run that stops only between characters stops before each of
        // these bytes, and never inside a character.
        {"[^ ]+.", " a\x80 \xC3 \xE0\xA0\x80 \xC3\xA9\xE8 \xE0\x80\x80 \xED\xA0\x80 ",
         {"a\x80", "\xC3\xA9\xE8", "\xE0\x80\x80", "\xED\xA0\x80"}},
        {"[^ ]{2,}\\S", " a\x80 \xC3\xA9\xE8 \xE0\x80\x80 \xF0\x9F\x98\x80\x80 ", {"\xE0\x80\x80"}},
        {"\\S+'?.", " \xF0\x9F\x98\x80 \xF0\x9F\x98 x\x80' \xC3\xA9' ", {"\xF0\x9F\x98", "x\x80'", "\xC3\xA9'"}},
    };
    for (const auto& row : rows) {
        const auto asRun = compile("(?<= )(?:" + wholeUtf8Characters(row.pattern) + ")(?= )", false, nullptr);
        ASSERT_TRUE(asRun) << row.pattern;
        std::vector<std::string> found;
        for (const auto& [from, to] : allMatches(asRun.get(), row.text))
            found.push_back(row.text.substr(from, to - from));
        EXPECT_EQ(found, row.found) << row.pattern;
    }
}

// The program reads a character from the same lead and continuation ranges
// that its patterns match one with: over every sequence of one lead byte
// and up to three more, the written form of one character matches exactly
// the bytes the reader takes for one, and the reader takes back each code
// point as the writer writes it.
TEST(Utf8Characters, TheWrittenCharacterIsTheCharacterTheProgramReads)
{
    const auto form = compile("\\A(?:" + utf8Forms::character() + ")", false, nullptr);
    ASSERT_TRUE(form);
    const unsigned char samples[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                                     0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    std::size_t characters = 0;
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        for (const unsigned char second : samples) {
            for (const unsigned char third : samples) {
                for (const unsigned char fourth : {0x00, 0x80, 0xBF, 0xC2}) {
                    const std::string bytes = {static_cast<char>(lead), static_cast<char>(second),
                                               static_cast<char>(third), static_cast<char>(fourth)};
                    const auto read = utf8Forms::characterAt(bytes, 0);
                    const auto matched = allMatches(form.get(), bytes);
                    const std::size_t length = matched.empty() ? 0 : matched.front().second;
                    ASSERT_EQ(read ? read->length : 0, length) << std::hex << lead << " " << +second << " " << +third;
                    characters += read ? 1 : 0;
                }
            }
        }
    }
    EXPECT_GT(characters, 0u);
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        std::string bytes;
        utf8Forms::append(bytes, code);
        const auto read = utf8Forms::characterAt(bytes, 0);
        if (code < 0x80) {
            ASSERT_EQ(bytes.size(), 1u);
            ASSERT_FALSE(read);
            continue;
        }
        ASSERT_TRUE(read && read->code == code && read->length == bytes.size()) << std::hex << static_cast<unsigned>(code);
    }
}

} // namespace

