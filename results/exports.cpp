/*
 * Turns result data into export files: list rows become tab-separated text, and table1 and table2
 * become a MySQL script. When an older encoding is given, text that is not valid UTF-8 is
 * converted through storedTextUtf8 before it is written. Tab files go either to a chosen path
 * through safeSave, or into two lasting files in the system temporary folder (data plus a script
 * naming it) for a hand-over. A failed write removes those lasting files. MySqlDump::prepare first
 * checks that both tables can be selected. write then emits SET NAMES, table1's part and table2's
 * part, each statement ended by CR; writeFile and text send that output to a path or to memory.
 */
#include "results/exports.h"

#include "core/database.h"
#include "core/detachedstart.h"
#include "core/safesave.h"
#include "core/tempfolder.h"
#include "core/whitespace.h"
#include "results/filesink.h"
#include "results/rowsource.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

namespace exports {

namespace {

std::string lastSystemError()
{
    return std::strerror(errno);
}

// Each value, the last included, is followed by a TAB, then the line ends in LF: {"a","b"} gives
// "a\tb\t\n". Only the bytes after start are touched, so whatever the caller already has in out
// stays.
void appendTabLine(std::string& out, const std::vector<std::string>& values, std::optional<Encoding> olderText)
{
    const std::size_t start = out.size();
    for (const std::string& value : values) {
        out += value;
        out += '\t';
    }
    out += '\n';
    // The whole line is checked at once, in one pass over bytes just
    // written: a check per value would cost an export more than its writing.
    if (!olderText || isUtf8(std::string_view(out).substr(start)))
        return;
    // The line just appended is dropped and written again, this time with every value converted
    // from the older encoding.
    out.resize(start);
    std::string scratch;
    for (const std::string& value : values) {
        out += storedTextUtf8(value, *olderText, scratch);
        out += '\t';
    }
    out += '\n';
}

// A new file with a unique name in the system's temporary folder, opened
// for writing. That folder is shared: the file is made there with
// O_EXCL|O_NOFOLLOW and mode 0600, so nothing found under the name is
// written through and nobody else may read it.
std::FILE* createLastingFile(const std::string& prefix, const std::string& suffix, std::string* path,
                             std::string* error)
{
    // mkostemps swaps the six X's for unique characters and keeps the last suffix.size()
    // characters: "search_data_" and ".txt" give a suffix length of 4.
    std::string name = tempFolder::systemFolder() + "/" + prefix + "XXXXXX" + suffix;
    const int fd = mkostemps(name.data(), static_cast<int>(suffix.size()), O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = name + ": " + lastSystemError();
        return nullptr;
    }
    // On failure the descriptor is closed and the just-made name unlinked; *path is set only on
    // success, so callers never see a name that was removed here.
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        if (error)
            *error = lastSystemError();
        ::close(fd);
        ::unlink(name.c_str());
        return nullptr;
    }
    *path = name;
    return file;
}

// Writes one new lasting file; a failure removes it again, so no half-written
// file is left behind.
bool writeLastingFile(const std::string& prefix, const std::string& suffix, std::string* path,
                      const std::function<bool(std::FILE*, std::string*)>& write, std::string* error)
{
    std::FILE* file = createLastingFile(prefix, suffix, path, error);
    if (!file)
        return false;
    bool ok = write(file, error);
    // A failed close counts only when the write itself succeeded, so the write's own error message
    // is not overwritten.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        if (error)
            *error = lastSystemError();
    }
    if (!ok)
        ::unlink(path->c_str());
    return ok;
}

