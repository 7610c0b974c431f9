#pragma once

#include "core/textvalue.h"

#include <string>
#include <string_view>

class Host;

namespace regexModule {

// Replaces every match of pattern in source. An invalid pattern, or a limit
// of the engine met on this source, shows one message box with the engine's
// error text and yields the empty text.
std::string regexSubstitute(std::string_view pattern, std::string_view replacement, std::string_view source, Host& host);

// A search text or filter that is a regular expression, made ready for the
// scripts, which match the corpus bytes: "\w" becomes wordClass (the
// settings' str_ef_w), then the 57 accented letters become "\xHH" escapes
// of their bytes in the corpus encoding (the settings' str_pm_encoding):
// Mac OS Roman or Windows-1252 codes; under UTF-8 they stay as they are.
std::string convertCharacters(std::string_view text, std::string_view wordClass, Encoding corpus);

// A search text to be found literally: 25 metacharacters get a backslash,
// then the accented-letter escapes of convertCharacters.
std::string convertCharactersNoRegex(std::string_view text, Encoding corpus);

// Plain replace-all (no pattern), left to right, inserted text not searched
// again; follows casePolicy::kTextIgnoresCase.
std::string replaceAllText(std::string_view text, std::string_view what, std::string_view with);
// Plain text equality under the same rule.
bool textEquals(std::string_view a, std::string_view b);

} // namespace regexModule
