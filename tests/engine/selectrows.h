#pragma once

// What a run left in a database file, read back for a test.

#include "core/database.h"
#include "core/dbmodule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Rows = std::vector<std::vector<std::string>>;

// The rows of the SELECT on the database file, each column as text; a file
// that does not open or a query that fails fails the test.
inline Rows selectRows(const std::string& dbPath, const std::string& sql)
{
    auto db = Database::open(dbPath);
    EXPECT_TRUE(db);
    auto records = dbModule::query(*db, sql);
    EXPECT_TRUE(records) << sql;
    return records ? records->rows : Rows{};
}
