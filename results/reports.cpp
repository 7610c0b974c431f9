/*
 * Builds the names of the report list from the header tags and writes the text of "Get reports"
 * and "Get Word Counts" to the host. writeReports sorts each ticked entry into one of three kinds:
 * a name holding " by match" goes to the byMatch statement, "match" to the fixed match counts, and
 * any other name to normed. In getReports, normed first fills tempo_table with the words per field
 * value and then gives the statement over it. Every statement runs through resultText, and with
 * olderText the names and statements shown are read as stored text.
 */
#include "results/reports.h"

#include "core/database.h"
#include "core/dbmodule.h"
#include "core/host.h"
#include "core/regex.h"
#include "core/pattern/regexmodule.h"
#include "core/textsplit.h"
#include "core/whitespace.h"

namespace {

// The field is quoted by quoteIdentifier but the table goes in as it stands, so only the fixed
// names "table1" and "table2" are passed in here.
std::string column(std::string_view table, std::string_view field)
{
    return std::string(table) + "." + quoteIdentifier(field);
}

// Unchanged without olderText, else read through storedTextUtf8 in that encoding, as resultText
// reads the names and values of a result.
std::string shown(const std::string& text, std::optional<Encoding> olderText)
{
    return olderText ? storedTextUtf8(text, *olderText) : text;
}

} // namespace

