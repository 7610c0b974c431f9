/*
 * Runs SQLite connections and their prepared statements, and lets the program stop every running
 * statement through one process-wide flag. open makes a connection (in memory for an empty path),
 * gives it a busy timeout and a progress handler that reads the flag, and reads the schema once so
 * that an unusable file fails at once. Statement prepares SQL on a Database, binds parameters,
 * steps, and keeps the last error text, whether the store was at fault, and the errno behind it. A
 * Statement keeps a plain pointer to its Database and uses its handle when a step fails, so the
 * Database must outlive it.
 */
#include "core/database.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// Written by stopAllStatements, perhaps from a signal handler, and read by the progress handler of
// every connection; relaxed order is enough because no other data is passed along with the flag.
std::atomic<bool> g_stopAll{false};
// Only lock-free atomics may be touched from a signal handler, so a platform without them fails to
// build.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// How many virtual-machine steps a statement takes between two looks at
// the stop flag: often enough to end within a moment, rarely enough to cost
// nothing measurable.
constexpr int kStepsBetweenLooks = 1000;

// SQLite calls this every kStepsBetweenLooks steps of a running statement; a nonzero return ends
// that statement with SQLITE_INTERRUPT. The argument goes unused because the flag is global.
int stopRequested(void*)
{
    return g_stopAll.load(std::memory_order_relaxed) ? 1 : 0;
}

} // namespace

void Database::stopAllStatements() noexcept
{
    g_stopAll.store(true, std::memory_order_relaxed);
}

void Database::allowStatements() noexcept
{
    g_stopAll.store(false, std::memory_order_relaxed);
}

bool Database::statementsStopped() noexcept
{
    return g_stopAll.load(std::memory_order_relaxed);
}

namespace {

// SQLite's reason, and the system's when SQLite could not open a file (too
// few descriptors is not the file's fault, and the user must be told so).
void openFailed(sqlite3* db, int rc, std::string* error, int* errorNumber)
{
    // A null handle means SQLite could not even allocate a connection, so there is no errno and
    // the text comes from the result code alone.
    const int system = db ? sqlite3_system_errno(db) : 0;
    if (error) {
        *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        // EMFILE is the process's descriptor limit, ENFILE the system's.
        if (system == EMFILE || system == ENFILE)
            *error += std::string(": ") + std::strerror(system);
    }
    if (errorNumber)
        *errorNumber = system;
    // sqlite3_open_v2 can hand back a handle even when it fails, and that handle must still be
    // closed; closing a null handle does nothing.
    sqlite3_close(db);
}

} // namespace

std::shared_ptr<Database> Database::open(const std::string& path, std::string* error, int* errorNumber)
{
    sqlite3* db = nullptr;
    // ":memory:" is SQLite's name for a private database that lives only as long as the
    // connection.
    const std::string name = path.empty() ? std::string(":memory:") : path;
    // NOMUTEX means SQLite does not serialize calls on this connection, so two threads must never
    // use it at the same time.
    const int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    // Cleared first, so a successful open leaves 0.
    if (errorNumber)
        *errorNumber = 0;
    if (rc != SQLITE_OK) {
        openFailed(db, rc, error, errorNumber);
        return nullptr;
    }
    // Another process may hold the database for a moment: every statement,
    // the first one included, waits for it before giving up.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Installed before the touch below, so even that first read can be stopped.
    sqlite3_progress_handler(db, kStepsBetweenLooks, stopRequested, nullptr);
    // Touch the file now, so a path that cannot hold a database fails here
    // and not at the first statement.
    if (const int touched = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr); touched != SQLITE_OK) {
        openFailed(db, touched, error, errorNumber);
        return nullptr;
    }
    // The constructor is private, so make_shared cannot reach it; the path is kept as given, empty
    // for a database in memory.
    return std::shared_ptr<Database>(new Database(db, path));
}

Database::~Database()
{
    // close_v2 puts off the real close until every statement on the connection has been finalized.
    sqlite3_close_v2(m_db);
}

