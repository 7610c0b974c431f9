#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What a list cell shows of its value. Laying out and measuring a text of
// 200,000 letters keeps the window's thread busy for seconds at every paint
// and every column fit, and no column is ever that wide; so a cell shows the
// start of a long value, with "…" after it. The whole value stays in the
// database, in the list's own reading of its cells, in the KWIC blocks and
// in the exports.
namespace cellText {

// Wider than any screen shows in one column, in any script.
inline constexpr std::size_t kShownCharacters = 2000;

// The first `characters` characters of the UTF-8 text followed by "…",
// or the text itself when it has no more characters than that. A
// character is never cut.
std::string shown(std::string_view utf8, std::size_t characters = kShownCharacters);

} // namespace cellText
