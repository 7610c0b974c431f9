#pragma once

#include <string>
#include <string_view>
#include <vector>

// One row of the regex snippets palette.
struct Snippet {
    std::string label;
    std::string pattern;

    bool operator==(const Snippet&) const = default;
};

// Every LF-separated line gives exactly one row, also an empty line (so a
// text ending in LF gives an empty last row): its first TAB field is the
// label, its second the pattern, later fields are ignored. A CR is an
// ordinary character and nothing is trimmed or unescaped, so the file's
// contents reach the search field exactly as written. An empty text gives
// no rows.
std::vector<Snippet> parseSnippets(std::string_view text);
