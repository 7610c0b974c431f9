#pragma once

#include "core/textvalue.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Database;
class RowSource;

// The data exports of a result window: the results tab file, the
// spreadsheet hand-over and the MySQL dump.
namespace exports {

// The hand-over script's template: four CR-separated lines, "XYZ" standing
// for the data file's path.
inline constexpr std::string_view kExcelAppleScriptTemplate =
    "tell application \"Microsoft Excel\"\r\tactivate\r\topen \"XYZ\" as alias\rend tell";

// The results tab file: the headings line, then one line per row; every
// field followed by TAB, every line ended by LF. Bytes go out unchanged;
// with olderText (a database of an older version or of another program)
// a heading or value that is not UTF-8 is read in it, so the file is UTF-8.
bool writeTabFile(std::FILE* file, const RowSource& rows, std::string* error,
                  std::optional<Encoding> olderText = std::nullopt);
bool writeTabFile(const std::string& path, const RowSource& rows, std::string* error,
                  std::optional<Encoding> olderText = std::nullopt);

// The script text: the template with its first "XYZ" replaced by the path.
std::string appleScriptText(std::string_view scriptTemplate, std::string_view dataPath);

struct HandOverFiles {
    std::string dataPath;
    std::string scriptPath;
};

// Writes the results tab file and the script file as two new files with
// unique names, private to the user, in the system's temporary folder
// beside the program's own: they outlive the program, whose own folder
// goes at Quit while the spreadsheet may still have the data open.
std::optional<HandOverFiles> writeHandOverFiles(const RowSource& rows, std::string_view scriptTemplate,
                                                std::string* error, std::optional<Encoding> olderText = std::nullopt);

// Hands the data file to the desktop's standard opener, started detached
// (core/detachedstart.h): what it then does is the user's. The message for
// the message window: empty once the opener runs, else why it could not be
// started and where the data is.
std::string openWithDesktop(const std::string& dataPath,
                            const std::vector<std::string>& opener = {"xdg-open"});

// The MySQL dump of table1 and table2. The statements are prepared first,
// so a database without either table fails before anything is written.
// With olderText, names and values that are not UTF-8 (a database of an
// older version or of another program) are read in it, so the dump is
// UTF-8 throughout.
class MySqlDump {
public:
    static std::optional<MySqlDump> prepare(Database& db, std::string* error,
                                            std::optional<Encoding> olderText = std::nullopt);

    // Writes the whole dump text. False with the reason when reading or
    // writing fails.
    bool write(std::FILE* file, std::string* error);
    // Into a new file at path; the file only appears when the dump is whole.
    bool writeFile(const std::string& path, std::string* error);
    // The whole text in memory (small databases, tests).
    std::optional<std::string> text(std::string* error);

private:
    MySqlDump(Database& db, std::optional<Encoding> olderText) : m_db(&db), m_olderText(olderText) {}
    Database* m_db;
    std::optional<Encoding> m_olderText;
};

// A column name as the dump writes it: "match" becomes "find", a name that
// is no plain identifier or is a MySQL reserved word is quoted in backticks.
std::string mysqlColumnName(std::string_view name);
// A value as the dump writes it between single quotes: trimmed, quotes made
// "-", backslashes doubled, NUL bytes and CRs escaped.
std::string mysqlValue(std::string_view value);

} // namespace exports
