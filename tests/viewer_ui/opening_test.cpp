// The viewer's form and its opening of a saved results database.
#include "viewer_ui/support.h"
#include "common/titlebar.h"

#include "core/ui/recordsetlist.h"
#include "core/ui/wnd_about.h"
#include "mainwindow/otherruns.h"
#include "results/fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace viewerUiTest;

// One "on" or "off" for each row of lb_othercounts, read from the check state of its column 0.
QStringList tickedStates(const wnd_results_from_file* w)
{
    QStringList states;
    for (int row = 0; row < w->lb_othercounts->rowCount(); ++row)
        states << (w->lb_othercounts->item(row, 0)->checkState() == Qt::Checked ? "on" : "off");
    return states;
}

TEST(ViewerOpening, ListsTable1OfTheFileAndBuildsTheReportListFromItsColumns)
{
    viewertest::ResultsDbFolder folder;
    const std::string path = searchDatabase(folder);
    wnd_results_from_file* w = openViewer(path);

    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(uiTest::titleBarIsEmpty(w)) << uiTest::titleBarText(w).toStdString();
    EXPECT_EQ(w->fileName().toStdString(), path);
    ASSERT_TRUE(w->mydb && w->mydb->db);
    // The window works on the chosen file through its own handle.
    EXPECT_EQ(w->mydb->db->path(), path); // the file itself, not a copy
    EXPECT_EQ(w->lb_1->headings(),
              QStringList({"_rowid", "textname", "match", "posttext", "pretext", "genre", "year"}));
    EXPECT_EQ(w->lb_1->rowCount(), 3);
    EXPECT_EQ(w->lb_1->cell(2, 2), "en");
    // The list starts with "match", then textname, match, genre and year, then each of those four
    // "by match", nine entries in all; _rowid, posttext and pretext give none.
    EXPECT_EQ(w->reportEntries(), QStringList({"match", "textname", "match", "genre", "year", "textname by match",
                                               "match by match", "genre by match", "year by match"}));
    EXPECT_EQ(tickedStates(w), QStringList(9, "off"));
    EXPECT_EQ(w->i_lb_row, 0);
    EXPECT_EQ(w->st_lbcount->text(), "3") << "the rows the list holds";
}

TEST(ViewerOpening, FormHoldsTheViewersControlsWhereItHasThem)
{
    viewertest::ResultsDbFolder folder;
    wnd_results_from_file* w = openViewer(searchDatabase(folder));

    // The form's geometry is checked in exact pixels.
    EXPECT_EQ(w->TabPanel1->geometry(), QRect(9, 7, 984, 124));
    EXPECT_EQ(w->TabPanel1->currentIndex(), 0);
    QStringList tabs;
    for (int i = 0; i < w->TabPanel1->count(); ++i)
        tabs << w->TabPanel1->tabText(i);
    EXPECT_EQ(tabs, QStringList({"Reporting", "KWICs", "SQL", "Email output"}));
    EXPECT_EQ(w->lb_1->geometry(), QRect(242, 134, 751, 304));
    EXPECT_EQ(w->lb_othercounts->geometry(), QRect(9, 134, 224, 304));
    EXPECT_EQ(w->ef_kwic->geometry(), QRect(9, 442, 984, 254));
    EXPECT_EQ(w->ef_sql->text(), "select text, match, posttext, pretext, filename, mode, register from table1");
    EXPECT_TRUE(w->cb_kwiksnotags->isChecked());
    EXPECT_FALSE(w->cb_redirectkwictooutput->isChecked());
    EXPECT_FALSE(w->cb_generatesql->isChecked());
    EXPECT_FALSE(w->cb_generatetabs->isChecked());
    EXPECT_FALSE(w->ef_emailfrom->text().isEmpty());
    EXPECT_EQ(w->ef_emailsubject->text(), "Regex Output Log");
    EXPECT_EQ(w->ef_password->echoMode(), QLineEdit::Password);

    // Buttons are found by object name, so a renamed button fails here.
    const std::pair<const char*, const char*> buttons[] = {{"PushButton1", "Execute SQL"},
                                                           {"PushButton2", "Get reports"},
                                                           {"pb_wnd_clone_field1", "Clone Field"},
                                                           {"pb_wnd_clone_field11", "Clone and Alter Field"}};
    for (const auto& [name, caption] : buttons) {
        auto* button = w->findChild<QPushButton*>(name);
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->text(), caption) << name;
    }
    EXPECT_EQ(w->findChild<QPushButton*>("PushButton1")->geometry(), QRect(43, 42, 118, 20));

    // The e-mail status goes to the message window; the window shows none.
    w->TabPanel1->setCurrentIndex(3);
    EXPECT_TRUE(w->ef_smtpserver->isVisible());
    EXPECT_TRUE(w->st_emailupdate->size().isEmpty());
    EXPECT_FALSE(w->ef_sql->isVisible());

    // The menu items are enabled by this call before they are checked.
    w->Event_EnableMenuItems();
    for (const char* item : {"FileSendDatatoExcel", "FileSendAllKWICstoFile", "About", "OperationsGetAllKWICs",
                             "OperationsGetWordCounts", "FileSendDatatoFile"}) {
        ASSERT_TRUE(w->menuItem(item)) << item;
        EXPECT_TRUE(w->menuItem(item)->isEnabled()) << item;
    }
}

