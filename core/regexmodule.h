#pragma once

#include "core/textvalue.h"

#include <optional>
#include <string>
#include <string_view>

class Host;

namespace regexModule {

// Replaces every match of pattern in source. An invalid pattern, or a limit
// met on this source (the engine's, or the time the whole replace may take,
// Regex::replaceAll), shows one message box that names it and yields the
// empty text; so does a replace stopped because the program is ending.
std::string regexSubstitute(std::string_view pattern, std::string_view replacement, std::string_view source, Host& host);

// A search text or filter that is a regular expression, made ready for the
// scripts, which match the corpus bytes: "\w" becomes wordClass (the
// settings' str_ef_w), then every character outside ASCII that the corpus
// encoding (the settings' str_pm_encoding) can hold becomes the "\xHH"
// escape of its byte there: Mac OS Roman or Windows-1252 codes; the rest,
// and every character under UTF-8, stay as they are.
// A "\w" with a quantifier of its own ("\w+", "\w{2,5}?") would quantify
// the whole word class; it takes the class's atom instead (wordClassAtom),
// and keeps the plain replacement where the class has none.
std::string convertCharacters(std::string_view text, std::string_view wordClass, Encoding corpus);

// The "\w" step of convertCharacters alone, for filters that keep their
// characters outside ASCII as they are.
std::string replaceWordClass(std::string_view text, std::string_view wordClass);

// The first "\w" of a regular expression that carries a quantifier of its
// own, as written with it ("\w+", "\w{2,5}?"), or empty when there is
// none. A "\\w" (an escaped backslash, then w), a "\w" in a character
// class and one in a comment are no "\w" here.
std::string firstQuantifiedWord(std::string_view regex);

// What a quantified "\w" becomes: the word class itself when it is one
// atom (a character, an escape such as "\S", a class), that atom when the
// class is one atom followed by "+" ("[^ ]+" gives "[^ ]", so "\w+ción"
// finds the words that end in "ción"); nullopt for any other class, whose
// whole words a quantifier cannot count.
std::optional<std::string> wordClassAtom(std::string_view wordClass);

// A search text to be found literally: 25 metacharacters get a backslash,
// then the escapes of convertCharacters for the characters outside ASCII.
std::string convertCharactersNoRegex(std::string_view text, Encoding corpus);

// The first character class of a regular expression that holds a byte
// above 0x7F, as written (e.g. "[éè]"), or empty when there is
// none. Under UTF-8 such a class matches one byte of a letter's two or
// more, never the letter, so the search would find nothing.
std::string firstClassOutsideAscii(std::string_view regex);

// A class that firstClassOutsideAscii found, written so that a UTF-8
// corpus read as bytes matches what the class means: one character of
// those it holds, or, when negated, one character of those it does not.
struct ClassRewrite {
    enum class Form {
        Alternatives,  // "[aé]" gives "([a]|é)": each letter outside ASCII
                       // an alternative, the rest one class in front
        ByteSequences, // as Alternatives, but too many letters to list, so
                       // their UTF-8 bytes: "[À-ÿ]" gives "(\xC3[\x80-\xBF])"
        LookAhead,     // "[^é]" gives a look-ahead that rules out "é",
                       // then any one character
        None,          // a member whose meaning outside ASCII is not
                       // certain here ("\W", "\p{L}", "\xE9"): no pattern
    };
    Form form = Form::None;
    bool negated = false;
    std::string pattern; // empty when form is None
};
ClassRewrite rewriteClassForUtf8(std::string_view characterClass);

// Plain replace-all (no pattern), left to right, inserted text not searched
// again; follows casePolicy::kTextIgnoresCase.
std::string replaceAllText(std::string_view text, std::string_view what, std::string_view with);
// Plain text equality under the same rule.
bool textEquals(std::string_view a, std::string_view b);

} // namespace regexModule
