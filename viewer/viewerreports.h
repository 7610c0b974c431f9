#pragma once

#include "core/textvalue.h"

#include <string>
#include <string_view>
#include <vector>

class Host;
class class_db;

// "Get reports" of the viewer: the total, then per ticked entry the match
// counts, the match counts per value of a field, or the matches of each
// value of a field per 1000 words of the files that carry it. The texts are
// the viewer's own (the factor 1000 is fixed; no blanks after the commas of
// the GROUP BY lists), and they show as they are in the SQL echo.
namespace viewer {

inline constexpr const char* kTotalQuery = "select count(match) from table1";

// A field name as it goes into a statement: a plain name that is no SQL
// keyword stands as it is, so the echo reads as typed; any other name is
// quoted and tied to its table, so it can neither change the statement nor
// turn into a text literal when it is no column.
std::string fieldInStatement(std::string_view table, std::string_view field);

std::string byMatchQuery(std::string_view field);
std::string wordsPerValueStatement(std::string_view field);
std::string normedQuery(std::string_view field);

struct ReportFlags {
    bool generateSql = false; // "Generate SQL with report"
    bool tabs = false;        // "Report in tab format"
    // The file may be of an older version or of another program: names
    // and values that are not UTF-8 are read in this encoding.
    Encoding olderText = Encoding::MacRoman;
};

// Writes the report to host, line by line. The entries are column names as
// the file holds them. The normed entries leave tempo_table in the
// database (the last one filled).
void getReports(class_db* mydb, const std::vector<std::string>& tickedEntries, const ReportFlags& flags, Host& host);

} // namespace viewer
