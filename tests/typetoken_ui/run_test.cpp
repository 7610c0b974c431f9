// The type/token run object on its worker thread with the program's host:
// its progress window, its own results window, Cancel and whole-run failure.
#include "common/patience.h"
#include "support.h"

#include "core/runcontroller.h"
#include "core/tempfolder.h"
#include "core/ui/activerun.h"
#include "core/ui/recordsetlist.h"
#include "mainwindow/otherruns.h"
#include "typetoken/ui/th_typetoken.h"
#include "typetoken/ui/wnd_processing_typetoken.h"
#include "typetoken/ui/wnd_typetoken.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace typetokenUiTest;

namespace {

class TypeTokenRunObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        th_typetoken::install();
        th_typetoken::install();
    }
    void TearDown() override
    {
        EXPECT_TRUE(waitForRunToEnd());
    }

    void write(const std::string& name, const std::string& bytes) { m_corpus.write(name, bytes); }
    // Points the run at the corpus folder. header_str names the header tags to turn into columns;
    // left empty, the results have only textname and the three counts.
    void useCorpus(const std::string& header_str = {})
    {
        testMain().state.st_path = m_corpus.folderText();
        testMain().state.searchFolder = m_corpus.path().string();
        testMain().state.header_str = header_str;
    }

    // Polls until no type/token run is active; false means the time-out passed first.
    static bool waitForRunToEnd(int timeoutMs = testSupport::kEventWaitMs)
    {
        return QTest::qWaitFor([] { return !th_typetoken::isRunning(); }, timeoutMs);
    }

    // Starts a run the way the main window's commands do and waits for a
    // results window that was not there before; nullptr after the time-out.
    static wnd_typetoken* runAndWait(const std::string& words, const std::string& filter = {})
    {
        const QSet<wnd_typetoken*> before = allWindows<wnd_typetoken>();
        otherRuns::typeTokenStarter()(words, filter);
        wnd_typetoken* shown = nullptr;
        const bool ended = QTest::qWaitFor(
            [&] {
                shown = newVisibleWindow(before);
                // The results window is made hidden when a run starts, so the wait needs both a
                // visible new window and a stopped run.
                return shown && !th_typetoken::isRunning();
            },
            testSupport::kEventWaitMs);
        return ended ? shown : nullptr;
    }

    testSupport::ScratchFolder m_corpus{"corpus"};
};

TEST_F(TypeTokenRunObject, ShowsItsOwnWindowWithOneRowPerFile)
{
    write("a.txt", ">>author: Ann\n>>year: 1999\nthe cat saw the dog.\n");
    write("b.txt", ">>author: Bo\nThe the\n");
    useCorpus(">>author: >>year:");
    ASSERT_TRUE(otherRuns::typeTokenStarter()) << "install hands the main window its starter";

    wnd_typetoken* window = runAndWait("-1");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ef_sql->text(),
              "select author, year, textname, type_token, unique_words, total_words from table1");
    EXPECT_EQ(window->lb_1->headings(),
              QStringList({"author", "year", "textname", "type_token", "unique_words", "total_words"}));
    // a.txt gives the plain count of 'the cat saw the dog.', which is 0.8 4 5; b.txt has no year
    // header, so its year cell reads NULL.
    ASSERT_EQ(window->lb_1->rowCount(), 2);
    // Header values keep the blank after the tag and are lower-cased: 'Ann' shows as ' ann'.
    EXPECT_EQ(window->lb_1->cell(0, 0), " ann");
    EXPECT_EQ(window->lb_1->cell(0, 1), " 1999");
    EXPECT_EQ(window->lb_1->cell(0, 2), "a.txt");
    EXPECT_EQ(window->lb_1->cell(0, 3), "0.8");
    EXPECT_EQ(window->lb_1->cell(0, 4), "4");
    EXPECT_EQ(window->lb_1->cell(0, 5), "5");
    EXPECT_EQ(window->lb_1->cell(1, 1), "NULL");
    EXPECT_EQ(window->lb_1->cell(1, 3), "1");
    EXPECT_EQ(window->TabPanel1->currentIndex(), 0);
    EXPECT_TRUE(visibleWindows<wnd_processing_typetoken>().empty()) << "the progress window is closed";

    // The window's database is the run's table.
    window->ef_sql->setText("select count(*) from table1");
    // A count run against table1 shows the window queries the run's own data: two files, two rows.
    window->pb_executesql_Action();
    EXPECT_EQ(window->lb_1->cell(0, 0), "2");

    // A second run makes a second window; the first keeps its data.
    wnd_typetoken* second = runAndWait("2", "[a-z]+");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, window);
    ASSERT_EQ(second->lb_1->rowCount(), 2);
    EXPECT_EQ(second->lb_1->cell(0, 5), "2") << "the limit reaches the script";
    EXPECT_EQ(second->lb_1->cell(1, 3), "1") << "the filtered count: only 'the' matches";
    EXPECT_EQ(window->lb_1->cell(0, 0), "2");
}

