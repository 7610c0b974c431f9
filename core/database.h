#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One SQLite connection. Text goes in and comes out as raw bytes, so corpus
// bytes in any encoding survive the database unchanged.
class Database {
public:
    // How long a statement waits for a lock held by another connection.
    static constexpr int kBusyTimeoutMs = 5000;

    // An empty path opens an in-memory database. nullptr and the reason on
    // failure; errorNumber, when given, gets the system's errno behind it
    // (EMFILE for too few descriptors), 0 when there is none.
    static std::shared_ptr<Database> open(const std::string& path, std::string* error = nullptr,
                                          int* errorNumber = nullptr);

    // The program is ending: every statement of every connection, running
    // or started from now on, fails within a moment with SQLite's own
    // "interrupted", whichever thread it runs on. A statement that would
    // never end (a view over an endless recursive query) cannot hold the
    // program hostage. Safe in a signal handler.
    static void stopAllStatements() noexcept;
    // Statements run again (tests, after stopAllStatements).
    static void allowStatements() noexcept;
    static bool statementsStopped() noexcept;

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one or more statements; false (and lastError()) on failure.
    bool exec(std::string_view sql);
    std::string lastError() const;
    // The most columns a table of this connection may have.
    std::size_t columnLimit() const;
    std::vector<std::string> columnNames(const std::string& table);
    sqlite3* handle() const { return m_db; }
    const std::string& path() const { return m_path; }

private:
    Database(sqlite3* db, std::string path) : m_db(db), m_path(std::move(path)) {}
    sqlite3* m_db;
    std::string m_path;
};

// A prepared statement, kept for as long as it is needed (one per run for
// the inserts of a run).
class Statement {
public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(Statement&&) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    // True for a statement that cannot change the database (a SELECT).
    bool readOnly() const;
    const std::string& error() const { return m_error; }
    // Whether the last step failed for want of room or of a working store
    // (a full disk or memory, an I/O error, a file that cannot be opened or
    // written), as opposed to a row the statement refuses: going on would
    // lose rows without a word.
    bool storageFailed() const { return m_storageFailed; }
    // The system's errno behind the last failed step (a file SQLite could
    // not open for want of descriptors: EMFILE), 0 when there is none.
    int systemError() const { return m_systemError; }

    // Parameters count from 1.
    void bindText(int index, std::string_view bytes);
    // Binds without a copy: the bytes must stay in place until the last
    // step that uses them. An empty text binds as an empty text, not NULL.
    void bindTextInPlace(int index, std::string_view bytes);
    void bindInt(int index, std::int64_t value);

    enum class Step { Row, Done, Error };
    Step step();
    bool execute(); // step to the end of a statement that returns no rows
    void reset();   // ready to bind and step again
    void rewind();  // ready to step again, the bindings kept

    int columnCount() const;
    std::string columnName(int index) const; // from 0
    bool isNull(int index) const;
    // The column as bytes; an SQL NULL reads as the empty text.
    std::string text(int index) const;
    // The same without a copy, valid until the next step, reset or read of
    // the column in another form.
    std::string_view textView(int index) const;
    std::int64_t integer(int index) const;

private:
    sqlite3_stmt* m_stmt = nullptr;
    Database* m_db = nullptr;
    std::string m_error;
    bool m_storageFailed = false;
    int m_systemError = 0;
};

// Makes a name safe as an SQL identifier: "name" with inner quotes doubled.
std::string quoteIdentifier(std::string_view name);
