#pragma once

// The results database of a small search, built afresh by each test: the
// tables a search run leaves (table1 one row per match with its context and
// header values, table2 one row per file with its word count), with a header
// name that holds a quote and a blank, an SQL NULL and a file without a genre.

#include "common/scratchfolder.h"
#include "core/database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace fixture {

inline const char* kHeaderColumn = "auth'or x";

inline void exec(Database& db, const std::string& sql)
{
    ASSERT_TRUE(db.exec(sql)) << sql << ": " << db.lastError();
}

inline std::shared_ptr<Database> resultsDb(const std::string& path = {})
{
    std::string error;
    auto db = Database::open(path, &error);
    EXPECT_TRUE(db) << error;
    exec(*db, "create table table1(_rowid integer primary key, textname, match, posttext, pretext, genre, \"auth'or x\")");
    exec(*db, "create table table2(textname, words, genre, \"auth'or x\")");
    exec(*db, "insert into table1(textname, match, posttext, pretext, genre, \"auth'or x\") values"
              "('a.txt', 'dog', 'ran^VBD off^RP', 'the^DT big^JJ', 'news', 'O''Brien'),"
              "('a.txt', 'cat', 'sat', 'the', 'news', NULL),"
              "('b.txt', 'dog', 'barked', 'a', 'fiction', 'Smith'),"
              "('c.txt', 'bird', 'flew', '', 'NULL', 'NULL')");
    exec(*db, "insert into table2 values ('a.txt', 100, 'news', 'O''Brien'), ('b.txt', 50, 'fiction', 'Smith'),"
              "('c.txt', 20, 'NULL', 'NULL')");
    return db;
}

// A fresh folder for one test, removed at its end.
using TempDir = testSupport::ScratchFolder;

using testSupport::readFile;

} // namespace fixture
