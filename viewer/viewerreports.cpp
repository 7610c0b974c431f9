#include "viewer/viewerreports.h"

#include "core/database.h"
#include "core/dbmodule.h"
#include "core/host.h"
#include "core/regexmodule.h"

#include <sqlite3.h>

namespace viewer {

namespace {

constexpr const char* kDashes = "-------------------------------------";
constexpr const char* kMatchQuery = "select match, count(match) 'n' from table1 group by match order by match";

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
    return isPlainName(field) ? "'" + std::string(field) + "'" : quoteIdentifier(field);
}

std::string trimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

std::string fieldInStatement(std::string_view table, std::string_view field)
{
    const std::string plainTable = table.empty() ? std::string() : std::string(table) + ".";
    if (isPlainName(field))
        return plainTable + std::string(field);
    return std::string(table.empty() ? "table1" : table) + "." + quoteIdentifier(field);
}

std::string byMatchQuery(std::string_view field)
{
    const std::string f = fieldInStatement({}, field);
    return "select " + f + ", match, count(match) 'n' from table1 group by " + f + ",match order by " + f + ",match";
}

std::string tempoTableStatement()
{
    return std::string("create table ") + kTempoTable + "(factor text, words integer)";
}

std::string wordsPerValueStatement(std::string_view field)
{
    const std::string f = isPlainName(field) ? std::string(field) : fieldInStatement("table2", field);
    return std::string("insert into ") + kTempoTable + " select " + f + " 'factor', sum(words) 'words' from table2 group by "
        + f;
}

std::string normedQuery(std::string_view field)
{
    const std::string f = fieldInStatement("table1", field);
    const std::string t = kTempoTable;
    return "select " + f + " " + alias(field) + ", count(table1.match) 'n', " + t + ".words 'words', round((count(" + f
        + ")/(" + t + ".words*1.0)*1000),0) 'normed_1000' from table1 left join " + t + " where (" + f + "=" + t
        + ".factor) group by " + f;
}

void getReports(class_db* mydb, const std::vector<std::string>& tickedEntries, const ReportFlags& flags, Host& host,
                Encoding encoding)
{
    host.output("Total matches:");
    if (flags.generateSql)
        host.output(std::string("[SQL: ") + kTotalQuery + "]");
    if (!mydb) {
        host.output("Problem creating reports");
        return;
    }
    Database* db = mydb->db.get();
    host.output(dbModule::execSQLGetString(kTotalQuery, db, flags.tabs, host, encoding));

    for (const std::string& entry : tickedEntries) {
        const std::string name = trimBlanks(entry);
        host.output("Query: " + name + ":");
        std::string statement;
        const std::string field = regexModule::replaceAllText(name, " by match", "");
        if (field != name) {
            statement = byMatchQuery(field);
        } else if (regexModule::textEquals(name, "match")) {
            statement = kMatchQuery;
        } else {
            mydb->createTemporaryTable(kTempoTable, tempoTableStatement(), host);
            // A field that table2 lacks leaves tempo_table empty: the report
            // then shows its headings alone.
            if (db)
                db->exec(wordsPerValueStatement(name));
            statement = normedQuery(name);
        }
        if (flags.generateSql)
            host.output("\rSQL: \r" + statement + "\r");
        host.output(dbModule::execSQLGetString(statement, db, flags.tabs, host, encoding));
        host.output("");
        host.output(kDashes);
    }
}

} // namespace viewer
