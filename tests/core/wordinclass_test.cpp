// "\w" where perl reads it: in a class ("[\w']", "[^\w-]") it stands for the
// characters of one word character, and a "\w" that the word class cannot
// serve is told with a pattern to write instead, one that the commands
// never refuse in turn.
#include "core/pattern/regexmodule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(WordInClass, TheClassTakesTheCharactersOfOneWordCharacter)
{
    const struct {
        const char* text;
        const char* wordClass;
        const char* regex;
    } rows[] = {
        // The default class leaves out the blank alone: a class with "\w"
        // and more characters leaves out the blank, unless it holds it.
        {"[\\w']+", "[^ ]+", "[^ ]+"},
        {"[\\w-]+", "[^ ]+", "[^ ]+"},
        {"[\\w]", "[^ ]+", "[^ ]"},
        {"[\\w ]", "[^ ]+", "(?s:.)"},
        {"[^\\w]", "[^ ]+", "[ ]"},
        {"[^\\w']", "[^ ]+", "[ ]"},
        {"[^\\w ]", "[^ ]+", "(?!)"},
        {"[\\w\\s]", "[^ ]+", "(?s:.)"},
        {"[\\w\\d]", "[^ \\t]+", "[^\\x09 ]"},
        // Classes that say which characters they hold are spliced in.
        {"[\\w']+", "[a-z]+", "['a-z]+"},
        {"[^\\w']+", "[a-z]+", "[^'a-z]+"},
        {"[\\w-]", "[a-z]+", "[\\-a-z]"},
        // A hyphen after "\w" is one more member, as perl reads it.
        {"[\\w-']", "[a-z]+", "[\\-'a-z]"},
        {"[\\w-.]+", "[^ ]+", "[^ ]+"},
        {"[^\\w-.]", "[a-z]+", "[^\\-.a-z]"},
        {"[\\w]", "[]a]+", "[\\]a]"},
        {"[\\w']", "\\S+", "['\\S]"},
        {"[\\w']", "\\S", "['\\S]"},
        {"[\\w']", "[[:alpha:]]+", "['[:alpha:]]"},
        {"[\\w.]", ".+", "[^\\x0A]"},
        {"[\\w\u00E9]", "[a-z]+", "[\\x8Ea-z]"},
        // Elsewhere "\w" is read as before.
        {"\\w+'\\w+", "[^ ]+", "[^ ]+'[^ ]+"},
        {"[a\\\\w]", "[^ ]+", "[a\\\\w]"}, // an escaped backslash and a w
    };
    for (const auto& row : rows)
        EXPECT_EQ(regexModule::convertCharacters(row.text, row.wordClass, Encoding::MacRoman), row.regex)
            << row.text << " with " << row.wordClass;
}

