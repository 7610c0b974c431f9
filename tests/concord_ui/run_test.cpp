// The concordance run object: its worker thread, its progress window and
// the results window it leaves, over a small corpus in a temporary folder.
#include "common/patience.h"
#include "support.h"

#include "concord/concordrun.h"
#include "concord/ui/th_concord.h"
#include "concord/ui/wnd_concord.h"
#include "concord/ui/wnd_processing_concord.h"
#include "core/database.h"
#include "core/ui/recordsetlist.h"
#include "core/runcontroller.h"

#include "common/perlgate.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace concordUiTest;

namespace {

class ConcordRunObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test points the run at its own scratch corpus: st_path takes the folder's text
        // form, searchFolder its path.
        testMain().state.st_path = m_corpus.folderText();
        testMain().state.searchFolder = m_corpus.path().string();
    }
    void TearDown() override
    {
        // Waiting here keeps a worker thread from outliving the test and the corpus folder
        // destroyed after it.
        EXPECT_TRUE(QTest::qWaitFor([] { return !th_concord::isRunning(); }, testSupport::kEventWaitMs));
    }

    void file(const std::string& name, const std::string& bytes)
    {
        m_corpus.write(name, bytes);
    }

    // Starts a run over the names and waits for it to end; the results
    // window it showed, or nullptr.
    static wnd_concord* runAndWait(const std::vector<std::string>& names)
    {
        // Windows that already exist are noted so newVisibleWindow can pick out the one this run
        // showed.
        const QSet<wnd_concord*> before = allWindows<wnd_concord>();
        th_concord run;
        run.a_fileNames = names;
        run.Run();
        EXPECT_TRUE(QTest::qWaitFor([] { return !th_concord::isRunning(); }, testSupport::kEventWaitMs));
        // Lets the events queued by the run's end, such as showing its results window, run before
        // the window is looked for.
        QApplication::processEvents();
        return newVisibleWindow(before);
    }

    testSupport::ScratchFolder m_corpus{"corpus"};
};

TEST_F(ConcordRunObject, CountsTheFilesOnAWorkerThreadAndShowsTheTotals)
{
    // Two header fields are asked for; a.txt gives only the author, so its year reads as NULL
    // below.
    testMain().state.header_str = ">>author: >>year:";
    file("a.txt", ">>author: Ana Lopez\ncasa casa\n");
    file("b.txt", "Casa perro\n");
    MessageMark mark;

    // gone.txt is never written: it gives the error message checked below, while a.txt and b.txt
    // are still counted. casa appears twice in a.txt and once as Casa in b.txt, hence the count 3
    // once case is folded.
    wnd_concord* window = runAndWait({"a.txt", "gone.txt", "b.txt"});
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(visibleWindows<wnd_processing_concord>().empty()) << "the run closes its progress window";
    EXPECT_EQ(window->TabPanel1->currentIndex(), 0);
    EXPECT_EQ(window->ef_sql->text().toStdString(), concord::kFinalQuery);
    EXPECT_EQ(window->lb_1->headings(), QStringList({"token", "count"}));
    ASSERT_EQ(window->lb_1->rowCount(), 2);
    EXPECT_EQ(window->lb_1->cell(0, 0), "casa");
    EXPECT_EQ(window->lb_1->cell(0, 1), "3");
    EXPECT_EQ(window->lb_1->cell(1, 0), "perro");
    EXPECT_EQ(window->lb_1->cell(1, 1), "1");

    // The message parts are separated by \r and name the corpus folder the run searched.
    EXPECT_EQ(mark.addedUtf8(), "\rError searching file:\rgone.txt\r(Folder: " + m_corpus.path().string()
                                    + ") (ERR110).\rThe file is gone.\r");

    // The window's own database carries the per-file rows and header values.
    window->ef_sql->setText("select textname, token, n, author, year from table1 order by textname, token");
    window->pb_executesql_Action();
    // Rows of table1 ordered by textname then token: a.txt casa, b.txt casa, b.txt perro; the
    // author value keeps its leading space and is lower-cased.
    ASSERT_EQ(window->lb_1->rowCount(), 3);
    EXPECT_EQ(window->lb_1->cell(0, 0), "a.txt");
    EXPECT_EQ(window->lb_1->cell(0, 2), "2");
    EXPECT_EQ(window->lb_1->cell(0, 3), " ana lopez");
    EXPECT_EQ(window->lb_1->cell(0, 4), "NULL");
    EXPECT_EQ(window->lb_1->cell(2, 1), "perro");
}

TEST_F(ConcordRunObject, NoSelectedFileGivesAnEmptyWindow)
{
    wnd_concord* window = runAndWait({});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->lb_1->headings(), QStringList({"token", "count"}));
    EXPECT_EQ(window->lb_1->rowCount(), 0);
    EXPECT_EQ(window->ef_sql->text().toStdString(), concord::kFinalQuery);
}

TEST_F(ConcordRunObject, CancelStopsTheRunAndASecondRunIsRefusedMeanwhile)
{
    // 150 files keep the run busy long enough to see its progress window and try a second run.
    const int files = 150;
    std::vector<std::string> names;
    for (int i = 0; i < files; ++i) {
        names.push_back("f" + std::to_string(1000 + i) + ".txt");
        file(names.back(), "palabra\n");
    }
    const QSet<wnd_concord*> before = allWindows<wnd_concord>();
    // No perl gets past its start until the run is cancelled: the run is
    // certainly still going while the second one is tried.
    testSupport::PerlGate gate;
    th_concord run;
    run.a_fileNames = names;
    run.Run();

    wnd_processing_concord* progress = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto shown = visibleWindows<wnd_processing_concord>();
            progress = shown.empty() ? nullptr : shown.front();
            return progress != nullptr;
        },
        testSupport::kEventWaitMs))
        << "the run showed no progress window";
    ASSERT_TRUE(th_concord::isRunning());
    // The bar's maximum is one less than the file count, 149 here, and the label shows the same
    // number.
    EXPECT_EQ(progress->PB()->maximum(), files - 1);
    EXPECT_EQ(progress->st_max()->text(), QString(" of %1").arg(files - 1));
    // A concordance run has no matches line, so that label stays hidden.
    EXPECT_FALSE(progress->st_matches()->isVisible());

    MessageMark mark;
    th_concord second;
    second.a_fileNames = {names.front()};
    second.Run();
    // The second run is refused while the first holds the controller, and only the refusal text is
    // added.
    EXPECT_EQ(mark.addedUtf8(), "\r" + std::string(RunController::kRefusal));

    // Cancel is clicked on the progress window's own button, as a user would.
    QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return !th_concord::isRunning(); }, testSupport::kEventWaitMs));
    QApplication::processEvents();
    EXPECT_TRUE(visibleWindows<wnd_processing_concord>().empty());

    std::vector<wnd_concord*> shown;
    // Only windows absent before this run started are counted.
    for (wnd_concord* window : visibleWindows<wnd_concord>())
        if (!before.contains(window))
            shown.push_back(window);
    ASSERT_EQ(shown.size(), 1u) << "one window, of the first run only";
    // Cancelled before its first file was counted: no row at all.
    EXPECT_EQ(shown.front()->lb_1->rowCount(), 0);
}

} // namespace