namespace reports {

std::string fieldNameOfTag(std::string_view tag, Host& host)
{
    // "^>*" removes a leading run of ">" signs and ":$" one colon at the end: ">>year:" gives
    // "year", and "a::" gives "a:".
    const std::string withoutMarks = regexModule::regexSubstitute("^>*", "", tag, host);
    return regexModule::regexSubstitute(":$", "", withoutMarks, host);
}

std::vector<std::string> reportEntryNames(std::string_view header_str, Host& host)
{
    // "match" always comes first. Example: "author year:" gives match, textname, author, year,
    // textname by match, author by match, year by match.
    std::vector<std::string> entries{"match"};
    if (header_str.empty()) {
        entries.push_back("textname");
        entries.push_back("textname by match");
        return entries;
    }
    std::vector<std::string> fields;
    for (const std::string_view tag : textSplit::splitAt(header_str, ' '))
        fields.push_back(fieldNameOfTag(tag, host));
    entries.push_back("textname");
    entries.insert(entries.end(), fields.begin(), fields.end());
    entries.push_back("textname by match");
    for (const std::string& field : fields)
        entries.push_back(field + " by match");
    return entries;
}

std::optional<std::string> normingMultiplier(std::string_view text)
{
    // Compiled once on the first call. The number goes into the SQL text as it is typed, so only
    // this shape passes: "12", "-1.5", ".5", "1." and "3e4" do, while "1e", "1,5" and "abc" do
    // not.
    static const Regex number = std::get<Regex>(Regex::compile("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    // Only blanks and tabs are trimmed, so any other character left around the number makes the
    // match fail.
    std::string trimmed = whiteSpace::trimmed(text, " \t");
    if (!number.matches(trimmed))
        return std::nullopt;
    return trimmed;
}

std::string fieldByMatchQuery(std::string_view field)
{
    const std::string f = column("table1", field);
    // One row per pair of field value and match, with its count in column n, sorted by value and
    // then by match.
    return "select " + f + ", match, count(match) 'n' from table1 group by " + f + ", match order by " + f + ", match";
}

std::string tempoTableStatement()
{
    // factor holds a value of the field and words the words summed for it, as
    // wordsPerFieldStatement fills it.
    return std::string("create table ") + kTempoTable + "(factor text, words integer)";
}

std::string wordsPerFieldStatement(std::string_view field)
{
    const std::string f = column("table2", field);
    // Sums table2.words per value of the field, which gives one row per value named factor.
    return std::string("insert into ") + kTempoTable + " select " + f + " 'factor', sum(words) 'words' from table2 group by " + f;
}

std::string normedQuery(std::string_view field, std::string_view multiplier)
{
    const std::string f = column("table1", field);
    const std::string t = kTempoTable;
    // Rows of table1 per field value, divided by the words of that value, times the multiplier,
    // rounded to whole numbers; "*1.0" makes the division real instead of integer. Example: 30
    // matches over 15000 words with multiplier 1000 gives round(30/15000.0*1000) = 2, in column
    // normed_1000.
    return "select " + f + " " + quoteIdentifier(field) + ", count(table1.match) 'n', " + t + ".words 'words', round((count(" + f
        + ")/(" + t + ".words*1.0)*" + std::string(multiplier) + "), 0) " + quoteIdentifier("normed_" + std::string(multiplier))
        + " from table1 left join " + t + " where (" + f + " = " + t + ".factor) group by " + f;
}

std::string resultText(std::string_view sql, Database* db, bool tabs, Host& host, std::optional<Encoding> olderText)
{
    // Always asks for UTF-8 output; olderText only says how stored text that is not UTF-8 is read.
    return dbModule::execSQLGetString(sql, db, tabs, host, Encoding::Utf8, olderText);
}

void writeReports(class_db* mydb, const std::vector<std::string>& tickedEntries, const ReportStatements& statements,
                  bool generateSql, bool tabs, Host& host, std::optional<Encoding> olderText)
{
    // The heading and its SQL line come before the holder check, so a missing holder still shows
    // them above "Problem creating reports".
    host.output("Total matches:");
    if (generateSql)
        host.output(std::string("[SQL: ") + statements.totalQuery + "]");
    if (!mydb) {
        host.output("Problem creating reports");
        return;
    }
    Database* db = mydb->db.get();
    host.output(resultText(statements.totalQuery, db, tabs, host, olderText));

    for (const std::string& entry : tickedEntries) {
        const std::string name = whiteSpace::trimmed(entry, statements.blanks);
        host.output("Query: " + shown(name, olderText) + ":");
        std::optional<std::string> statement;
        // Removing " by match" tells the kinds apart: "year by match" gives "year" for byMatch. A
        // name without it comes back unchanged and is either "match" or a field for normed.
        const std::string field = regexModule::replaceAllText(name, " by match", "");
        if (field != name)
            statement = statements.byMatch(field);
        else if (regexModule::textEquals(name, "match"))
            statement = kMatchCountsQuery;
        else
            statement = statements.normed(name);
        // Without a statement, for example after a bad multiplier, the entry gets only its
        // heading, the empty line and the dashes.
        if (statement) {
            if (generateSql)
                host.output("\rSQL: \r" + shown(*statement, olderText) + "\r");
            host.output(resultText(*statement, db, tabs, host, olderText));
        }
        host.output("");
        host.output(kDashes);
    }
}

void getReports(class_db* mydb, const std::vector<std::string>& tickedEntries, const ReportOptions& options, Host& host)
{
    ReportStatements statements{kCountQuery, " \t", &fieldByMatchQuery,
                                [&](const std::string& field) -> std::optional<std::string> {
                                    // Checked for each field entry, so a bad divisor is reported
                                    // once per ticked field.
                                    const std::optional<std::string> multiplier = normingMultiplier(options.divisor);
                                    if (!multiplier) {
                                        host.output("The norming multiplier \"" + options.divisor + "\" is not a number.");
                                        return std::nullopt;
                                    }
                                    // tempo_table is set up again for every field before it is
                                    // filled; it is only filled when the holder has a database.
                                    mydb->createTemporaryTable(kTempoTable, tempoTableStatement(), host);
                                    if (mydb->db)
                                        mydb->db->exec(wordsPerFieldStatement(field));
                                    return normedQuery(field, *multiplier);
                                }};
    writeReports(mydb, tickedEntries, statements, options.generateSql, options.tabs, host, options.olderText);
}

void getWordCounts(class_db* mydb, bool generateSql, bool tabs, Host& host, std::optional<Encoding> olderText)
{
    host.output("Word counts:");
    if (generateSql)
        host.output(std::string("[SQL: ") + kWordCountsQuery + "]");
    host.output(resultText(kWordCountsQuery, mydb ? mydb->db.get() : nullptr, tabs, host, olderText));
}

} // namespace reports
