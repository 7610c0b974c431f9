#include "settings/snippets.h"

namespace {

std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

} // namespace

std::vector<Snippet> parseSnippets(std::string_view text)
{
    std::vector<Snippet> rows;
    if (text.empty())
        return rows;
    for (std::string_view line : splitAt(text, '\n')) {
        const std::vector<std::string_view> fields = splitAt(line, '\t');
        Snippet row;
        row.label = std::string(fields[0]);
        if (fields.size() > 1)
            row.pattern = std::string(fields[1]);
        rows.push_back(std::move(row));
    }
    return rows;
}
