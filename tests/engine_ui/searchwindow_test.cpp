// A search started as the Search command starts it, through the program's
// own host on a worker thread, with real perl on a small corpus: it ends in
// a shown results window with its list filled, and a search-log row.
#include "support.h"

#include "core/database.h"
#include "core/dbmodule.h"
#include "core/ui/mainaccess.h"
#include "core/ui/mymodule.h"
#include "core/ui/recordsetlist.h"
#include "engine/runerrors.h"
#include "engine/ui/runobjects.h"
#include "engine/ui/wnd_processing_progress.h"
#include "results/ui/wnd_results.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace engineUiTest;

namespace {

void closeResultWindows()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<wnd_results*>(widget))
            w->deleteLater();
    // Windows are deleted rather than closed, and the flush makes them disappear before the next
    // test looks for visible ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class SearchThroughTheProgram : public CorpusWindowTest {
protected:
    // The module is set up once, before the first test of the suite runs.
    static void SetUpTestSuite() { myModule::initializeMyModule(); }

    void SetUp() override
    {
        closeResultWindows();
        CorpusWindowTest::SetUp();
        main.state.header_str = ">>author:";
        main.state.ef_regex = "man";
        // The database sits beside the corpus folder, named after it with .db added, so a corpus
        // at /tmp/c gives /tmp/c.db.
        m_db = (m_corpus.path().parent_path() / (m_corpus.path().filename().string() + ".db")).string();
    }
    void TearDown() override
    {
        // The fixture waits for either run to stop, so that a late result cannot open a window
        // after teardown.
        waitUntil([] { return !myModule::searchOrSampleRunning(); });
        closeResultWindows();
        CorpusWindowTest::TearDown();
        std::error_code ec;
        // The error_code overload is used so that a missing database file does not throw.
        std::filesystem::remove(m_db, ec);
    }

    void search(const std::string& pattern)
    {
        myModule::searchThread().searchPattern = pattern;
        myModule::searchThread().f = m_db;
        myModule::searchThread().Run();
    }

    std::int64_t logRows()
    {
        auto rows = dbModule::query(*myModule::db_searchlog().db, "select count(*) from log");
        // -1 marks a failed query, which no real count can equal, so a broken log fails the
        // comparisons.
        return rows ? std::stoll(rows->rows.at(0).at(0)) : -1;
    }

    std::string m_db;
};

TEST_F(SearchThroughTheProgram, EndsInAShownResultsWindow)
{
    addFile("a.txt", ">>author: Ann\nthe man saw a man go\n");
    addFile("b.txt", "no match here\n");
    main.prefs.str_ef_tagfield_separator = "/";
    const std::int64_t logBefore = logRows();

    search("man");
    // Right after Run, either the search is still going or it has already shown its window, and
    // both are accepted.
    EXPECT_TRUE(myModule::searchOrSampleRunning() || !visibleWindows<wnd_results>().empty());
    ASSERT_TRUE(waitUntil([] { return !myModule::searchThread().isRunning(); }));
    QCoreApplication::processEvents();

    const auto windows = visibleWindows<wnd_results>();
    ASSERT_EQ(windows.size(), 1u);
    wnd_results* results = windows[0];
    ASSERT_TRUE(results->mydb && results->mydb->db);
    EXPECT_EQ(results->mydb->db->path(), m_db);
    // The two rows are the two occurrences of man in a.txt, and b.txt adds none.
    EXPECT_EQ(results->lb_1->rowCount(), 2);
    EXPECT_EQ(results->lb_1->headings(),
              (QStringList{"_rowid", "textname", "match", "posttext", "pretext", "author"}));
    EXPECT_EQ(results->lb_1->cell(0, 2), " man ");
    // The header value comes back lowercase with a leading space.
    EXPECT_EQ(results->lb_1->cell(0, 5), " ann");
    EXPECT_EQ(results->st_lbcount->text(), "2");
    EXPECT_EQ(results->ef_tagfield_separator->text(), "/");
    EXPECT_TRUE(visibleWindows<wnd_processing_progress>().empty());
    // One search adds exactly one log row, holding the pattern and its match count.
    EXPECT_EQ(logRows(), logBefore + 1);
    auto last = dbModule::query(*myModule::db_searchlog().db, "select search, matches from log order by rowid desc limit 1");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->rows.at(0), (std::vector<std::string>{"man", "2"}));
}

TEST_F(SearchThroughTheProgram, CancelFromTheProgressWindowStopsBeforeTheNextFile)
{
    // 300 files make the run last long enough for Cancel to arrive before the end.
    for (int i = 0; i < 300; ++i)
        addFile("f" + std::to_string(1000 + i) + ".txt", "a man b\n");
    search("man");
    wnd_processing_progress* progress = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        auto open = visibleWindows<wnd_processing_progress>();
        progress = open.empty() ? nullptr : open[0];
        return progress != nullptr;
    }));
    QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return !myModule::searchThread().isRunning(); }));
    QCoreApplication::processEvents();

    auto db = Database::open(m_db);
    auto files = dbModule::query(*db, "select count(*) from table2");
    ASSERT_TRUE(files);
    // A table2 count below 300 shows that the run stopped early, and the results window must show
    // that same count.
    EXPECT_LT(std::stoi(files->rows[0][0]), 300);
    const auto windows = visibleWindows<wnd_results>();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->st_lbcount->text(), QString::fromStdString(files->rows[0][0]));
    EXPECT_TRUE(visibleWindows<wnd_processing_progress>().empty());
}

TEST_F(SearchThroughTheProgram, InvalidPatternShowsTheRegexBoxAndNoWindow)
{
    addFile("a.txt", "the man saw\n");
    const std::int64_t logBefore = logRows();
    QString boxText;
    QTimer dismiss;
    // The modal box would block the test, so a timer checks every 10 ms, records the box's text
    // and accepts it.
    QObject::connect(&dismiss, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxText = box->text();
            box->accept();
        }
    });
    dismiss.start(10);

    search("(man");
    ASSERT_TRUE(waitUntil([] { return !myModule::searchThread().isRunning(); }));
    QCoreApplication::processEvents();
    // Only the start of the text is compared, because the box may add detail after the fixed
    // failure text.
    EXPECT_TRUE(boxText.startsWith(QString::fromStdString(std::string(runTexts::kRegexFailure)))) << boxText.toStdString();
    EXPECT_TRUE(visibleWindows<wnd_results>().empty());
    EXPECT_TRUE(visibleWindows<wnd_processing_progress>().empty());
    // A search that fails on its pattern adds no log row.
    EXPECT_EQ(logRows(), logBefore);
}

} // namespace
