// Operations > "Get Type/Token" and "Get Type/Token Regex Filtered" in the
// real main window, over a small corpus, read back from the run's window.
#include "e2e/harness.h"

#include "app/startup.h"
#include "core/ui/recordsetlist.h"
#include "typetoken/ui/th_typetoken.h"
#include "typetoken/ui/wnd_processing_typetoken.h"
#include "typetoken/ui/wnd_typetoken.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

class TypeTokenEndToEnd : public e2e::Harness {
protected:
    void SetUp() override
    {
        installSubsystems();
        th_typetoken::install();
        e2e::Harness::SetUp();
    }

    void TearDown() override
    {
        e2e::Harness::TearDown();
        closeWindows<wnd_typetoken>();
    }

    // Chooses the menu item with the input boxes answered; the new type/token
    // window once the run has ended, nullptr after the time-out.
    wnd_typetoken* chooseAndWait(const char* item, const QStringList& answers)
    {
        answerInputBoxes(answers);
        return runMenuAndWait<wnd_typetoken>(item);
    }
};

TEST_F(TypeTokenEndToEnd, GetTypeTokenFromTheMainMenu)
{
    e2e::Corpus corpus;
    corpus.write("austen.txt", ">>author: Austen\n>>year: 1813\nthe cat saw the dog.\n");
    corpus.write("bronte.txt", ">>author: Bronte\nthe the, a -- b\n");
    corpus.write("empty.txt", "");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    ASSERT_EQ(window()->header_str, ">>author: >>year:");

    wnd_typetoken* all = chooseAndWait("OperationsGetTypeToken", {"-1"});
    ASSERT_NE(all, nullptr) << "no type/token window";
    EXPECT_EQ(all->ef_sql->text(),
              "select author, year, textname, type_token, unique_words, total_words from table1");
    EXPECT_EQ(all->lb_1->headings(),
              QStringList({"author", "year", "textname", "type_token", "unique_words", "total_words"}));
    ASSERT_EQ(all->lb_1->rowCount(), 3);
    EXPECT_EQ(listRow(all->lb_1, 0), QStringList({" austen", " 1813", "austen.txt", "0.8", "4", "5"}));
    EXPECT_EQ(listRow(all->lb_1, 1), QStringList({" bronte", "NULL", "bronte.txt", "0.75", "3", "4"}));
    EXPECT_EQ(listRow(all->lb_1, 2), QStringList({"NULL", "NULL", "empty.txt", "0.00", "0", "0"}));
    EXPECT_EQ(all->st_lbcount->text(), "3") << "the rows the list holds";
    EXPECT_TRUE(visibleWindows<wnd_processing_typetoken>().isEmpty()) << "the progress window is closed";

    // A limit: the first three words of each file.
    wnd_typetoken* three = chooseAndWait("OperationsGetTypeToken", {"3"});
    ASSERT_NE(three, nullptr);
    ASSERT_NE(three, all);
    ASSERT_EQ(three->lb_1->rowCount(), 3);
    EXPECT_EQ(three->lb_1->cell(0, 3), "1");
    EXPECT_EQ(three->lb_1->cell(0, 5), "3");
    EXPECT_EQ(three->lb_1->cell(1, 3), "0.666666666666667") << "the the a: two distinct of three";
    EXPECT_EQ(all->lb_1->cell(0, 5), "5") << "the first window keeps its own table";
}

TEST_F(TypeTokenEndToEnd, GetTypeTokenRegexFilteredFromTheMainMenu)
{
    e2e::Corpus corpus;
    corpus.write("song.txt", "singing. sang Running rings singing.\n");
    corpus.write("none.txt", "no match here\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    ASSERT_TRUE(window()->header_str.empty());

    // "\w" becomes the settings' word class ("[^ ]+") and the command
    // doubles the backslash; the escaped full stop still reaches perl as one
    // backslash and a full stop.
    const otherRuns::TypeTokenStarter start = otherRuns::typeTokenStarter();
    std::string words, filter;
    otherRuns::setTypeTokenStarter([&](const std::string& w, const std::string& f) {
        words = w;
        filter = f;
        start(w, f);
    });
    wnd_typetoken* filtered = chooseAndWait("OperationsGetTypeTokenFiltered", {"-1", "\\wing\\.?"});
    otherRuns::setTypeTokenStarter(start);
    EXPECT_EQ(words, "-1");
    EXPECT_EQ(filter, "[^ ]+ing\\\\.?");
    ASSERT_NE(filtered, nullptr) << "no type/token window";
    EXPECT_EQ(filtered->ef_sql->text(), "select textname, type_token, unique_words, total_words from table1");
    EXPECT_EQ(filtered->lb_1->headings(), QStringList({"textname", "type_token", "unique_words", "total_words"}));
    ASSERT_EQ(filtered->lb_1->rowCount(), 2);
    EXPECT_EQ(listRow(filtered->lb_1, 0), QStringList({"none.txt", "0.00", "0", "0"}));
    EXPECT_EQ(listRow(filtered->lb_1, 1), QStringList({"song.txt", "0.666666666666667", "2", "3"}));
    EXPECT_EQ(filtered->st_lbcount->text(), "2") << "the rows the list holds";

    // Free SQL over the run's table, redirected to the message window.
    clearMessages();
    filtered->cb_redirectsqlmeswindow->setChecked(true);
    filtered->ef_sql->setText("select textname from table1 where total_words = '3'");
    filtered->pb_executesql_Action();
    EXPECT_EQ(messageLines(), QStringList({"[SQL: select textname from table1 where total_words = '3']",
                                           "textname     ", "song.txt     "}));
}

} // namespace
