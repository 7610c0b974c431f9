/*
 * Runs one SQL statement through a Database's SQLite connection and keeps its rows in a TEMP table
 * named anew for each load, so a list can read them back by rowid. load drops the previous table,
 * then fill prepares the text and refuses it when a second statement follows. A read-only query is
 * copied with CREATE TABLE ... AS; anything else, or a failed copy, is stepped here and each row
 * inserted. value goes through pageOf, which reads pages of kPageRows rows and keeps the most
 * recently used ones, while readRows streams from the table without that cache. dropTable removes
 * the table and empties the row count and pages.
 */
#include "core/resultpages.h"

#include "core/database.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>

namespace {

std::string newTableName()
{
    // A function-local static atomic, so each call in the process gets a new number and two
    // ResultPages on one connection never share a table name; the first name ends in 1.
    static std::atomic<int> counter{0};
    return "tavelin_list_" + std::to_string(++counter);
}

// True when nothing but white space and comments follows the first
// statement: a load never runs a second one.
bool onlyStatement(sqlite3* db, const char* tail)
{
    // A blank or comment-only remainder prepares with SQLITE_OK and a null statement, and the loop
    // then moves on to rest. A real statement (non-null next) and a failed prepare both count as a
    // second statement.
    while (tail && *tail) {
        sqlite3_stmt* next = nullptr;
        const char* rest = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &next, &rest) != SQLITE_OK)
            return false;
        if (next) {
            sqlite3_finalize(next);
            return false;
        }
        tail = rest;
    }
    return true;
}

std::string statementText(sqlite3_stmt* stmt)
{
    // sqlite3_sql gives only the first statement's text. Trailing semicolons and blanks are cut so
    // the text can follow "create ... as" without ending that statement early: "select 1;  "
    // becomes "select 1".
    std::string text = sqlite3_sql(stmt);
    while (!text.empty() && (text.back() == ';' || std::isspace(static_cast<unsigned char>(text.back()))))
        text.pop_back();
    return text;
}

} // namespace

ResultPages::~ResultPages()
{
    dropTable();
}

bool ResultPages::load(const std::shared_ptr<Database>& db, std::string_view sql)
{
    dropTable();
    // A null db is reported here and fill is not called, as the && stops first. After a successful
    // fill m_error stays empty.
    m_error = db ? std::string() : std::string("no database connection");
    return db && fill(db, sql);
}

void ResultPages::clear()
{
    dropTable();
}

std::string ResultPages::value(std::int64_t row, int column) const
{
    // Rows are counted from 0 here, while the table's rowids start at 1: pageOf reads row r from
    // rowid r + 1.
    if (row < 0 || row >= m_rows || column < 0 || column >= static_cast<int>(m_names.size()))
        return {};
    const Page* page = pageOf(row);
    if (!page)
        return {};
    // Row 200 lies on the page whose first is 128, which holds rowids 129 to 256, so offset 72
    // picks rowid 201. A page that read back fewer rows falls to the empty text below.
    const std::size_t offset = static_cast<std::size_t>(row - page->first);
    if (offset >= page->rows.size() || static_cast<std::size_t>(column) >= page->rows[offset].size())
        return {};
    return page->rows[offset][static_cast<std::size_t>(column)];
}

bool ResultPages::readRows(std::int64_t first,
                           const std::function<bool(std::int64_t, const std::vector<std::string>&)>& visit) const
{
    // Without a table there is nothing to read, which is success only when the result has no rows.
    if (m_table.empty() || !m_db)
        return m_rows == 0;
    // "rowid > first" starts at row first (rowid first + 1), the same mapping as pageOf. A
    // negative first is treated as 0.
    Statement st(*m_db, "select * from temp." + quoteIdentifier(m_table) + " where rowid > ?1 order by rowid");
    if (!st.ok())
        return false;
    st.bindInt(1, std::max<std::int64_t>(first, 0));
    std::vector<std::string> values(m_names.size());
    std::int64_t row = std::max<std::int64_t>(first, 0);
    for (;;) {
        const Statement::Step step = st.step();
        if (step == Statement::Step::Done)
            return true;
        if (step == Statement::Step::Error)
            return false;
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = st.text(static_cast<int>(i));
        // A visit that returns false stops the reading early, and that still counts as success.
        if (!visit(row++, values))
            return true;
    }
}