// Compared against an upper-cased copy of the name by isReserved, with a linear search.
constexpr std::string_view kMySqlReserved[] = {
    "ACCESSIBLE", "ADD", "ALL", "ALTER", "ANALYZE", "AND", "AS", "ASC", "ASENSITIVE", "BEFORE", "BETWEEN", "BIGINT",
    "BINARY", "BLOB", "BOTH", "BY", "CALL", "CASCADE", "CASE", "CHANGE", "CHAR", "CHARACTER", "CHECK", "COLLATE",
    "COLUMN", "CONDITION", "CONSTRAINT", "CONTINUE", "CONVERT", "CREATE", "CROSS", "CUBE", "CUME_DIST", "CURRENT_DATE",
    "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DATABASE", "DATABASES", "DAY_HOUR",
    "DAY_MICROSECOND", "DAY_MINUTE", "DAY_SECOND", "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELAYED", "DELETE",
    "DENSE_RANK", "DESC", "DESCRIBE", "DETERMINISTIC", "DISTINCT", "DISTINCTROW", "DIV", "DOUBLE", "DROP", "DUAL",
    "EACH", "ELSE", "ELSEIF", "EMPTY", "ENCLOSED", "ESCAPED", "EXCEPT", "EXISTS", "EXIT", "EXPLAIN", "FALSE", "FETCH",
    "FIRST_VALUE", "FLOAT", "FLOAT4", "FLOAT8", "FOR", "FORCE", "FOREIGN", "FROM", "FULLTEXT", "FUNCTION",
    "GENERATED", "GET", "GRANT", "GROUP", "GROUPING", "GROUPS", "HAVING", "HIGH_PRIORITY", "HOUR_MICROSECOND",
    "HOUR_MINUTE", "HOUR_SECOND", "IF", "IGNORE", "IN", "INDEX", "INFILE", "INNER", "INOUT", "INSENSITIVE", "INSERT",
    "INT", "INT1", "INT2", "INT3", "INT4", "INT8", "INTEGER", "INTERVAL", "INTO", "IO_AFTER_GTIDS", "IO_BEFORE_GTIDS",
    "IS", "ITERATE", "JOIN", "JSON_TABLE", "KEY", "KEYS", "KILL", "LAG", "LAST_VALUE", "LATERAL", "LEAD", "LEADING",
    "LEAVE", "LEFT", "LIKE", "LIMIT", "LINEAR", "LINES", "LOAD", "LOCALTIME", "LOCALTIMESTAMP", "LOCK", "LONG",
    "LONGBLOB", "LONGTEXT", "LOOP", "LOW_PRIORITY", "MATCH", "MAXVALUE", "MEDIUMBLOB", "MEDIUMINT", "MEDIUMTEXT",
    "MIDDLEINT", "MINUTE_MICROSECOND", "MINUTE_SECOND", "MOD", "MODIFIES", "NATURAL", "NOT", "NO_WRITE_TO_BINLOG",
    "NTH_VALUE", "NTILE", "NULL", "NUMERIC", "OF", "ON", "OPTIMIZE", "OPTIMIZER_COSTS", "OPTION", "OPTIONALLY", "OR",
    "ORDER", "OUT", "OUTER", "OUTFILE", "OVER", "PARTITION", "PERCENT_RANK", "PRECISION", "PRIMARY", "PROCEDURE",
    "PURGE", "RANGE", "RANK", "READ", "READS", "READ_WRITE", "REAL", "RECURSIVE", "REFERENCES", "REGEXP", "RELEASE",
    "RENAME", "REPEAT", "REPLACE", "REQUIRE", "RESIGNAL", "RESTRICT", "RETURN", "REVOKE", "RIGHT", "RLIKE", "ROW",
    "ROWS", "ROW_NUMBER", "SCHEMA", "SCHEMAS", "SECOND_MICROSECOND", "SELECT", "SENSITIVE", "SEPARATOR", "SET", "SHOW",
    "SIGNAL", "SMALLINT", "SPATIAL", "SPECIFIC", "SQL", "SQLEXCEPTION", "SQLSTATE", "SQLWARNING", "SQL_BIG_RESULT",
    "SQL_CALC_FOUND_ROWS", "SQL_SMALL_RESULT", "SSL", "STARTING", "STORED", "STRAIGHT_JOIN", "SYSTEM", "TABLE",
    "TERMINATED", "THEN", "TINYBLOB", "TINYINT", "TINYTEXT", "TO", "TRAILING", "TRIGGER", "TRUE", "UNDO", "UNION",
    "UNIQUE", "UNLOCK", "UNSIGNED", "UPDATE", "USAGE", "USE", "USING", "UTC_DATE", "UTC_TIME", "UTC_TIMESTAMP",
    "VALUES", "VARBINARY", "VARCHAR", "VARCHARACTER", "VARYING", "VIRTUAL", "WHEN", "WHERE", "WHILE", "WINDOW", "WITH",
    "WRITE", "XOR", "YEAR_MONTH", "ZEROFILL",
};

// "select" becomes "SELECT" and is found, so mysqlColumnName backtick-quotes it.
bool isReserved(std::string_view name)
{
    std::string upper(name);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::find(std::begin(kMySqlReserved), std::end(kMySqlReserved), upper) != std::end(kMySqlReserved);
}

