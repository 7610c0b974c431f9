#pragma once

#include "core/database.h"
#include "engine/runerrors.h"

#include <string>

// What one corpus file loads into a run's database, in one transaction. It
// is committed at the end, also when the file fails half-way (what it
// loaded so far stays, as a run without transactions would keep it). A
// database that cannot begin or commit (a full disk, no memory) stops the
// run (StopReason): going on would show a part of the rows as all of them.
class FileTransaction {
public:
    explicit FileTransaction(Database& db) : m_db(db)
    {
        if (!m_db.exec("begin"))
            throw StopReason(m_db.lastError());
    }
    ~FileTransaction()
    {
        if (!m_done)
            m_db.exec("commit");
    }
    void commit()
    {
        m_done = true;
        if (!m_db.exec("commit")) {
            const std::string why = m_db.lastError();
            m_db.exec("rollback");
            throw StopReason(why);
        }
    }
    // Nothing of the file stays (it is loaded anew).
    void rollback()
    {
        m_done = true;
        m_db.exec("rollback");
    }
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

private:
    Database& m_db;
    bool m_done = false;
};
