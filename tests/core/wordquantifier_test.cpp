// "\w" with a quantifier of its own ("\w+ción", "\w{2,5}"): the word class
// stands for a whole word, so it cannot simply take the user's quantifier
// ("[^ ]+" and "+" make "[^ ]++", which never gives a character back to
// "ción"). A class that is one atom followed by "+" lends the quantifier its
// atom; any other class has none, and the commands refuse such a search.
#include "core/casepolicy.h"
#include "core/pattern/regexmodule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Under case-blind plain replacement "\W" counts as "\w" too.
std::string caseBlind(const char* ifBlind, const char* ifNot)
{
    return casePolicy::kTextIgnoresCase ? ifBlind : ifNot;
}

TEST(WordQuantifier, AQuantifiedWordTakesTheAtomOfTheWordClass)
{
    const struct {
        std::string text;
        const char* wordClass;
        std::string regex;
    } rows[] = {
        {"\\w+ci\u00F3n", "[^ ]+", "[^ ]+ci\\x97n"},
        {"\\w*", "[^ ]+", "[^ ]*"},
        {"\\w?s", "[^ ]+", "[^ ]?s"},
        {"\\w{2}", "[^ ]+", "[^ ]{2}"},
        {"\\w{2,}", "[^ ]+", "[^ ]{2,}"},
        {"\\w{2,5}", "[^ ]+", "[^ ]{2,5}"},
        {"\\w{,5}", "[^ ]+", "[^ ]{,5}"},       // perl reads a missing lower bound as 0
        {"\\w{ 2 , 5 }", "[^ ]+", "[^ ]{ 2 , 5 }"}, // and blanks within the braces
        {"\\w+?", "[^ ]+", "[^ ]+?"},
        {"\\w++", "[^ ]+", "[^ ]++"},
        {"\\w*?x", "[^ ]+", "[^ ]*?x"},
        {"\\w{2,5}+", "[^ ]+", "[^ ]{2,5}+"},
        {"\u00C4\\w*", "[^ ]+", "\\x80[^ ]*"},
        {"(\\w+)\\^\\w+", "[^ ]+", "([^ ]+)\\^[^ ]+"},
        {"\\w+\\w+", "[^ ]+", "[^ ]+[^ ]+"},
        {"\\\\\\w+", "[^ ]+", "\\\\[^ ]+"}, // an escaped backslash, then "\w+"
        {"\\Q\\w+\\E", "[^ ]+", "\\\\w\\+"}, // quoted: a backslash, a w and a plus
        {"\\w+ci\u00F3n", "\\S+", "\\S+ci\\x97n"},
        {"\\w{3}", "[a-z\u00E9]+", "[a-z\\x8E]{3}"}, // the atom's accents are escaped as the text's
        {"\\w+", "[]a]+", "[]a]+"},
        {"\\w*", ".+", ".*"},
        {"\\w{2}", "\\x{E9}+", "\\x8E{2}"}, // a code in braces is its character
        {"\\w{2}", "\\pL+", "\\pL{2}"},
        {"\\w{2}", "[^ ]{1,}", "[^ ]{2}"},
        // A class that is one atom already takes the quantifier as it stands.
        {"\\w+ci\u00F3n", "\\S", "\\S+ci\\x97n"},
        {"\\w{2}", "[a-z]", "[a-z]{2}"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(regexModule::convertCharacters(row.text, row.wordClass, Encoding::MacRoman), row.regex)
            << row.text << " with " << row.wordClass;
}

TEST(WordQuantifier, WhatIsNoQuantifiedWordKeepsThePlainReplacement)
{
    const struct {
        std::string text;
        std::string regex;
    } rows[] = {
        {"\\w", "[^ ]+"},
        {"the \\w of", "the [^ ]+ of"},
        {"\\w\\^NN", "[^ ]+\\^NN"},
        {"\\w{x}", "[^ ]+{x}"}, // braces that are no count are literal
        {"\\w{,}", "[^ ]+{,}"},
        {"\\w{}", "[^ ]+{}"},
        {"\\\\w+", "\\\\w+"},         // a backslash, then the letter w
        {"(?#\\w+)x", "(?#\\w+)x"},   // a comment
        {"\\W+", caseBlind("[^ ]+", "\\W+")},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(regexModule::convertCharacters(row.text, "[^ ]+", Encoding::MacRoman), row.regex) << row.text;
}

TEST(WordQuantifier, AWordClassLendsAnAtomOnlyWhenItIsOneOrOneWithPlus)
{
    const struct {
        const char* wordClass;
        std::optional<std::string> atom;
    } rows[] = {
        {"[^ ]+", "[^ ]"},
        {"\\S+", "\\S"},
        {"[a-z\u00E9]+", "[a-z\u00E9]"},
        {"[^]]+", "[^]]"},
        {"[[:alpha:]]+", "[[:alpha:]]"},
        {"[\\]x]+", "[\\]x]"},
        {".+", "."},
        {"a+", "a"},
        {"\\.+", "\\."},
        {"\\x41+", "\\x41"},
        {"\\x{E9}+", "\\x{E9}"},
        {"\\p{L}+", "\\p{L}"},
        {"\\PL+", "\\PL"},
        {"\\S", "\\S"},
        {"[a-z]", "[a-z]"},
        {"[^ ]+\\^[^ ]+", std::nullopt}, // a word and its tag
        {"[^ ]*", std::nullopt},
        {"[^ ]+?", std::nullopt},
        {"[^ ]++", std::nullopt},
        // "{1,}" is "+" by another name; other counts are not.
        {"[^ ]{1,}", "[^ ]"},
        {"\\S{1, }", "\\S"},
        {"[^ ]{1,}?", std::nullopt},
        {"[^ ]{1,}+", std::nullopt},
        {"[^ ]{2,}", std::nullopt},
        {"[^ ]{1,9}", std::nullopt},
        {"(\\S+)", std::nullopt},
        {"(?:[a-z]|')+", "(?:[a-z]|')"}, // a group with "+" counts as a class does
        {"([a-z]|\u00E1)+", "([a-z]|\u00E1)"},
        {"\\S+\\b", std::nullopt},
        {"\\b", std::nullopt},
        {"\\Qab\\E", std::nullopt},
        {"\u00E9+", std::nullopt}, // two bytes under UTF8
        {"a|b", std::nullopt},
        {"[^ ", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(regexModule::wordClassAtom(row.wordClass), row.atom) << row.wordClass;
}

TEST(WordQuantifier, AWordClassWithoutAnAtomKeepsThePlainReplacement)
{
    // The commands refuse such a search before it runs; the conversion
    // itself changes nothing.
    EXPECT_EQ(regexModule::convertCharacters("\\w+", "[^ ]+\\^[^ ]+", Encoding::MacRoman), "[^ ]+\\^[^ ]++");
    EXPECT_EQ(regexModule::convertCharacters("\\w{2}", "(\\S+)", Encoding::MacRoman), "(\\S+){2}");
}

} // namespace
