/*
 * Builds the SQL text for the type/token table. headerColumns makes each header name unique
 * against the fixed columns and against the other header names. Its result then feeds createTable,
 * insertRow and finalQuery, which quote names where needed and splice them in. All three list the
 * header columns in the same order, so insertRow's ?5 onward lines up with the header values the
 * run binds from index 5.
 */
#include "typetoken/typetokensql.h"

#include "core/database.h"
#include "engine/headers.h"

#include <sqlite3.h>

namespace typetokenSql {

const std::vector<std::string>& fixedColumns()
{
    static const std::vector<std::string> columns = {"textname", "type_token", "unique_words", "total_words"};
    return columns;
}

namespace {

// Case is folded for ASCII A–Z only; every other byte, a non-ASCII letter included, must match
// exactly.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

std::vector<std::string> headerColumns(const std::vector<std::string>& tokens)
{
    // Only this table's own columns count: a field named like a column of
    // the search's tables keeps its name here.
    std::vector<std::string> names;
    for (const std::string& token : tokens) {
        std::string name = headerRules::columnName(token);
        // A token that yields no name becomes "header", and the loop below numbers it like any
        // other clash.
        names.push_back(name.empty() ? "header" : name);
    }
    std::vector<std::string> taken = fixedColumns();
    // _rowid is the primary key in createTable, so no header column may take that name either.
    taken.push_back("_rowid");
    // A name gives way to a fixed column or an earlier header column; the
    // suffix it then gets also keeps clear of the later header names.
    const auto clashes = [&](const std::string& name, std::size_t self, bool withLater) {
        for (const std::string& t : taken)
            if (sameName(t, name))
                return true;
        for (std::size_t k = 0; k < names.size(); ++k)
            if ((k < self || (withLater && k > self)) && sameName(names[k], name))
                return true;
        return false;
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!clashes(names[i], i, false))
            continue;
        const std::string base = names[i];
        std::string candidate;
        // Example: names "Mode", "mode", "mode_2". The second clashes with the first. "mode_2" is
        // held by the later third name, so the second becomes "mode_3", and the third keeps
        // "mode_2".
        for (int n = 2; candidate.empty() || clashes(candidate, i, true); ++n)
            candidate = base + "_" + std::to_string(n);
        names[i] = candidate;
    }
    return names;
}

std::string identifier(std::string_view name)
{
    // A plain name starts with a non-digit and holds only ASCII letters, digits and underscores;
    // the empty name is never plain.
    bool plain = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_')
            plain = false;
    }
    // sqlite3_keyword_check is nonzero for an SQL keyword, so a name like "order" is quoted even
    // though its characters are plain.
    if (plain && sqlite3_keyword_check(name.data(), static_cast<int>(name.size())) == 0)
        return std::string(name);
    return quoteIdentifier(name);
}

std::string createTable(const std::vector<std::string>& headerColumns)
{
    std::string sql = "create table table1 (_rowid INTEGER PRIMARY KEY, textname, type_token, unique_words, total_words";
    for (const std::string& column : headerColumns)
        sql += ", " + identifier(column) + " VarChar";
    sql += ")";
    return sql;
}

std::string insertRow(const std::vector<std::string>& headerColumns)
{
    std::string names = "textname, type_token, unique_words, total_words";
    std::string values = "?1, ?2, ?3, ?4";
    // Header placeholders follow ?4, so header column k (counted from 0) is ?(k+5), which is what
    // the run's binding loop uses.
    int index = 4;
    for (const std::string& column : headerColumns) {
        names += ", " + identifier(column);
        values += ", ?" + std::to_string(++index);
    }
    return "insert into table1 (" + names + ") values (" + values + ")";
}

std::string finalQuery(const std::vector<std::string>& headerColumns)
{
    std::string sql = "select ";
    for (const std::string& column : headerColumns)
        sql += identifier(column) + ", ";
    sql += "textname, type_token, unique_words, total_words from table1";
    return sql;
}

} // namespace typetokenSql
