#pragma once

#include "core/textvalue.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Database;
class Host;
class class_db;

// The report list of a results window and the report text of "Get reports"
// and "Get Word Counts".
namespace reports {

inline constexpr const char* kTempoTable = "tempo_table";
inline constexpr const char* kCountQuery = "select count(*) 'matches' from table1";
inline constexpr const char* kMatchCountsQuery = "select match, count(match) 'n' from table1 group by match order by match";
inline constexpr const char* kWordCountsQuery = "select * from table2";
inline constexpr const char* kDashes = "-------------------------------------";

// The entries of the report list for the header tags that the main window
// holds (blank-separated, as the header script printed them): "match",
// "textname", each header field, "textname by match", each field + " by match".
std::vector<std::string> reportEntryNames(std::string_view header_str, Host& host);

// A header tag as a column name: leading ">" signs and one final colon gone.
std::string fieldNameOfTag(std::string_view tag, Host& host);

// The norming multiplier as it goes into the statement: a plain decimal
// number (sign, digits, fraction, exponent), trimmed; nullopt otherwise.
std::optional<std::string> normingMultiplier(std::string_view text);

// The statements of the three kinds of report. Field names are quoted and
// qualified with their table, so a name that holds a quote, a blank or a
// keyword cannot change the statement, and a name that is no column fails
// instead of being read as a text literal.
std::string fieldByMatchQuery(std::string_view field);
std::string wordsPerFieldStatement(std::string_view field);
std::string normedQuery(std::string_view field, std::string_view multiplier);
std::string tempoTableStatement();

struct ReportOptions {
    bool generateSql = false; // "Generate SQL with report"
    bool tabs = false;        // "Report in tab format"
    std::string divisor = "1000";
    // Where the database may hold text that is not UTF-8 (one of an older
    // version or of another program), the encoding it is read in.
    std::optional<Encoding> olderText;
};

// A statement's result as report text (dbModule::execSQLGetString): with
// olderText, every name and value that is not UTF-8 is read in it first,
// so widths count the characters that show.
std::string resultText(std::string_view sql, Database* db, bool tabs, Host& host, std::optional<Encoding> olderText);

// The report of "Get reports" as both the results window and the viewer
// write it; what differs between them are the statements.
struct ReportStatements {
    const char* totalQuery;
    const char* blanks; // trimmed from both ends of an entry's name
    std::function<std::string(const std::string& field)> byMatch;
    // The report of an entry that is a field: fills tempo_table and gives
    // the statement over it, or says why there is none and gives nullopt.
    std::function<std::optional<std::string>(const std::string& field)> normed;
};

// The total, then per ticked entry (in list order) its name, its statement
// when generateSql is on, its result, an empty line and a line of dashes.
// The entries are column names as the database holds them; with olderText
// the name and the statement are shown as resultText shows text.
// Without a database holder it stops after the total's heading with
// "Problem creating reports".
void writeReports(class_db* mydb, const std::vector<std::string>& tickedEntries, const ReportStatements& statements,
                  bool generateSql, bool tabs, Host& host, std::optional<Encoding> olderText);

// "Get reports": the total, then one report per ticked entry, in list order.
// Without a database holder the report stops with "Problem creating reports".
void getReports(class_db* mydb, const std::vector<std::string>& tickedEntries, const ReportOptions& options,
                Host& host);

// "Get Word Counts": every row of table2.
void getWordCounts(class_db* mydb, bool generateSql, bool tabs, Host& host,
                   std::optional<Encoding> olderText = std::nullopt);

} // namespace reports
