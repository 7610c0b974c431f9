#include "common/patience.h"
#include "e2e/harness.h"

#include "app/startup.h"
#include "core/runcontroller.h"
#include "engine/ui/wnd_processing_progress.h"

#include <QLabel>
#include <QTreeWidget>

namespace {

// The whole end-to-end program starts as the program does: every
// subsystem's runs and windows installed before the first test.
class ProgramStartup : public ::testing::Environment {
public:
    void SetUp() override
    {
        e2e::programTempDir();
        installSubsystems();
    }
};

[[maybe_unused]] ::testing::Environment* const g_startup = ::testing::AddGlobalTestEnvironment(new ProgramStartup);

class EndToEnd : public e2e::Harness {};

} // namespace

TEST_F(EndToEnd, ChooseAFolderSearchAndReadTheResults)
{
    e2e::Corpus corpus;
    corpus.write("austen.txt", ">>author: austen\n>>year: 1813\nthe cat sat on the mat\nno cat here, a cat sits\n");
    corpus.write("bronte.txt", ">>author: bronte\n>>year: 1847\nthe dog sat\n");
    corpus.write("with blank.txt", ">>author: eliot\none cat only\n");

    ASSERT_TRUE(chooseFolder(corpus.path()));
    wnd_main* main = window();
    EXPECT_EQ(main->header_str, ">>author: >>year:");
    ASSERT_EQ(main->lb_files->topLevelItemCount(), 3);
    EXPECT_EQ(main->lb_files->topLevelItem(2)->text(0), "with blank.txt");
    EXPECT_EQ(main->st_path->text().toStdString(), corpus.path() + "/");

    typeSearch("cat");
    wnd_results* results = pressSearchAndWait();
    ASSERT_NE(results, nullptr) << "no results window";
    ASSERT_TRUE(waitForRunsToEnd());

    const RecordSet matches = queryResults("select textname, match, author from table1 order by _rowid");
    ASSERT_EQ(matches.rows.size(), 4u);
    // The pattern is searched with a blank on each side, and a header value
    // keeps the blank after its colon.
    EXPECT_EQ(matches.rows[0][1], " cat ");
    EXPECT_EQ(matches.rows[0][2], " austen");
    EXPECT_EQ(matches.rows[3][0], "with blank.txt");
    EXPECT_EQ(matches.rows[3][2], " eliot");
    const RecordSet files = queryResults("select count(*) from table2");
    ASSERT_EQ(files.rows.size(), 1u);
    EXPECT_EQ(files.rows[0][0], "3");

    // The search is in the log that Operations > View Search Log lists.
    clearMessages();
    ASSERT_TRUE(triggerMenu("OperationsViewsearchlog"));
    const QStringList log = messageLines();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.first(), "Search     Directory     Matches");
    EXPECT_TRUE(log.last().startsWith("cat     ")) << log.last().toStdString();
    EXPECT_TRUE(log.last().endsWith("     4")) << log.last().toStdString();
}

TEST_F(EndToEnd, ASecondSearchWhileOneRunsIsRefused)
{
    // The second file holds a long run of "a" with "b " after it, on which
    // the pattern makes perl backtrack for hours: the first run is still
    // busy whenever the second search comes, until it is cancelled.
    e2e::Corpus corpus;
    corpus.write("a.txt", "x aab y\n");
    corpus.write("m_slow.txt", "x " + std::string(60, 'a') + " zz b yy\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    changeSettings([](class_wnd_main_prefs& prefs) { prefs.bool_cb_useregex = true; });
    typeSearch("((a)|\\2a)+b");
    pressSearch();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return !visibleWindows<wnd_processing_progress>().isEmpty(); }, testSupport::kEventWaitMs))
        << "the first search never showed its progress";
    ASSERT_TRUE(myModule::searchOrSampleRunning());
    clearMessages();
    const std::string patternBefore = myModule::searchThread().searchPattern;
    typeSearch("dog");
    pressSearch();
    EXPECT_TRUE(messageLines().contains(QString::fromUtf8(RunController::kRefusal.data(), RunController::kRefusal.size())));
    EXPECT_EQ(myModule::searchThread().searchPattern, patternBefore);
    EXPECT_TRUE(myModule::searchOrSampleRunning()) << "the first run goes on";

    const QList<wnd_processing_progress*> progress = visibleWindows<wnd_processing_progress>();
    ASSERT_FALSE(progress.isEmpty());
    QTest::mouseClick(progress.front()->CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForRunsToEnd());
}

TEST_F(EndToEnd, AnInvalidExpressionIsReportedAndNothingHangs)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "the cat sat\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    closeMessageBoxes();
    typeSearch("ca(t");
    pressSearch();
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messageBoxTexts.isEmpty(); }, testSupport::kEventWaitMs));
    EXPECT_TRUE(messageBoxTexts.first().startsWith("Something is wrong with the regex you created"))
        << messageBoxTexts.first().toStdString();

    // The program goes on: the next search works.
    typeSearch("cat");
    wnd_results* results = pressSearchAndWait();
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_EQ(queryResults("select count(*) from table1").rows.at(0).at(0), "1");
}

TEST_F(EndToEnd, OddFolderAndFileNamesAreSearchedAsTheyAre)
{
    // Blanks, quotes, a command substitution, a backslash and a byte that is
    // no UTF-8: each must reach the scripts as part of one argument.
    e2e::Corpus corpus("odd 'name' \"q\" $(touch pwned) \\ \xE9");
    corpus.write("it's $(x) `y`.txt", ">>author: a\nthe cat sat\n");
    corpus.write("caf\xE9 notes.txt", "one cat here\n");
    corpus.write("sub folder/inner.txt", "a cat inside\n");
    corpus.write(".hidden.txt", "a cat hidden\n");
    ASSERT_TRUE(loadFolder(corpus.path()));
    wnd_main* main = window();
    EXPECT_EQ(main->fileNames(), (std::vector<std::string>{"caf\xE9 notes.txt", "it's $(x) `y`.txt", "sub folder"}));
    EXPECT_EQ(main->header_str, ">>author:");

    typeSearch("cat");
    wnd_results* results = pressSearchAndWait();
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(waitForRunsToEnd());
    const RecordSet rows = queryResults("select textname, match from table1 order by textname");
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[0][1], " cat ");
    EXPECT_EQ(rows.rows[1][1], " cat ");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(corpus.path() + "/pwned"));
}
