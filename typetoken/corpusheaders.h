#pragma once

#include "core/textvalue.h"

#include <string>
#include <string_view>
#include <vector>

class Host;

// The corpus header fields of a run: tokens from the main window's
// header_str, their column names and one file's values.
namespace corpusHeaders {

// The tokens of header_str: its fields between single blanks; none when it is empty.
std::vector<std::string> tokens(std::string_view header_str);

// Column names for the tokens: the token less its leading ">" signs and
// trailing colons. A name that would clash with a fixed column of the table
// or with an earlier header column (SQLite names ignore case), or that is
// empty, gets the first free suffix "_2", "_3", ...
std::vector<std::string> columnNames(const std::vector<std::string>& tokens, const std::vector<std::string>& fixedColumns);

// A corpus file's bytes. Throws std::runtime_error with the reason when the
// entry cannot be read or is no regular file (a folder, a pipe).
std::string readCorpusFile(const std::string& path);

// The text the values are looked up in: the file read in the corpus
// encoding, as UTF-8, lowercased.
std::string lookupText(std::string_view bytes, Encoding encoding);

// One value per token: the first match of the token followed by
// "[\x21-\xFF ]+" in the lookup text, less its leading "^>*[\x21-\xFF]+:",
// or "NULL" when there is none. Throws std::runtime_error when a token does
// not compile as a regular expression.
std::vector<std::string> values(const std::vector<std::string>& tokens, std::string_view lookupText);

} // namespace corpusHeaders
