/*
 * Builds the SQL texts for the viewer's reports and hands them to reports::writeReports. For a
 * normed entry, a callback first recreates tempo_table and fills it with word sums per field value
 * from table2. It then returns a query that divides table1's match counts by those sums.
 * isPlainName decides whether a field appears bare or quoted.
 */
#include "viewer/viewerreports.h"

#include "core/database.h"
#include "core/dbmodule.h"
#include "core/host.h"
#include "results/reports.h"

#include <sqlite3.h>

namespace viewer {

namespace {

// A name counts as plain only if it is non-empty, does not start with a digit, uses only ASCII
// letters, digits and underscores, and is no SQLite keyword. For example "speaker_1" is plain,
// while "1st" and "group" are not.
bool isPlainName(std::string_view name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    // "match" is a keyword that SQLite takes as a column name; every result
    // table has that column.
    return name == "match" || sqlite3_keyword_check(name.data(), static_cast<int>(name.size())) == 0;
}

// The alias a report gives a column: the field's name as a text, as the
// report's heading shows it.
std::string alias(std::string_view field)
{
    // Plain "sex" gets the alias 'sex', a text; any other name gets its quoted identifier.
    return isPlainName(field) ? "'" + std::string(field) + "'" : quoteIdentifier(field);
}

} // namespace

std::string fieldInStatement(std::string_view table, std::string_view field)
{
    const std::string plainTable = table.empty() ? std::string() : std::string(table) + ".";
    if (isPlainName(field))
        return plainTable + std::string(field);
    // A non-plain field always gets a table, defaulting to table1, so the quoted name cannot read
    // as a string literal.
    return std::string(table.empty() ? "table1" : table) + "." + quoteIdentifier(field);
}

std::string byMatchQuery(std::string_view field)
{
    const std::string f = fieldInStatement({}, field);
    // For field "sex" this gives "select sex, match, count(match) 'n' from table1 group by
    // sex,match order by sex,match".
    return "select " + f + ", match, count(match) 'n' from table1 group by " + f + ",match order by " + f + ",match";
}

std::string wordsPerValueStatement(std::string_view field)
{
    const std::string f = isPlainName(field) ? std::string(field) : fieldInStatement("table2", field);
    return std::string("insert into ") + reports::kTempoTable + " select " + f + " 'factor', sum(words) 'words' from table2 group by "
        + f;
}

std::string normedQuery(std::string_view field)
{
    const std::string f = fieldInStatement("table1", field);
    const std::string t = reports::kTempoTable;
    // The *1.0 forces real division: 3 matches over 1500 words give 3/1500.0*1000 = 2, whereas
    // integer division would give 0.
    return "select " + f + " " + alias(field) + ", count(table1.match) 'n', " + t + ".words 'words', round((count(" + f
        + ")/(" + t + ".words*1.0)*1000),0) 'normed_1000' from table1 left join " + t + " where (" + f + "=" + t
        + ".factor) group by " + f;
}

void getReports(class_db* mydb, const std::vector<std::string>& tickedEntries, const ReportFlags& flags, Host& host)
{
    reports::ReportStatements statements{kTotalQuery, " \t\r\n", &byMatchQuery,
                                         [&](const std::string& field) -> std::optional<std::string> {
                                             // Each normed entry rebuilds tempo_table, so it only
                                             // ever holds the sums for the field whose query
                                             // follows.
                                             mydb->createTemporaryTable(reports::kTempoTable,
                                                                        reports::tempoTableStatement(), host);
                                             // A field that table2 lacks leaves tempo_table empty: the
                                             // report then shows its headings alone.
                                             if (mydb->db)
                                                 mydb->db->exec(wordsPerValueStatement(field));
                                             return normedQuery(field);
                                         }};
    reports::writeReports(mydb, tickedEntries, statements, flags.generateSql, flags.tabs, host, flags.olderText);
}

} // namespace viewer
