#include "viewer/viewerdatabase.h"

#include "core/database.h"

#include <filesystem>

namespace viewer {

std::shared_ptr<Database> openResultsDatabase(const std::optional<std::string>& path, std::string* error)
{
    if (!path)
        return Database::open("", error);
    // Opening would create a missing file; a viewer only reads what is there.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec)) {
        if (error)
            *error = "Cannot open " + *path + ": no such file";
        return nullptr;
    }
    std::string why;
    auto db = Database::open(*path, &why);
    if (!db && error)
        *error = "Cannot open " + *path + ": " + why;
    return db;
}

} // namespace viewer
