#include "typetoken/typetokenoutput.h"

#include <vector>

std::optional<TypeTokenFigures> parseTypeTokenLine(std::string_view output, std::string* why)
{
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t blank = output.find(' ', from);
        fields.push_back(output.substr(from, blank == std::string_view::npos ? std::string_view::npos : blank - from));
        if (blank == std::string_view::npos)
            break;
        from = blank + 1;
    }
    if (fields.size() < 3) {
        if (why) {
            *why = output.empty() ? "the script printed nothing"
                                  : "the script printed \"" + std::string(output.substr(0, 200)) + "\", not three figures";
        }
        return std::nullopt;
    }
    return TypeTokenFigures{std::string(fields[0]), std::string(fields[1]), std::string(fields[2])};
}