bool Database::exec(std::string_view sql)
{
    // Copied into a std::string because sqlite3_exec needs text ending in a zero byte, and a
    // string_view need not have one.
    return sqlite3_exec(m_db, std::string(sql).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::size_t Database::columnLimit() const
{
    // A new value of -1 only reads the limit and leaves it unchanged.
    return static_cast<std::size_t>(sqlite3_limit(m_db, SQLITE_LIMIT_COLUMN, -1));
}

namespace {

// SQLite's message, with the system's reason when SQLite could not open a
// file for want of descriptors ("unable to open database file" alone would
// blame the file).
std::string errorText(sqlite3* db)
{
    std::string text = sqlite3_errmsg(db);
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ reads as
    // SQLITE_IOERR.
    const int code = sqlite3_extended_errcode(db) & 0xff;
    const int system = sqlite3_system_errno(db);
    // The errno is added only after an open or I/O failure, where it explains the failure.
    if ((code == SQLITE_CANTOPEN || code == SQLITE_IOERR) && (system == EMFILE || system == ENFILE))
        text += std::string(": ") + std::strerror(system);
    return text;
}

} // namespace

std::string Database::lastError() const
{
    return errorText(m_db);
}

namespace {

// Primary codes where the store failed rather than the row; SQLITE_CONSTRAINT, for example, falls
// to the default and gives false.
bool isStorageFailure(int code)
{
    switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

} // namespace

std::vector<std::string> Database::columnNames(const std::string& table)
{
    std::vector<std::string> names;
    // The table name is bound as a parameter, so it needs no quoting; an unknown table yields no
    // rows and an empty list, and so does a failing step.
    Statement st(*this, "select name from pragma_table_info(?1)");
    st.bindText(1, table);
    while (st.step() == Statement::Step::Row)
        names.push_back(st.text(0));
    return names;
}

Statement::Statement(Database& db, std::string_view sql) : m_db(&db)
{
    const char* tail = nullptr;
    // The length is passed, so the SQL need not end in a zero byte; only its first statement is
    // prepared and the tail is ignored.
    if (sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &m_stmt, &tail) != SQLITE_OK) {
        m_error = sqlite3_errmsg(db.handle());
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    } else if (!m_stmt) {
        m_error = "empty statement";
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept
    : m_stmt(other.m_stmt), m_db(other.m_db), m_error(std::move(other.m_error)), m_storageFailed(other.m_storageFailed),
      m_systemError(other.m_systemError)
{
    // The moved-from destructor then finalizes null, so the statement is finalized exactly once.
    other.m_stmt = nullptr;
}

void Statement::bindText(int index, std::string_view bytes)
{
    if (m_stmt)
        sqlite3_bind_text(m_stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

void Statement::bindTextInPlace(int index, std::string_view bytes)
{
    if (m_stmt)
        sqlite3_bind_text64(m_stmt, index, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_STATIC,
                            SQLITE_UTF8);
}

void Statement::bindInt(int index, std::int64_t value)
{
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, index, value);
}

Statement::Step Statement::step()
{
    if (!m_stmt)
        return Step::Error;
    // Cleared on each step, so storageFailed describes only the latest one.
    m_storageFailed = false;
    switch (sqlite3_step(m_stmt)) {
    case SQLITE_ROW:
        return Step::Row;
    case SQLITE_DONE:
        return Step::Done;
    default:
        // A stop request ends up here as "interrupted", which isStorageFailure does not count as a
        // storage failure.
        m_error = errorText(m_db->handle());
        m_storageFailed = isStorageFailure(sqlite3_extended_errcode(m_db->handle()));
        m_systemError = m_storageFailed ? sqlite3_system_errno(m_db->handle()) : 0;
        return Step::Error;
    }
}

bool Statement::execute()
{
    Step s;
    // Rows are thrown away; only the final Done or Error counts.
    while ((s = step()) == Step::Row) {
    }
    return s == Step::Done;
}

void Statement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        // Sets every parameter back to NULL, which rewind does not do.
        sqlite3_clear_bindings(m_stmt);
    }
}

void Statement::rewind()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

bool Statement::readOnly() const
{
    return m_stmt && sqlite3_stmt_readonly(m_stmt) != 0;
}

int Statement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

std::string Statement::columnName(int index) const
{
    const char* name = m_stmt ? sqlite3_column_name(m_stmt, index) : nullptr;
    return name ? name : "";
}

bool Statement::isNull(int index) const
{
    // Reads the current row, so it is only meaningful after step has returned Row.
    return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

std::string Statement::text(int index) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
    if (!bytes)
        return {};
    // The length is read after the conversion to text, so it counts the text form's bytes; a NULL
    // column gives a null pointer and returns early.
    return std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, index)));
}

std::string_view Statement::textView(int index) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
    if (!bytes)
        return {};
    return std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, index)));
}

std::int64_t Statement::integer(int index) const
{
    return sqlite3_column_int64(m_stmt, index);
}

// Example: a"b becomes "a""b", which SQL reads back as the name a"b.
std::string quoteIdentifier(std::string_view name)
{
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}
