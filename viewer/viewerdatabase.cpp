#include "viewer/viewerdatabase.h"

#include "core/database.h"
#include "core/tempfolder.h"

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
    // The program's own default results file is removed and made anew by
    // the next search while this window works on it: its journal stays in
    // memory, as the searches keep theirs, so the two connections never
    // take each other's journal and this one keeps writing to its own file.
    if (db && std::filesystem::equivalent(*path, tempFolder::file("db_"), ec))
        db->exec("pragma journal_mode = memory");
    return db;
}

} // namespace viewer
