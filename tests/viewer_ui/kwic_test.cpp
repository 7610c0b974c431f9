// The viewer's KWIC view: clicks, keys, double clicks, every row, the export.
#include "viewer_ui/support.h"

#include "core/ui/recordsetlist.h"
#include "results/fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace viewerUiTest;

// The block a click on row 0 shows: a KWIC heading, then the pretext, the match after >>, and the
// posttext, each followed by an empty line; for example ">>de" takes 10 characters, since "match"
// has 5 letters plus 5.
const QString kRow0 = "KWIC\rla casa     \r\r>>de        \r\rmi padre     \r\r";
// Each part is as wide as the longer of its column's name and its value, plus 5.
const QString kRow1 = "KWIC\rla^DET casa^N     \r\r>>de^P      \r\rmi^POS padre^N     \r\r";
// The block of the third row, from b.txt.
const QString kRow2 = "KWIC\rvive        \r\r>>en        \r\rel campo     \r\r";

// Each test gets its own results database folder and a new viewer opened on searchDatabase().
struct ViewerKwicWindow : ::testing::Test {
    viewertest::ResultsDbFolder folder;
    wnd_results_from_file* w = nullptr;

    void SetUp() override { w = openViewer(searchDatabase(folder)); }
    // The save chooser captures test locals by reference, so it is cleared before they go.
    void TearDown() override { fileDialogs::setSaveChooser(nullptr); }

