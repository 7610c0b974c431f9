#pragma once

#include "core/textvalue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Host;
struct PatternPiece;

namespace regexModule {

// Replaces every match of pattern in source. An invalid pattern, or a limit
// met on this source (the engine's, or the time the whole replace may take,
// Regex::replaceAll), shows one message box that names it and yields the
// empty text; so does a replace stopped because the program is ending.
std::string regexSubstitute(std::string_view pattern, std::string_view replacement, std::string_view source, Host& host);

// A search text or filter that is a regular expression, made ready for the
// scripts, which match the corpus bytes: "\w" becomes wordClass (the
// settings' str_ef_w); a code point beyond ASCII in braces ("\x{e9}",
// "\N{U+E9}"), alone or in a class, becomes the character itself, which
// under UTF-8 stays as it is. In a one-byte corpus encoding (the settings'
// str_pm_encoding) every character outside ASCII that it can hold becomes
// the "\xHH" escape of its byte there, Mac OS Roman or Windows-1252 codes,
// and a range that reaches beyond ASCII the bytes of the characters between
// its ends; a character it cannot hold cannot occur in the corpus: alone it
// is "(?!)", in a class no member, and a class left with none matches
// nothing ("(?!)") or, negated, any character. A byte written "\xE9" stays
// that byte in every encoding.
// "\w" is read where perl reads it: not in "\\w" (a backslash, then w) nor
// in a comment. In a class ("[\w']") it stands for the characters of one
// word character, spliced in as members, or, where the word character is a
// negated class, written as the one class that means the same ("[\w']"
// under "[^ ]+" gives "[^ ]"); a class whose word characters cannot be
// written so stays as it is, and the commands refuse it (firstUnreadableWord).
std::string convertCharacters(std::string_view text, std::string_view wordClass, Encoding corpus);

// The same conversion, with each class it wrote beside the class as typed:
// in the pattern, or, for a class of the word class that a "\w" stands
// for, in the word class. A class with "\w" is written with the word
// class's characters, as a class of the pattern. In the order written.
struct WrittenClass {
    std::string written;
    std::string typed;
    bool ofWordClass = false;
};
struct ConvertedPattern {
    std::string text;
    std::vector<WrittenClass> classes;
};
ConvertedPattern convertedPattern(std::string_view text, std::string_view wordClass, Encoding corpus);

// The "\w" step of convertCharacters alone, for filters that keep their
// characters outside ASCII as they are. Both write quoted text out as the
// characters it quotes, each that is no letter, digit or blank behind a
// backslash: a "\w" quoted is a backslash and a w.
std::string replaceWordClass(std::string_view text, std::string_view wordClass);

// What a quantified "\w" becomes: the word class itself when it is one
// atom (a character, an escape such as "\S", a class), that atom when the
// class is one atom (a group among them) followed by "+" or its like
// "{1,}" ("[^ ]+" gives "[^ ]", so "\w+ción" finds the words that end in
// "ción"); nullopt for any other class, whose whole words a quantifier
// cannot count.
std::optional<std::string> wordClassAtom(std::string_view wordClass);

// Whether a piece of regex is a "\w" as perl reads it (not the w of "\\w",
// nor one in a class or a comment), and whether it is a class that holds
// one; the tag rewrite gives such a "\w" a meaning of its own.
bool isWordEscape(std::string_view regex, const PatternPiece& piece);
bool classHoldsWord(std::string_view regex, const PatternPiece& piece);

// A class holding "\w", written with the characters of one character of
// wordClass in its place, as convertCharacters writes it ("[\w']" under
// "[^ ]+" gives "[^ ]"); nullopt where they cannot stand in a class.
std::optional<std::string> classWithWordClass(const PatternPiece& classPiece, std::string_view wordClass);

// The first "\w" that the word class cannot serve where it stands: one with
// a quantifier of its own under a class without an atom, or one in a class
// whose word characters cannot stand in a class. written is that "\w" with
// its quantifier, or the whole class; advice is a pattern to write instead
// that finds what the user meant on the corpus the word class describes,
// with no "\w" left to refuse, or empty where none can be offered.
// separator is the tag separator of the settings: where the user wrote it
// himself, he wrote where the item ends.
struct UnreadableWord {
    std::string written;
    bool inClass = false;
    std::string advice;
};
std::optional<UnreadableWord> firstUnreadableWord(std::string_view regex, std::string_view wordClass,
                                                  std::string_view separator);

// A search text to be found literally: 25 metacharacters get a backslash,
// then the escapes of convertCharacters for the characters outside ASCII.
std::string convertCharactersNoRegex(std::string_view text, Encoding corpus);

// Plain replace-all (no pattern), left to right, inserted text not searched
// again; follows casePolicy::kTextIgnoresCase.
std::string replaceAllText(std::string_view text, std::string_view what, std::string_view with);
// Plain text equality under the same rule.
bool textEquals(std::string_view a, std::string_view b);

// Whether the pieces of a pattern from at on (before to) spell the tag
// separator (the settings' str_ef_tagfield_separator, read as
// separatorPieces): the same characters, each written as itself or behind
// a backslash ("/" and "\/" alike), or else the same text.
bool separatorAt(std::string_view pattern, const std::vector<PatternPiece>& pieces, std::size_t at, std::size_t to,
                 std::string_view separator, const std::vector<PatternPiece>& separatorPieces);

} // namespace regexModule
