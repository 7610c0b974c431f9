/*
 * Keeps a log of searches in a SQLite file of its own. create makes the file and its table, append
 * inserts one row per search, and list writes every row under a title line. All three work on the
 * class_db holder, whose db is null when no log could be made; append and list then only report
 * and return.
 */
#include "core/searchlog.h"

#include "core/dbmodule.h"
#include "core/host.h"
#include "core/whitespace.h"

#include <unistd.h>

namespace searchLog {

void create(class_db& holder, const std::string& path, Host& host)
{
    ::unlink(path.c_str()); // like rm: a folder standing there stays
    holder.db = Database::open(path);
    // A path SQLite opens but cannot write (a folder standing there) is no log either.
    if (!holder.db || !holder.db->exec("create table log(search text, directory text, matches integer)")) {
        holder.db.reset();
        host.output("Search log not created");
    }
}

void append(class_db& holder, const std::string& search, const std::string& directory, std::int64_t matches, Host& host)
{
    if (!holder.db) {
        host.output("Search not logged");
        return;
    }
    Statement insert(*holder.db, "insert into log (search,directory,matches) values (?1,?2,?3)");
    insert.bindText(1, whiteSpace::trimmed(search));
    insert.bindText(2, whiteSpace::trimmed(directory));
    insert.bindInt(3, matches);
    insert.execute();
}

bool list(class_db& holder, Host& host)
{
    host.output("Search     Directory     Matches");
    if (!holder.db)
        return false;
    // Each value comes back as a string, so the three are joined as text.
    const auto records = dbModule::query(*holder.db, "select search,directory,matches from log");
    if (!records)
        return false;
    for (const auto& row : records->rows)
        host.output(row[0] + "     " + row[1] + "     " + row[2]);
    return true;
}

} // namespace searchLog
