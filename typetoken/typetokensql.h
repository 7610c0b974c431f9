#pragma once

#include <string>
#include <string_view>
#include <vector>

// The statements of the type/token database. Header columns come from
// corpus files, so each name goes in as an identifier that cannot break or
// extend a statement; plain names stay bare, so the query the user sees
// reads as it always did.
namespace typetokenSql {

// The fixed columns of table1 after _rowid, in table order.
const std::vector<std::string>& fixedColumns();

// The header columns for the corpus header tokens: each token less its
// leading ">" signs and trailing colons ("header" when nothing is left);
// a name equal (ignoring ASCII case, as SQLite does) to a fixed column of
// this table or to an earlier header column gets the first free suffix
// "_2", "_3", ...
std::vector<std::string> headerColumns(const std::vector<std::string>& tokens);

// The name as it goes into a statement: bare when it is a plain identifier
// that is no SQL keyword, else double-quoted.
std::string identifier(std::string_view name);

// "create table table1 (_rowid INTEGER PRIMARY KEY, textname, type_token,
// unique_words, total_words[, <header> VarChar, ...])"
std::string createTable(const std::vector<std::string>& headerColumns);

// One row: the four fixed values, then the header values, bound as ?1, ?2 ...
std::string insertRow(const std::vector<std::string>& headerColumns);

// The query the results window is filled with: header columns first, then
// textname, type_token, unique_words, total_words.
std::string finalQuery(const std::vector<std::string>& headerColumns);

} // namespace typetokenSql
