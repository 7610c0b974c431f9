#pragma once

#include "core/regex.h"
#include "core/textvalue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The corpus header fields (">>field: value" lines) as table columns and
// per-file values, shared by every run that writes them into a table.
namespace headerRules {

// The header tokens of the main window's header_str: the text split at
// every blank (">>author: >>year:" gives ">>author:" and ">>year:"); none
// when it is empty. A line end at the very end is not part of a token.
std::vector<std::string> tokens(std::string_view header_str);

// A token's column name: the token less its leading ">" signs and its
// trailing colons (">>Year:" gives "Year").
std::string columnName(std::string_view token);

// The column names of all tokens, made usable together in one table:
// SQLite does not tell column names apart by case, so a name equal (ignoring
// ASCII case) to a fixed column of the results tables (_rowid, textname,
// match, posttext, pretext, words) or to an earlier header column gets
// "_2" appended (or "_3", ... the first that is free), and an empty name
// becomes "header" the same way. The names go into statements quoted
// (quoteIdentifier), never pasted bare.
std::vector<std::string> columnNames(const std::vector<std::string>& tokens);

// The per-file value lookup, compiled once per run.
class ValueLookup {
public:
    explicit ValueLookup(const std::vector<std::string>& tokens);

    bool empty() const { return m_lookups.empty(); }

    // The values of one corpus file, one per token, in UTF-8: the text is
    // the file read in the corpus encoding, converted to UTF-8 (a byte that
    // does not convert becomes U+FFFD) and lowercased; a value is the first
    // match of the token followed by "[\x21-\xFF ]+", less its part matched
    // by "^>*[\x21-\xFF]+:" (so a blank after the colon stays); "NULL" when
    // the token does not occur. The file is read block by block and only as
    // far as the last value needs, so a lookup holds a block and a line,
    // never the whole converted file. Throws FileFailure when the file
    // cannot be opened or read (a sub-folder, a file removed since the
    // listing, no permission), is no regular file (a pipe, a device), or
    // when a token is not a valid regular expression; ResourceShortage when
    // the process has no descriptor or memory left to open it. Without
    // tokens the file is only opened: this is the runs' one test that a
    // corpus entry is a regular file they can read.
    std::vector<std::string> valuesOfFile(const std::string& path, Encoding corpus) const;

    // The same values for a file's bytes already in memory.
    std::vector<std::string> values(std::string_view fileBytes, Encoding corpus) const;

private:
    struct Lookup {
        std::optional<Regex> regex;
        std::string token;
        std::string error;
    };
    class LineFeeder;

    void requireValidTokens() const;
    // Fills the values still missing from whole lines of lowercased UTF-8;
    // true when none is missing any more.
    bool scan(std::string_view lines, std::vector<std::optional<std::string>>& found) const;
    static std::vector<std::string> finished(std::vector<std::optional<std::string>>& found);

    std::vector<Lookup> m_lookups;
    Regex m_prefix;
};

} // namespace headerRules
