#pragma once

#include <string>
#include <string_view>

// The word/tag rewrite of a search text under auto parsing (the tag
// separator as the settings hold it): a word typed without a tag matches
// that word with any tag, and a bare tag matches any one item with that tag.
// The pattern is read once, as perl reads it, and written once.
std::string tagRewritten(std::string_view pattern, std::string_view separator);
