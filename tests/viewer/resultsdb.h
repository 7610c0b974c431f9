/*
 * Builds a results database for the viewer tests through makeResultsDb. It creates table1 and, if
 * asked, table2, with one VarChar column per header name, then inserts each Match and FileWords
 * row inside one transaction. Header columns are quoted and bound through numbered parameters
 * after the fixed ones, so each header value lines up with its column by position. Failures are
 * recorded as gtest expectations instead of stopping the caller, and the path is returned in every
 * case.
 */
#pragma once

// A results database as a search writes it, built by the test in a folder
// of its own: table1 (_rowid, textname, match, posttext, pretext, header
// columns) and table2 (textname, words, header columns).

#include "common/scratchfolder.h"
#include "core/database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace viewertest {

// One table1 row. The headers hold values in the order of headerColumns.
struct Match {
    std::string textname, match, posttext, pretext;
    std::vector<std::string> headers;
};

// One table2 row: the word count of a file, bound as an integer.
struct FileWords {
    std::string textname;
    int words;
    std::vector<std::string> headers;
};

using ResultsDbFolder = testSupport::ScratchFolder;

// Writes the database; returns its path.
inline std::string makeResultsDb(const std::filesystem::path& path, const std::vector<std::string>& headerColumns,
                                 const std::vector<Match>& matches, const std::vector<FileWords>& files,
                                 bool withTable2 = true)
{
    std::string error;
    auto db = Database::open(path.string(), &error);
    EXPECT_TRUE(db) << error;
    // If the open fails, no tables are made, so a caller that opens the returned path sees the
    // failure there.
    if (!db)
        return path.string();
    std::string extra;
    for (const std::string& h : headerColumns)
        extra += ", " + quoteIdentifier(h) + " VarChar";
    EXPECT_TRUE(db->exec("create table table1 (_rowid INTEGER PRIMARY KEY, textname VarChar, match VarChar, posttext "
                         "VarChar, pretext VarChar" + extra + ")"));
    if (withTable2) {
        EXPECT_TRUE(db->exec("create table table2 (textname VarChar, words Integer" + extra + ")"));
    }
    // One transaction keeps the many small writes from syncing one by one.
    db->exec("begin");
    std::string params;
    // The fixed columns take ?1 to ?4, so the headers start at ?5; two headers give ", ?5, ?6".
    for (std::size_t i = 0; i < headerColumns.size(); ++i)
        params += ", ?" + std::to_string(i + 5);
    // Lists the header columns in the same order as their parameters.
    Statement insert(*db, "insert into table1 (textname, match, posttext, pretext" + [&] {
        std::string cols;
        for (const std::string& h : headerColumns)
            cols += ", " + quoteIdentifier(h);
        return cols;
    }() + ") values (?1, ?2, ?3, ?4" + params + ")");
    EXPECT_TRUE(insert.ok()) << insert.error();
    for (const Match& m : matches) {
        // Reset before each row lets the one prepared statement run again.
        insert.reset();
        insert.bindText(1, m.textname);
        insert.bindText(2, m.match);
        insert.bindText(3, m.posttext);
        insert.bindText(4, m.pretext);
        for (std::size_t i = 0; i < m.headers.size(); ++i)
            insert.bindText(static_cast<int>(i) + 5, m.headers[i]);
        EXPECT_TRUE(insert.execute());
    }
    if (withTable2) {
        std::string params2;
        std::string cols2;
        for (std::size_t i = 0; i < headerColumns.size(); ++i) {
            // In table2 the fixed columns take only ?1 and ?2, so the headers start at ?3.
            params2 += ", ?" + std::to_string(i + 3);
            cols2 += ", " + quoteIdentifier(headerColumns[i]);
        }
        Statement words(*db, "insert into table2 (textname, words" + cols2 + ") values (?1, ?2" + params2 + ")");
        for (const FileWords& f : files) {
            words.reset();
            words.bindText(1, f.textname);
            words.bindInt(2, f.words);
            for (std::size_t i = 0; i < f.headers.size(); ++i)
                words.bindText(static_cast<int>(i) + 3, f.headers[i]);
            EXPECT_TRUE(words.execute());
        }
    }
    // Closes the transaction begun above; neither begin nor commit has its result checked.
    db->exec("commit");
    return path.string();
}

} // namespace viewertest
