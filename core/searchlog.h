#pragma once

#include <cstdint>
#include <string>

class class_db;
class Host;

namespace searchLog {

// Removes the old log file and makes a new, empty one with its table "log".
// Writes "Search log not created" when it cannot be made.
void create(class_db& holder, const std::string& path, Host& host);

// Appends one row (search text and folder trimmed of white space).
// Writes "Search not logged" when the log has no connection.
void append(class_db& holder, const std::string& search, const std::string& directory, std::int64_t matches, Host& host);

// The "View Search Log" lines: a title line, then one line per row with the
// three values joined by five blanks. false when the log cannot be read,
// after the title line.
bool list(class_db& holder, Host& host);

} // namespace searchLog
