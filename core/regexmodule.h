#pragma once

#include "core/textvalue.h"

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
std::string convertCharacters(std::string_view text, std::string_view wordClass, Encoding corpus);

// A search text to be found literally: 25 metacharacters get a backslash,
// then the escapes of convertCharacters for the characters outside ASCII.
std::string convertCharactersNoRegex(std::string_view text, Encoding corpus);

// The first character class of a regular expression that holds a byte
// above 0x7F, as written (e.g. "[éè]"), or empty when there is
// none. Under UTF-8 such a class matches one byte of a letter's two or
// more, never the letter, so the search would find nothing.
std::string firstClassOutsideAscii(std::string_view regex);

// The same class written as alternatives that match its letters under
// UTF-8: each character outside ASCII one alternative, the rest of the
// class (when there is any) one class in front: "[aé]" gives
// "([a]|é)".
std::string classAsAlternatives(std::string_view characterClass);

// Plain replace-all (no pattern), left to right, inserted text not searched
// again; follows casePolicy::kTextIgnoresCase.
std::string replaceAllText(std::string_view text, std::string_view what, std::string_view with);
// Plain text equality under the same rule.
bool textEquals(std::string_view a, std::string_view b);

} // namespace regexModule
