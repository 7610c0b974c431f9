#pragma once

#include "core/database.h"
#include "core/textvalue.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Host;

// The database holder: one connection, that of a result window or of the
// search log.
class class_db {
public:
    std::shared_ptr<Database> db;

    // Drops the table if the database lists it, then runs the CREATE statement.
    // Without a connection, or when the database cannot list its tables,
    // writes "Error creating temporary table" and runs neither statement.
    void createTemporaryTable(const std::string& name, const std::string& createStatement, Host& host);
};

// The result of one SELECT held in memory, as the report layouts need it.
struct RecordSet {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows; // NULL reads as the empty text
};

namespace dbModule {

// Runs a SELECT to the end. nullopt when it fails (error text in *error).
std::optional<RecordSet> query(Database& db, std::string_view sql, std::string* error = nullptr);

// The SELECT as report text: tab text when tabs is true, else padded text.
// Tab text runs the statement once; padded text runs a SELECT twice, once to
// measure and once to write, so a value that grew in between comes out as
// "FORMAT ERR". A failing SELECT writes one empty line and yields the empty
// text; no database writes "Error producing SQL result".
// Widths count characters in `encoding`. With olderText (a database of an
// older version or of another program), a name or value that is not UTF-8
// is read in that encoding first.
std::string execSQLGetString(std::string_view sql, Database* db, bool tabs, Host& host, Encoding encoding,
                             std::optional<Encoding> olderText = std::nullopt);

// Record-set padded text: columns as wide as their longest name or value
// plus 5, left-aligned, every line ended by CR.
std::string convertRecordSetToString(const RecordSet& records, Encoding encoding);
// Record-set tab text: every field followed by TAB, every line ended by CR.
std::string convertRecordSetToTabs(const RecordSet& records);

} // namespace dbModule

namespace myModule {
// The value padded with blanks to width characters, or "FORMAT ERR" when longer.
std::string getFieldString(std::string_view value, std::size_t width, Encoding encoding = Encoding::MacRoman);
} // namespace myModule
