/*
 * Turns the snippets text into palette rows by splitting it at LF and each line at TAB, keeping
 * the first two fields.
 */
#include "settings/snippets.h"

#include "core/textsplit.h"

std::vector<Snippet> parseSnippets(std::string_view text)
{
    std::vector<Snippet> rows;
    // This return is what makes an empty text give no rows rather than the one empty row an empty
    // line gives.
    if (text.empty())
        return rows;
    for (std::string_view line : textSplit::splitAt(text, '\n')) {
        const std::vector<std::string_view> fields = textSplit::splitAt(line, '\t');
        Snippet row;
        row.label = std::string(fields[0]);
        // A line without a TAB gives a row with an empty pattern.
        if (fields.size() > 1)
            row.pattern = std::string(fields[1]);
        rows.push_back(std::move(row));
    }
    return rows;
}