TEST(ViewerOpening, ColumnsLeftOutAndColumnsAddedLater)
{
    viewertest::ResultsDbFolder folder;
    // Extra columns bipos and copy, with no rows; of the two, only copy becomes a report entry.
    const std::string path = viewertest::makeResultsDb(folder / "b.db", {"bipos", "copy"}, {}, {});
    wnd_results_from_file* w = openViewer(path);
    EXPECT_EQ(w->lb_1->headings(),
              QStringList({"_rowid", "textname", "match", "posttext", "pretext", "bipos", "copy"}));
    EXPECT_EQ(w->lb_1->rowCount(), 0);
    EXPECT_EQ(w->reportEntries(),
              QStringList({"match", "textname", "match", "copy", "textname by match", "match by match", "copy by match"}));
}

TEST(ViewerOpening, AFileThatGivesNoListSaysWhy)
{
    viewertest::ResultsDbFolder folder;
    const std::string empty = (folder / "empty.db").string();
    // A zero-byte file.
    std::fclose(std::fopen(empty.c_str(), "wb"));
    const std::string noTable1 = (folder / "no-table1.db").string();
    {
        // The scope closes this handle before the viewer opens the file.
        auto db = Database::open(noTable1);
        fixture::exec(*db, "create table table2(textname, words)");
    }
    // A database whose first page is whole but whose table pages are not.
    const std::string damaged = searchDatabase(folder, "damaged.db");
    {
        // Bytes from offset 4096 on are overwritten with 8192 bytes of 0x5a, leaving the first
        // 4096 as they were.
        std::FILE* f = std::fopen(damaged.c_str(), "r+b");
        std::fseek(f, 4096, SEEK_SET);
        const std::string garbage(8192, '\x5a');
        std::fwrite(garbage.data(), 1, garbage.size(), f);
        std::fclose(f);
    }
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {empty, "no such table: table1"},
        {noTable1, "no such table: table1"},
        {damaged, "database disk image is malformed"},
    };
    // Each file still gives a window: its message ends with the reason and its list stays empty.
    for (const Case& c : cases) {
        MessageMark mark;
        wnd_results_from_file* w = openViewer(c.path);
        EXPECT_TRUE(mark.added().endsWith(QString("\rSQL syntax error (dbModule)\r") + c.reason))
            << c.path << ": " << mark.added().toStdString();
        EXPECT_EQ(w->lb_1->rowCount(), 0);
        w->close();
    }
}

TEST(ViewerOpening, NoDatabaseLeavesTheListEmptyAndTheReportListWithMatchAlone)
{
    viewertest::ResultsDbFolder folder;
    const std::string notes = (folder / "notes.txt").string();
    {
        std::FILE* f = std::fopen(notes.c_str(), "wb");
        std::fputs("not a database\n", f);
        std::fclose(f);
    }
    // An empty answer is Cancel; the other is a text file.
    for (const std::string& answer : {std::string(), notes}) {
        SCOPED_TRACE(answer);
        MessageMark mark;
        wnd_results_from_file* w = openViewer(answer);
        EXPECT_TRUE(mark.added().contains("\rSQL syntax error (dbModule)"));
        EXPECT_EQ(w->lb_1->rowCount(), 0);
        EXPECT_EQ(w->reportEntries(), QStringList({"match"}));
        EXPECT_TRUE(w->isVisible());
        // Free SQL without a connection is this window's own failure.
        if (!answer.empty()) {
            MessageMark sql;
            w->PushButton1->click();
            // Only a window whose open dialog named a file reaches this error here.
            EXPECT_EQ(sql.added(), "\rOh man!");
        }
        w->close();
    }
    // Opening the text file leaves its content unchanged.
    EXPECT_EQ(fixture::readFile(notes), "not a database\n");
}

TEST(ViewerOpening, EachOpenCommandMakesAnIndependentWindowEvenOnOneFile)
{
    viewertest::ResultsDbFolder folder;
    const std::string path = searchDatabase(folder);
    // install() provides the opener; both calls below get the same path from the chooser.
    wnd_results_from_file::install();
    ASSERT_TRUE(otherRuns::viewerOpener());
    fileDialogs::setOpenChooser([path](const QString&) { return QString::fromStdString(path); });
    otherRuns::viewerOpener()();
    otherRuns::viewerOpener()();
    fileDialogs::setOpenChooser(nullptr);

    const std::vector<wnd_results_from_file*> windows = visibleWindows<wnd_results_from_file>();
    ASSERT_EQ(windows.size(), 2u);
    // Each window has a database handle of its own.
    EXPECT_NE(windows[0]->mydb->db, windows[1]->mydb->db);
    EXPECT_EQ(windows[0]->lb_1->rowCount(), 3);
    EXPECT_EQ(windows[1]->lb_1->rowCount(), 3);

    // About twice shows the one about window.
    EXPECT_FALSE(windows[0]->menuCommand("About"));
    wnd_about* about = wnd_about::instance();
    windows[1]->menuCommand("About");
    // The second About shows the same instance.
    EXPECT_EQ(wnd_about::instance(), about);
    EXPECT_TRUE(about->isVisible());
}

} // namespace
