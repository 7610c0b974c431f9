/*
 * Turns the type/token script's printed line into its three figures, or into nullopt with a reason
 * that ends up in the run's per-file error text.
 */
#include "typetoken/typetokenoutput.h"

#include "core/textsplit.h"

#include <vector>

std::optional<TypeTokenFigures> parseTypeTokenLine(std::string_view output, std::string* why)
{
    const std::vector<std::string_view> fields = textSplit::splitAt(output, ' ');
    if (fields.size() < 3) {
        if (why) {
            *why = output.empty() ? "the script printed nothing"
                                  : "the script printed \"" + std::string(output.substr(0, 200)) + "\", not three figures";
        }
        return std::nullopt;
    }
    return TypeTokenFigures{std::string(fields[0]), std::string(fields[1]), std::string(fields[2])};
}