// True for names made only of ASCII letters, digits and underscores that do not start with a
// digit: "word_count" passes, "2nd" and "" do not.
bool isPlainIdentifier(std::string_view name)
{
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front())))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// One table's part of the dump: its CREATE line and one INSERT line per row.
bool writeTablePart(Database& db, const std::string& table, FileSink& sink, std::optional<Encoding> olderText,
                    std::string* error)
{
    std::string scratch;
    // The result may rest on scratch, which the next call reuses, so each result is copied or
    // appended before read runs again.
    const auto read = [&](std::string_view text) { return olderText ? storedTextUtf8(text, *olderText, scratch) : text; };
    // The table name goes in unquoted; it is only ever "table1" or "table2" from MySqlDump::write.
    Statement st(db, "select * from " + table);
    if (!st.ok()) {
        if (error)
            *error = st.error();
        return false;
    }
    const int columns = st.columnCount();
    std::string create = "CREATE TABLE " + table + " (";
    std::string names = "(";
    // MySQL refuses a table with two columns of one name, and tells names
    // apart without case: a header field called "find" beside the renamed
    // "match" becomes "find_2".
    std::vector<std::string> taken;
    const auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // Names are compared lowercased and suffixed from 2 upward: columns "find" and "match" give
    // "find" and then "find_2", because "match" is first renamed "find".
    for (int i = 0; i < columns; ++i) {
        const std::string original(read(st.columnName(i)));
        const std::string base = original == "match" ? std::string("find") : original;
        std::string unique = base;
        for (int n = 2; std::find(taken.begin(), taken.end(), lower(unique)) != taken.end(); ++n)
            unique = base + "_" + std::to_string(n);
        taken.push_back(lower(unique));
        const std::string name = mysqlColumnName(unique);
        if (i > 0) {
            create += ',';
            names += ',';
        }
        // A MySQL text column holds 65,535 bytes, less than a long context.
        create += name + (original == "words" ? " int" : " longtext");
        names += name;
    }
    // SET NAMES says only how the client's bytes are read: a table without a
    // character set of its own takes the database's default, and a latin1
    // one refuses the first 4-byte character.
    create += ") ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;\r";
    names += ')';
    sink.add(create);

    // Every INSERT repeats the same column list, built once above, and every value is
    // single-quoted whatever its column type.
    const std::string head = "INSERT INTO " + table + " " + names + " VALUES (";
    std::string line;
    // The loop ends only through Done (true) or Error (false with the statement's message).
    for (;;) {
        const Statement::Step step = st.step();
        if (step == Statement::Step::Done)
            return true;
        if (step == Statement::Step::Error) {
            if (error)
                *error = st.error();
            return false;
        }
        line = head;
        for (int i = 0; i < columns; ++i) {
            if (i > 0)
                line += ',';
            line += '\'';
            line += mysqlValue(read(st.textView(i)));
            line += '\'';
        }
        line += ");\r";
        sink.add(line);
    }
}

} // namespace

// The heading line comes first, then each row from row 0 on. The sink is finished even when
// reading failed, so a write error is reported ahead of the fixed read-failure message.
bool writeTabFile(std::FILE* file, const RowSource& rows, std::string* error, std::optional<Encoding> olderText)
{
    FileSink sink(file);
    std::string line;
    appendTabLine(line, rows.headings(), olderText);
    sink.add(line);
    const bool read = rows.readRows(0, [&](std::int64_t, const std::vector<std::string>& values) {
        line.clear();
        appendTabLine(line, values, olderText);
        sink.add(line);
        return true;
    });
    if (!sink.finish(error))
        return false;
    if (!read) {
        if (error)
            *error = "the rows of the list could not be read";
        return false;
    }
    return true;
}

// safeSave::save supplies the FILE* and reports its own failures through error.
bool writeTabFile(const std::string& path, const RowSource& rows, std::string* error, std::optional<Encoding> olderText)
{
    return safeSave::save(
        path, [&](std::FILE* file, std::string* why) { return writeTabFile(file, rows, why, olderText); }, error);
}

// Only the first "XYZ" is replaced: "open XYZ" with "/tmp/a.txt" gives "open /tmp/a.txt". Without
// one, the template comes back unchanged.
std::string appleScriptText(std::string_view scriptTemplate, std::string_view dataPath)
{
    std::string text(scriptTemplate);
    const std::size_t at = text.find("XYZ");
    if (at != std::string::npos)
        text.replace(at, 3, dataPath);
    return text;
}

