// The saved-database viewer in the real program: a search saves its results
// to a file the user names, File > "Open an SQLite Database ..." opens that
// file in a viewer, and the viewer's reports and KWIC work on it.
#include "e2e/harness.h"

#include "app/startup.h"
#include "core/ui/recordsetlist.h"
#include "settings/ui/palettes.h"
#include "viewer/ui/wnd_results_from_file.h"

#include <QCheckBox>
#include <QTableWidget>

namespace {

class ViewerEndToEnd : public e2e::Harness {
protected:
    void SetUp() override
    {
        e2e::Harness::SetUp();
        installSubsystems();
        wnd_results_from_file::install();
    }
    void TearDown() override
    {
        for (wnd_results_from_file* v : viewers())
            v->close();
        if (wnd_search_prefs* search = wnd_search_prefs::instance()) {
            search->cb_promptfordbfile->setChecked(false);
            search->update_prefs_class();
        }
        e2e::Harness::TearDown();
    }
    static QList<wnd_results_from_file*> viewers() { return visibleWindows<wnd_results_from_file>(); }
    // File > "Open an SQLite Database ...", the open dialog answered with path.
    static wnd_results_from_file* openDatabase(const std::string& path)
    {
        const QList<wnd_results_from_file*> before = viewers();
        fileDialogs::setOpenChooser([path](const QString&) { return QFile::decodeName(path.c_str()); });
        menuBarMain::item("FileOpenaSQLitedatabase")->trigger();
        fileDialogs::setOpenChooser({});
        for (wnd_results_from_file* v : viewers())
            if (!before.contains(v))
                return v;
        return nullptr;
    }
};

TEST_F(ViewerEndToEnd, ASavedSearchReopensWithItsReportsAndKwics)
{
    e2e::Corpus corpus;
    corpus.write("austen.txt", ">>author: austen\nthe cat sat on the mat\nno cat here\n");
    corpus.write("bronte.txt", ">>author: bronte\nthe dog sat by a cat\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));

    // "Save result set to an SQLite file": the search asks where.
    const std::string saved = corpus.path() + "-saved.db";
    wnd_search_prefs* search = wnd_search_prefs::instance();
    search->cb_promptfordbfile->setChecked(true);
    search->update_prefs_class();
    fileDialogs::setSaveChooser([saved](const QString&) { return QFile::decodeName(saved.c_str()); });
    typeSearch("cat");
    wnd_results* results = pressSearchAndWait();
    fileDialogs::setSaveChooser({});
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(std::filesystem::exists(saved));

    const RecordSet matches = [&] {
        auto db = Database::open(saved);
        auto rows = db ? dbModule::query(*db, "select match from table1 order by _rowid") : std::nullopt;
        return rows ? *rows : RecordSet{};
    }();
    const int n = static_cast<int>(matches.rows.size());
    ASSERT_GE(n, 2);

    wnd_results_from_file* viewer = openDatabase(saved);
    ASSERT_NE(viewer, nullptr) << "the menu command opened no viewer";
    EXPECT_EQ(viewer->lb_1->rowCount(), n);
    EXPECT_TRUE(viewer->st_lbcount->isVisible());
    EXPECT_EQ(viewer->st_lbcount->text(), QString::number(n)) << "the rows the list holds";
    EXPECT_EQ(viewer->st_lbcount->x(), 697);
    EXPECT_GE(viewer->st_lbcount->width(), viewer->st_lbcount->sizeHint().width()) << "the figure is not cut";
    EXPECT_EQ(viewer->lb_1->headings(),
              QStringList({"_rowid", "textname", "match", "posttext", "pretext", "author"}));
    EXPECT_EQ(viewer->reportEntries(), QStringList({"match", "textname", "match", "author", "textname by match",
                                                    "match by match", "author by match"}));

    // Matches per 1000 words per author, in the message window.
    clearMessages();
    viewer->setReportEntryTicked(3, true);
    viewer->cb_generatetabs->setChecked(true);
    viewer->PushButton2->click();
    const QStringList lines = messageLines();
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], "Total matches:");
    EXPECT_EQ(lines[1], "count(match)\t");
    EXPECT_EQ(lines[2], QString::number(n) + "\t");
    EXPECT_EQ(lines[3], "Query: author:");
    EXPECT_EQ(lines[4], "author\tn\twords\tnormed_1000\t");
    EXPECT_TRUE(lines[5].contains("austen\t")) << lines[5].toStdString();

    // A click on a row shows its KWIC block, read from the file.
    const QRect cell = viewer->lb_1->visualRect(viewer->lb_1->model()->index(0, 2));
    QTest::mouseClick(viewer->lb_1->viewport(), Qt::LeftButton, {}, cell.center());
    const QString kwic = viewer->ef_kwic->text();
    EXPECT_TRUE(kwic.startsWith("\rKWIC\r")) << kwic.toStdString();
    EXPECT_TRUE(kwic.contains(">>" + QString::fromStdString(matches.rows[0][0]))) << kwic.toStdString();

    // Every row's block.
    viewer->menuCommand("OperationsGetAllKWICs");
    EXPECT_EQ(viewer->ef_kwic->text().count("KWIC\r"), 1 + n);

    // A second viewer on the same file is a window of its own.
    wnd_results_from_file* second = openDatabase(saved);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, viewer);
    EXPECT_EQ(second->lb_1->rowCount(), n);
}

} // namespace
