/*
 * Tests viewer::openResultsDatabase. A chosen file is opened in place, so schema changes persist
 * to the next opening. A connection held on the default results file keeps its own tables after
 * that file is removed and made again. No file at all gives a database without a path or tables. A
 * non-database file, a missing file and a folder are all refused, and the missing file is not
 * created.
 */
#include "resultsdb.h"

#include "core/dbmodule.h"
#include "core/tempfolder.h"
#include "viewer/viewerdatabase.h"

#include <filesystem>
#include <fstream>

using namespace viewertest;

namespace {

// The tables the database lists.
std::size_t tableCount(Database& db)
{
    // Counts the table entries in sqlite_master; a failed query counts as zero.
    const auto tables = dbModule::query(db, "select name from sqlite_master where type = 'table'");
    return tables ? tables->rows.size() : 0;
}

TEST(ViewerDatabase, OpensTheFileItselfSoChangesStayInIt)
{
    ResultsDbFolder folder;
    const std::string path = makeResultsDb(folder / "r.db", {}, {{"a.txt", "m", "post", "pre", {}}}, {{"a.txt", 3, {}}});
    std::string error;
    {
        auto db = viewer::openResultsDatabase(path, &error);
        ASSERT_TRUE(db) << error;
        EXPECT_EQ(db->path(), path);
        EXPECT_TRUE(db->exec("alter table table1 add column copy"));
    }
    auto again = viewer::openResultsDatabase(path, &error);
    ASSERT_TRUE(again);
    // The column added through the first connection is table1's last column here.
    EXPECT_EQ(again->columnNames("table1").back(), "copy");
}

TEST(ViewerDatabase, TheDefaultResultsFileKeepsWorkingOnItsOwnRowsWhenTheNextSearchReplacesIt)
{
    ResultsDbFolder folder;
    const std::string made = makeResultsDb(folder / "r.db", {}, {{"a.txt", "m", "post", "pre", {}}}, {{"a.txt", 3, {}}});
    const std::string defaultFile = tempFolder::file("db_");
    ASSERT_FALSE(tempFolder::path().empty());
    // Copies the built database over the default file, so the viewer opens rows the test controls.
    std::filesystem::copy_file(made, defaultFile, std::filesystem::copy_options::overwrite_existing);
    std::string error;
    auto viewed = viewer::openResultsDatabase(defaultFile, &error);
    ASSERT_TRUE(viewed) << error;

    // The next search with the default file: removed, and made anew at the
    // same path while the viewer stays connected to the removed one.
    std::filesystem::remove(defaultFile);
    auto next = Database::open(defaultFile, &error);
    ASSERT_TRUE(next) << error;
    ASSERT_TRUE(next->exec("create table table1 (find text)"));

    // The old connection still alters and updates its own table1, which has a match column that
    // the new file lacks.
    EXPECT_TRUE(viewed->exec("alter table table1 add column copy"));
    EXPECT_TRUE(viewed->exec("update table1 set copy = match"));
    EXPECT_EQ(viewed->columnNames("table1").back(), "copy");
    // It still sees both tables of the copied database, while the new file holds only its
    // single-column table1.
    EXPECT_EQ(tableCount(*viewed), 2u);
    EXPECT_EQ(next->columnNames("table1"), std::vector<std::string>{"find"});
}

TEST(ViewerDatabase, NoFileChosenGivesAnEmptyDatabaseInMemory)
{
    std::string error;
    auto db = viewer::openResultsDatabase(std::nullopt, &error);
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->path().empty());
    EXPECT_EQ(tableCount(*db), 0u);
}

TEST(ViewerDatabase, AFileThatIsNoDatabaseOrNoFileIsRefusedAndLeftAlone)
{
    ResultsDbFolder folder;
    {
        // The text file is long enough to be read as a file header, yet the open must fail and the
        // error must name the file.
        std::ofstream(folder / "notes.txt") << "just some text, long enough to look like a header of something\n";
    }
    std::string error;
    EXPECT_FALSE(viewer::openResultsDatabase((folder / "notes.txt").string(), &error));
    EXPECT_NE(error.find("notes.txt"), std::string::npos);

    error.clear();
    EXPECT_FALSE(viewer::openResultsDatabase((folder / "missing.db").string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.db"));
    // Appending an empty part gives a path ending in a separator, which names the folder itself.
    EXPECT_FALSE(viewer::openResultsDatabase(folder / "", &error)) << "a folder";
}

} // namespace
