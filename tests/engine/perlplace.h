#pragma once

// The place that ends perl's message for an error: " at FILE line N." (and
// a line end, where the message has one).

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace testSupport {

struct PerlPlace {
    std::string file;
    std::size_t line = 0;
};

inline std::optional<PerlPlace> perlPlace(std::string_view message)
{
    while (!message.empty() && message.back() == '\n')
        message.remove_suffix(1);
    if (!message.ends_with('.'))
        return std::nullopt;
    message.remove_suffix(1);
    const std::size_t at = message.rfind(" at ");
    const std::size_t line = message.rfind(" line ");
    if (at == std::string_view::npos || line == std::string_view::npos || line < at + 5)
        return std::nullopt;
    const std::string_view file = message.substr(at + 4, line - at - 4);
    const std::string_view number = message.substr(line + 6);
    if (number.empty() || file.find(' ') != std::string_view::npos)
        return std::nullopt;
    PerlPlace place{std::string(file), 0};
    for (char c : number) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        place.line = place.line * 10 + static_cast<std::size_t>(c - '0');
    }
    return place;
}

} // namespace testSupport
