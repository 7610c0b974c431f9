// The pieces of the run that need no perl: the script's result line, the
// header columns and values, and the statements of the type/token table.

#include "core/database.h"
#include "core/dbmodule.h"
#include "typetoken/corpusheaders.h"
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

TEST(TypeTokenHeaders, TokensAndColumnNames)
{
    EXPECT_TRUE(corpusHeaders::tokens("").empty());
    EXPECT_EQ(corpusHeaders::tokens(">>author: >>year:"), (std::vector<std::string>{">>author:", ">>year:"}));

    const std::vector<std::string> fixed = typetokenSql::fixedColumns();
    EXPECT_EQ(corpusHeaders::columnNames({">>author:", ">>Year:", ">a::", "b"}, fixed),
              (std::vector<std::string>{"author", "Year", "a", "b"}));
    // Clashes with fixed columns, with earlier headers (SQLite ignores
    // case in names) and empty names get the first free suffix.
    EXPECT_EQ(corpusHeaders::columnNames({">>total_words:", ">>Genre:", ">>genre:", ">>GENRE:", ">>:", ">>_ROWID:"}, fixed),
              (std::vector<std::string>{"total_words_2", "Genre", "genre_2", "GENRE_3", "header", "_ROWID_2"}));
}

TEST(TypeTokenHeaders, ValuesFollowTheHeaderRule)
{
    const std::string text = ">>genre: short story\n>>year:2001\n>>time: 10:30\n>>clock:10:30\nbody >>genre: later\n>>last: end";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {">>genre:", " short story"},
        {">>year:", "2001"},
        {">>author:", "NULL"},
        {">>time:", " 10:30"},
        {">>clock:", "30"},
        {">>last:", " end"},
        {">>GENRE:", " short story"}, // lookups ignore case
    };
    for (const auto& [token, expected] : cases)
        EXPECT_EQ(corpusHeaders::values({token}, text), std::vector<std::string>{expected}) << token;

    EXPECT_THROW(corpusHeaders::values({">>a(:"}, text), std::runtime_error);
}

TEST(TypeTokenHeaders, LookupTextIsUtf8Lowercased)
{
    EXPECT_EQ(corpusHeaders::lookupText("\x83T\x8E", Encoding::MacRoman), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(corpusHeaders::lookupText("\xC9T\xC9", Encoding::WindowsAnsi), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(corpusHeaders::lookupText("\xC3\x89T\xC5\x92\xD0\x96", Encoding::Utf8), "\xC3\xA9t\xC5\x93\xD0\xB6");
    // Bytes that are no UTF-8 stay, so the file's values can still be found.
    EXPECT_EQ(corpusHeaders::lookupText(">>A: \xFF\n", Encoding::Utf8), ">>a: \xFF\n");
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