TEST_F(TypeTokenRunObject, CancelInTheProgressWindowShowsTheFilesDoneSoFar)
{
    constexpr int files = 200;
    // 200 files give the worker enough to do that Cancel can land before the last file.
    for (int i = 0; i < files; ++i)
        write("f" + std::to_string(1000 + i) + ".txt", "a cat and a dog\n");
    useCorpus();

    const QSet<wnd_typetoken*> before = allWindows<wnd_typetoken>();
    otherRuns::typeTokenStarter()("-1", "");
    EXPECT_TRUE(activeRun::running()) << "a running type/token run blocks other runs";
    ASSERT_TRUE(
        QTest::qWaitFor([] { return !visibleWindows<wnd_processing_typetoken>().empty(); }, testSupport::kEventWaitMs));
    wnd_processing_typetoken* progress = visibleWindows<wnd_processing_typetoken>().front();
    // The bar's maximum is the last file index, 199 for 200 files, and the label shows the same
    // number.
    EXPECT_EQ(progress->PB()->maximum(), files - 1);
    EXPECT_EQ(progress->st_max()->text(), " of 199");
    EXPECT_TRUE(allWindows<wnd_typetoken>().size() == before.size() + 1) << "the results window exists from the start";
    for (wnd_typetoken* w : allWindows<wnd_typetoken>())
        if (!before.contains(w)) {
            EXPECT_FALSE(w->isVisible()) << "hidden while the run works";
        }
    QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);

    ASSERT_TRUE(waitForRunToEnd());
    QApplication::processEvents();
    std::vector<wnd_typetoken*> shown = visibleWindows<wnd_typetoken>();
    ASSERT_EQ(shown.size(), 1u);
    // Cancel keeps the rows finished so far and still shows the window; because no header tags
    // were asked for, only textname and the counts are columns.
    EXPECT_LT(shown.front()->lb_1->rowCount(), files);
    EXPECT_EQ(shown.front()->lb_1->headings(), QStringList({"textname", "type_token", "unique_words", "total_words"}));
    EXPECT_TRUE(visibleWindows<wnd_processing_typetoken>().empty());
    EXPECT_FALSE(activeRun::running());
}

TEST_F(TypeTokenRunObject, WholeRunFailureShowsTheBoxAndNeverTheWindow)
{
    write("a.txt", "one two\n");
    useCorpus();
    const std::string script = tempFolder::file("search_file.pl");
    std::filesystem::remove(script);
    // A directory under the name tempFolder gives for search_file.pl makes the run fail as a whole
    // rather than file by file.
    std::filesystem::create_directory(script);

    const QSet<wnd_typetoken*> before = allWindows<wnd_typetoken>();
    QString boxText;
    // The handler records the text of the next modal box and closes it so the run can finish.
    onNextModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            boxText = box->text();
        modal->close();
    });
    otherRuns::typeTokenStarter()("-1", "");
    ASSERT_TRUE(waitForRunToEnd());
    std::filesystem::remove(script);
    QApplication::processEvents();
    // Deferred deletions are flushed so the dropped hidden window is really gone before the window
    // sets are compared.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(boxText, "Pesky old thread error.  Are you searching with regular expressions without selecting the "
                       "regex checkbox?");
    EXPECT_EQ(allWindows<wnd_typetoken>(), before) << "the hidden window is dropped";
    EXPECT_TRUE(visibleWindows<wnd_processing_typetoken>().empty());
}

TEST_F(TypeTokenRunObject, ASecondRunWhileOneWorksIsRefused)
{
    for (int i = 0; i < 200; ++i)
        write("f" + std::to_string(1000 + i) + ".txt", "a cat and a dog\n");
    useCorpus();
    otherRuns::typeTokenStarter()("-1", "");
    // The first run must still be working when the second starts, which the 200 files make likely.
    ASSERT_TRUE(th_typetoken::isRunning());

    // One line in the message window, never a box.
    MessageMark mark;
    // A second run object built directly, with its limit set, is refused while the first works:
    // one line beginning with CR is added to the message window, and no modal box opens.
    th_typetoken second;
    second.words_to_process_s = "-1";
    second.Run();
    EXPECT_EQ(mark.added(), "\r" + QString::fromUtf8(RunController::kRefusal.data(), RunController::kRefusal.size()));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Cancel the first run if its progress window is up, so it ends within the wait below.
    if (!visibleWindows<wnd_processing_typetoken>().empty())
        visibleWindows<wnd_processing_typetoken>().front()->CancelButton()->click();
    ASSERT_TRUE(waitForRunToEnd());
    QApplication::processEvents();
    EXPECT_EQ(visibleWindows<wnd_typetoken>().size(), 1u) << "only the first run made a window";
}

} // namespace