bool ResultPages::fill(const std::shared_ptr<Database>& db, std::string_view sql)
{
    sqlite3* handle = db->handle();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // An empty or comment-only text prepares OK with a null stmt and gets "no statement to run",
    // unless SQLite recorded an error.
    if (sqlite3_prepare_v2(handle, sql.data(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK || !stmt) {
        m_error = stmt || sqlite3_errcode(handle) != SQLITE_OK ? sqlite3_errmsg(handle) : "no statement to run";
        sqlite3_finalize(stmt);
        return false;
    }
    // The rest is checked from a terminated copy: sql need not end in a NUL.
    const std::string text(sql);
    // tail points into sql's own buffer, so its distance from sql.data() is the length of the
    // first statement. That length is reused as an offset into the terminated copy, and min keeps
    // it inside.
    const std::size_t used = static_cast<std::size_t>(tail - sql.data());
    if (!onlyStatement(handle, text.c_str() + std::min(used, text.size()))) {
        // An error from preparing the remainder is reported as SQLite put it. A second well-formed
        // statement gets "one statement at a time", and stmt is finalized without ever being
        // stepped.
        m_error = sqlite3_errcode(handle) != SQLITE_OK ? sqlite3_errmsg(handle) : "one statement at a time";
        sqlite3_finalize(stmt);
        return false;
    }

    const int columns = sqlite3_column_count(stmt);
    // A statement without result columns is run to its end here and leaves no names and no table.
    // m_rows stays 0, as dropTable set it.
    if (columns == 0) {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            m_error = sqlite3_errmsg(handle);
        sqlite3_finalize(stmt);
        m_names.clear();
        return rc == SQLITE_DONE;
    }
    std::vector<std::string> names;
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        names.emplace_back(name ? name : "");
    }

    db->exec("PRAGMA temp.secure_delete = 0");
    const std::string table = newTableName();
    const std::string qualified = "temp." + quoteIdentifier(table);
    m_db = db;
    m_names = std::move(names);

    // A plain query is copied by SQLite itself, which is several times
    // faster than stepping it here; anything else (PRAGMA, statements with
    // RETURNING) is stepped once and its rows inserted.
    if (sqlite3_stmt_readonly(stmt) && !sqlite3_stmt_isexplain(stmt)) {
        // CREATE TABLE AS runs the query text itself, and stmt is never stepped on this path. When
        // the copy fails, the same prepared stmt goes on to the stepping path below.
        const std::string copy = "create temp table " + quoteIdentifier(table) + " as " + statementText(stmt);
        if (db->exec(copy)) {
            sqlite3_finalize(stmt);
            m_table = table;
            Statement count(*db, "select max(rowid) from " + qualified);
            // The new table is filled in order, so its rowids run 1, 2, ... and the largest one is
            // the row count. An empty table yields NULL from max.
            m_rows = count.step() == Statement::Step::Row ? count.integer(0) : 0;
            return true;
        }
    }

    // The fallback table has untyped columns c0, c1, ... and the insert binds ?1, ?2, ...; for
    // three columns that gives "(c0, c1, c2)" and "values(?1, ?2, ?3)".
    std::string create = "create temp table " + quoteIdentifier(table) + "(";
    std::string insert = "insert into " + qualified + " values(";
    for (int i = 0; i < columns; ++i) {
        create += (i ? ", c" : "c") + std::to_string(i);
        insert += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    create += ")";
    insert += ")";
    if (!db->exec(create)) {
        m_error = db->lastError();
        sqlite3_finalize(stmt);
        return false;
    }
    // m_table is set once its table exists, so dropTable drops only a table that was made.
    m_table = table;
    // In autocommit mode the inserts are grouped under one savepoint, which opens a transaction.
    // Inside a caller's transaction none is opened here and none is released.
    const bool ownTransaction = sqlite3_get_autocommit(handle) && db->exec("savepoint tavelin_list_fill");
    sqlite3_stmt* add = nullptr;
    int rc = sqlite3_prepare_v2(handle, insert.c_str(), -1, &add, nullptr);
    const bool prepared = rc == SQLITE_OK;
    if (prepared) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i)
                sqlite3_bind_value(add, i + 1, sqlite3_column_value(stmt, i));
            // m_rows counts each row stepped from stmt. The insert's own result is not read.
            sqlite3_step(add);
            sqlite3_reset(add);
            ++m_rows;
        }
    }
    if (!prepared || rc != SQLITE_DONE)
        m_error = sqlite3_errmsg(handle);
    sqlite3_finalize(add);
    sqlite3_finalize(stmt);
    // The savepoint is released on failure as well, so the rows inserted so far stay in the table
    // and in m_rows.
    if (ownTransaction)
        db->exec("release tavelin_list_fill");
    return prepared && rc == SQLITE_DONE;
}

const ResultPages::Page* ResultPages::pageOf(std::int64_t row) const
{
    // Integer division rounds down to the page's start: row 300 gives 300 / 128 * 128 = 256.
    const std::int64_t first = row / kPageRows * kPageRows;
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
        if (it->first == first) {
            // A hit moves the page to the front, so the back is always the least recently used
            // page and the one evicted below. m_pages is mutable so that this const method can
            // reorder it.
            m_pages.splice(m_pages.begin(), m_pages, it);
            return &m_pages.front();
        }
    }
    if (!m_db || m_table.empty())
        return nullptr;
    Page page;
    page.first = first;
    Statement st(*m_db, "select * from temp." + quoteIdentifier(m_table) + " where rowid > ?1 and rowid <= ?2");
    st.bindInt(1, first);
    st.bindInt(2, first + kPageRows);
    while (st.step() == Statement::Step::Row) {
        std::vector<std::string> values(m_names.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = st.text(static_cast<int>(i));
        page.rows.push_back(std::move(values));
    }
    m_pages.push_front(std::move(page));
    if (m_pages.size() > kCachedPages)
        m_pages.pop_back();
    // List nodes do not move, so this pointer stays valid until that page is popped from the back
    // or dropTable clears the list.
    return &m_pages.front();
}

void ResultPages::dropTable()
{
    // Without a connection or a table nothing is dropped, yet the row count and pages are still
    // emptied. m_names and m_db are kept.
    if (m_db && !m_table.empty())
        m_db->exec("drop table if exists temp." + quoteIdentifier(m_table));
    m_table.clear();
    m_rows = 0;
    m_pages.clear();
}