TEST(WordInClass, WhatTheWordClassCannotServeIsToldWithAPatternThatFinds)
{
    const struct {
        const char* regex;
        const char* wordClass;
        const char* written;
        bool inClass;
        const char* advice;
        const char* separator = "\\^";
    } rows[] = {
        // A word and its tag: the characters of the word take the
        // quantifier, and the tag follows the word.
        {"\\w+ci\u00F3n", "[^ ]+\\^[^ ]+", "\\w+", false, "[^ ]+ci\u00F3n\\^[^ ]+"},
        {"el \\w{2,5} de", "[^ ]+\\^[^ ]+", "\\w{2,5}", false, "el [^ ]{2,5}\\^[^ ]+ de"},
        {"el \\w{2,5} de", "[^ ]{1,}\\^[^ ]+", "\\w{2,5}", false, "el [^ ]{2,5}\\^[^ ]+ de"},
        {"(\\w+)ci\u00F3n", "[^ ]+\\^[^ ]+", "\\w+", false, "([^ ]+)ci\u00F3n\\^[^ ]+"},
        {"[\\w']+", "[^ ]+\\^[^ ]+", "[\\w']", true, "[^ ]+\\^[^ ]+"},
        {"[\\w']+", "[a-z]+/[A-Z]+", "[\\w']", true, "['a-z]+/[A-Z]+"},
        // A class without a word and its tag offers no pattern.
        {"\\w+", "(\\S+)", "\\w+", false, ""},
        // A group cannot stand in a class: the atom and the class's other
        // characters become alternatives.
        {"[\\w']+", "([a-z]|\u00E1)+", "[\\w']", true, "(?:([a-z]|\u00E1)|['])+"},
        {"[^\\w'] \\w", "([a-z]|\u00E1)+", "[^\\w']", true, "(?!([a-z]|\u00E1))[^'] \\w"},
        {"[\\w]", "(?:\\S)+", "[\\w]", true, "(?:\\S)"},
        // Where the user wrote the tag, the item ends where he ended it: the
        // rest of the word class is not added after it.
        {"\\w+\\^nn", "[a-z]+s", "\\w+", false, "[a-z]+\\^nn"},
        {"\\w+\\^nn", "[^ ]+\\^[^ ]+", "\\w+", false, "[^ ]+\\^nn"},
        {"the \\w+\\^nn", "[^ ]+\\^[^ ]+", "\\w+", false, "the [^ ]+\\^nn"},
        {"\\w+ \\w+\\^nn", "[^ ]+\\^[^ ]+", "\\w+", false, "[^ ]+\\^[^ ]+ [^ ]+\\^nn"},
        {"\\w+\\^n\\w+", "[^ ]+\\^[^ ]+", "\\w+", false, "[^ ]+\\^n[^ ]+"},
        {"\\w+\\^(nn|nns)", "[^ ]+\\^[^ ]+", "\\w+", false, "[^ ]+\\^(nn|nns)"},
        {"\\w+(?:\\^nn|\\^nns)", "[^ ]+\\^[^ ]+", "\\w+", false, "[^ ]+(?:\\^nn|\\^nns)"},
        {"[\\w']+\\^nn", "[^ ]+\\^[^ ]+", "[\\w']", true, "[^ ]+\\^nn"},
        {"\\w+/NN", "[^ ]+/[^ ]+", "\\w+", false, "[^ ]+/NN", "/"},
        {"\\w+\\/NN", "[^ ]+/[^ ]+", "\\w+", false, "[^ ]+\\/NN", "/"},
        // A caret that is no separator leaves the rest where it was.
        {"\\w+\\^nn", "[^ ]+/[^ ]+", "\\w+", false, "[^ ]+\\^nn/[^ ]+", "/"},
    };
    for (const auto& row : rows) {
        const std::optional<regexModule::UnreadableWord> found =
            regexModule::firstUnreadableWord(row.regex, row.wordClass, row.separator);
        ASSERT_TRUE(found) << row.regex << " with " << row.wordClass;
        EXPECT_EQ(found->written, row.written) << row.regex;
        EXPECT_EQ(found->inClass, row.inClass) << row.regex;
        EXPECT_EQ(found->advice, row.advice) << row.regex << " with " << row.wordClass;
        // Typed back, the advice is refused no more.
        if (!found->advice.empty()) {
            EXPECT_FALSE(regexModule::firstUnreadableWord(found->advice, row.wordClass, row.separator))
                << found->advice;
        }
    }
}

TEST(WordInClass, AWordClassThatServesEveryWordIsNoRefusal)
{
    for (const char* regex : {"\\w+ci\u00F3n", "[\\w']+", "[^\\w-]", "\\w", "\\\\w+", "(?#[\\w)"})
        EXPECT_FALSE(regexModule::firstUnreadableWord(regex, "[^ ]+", "\\^")) << regex;
    EXPECT_FALSE(regexModule::firstUnreadableWord("\\w \\w", "[^ ]+\\^[^ ]+", "\\^"));
    EXPECT_FALSE(regexModule::firstUnreadableWord("\\w+", "([a-z]|\u00E1)+", "\\^"));
    // "{1,}" serves as "+" does.
    for (const char* regex : {"\\w{2}ci\u00F3n", "[\\w']+"})
        EXPECT_FALSE(regexModule::firstUnreadableWord(regex, "[^ ]{1,}", "\\^")) << regex;
    // Quoted, a "\w" is a backslash and a w, in a class or not.
    for (const char* regex : {"\\Q\\w+\\E", "\\Q[\\w']\\E+"})
        EXPECT_FALSE(regexModule::firstUnreadableWord(regex, "[^ ]+\\^[^ ]+", "\\^")) << regex;
}

} // namespace
