#pragma once

#include <string_view>
#include <vector>

namespace textSplit {

// The pieces of text between separators, empty ones included: n separators
// give n + 1 pieces, and an empty text gives one empty piece. The pieces
// point into text.
inline std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(from));
            return pieces;
        }
        pieces.push_back(text.substr(from, at - from));
        from = at + 1;
    }
}

} // namespace textSplit
