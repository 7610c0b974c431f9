#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Database;

// The result of one statement, held for a list that shows it a screenful at
// a time.
//
// The result is copied once into a TEMP table of the database's own
// connection and read back by rowid a page at a time as rows are asked for,
// so a million rows are ready at once and cost only the memory of the few
// pages kept. The statement itself runs exactly once per load.
class ResultPages {
public:
    ResultPages() = default;
    ~ResultPages();
    ResultPages(const ResultPages&) = delete;
    ResultPages& operator=(const ResultPages&) = delete;

    // Replaces the rows by the result of one statement. A statement that
    // returns no rows (UPDATE, CREATE ...) is carried out and leaves no
    // columns. False when it fails or the text holds a second statement
    // (which is not run); the rows are gone then and the column names of
    // the last result stay.
    bool load(const std::shared_ptr<Database>& db, std::string_view sql);
    // No rows; the column names stay.
    void clear();

    // Why the last load failed, as SQLite put it; empty after a success.
    const std::string& error() const { return m_error; }

    const std::vector<std::string>& names() const { return m_names; }
    std::int64_t rows() const { return m_rows; }
    // A value as the database holds it (NULL as the empty text); the empty
    // text outside the result.
    std::string value(std::int64_t row, int column) const;
    // Streams the rows first, first + 1, ... to visit while it returns true.
    // False when the rows could not be read.
    bool readRows(std::int64_t first,
                  const std::function<bool(std::int64_t row, const std::vector<std::string>& values)>& visit) const;

    // Rows per page read back, and pages kept.
    static constexpr int kPageRows = 128;
    static constexpr std::size_t kCachedPages = 16;

private:
    struct Page {
        std::int64_t first = 0;
        std::vector<std::vector<std::string>> rows;
    };

    bool fill(const std::shared_ptr<Database>& db, std::string_view sql);
    const Page* pageOf(std::int64_t row) const;
    void dropTable();

    std::shared_ptr<Database> m_db;
    std::string m_table;
    std::vector<std::string> m_names;
    std::string m_error;
    std::int64_t m_rows = 0;
    mutable std::list<Page> m_pages;
};
