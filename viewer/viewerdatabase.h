#pragma once

#include <memory>
#include <optional>
#include <string>

class Database;

namespace viewer {

// The connection of a viewer on the chosen file, used where it lies (never
// a copy). No file (the dialog was cancelled) gives an empty in-memory
// database. A path that is no existing file, or a file that is not an SQLite
// database, gives no connection and the reason in *error; nothing is created.
std::shared_ptr<Database> openResultsDatabase(const std::optional<std::string>& path, std::string* error);

} // namespace viewer
