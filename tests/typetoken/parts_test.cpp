// The pieces of the run that need no perl: the script's result line, the
// header columns and values, and the statements of the type/token table.

#include "core/database.h"
#include "core/dbmodule.h"
#include "typetoken/typetokenoutput.h"
#include "typetoken/typetokensql.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(TypeTokenResultLine, SplitsAtEveryBlankAndNeedsThreeFields)
{
    struct Case {
        std::string output;
        std::optional<std::vector<std::string>> expected;
    };
    const std::vector<Case> cases = {
        {"0.00 0 0", std::vector<std::string>{"0.00", "0", "0"}},
        {"0.666666666666667 2 3", std::vector<std::string>{"0.666666666666667", "2", "3"}},
        {"0.5 3 6 x", std::vector<std::string>{"0.5", "3", "6"}},
        {"0.5  3 6", std::vector<std::string>{"0.5", "", "3"}},
        {"", std::nullopt},
        {"1 2", std::nullopt},
        {"garbage", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto figures = parseTypeTokenLine(c.output, &why);
        if (!c.expected) {
            EXPECT_FALSE(figures) << c.output;
            EXPECT_FALSE(why.empty()) << c.output;
            continue;
        }
        ASSERT_TRUE(figures) << c.output;
        EXPECT_EQ((std::vector<std::string>{figures->type_token, figures->unique_words, figures->total_words}), *c.expected);
    }
}

TEST(TypeTokenSql, HeaderColumnsAvoidTheFixedColumns)
{
    EXPECT_TRUE(typetokenSql::headerColumns({}).empty());
    EXPECT_EQ(typetokenSql::headerColumns({">>author:", ">>Year:"}), (std::vector<std::string>{"author", "Year"}));
    // SQLite ignores case in names: a clash with a fixed column of this
    // table or another header column gets the first free suffix.
    EXPECT_EQ(typetokenSql::headerColumns({">>type_token:", ">>Total_Words:", ">>type_token_2:", ">>Author:", ">>author:",
                                           ">>_ROWID:"}),
              (std::vector<std::string>{"type_token_3", "Total_Words_2", "type_token_2", "Author", "author_2", "_ROWID_2"}));
    // Columns that only the search's tables have are free here; a name
    // left empty by the rule is "header".
    EXPECT_EQ(typetokenSql::headerColumns({">>match:", ">>Words:", ">>pretext:", ">>posttext:", ">>:", ">>header:"}),
              (std::vector<std::string>{"match", "Words", "pretext", "posttext", "header", "header_2"}));
}

TEST(TypeTokenSql, StatementsKeepPlainNamesBareAndQuoteTheRest)
{
    EXPECT_EQ(typetokenSql::createTable({}),
              "create table table1 (_rowid INTEGER PRIMARY KEY, textname, type_token, unique_words, total_words)");
    EXPECT_EQ(typetokenSql::createTable({"h1", "h2"}),
              "create table table1 (_rowid INTEGER PRIMARY KEY, textname, type_token, unique_words, total_words, "
              "h1 VarChar, h2 VarChar)");
    EXPECT_EQ(typetokenSql::finalQuery({"h1", "h2"}),
              "select h1, h2, textname, type_token, unique_words, total_words from table1");
    EXPECT_EQ(typetokenSql::identifier("first name"), "\"first name\"");
    EXPECT_EQ(typetokenSql::identifier("order"), "\"order\"");
    EXPECT_EQ(typetokenSql::identifier("2nd"), "\"2nd\"");
    EXPECT_EQ(typetokenSql::identifier("a\"); drop table table1; --"), "\"a\"\"); drop table table1; --\"");

    // Every statement holds together on a real database, whatever the names.
    const std::vector<std::string> columns = {"plain", "first name", "order", "it's", "x\"y", "caf\xC3\xA9"};
    auto db = Database::open("");
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(typetokenSql::createTable(columns))) << db->lastError();
    Statement insert(*db, typetokenSql::insertRow(columns));
    ASSERT_TRUE(insert.ok()) << insert.error();
    for (int i = 1; i <= 10; ++i)
        insert.bindText(i, "v" + std::to_string(i));
    ASSERT_TRUE(insert.execute()) << insert.error();
    const auto records = dbModule::query(*db, typetokenSql::finalQuery(columns));
    ASSERT_TRUE(records);
    EXPECT_EQ(records->names, (std::vector<std::string>{"plain", "first name", "order", "it's", "x\"y", "caf\xC3\xA9",
                                                        "textname", "type_token", "unique_words", "total_words"}));
    EXPECT_EQ(records->rows, (std::vector<std::vector<std::string>>{
                                 {"v5", "v6", "v7", "v8", "v9", "v10", "v1", "v2", "v3", "v4"}}));
}

} // namespace