// The data file is written first, so its path can go into the script. If the script cannot be
// written, the data file is unlinked too, leaving neither behind.
std::optional<HandOverFiles> writeHandOverFiles(const RowSource& rows, std::string_view scriptTemplate, std::string* error,
                                                std::optional<Encoding> olderText)
{
    HandOverFiles files;
    if (!writeLastingFile(
            "search_data_", ".txt", &files.dataPath,
            [&](std::FILE* file, std::string* why) { return writeTabFile(file, rows, why, olderText); }, error))
        return std::nullopt;
    const std::string script = appleScriptText(scriptTemplate, files.dataPath) + "\n";
    const auto writeScript = [&](std::FILE* file, std::string* why) {
        FileSink sink(file);
        sink.add(script);
        return sink.finish(why);
    };
    if (!writeLastingFile("open_data_", ".applescript", &files.scriptPath, writeScript, error)) {
        ::unlink(files.dataPath.c_str());
        return std::nullopt;
    }
    return files;
}

// The data path is appended to the opener's argument vector. Success returns an empty string;
// ENOENT and other errors each get a message that still names where the data lies. An empty opener
// gives an empty program name.
std::string openWithDesktop(const std::string& dataPath, const std::vector<std::string>& opener)
{
    std::vector<std::string> argv = opener;
    argv.push_back(dataPath);
    const detachedStart::Outcome outcome = detachedStart::start(argv);
    if (outcome.started())
        return {};
    const std::string program = opener.empty() ? std::string() : opener.front();
    if (outcome.errorNumber == ENOENT)
        return "Could not open the data with a spreadsheet program: " + program
            + " is not available on this system. The data is in " + dataPath;
    return "Could not open the data with " + program + " (" + std::strerror(outcome.errorNumber)
        + "). The data is in " + dataPath;
}

// "order" becomes `order` and "a`b" becomes `a``b`: backticks inside a name are doubled.
std::string mysqlColumnName(std::string_view name)
{
    if (name == "match")
        return "find";
    if (isPlainIdentifier(name) && !isReserved(name))
        return std::string(name);
    std::string quoted = "`";
    for (char c : name) {
        if (c == '`')
            quoted += '`';
        quoted += c;
    }
    quoted += '`';
    return quoted;
}

// Surrounding white space is trimmed, and either quote character becomes '-', so "it's" is written
// as "it-s".
std::string mysqlValue(std::string_view value)
{
    const std::string trimmed = whiteSpace::trimmed(value);
    std::string out;
    out.reserve(trimmed.size());
    for (char c : trimmed) {
        switch (c) {
        case '"':
        case '\'': out += '-'; break;
        // MySQL reads a backslash in a quoted value as an escape: left alone,
        // a value ending in one would close the quote of the next value and
        // turn corpus text into statements.
        case '\\': out += "\\\\"; break;
        case '\0': out += "\\0"; break;
        // The mysql client reads a CR before a line end as part of the line
        // end and drops it, inside a quoted value too.
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::optional<MySqlDump> MySqlDump::prepare(Database& db, std::string* error, std::optional<Encoding> olderText)
{
    // Each table is only prepared, never stepped: this confirms both can be selected before a dump
    // object exists.
    for (const char* table : {"table1", "table2"}) {
        Statement st(db, std::string("select * from ") + table);
        if (!st.ok()) {
            if (error)
                *error = st.error();
            return std::nullopt;
        }
    }
    return MySqlDump(db, olderText);
}

// table2 is written only when table1 succeeded. A read error replaces the sink's message, since it
// came first.
bool MySqlDump::write(std::FILE* file, std::string* error)
{
    FileSink sink(file);
    // The values are UTF-8, 4-byte characters among them; the client's own
    // default (utf8mb3 for Debian's mariadb) refuses those.
    sink.add("\rSET NAMES utf8mb4;\ruse corpus;\rDROP TABLE IF EXISTS table1;\r");
    std::string readError;
    bool ok = writeTablePart(*m_db, "table1", sink, m_olderText, &readError);
    if (ok) {
        sink.add("DROP TABLE IF EXISTS table2;\r");
        ok = writeTablePart(*m_db, "table2", sink, m_olderText, &readError);
    }
    const bool written = sink.finish(error);
    if (!ok && error)
        *error = readError;
    return ok && written;
}

bool MySqlDump::writeFile(const std::string& path, std::string* error)
{
    return safeSave::save(path, [this](std::FILE* file, std::string* why) { return write(file, why); }, error);
}

// open_memstream fills buffer and size only once the stream is closed, so the text is copied out
// after fclose and the buffer freed.
std::optional<std::string> MySqlDump::text(std::string* error)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&buffer, &size);
    if (!memory) {
        if (error)
            *error = lastSystemError();
        return std::nullopt;
    }
    const bool ok = write(memory, error);
    std::fclose(memory);
    std::string text(buffer, size);
    std::free(buffer);
    if (!ok)
        return std::nullopt;
    return text;
}

} // namespace exports
