#pragma once

// Every SQLite database the process opens while a guard lives (the in-memory
// databases a run makes for itself among them) holds at most a few pages,
// as a database on a disk without room beyond them would: a write that
// needs another page fails with "database or disk is full".

#include <sqlite3.h>

#include <string>

namespace testSupport {

class DatabasesOfFewPages {
public:
    explicit DatabasesOfFewPages(int pages)
    {
        s_pages = pages;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&limit));
    }
    ~DatabasesOfFewPages() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&limit)); }
    DatabasesOfFewPages(const DatabasesOfFewPages&) = delete;
    DatabasesOfFewPages& operator=(const DatabasesOfFewPages&) = delete;

private:
    static int limit(sqlite3* db, char**, const sqlite3_api_routines*)
    {
        const std::string pragma = "pragma max_page_count = " + std::to_string(s_pages);
        sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
        return SQLITE_OK;
    }
    static inline int s_pages = 0;
};

} // namespace testSupport
