#pragma once

#include <string>
#include <string_view>

namespace whiteSpace {

// What the C locale's isspace counts as white space.
inline constexpr std::string_view kBlanks = " \t\r\n\v\f";

// text without the blanks at either end; empty when it is blanks alone.
inline std::string_view trimmedView(std::string_view text, std::string_view blanks = kBlanks)
{
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

inline std::string trimmed(std::string_view text, std::string_view blanks = kBlanks)
{
    return std::string(trimmedView(text, blanks));
}

} // namespace whiteSpace