    void clickRow(int row)
    {
        // Clicks the centre of the row's column 1 cell, so the view's own mouse handling picks the
        // row.
        const QRect cell = w->lb_1->visualRect(w->lb_1->model()->index(row, 1));
        QTest::mouseClick(w->lb_1->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The KWIC area since the mark.
    QString kwicSince(qsizetype mark) const { return w->ef_kwic->text().mid(mark); }
};

TEST_F(ViewerKwicWindow, ClickKeysAndDoubleClickShowTheRemememberedRow)
{
    MessageMark quiet;
    clickRow(0);
    // Each block shown in the KWIC area is preceded by a "\r".
    EXPECT_EQ(w->ef_kwic->text(), "\r" + kRow0);
    EXPECT_EQ(w->i_lb_row, 0);
    EXPECT_TRUE(quiet.added().isEmpty());

    // Later checks read only the text added after this length, through kwicSince().
    qsizetype mark = w->ef_kwic->text().size();
    w->lb_1->setFocus();
    QTest::keyClick(w->lb_1, Qt::Key_Down);
    QTest::keyClick(w->lb_1, Qt::Key_Down);
    QTest::keyClick(w->lb_1, Qt::Key_Down); // already on the last row
    EXPECT_EQ(w->i_lb_row, 2);
    // The third Down adds kRow2 a second time, so a key pressed on the last row shows that row
    // again.
    EXPECT_EQ(kwicSince(mark), "\r" + kRow1 + "\r" + kRow2 + "\r" + kRow2);

    mark = w->ef_kwic->text().size();
    QTest::keyClick(w->lb_1, Qt::Key_A); // any key shows the remembered row again
    EXPECT_EQ(kwicSince(mark), "\r" + kRow2);

    // Back on row 0, Up cannot move further and shows row 0 again.
    clickRow(0);
    mark = w->ef_kwic->text().size();
    QTest::keyClick(w->lb_1, Qt::Key_Up);
    EXPECT_EQ(w->i_lb_row, 0);
    EXPECT_EQ(kwicSince(mark), "\r" + kRow0);

    // A double click sends the block to the message window once, whatever the box says.
    for (bool redirect : {false, true}) {
        w->cb_redirectkwictooutput->setChecked(redirect);
        MessageMark messages;
        mark = w->ef_kwic->text().size();
        w->lb_1_DoubleClick();
        EXPECT_EQ(messages.added(), "\r" + kRow0);
        EXPECT_EQ(kwicSince(mark), "\r" + kRow0);
        // The double click leaves the redirect box as it was.
        EXPECT_EQ(w->cb_redirectkwictooutput->isChecked(), redirect);
    }
    // The KWIC area keeps its end in view.
    EXPECT_EQ(w->ef_kwic->selStart(), w->ef_kwic->text().size());
}

TEST_F(ViewerKwicWindow, StrippingFollowsTheSettingsAndOnlyCaretTagsLeaveTheShownBlock)
{
    // Stripping follows the setting in testMain().prefs, not the window's check box.
    testMain().prefs.bool_cb_kwiksnotags = true;
    w->cb_kwiksnotags->setChecked(false); // read by nothing
    clickRow(1);
    // Stripped, each part ends in one space and one "\r"; the wide padding and the empty lines are
    // gone.
    EXPECT_EQ(w->ef_kwic->text(), "\rKWIC\rla casa \r>>de \rmi padre \r");

    const std::string file = folder / "kwics.txt";
    // The separator is given as an escaped caret.
    testMain().prefs.str_ef_tagfield_separator = "\\^";
    fileDialogs::setSaveChooser([&](const QString& suggested) {
        EXPECT_EQ(suggested, "kwics.txt");
        return QString::fromStdString(file);
    });
    MessageMark quiet;
    EXPECT_FALSE(w->menuCommand("FileSendAllKWICstoFile"));
    EXPECT_TRUE(quiet.added().isEmpty());
    const std::string stripped = " KWIC\rla casa \r>>de \rmi padre \r ";
    // Each exported row begins with "row: N" counted from 1 and ends with "\r\r\n"; stripped
    // blocks begin and end with a space, and the tagged second row comes out like the first.
    EXPECT_EQ(fixture::readFile(file), "row: 1\r" + stripped + "\r\r\nrow: 2\r" + stripped
                                           + "\r\r\nrow: 3\r KWIC\rvive \r>>en \rel campo \r \r\r\n");
}

TEST_F(ViewerKwicWindow, AListWithoutTheKeyColumnsAnswersWithoutQuerying)
{
    // The list lacks posttext, so no row can give a full KWIC.
    w->ef_sql->setText("select _rowid, match, pretext from table1");
    w->PushButton1->click();
    w->cb_redirectkwictooutput->setChecked(true);
    MessageMark quiet;
    clickRow(0);
    EXPECT_TRUE(w->ef_kwic->text().endsWith("\rNeed _ROWID, TEXT, PRETEXT, and POSTTEXT fields to complete KWIC."));
    EXPECT_FALSE(w->menuCommand("OperationsGetAllKWICs"));
    // One notice from the click and one for each of the three rows from OperationsGetAllKWICs.
    EXPECT_EQ(w->ef_kwic->text().count("Need _ROWID"), 4);
    EXPECT_TRUE(quiet.added().isEmpty());

    const std::string file = folder / "k.txt";
    fileDialogs::setSaveChooser([&](const QString&) { return QString::fromStdString(file); });
    w->menuCommand("FileSendAllKWICstoFile");
    const std::string text = fixture::readFile(file);
    // The exported notice counts rows from 0 ("at row 0") while the prefix counts from 1.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "row: 1\rNeed _ROWID, TEXT, PRETEXT, and POSTTEXT fields to complete KWIC at row 0\r\r\n");
}

TEST_F(ViewerKwicWindow, GetAllKwicsAndTheExportCoverEveryRow)
{
    w->cb_redirectkwictooutput->setChecked(true);
    MessageMark messages;
    EXPECT_FALSE(w->menuCommand("OperationsGetAllKWICs"));
    const QString all = "\r" + kRow0 + "\r" + kRow1 + "\r" + kRow2;
    EXPECT_EQ(w->ef_kwic->text(), all);
    EXPECT_EQ(messages.added(), all);
    // Getting every KWIC leaves the remembered row at 0.
    EXPECT_EQ(w->i_lb_row, 0);

    const std::string file = folder / "all.txt";
    fileDialogs::setSaveChooser([&](const QString&) { return QString::fromStdString(file); });
    w->menuCommand("FileSendAllKWICstoFile");
    EXPECT_EQ(QString::fromStdString(fixture::readFile(file)),
              "row: 1\r" + kRow0 + "\r\r\nrow: 2\r" + kRow1 + "\r\r\nrow: 3\r" + kRow2 + "\r\r\n");

    expectKwicExportRefusesReadOnlyFile(w, folder / "readonly.txt");

    // Cancel, and a file that cannot be made.
    for (const std::string& answer : {std::string(), (folder / "no/such/dir.txt").string()}) {
        fileDialogs::setSaveChooser([&](const QString&) { return QString::fromStdString(answer); });
        MessageMark failed;
        w->menuCommand("FileSendAllKWICstoFile");
        EXPECT_TRUE(failed.added().startsWith("\rError writing KWICs to file")) << answer;
    }

    // An empty list: nothing shown, an empty file.
    w->ef_sql->setText("select * from table1 where 0");
    w->PushButton1->click();
    const qsizetype before = w->ef_kwic->text().size();
    w->menuCommand("OperationsGetAllKWICs");
    EXPECT_EQ(w->ef_kwic->text().size(), before);
    const std::string emptyFile = folder / "empty.txt";
    fileDialogs::setSaveChooser([&](const QString&) { return QString::fromStdString(emptyFile); });
    w->menuCommand("FileSendAllKWICstoFile");
    // The export still makes the file, with nothing in it.
    EXPECT_TRUE(std::filesystem::exists(emptyFile));
    EXPECT_EQ(fixture::readFile(emptyFile), "");
}

} // namespace
