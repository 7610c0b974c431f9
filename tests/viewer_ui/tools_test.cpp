// The viewer's tools on the opened file: column clones, data export, the
// MySQL dump, list painting and e-mail progress in the message window.
#include "common/patience.h"
#include "viewer_ui/support.h"

#include "results/smtpserver.h"

#include "core/dbmodule.h"
#include "core/ui/mymodule.h"
#include "core/ui/recordsetlist.h"
#include "results/ui/smtpsocket.h"
#include "settings/ui/fielddialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace viewerUiTest;

// The fixture keeps the path so query() can read the file through a separate connection.
struct ViewerTools : ::testing::Test {
    viewertest::ResultsDbFolder folder;
    std::string path;
    wnd_results_from_file* w = nullptr;

    void SetUp() override
    {
        path = searchDatabase(folder);
        w = openViewer(path);
    }
    void TearDown() override
    {
        fileDialogs::setSaveChooser(nullptr);
        // Clears the SMTP port override that EmailProgressLinesGoToTheMessageWindow sets.
        SMTPSocket::setTestOverrides(0, {});
    }
    RecordSet query(const std::string& sql)
    {
        auto other = Database::open(path);
        auto rows = dbModule::query(*other, sql);
        // A failed query gives an empty RecordSet.
        return rows ? *rows : RecordSet{};
    }
};

TEST_F(ViewerTools, ClonesChangeTheFileAndAReopenedViewerListsTheNewColumns)
{
    // The new column kind receives genre's values, as the query below shows.
    answerCloneDialog("genre", "kind");
    w->findChild<QPushButton*>("pb_wnd_clone_field1")->click();
    EXPECT_EQ(w->lb_1->headings().last(), "kind");
    // The altered clone removes what matches "\\^.*", so "de^P" becomes "de" in plain.
    answerCloneDialog("match", "plain", "\\^.*", "");
    w->pb_wnd_clone_field11->click();
    EXPECT_EQ(w->lb_1->headings().last(), "plain");
    EXPECT_EQ(query("select kind, plain from table1 order by _rowid").rows,
              (std::vector<std::vector<std::string>>{{"novel", "de"}, {"novel", "de"}, {"poem", "en"}}));
    w->close();

    wnd_results_from_file* again = openViewer(path);
    // The new columns come after the seven the viewer had.
    EXPECT_EQ(again->lb_1->headings().mid(7), QStringList({"kind", "plain"}));
    const QStringList entries = again->reportEntries();
    // They follow match, textname, match, genre and year, and each adds a "by match" entry at the
    // end.
    EXPECT_EQ(entries.mid(5, 2), QStringList({"kind", "plain"}));
    EXPECT_EQ(entries.last(), "plain by match");
}

TEST_F(ViewerTools, SendAllDataToFileWritesWhatTheListShows)
{
    const std::string file = folder / "data.txt";
    fileDialogs::setSaveChooser([&](const QString& suggested) {
        EXPECT_EQ(suggested, "search_data.txt");
        return QString::fromStdString(file);
    });
    MessageMark quiet;
    w->menuCommand("FileSendDatatoFile");
    EXPECT_TRUE(quiet.added().isEmpty());
    // A heading line, then one line per row; each value, the last too, is followed by a tab.
    EXPECT_EQ(fixture::readFile(file), "_rowid\ttextname\tmatch\tposttext\tpretext\tgenre\tyear\t\n"
                                       "1\ta.txt\tde\tmi padre\tla casa\tnovel\t1900\t\n"
                                       "2\ta.txt\tde^P\tmi^POS padre^N\tla^DET casa^N\tnovel\t1900\t\n"
                                       "3\tb.txt\ten\tel campo\tvive\tpoem\t1950\t\n");
}

TEST_F(ViewerTools, MySqlDumpOfAFileWithoutTable2AsksForNoFileAndChangesNothing)
{
    const std::string bare = viewertest::makeResultsDb(folder / "bare.db", {}, {{"a.txt", "x", "y", "z", {}}}, {}, false);
    const std::string before = fixture::readFile(bare);
    wnd_results_from_file* v = openViewer(bare);
    bool asked = false;
    fileDialogs::setSaveChooser([&](const QString&) {
        asked = true;
        return QString::fromStdString(folder / "dump.txt");
    });
    MessageMark mark;
    // PushButton4 writes the MySQL dump.
    v->PushButton4->click();
    EXPECT_TRUE(mark.added().startsWith("\rOh man!\r"));
    // The failure comes before any save dialog.
    EXPECT_FALSE(asked);
    v->close();
    // Destroys the closed window now, before the file's bytes are compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fixture::readFile(bare), before);

    // With both tables the dump is written.
    const std::string dump = folder / "dump.txt";
    fileDialogs::setSaveChooser([&](const QString&) { return QString::fromStdString(dump); });
    MessageMark done;
    w->PushButton4->click();
    EXPECT_EQ(done.added(), "\rDone");
    // rfind with position 0 equal to 0 means the dump begins with this text.
    EXPECT_EQ(fixture::readFile(dump).rfind("\rSET NAMES utf8mb4;\ruse corpus;\r", 0), 0u);
}

TEST_F(ViewerTools, ListPaintsStripesAndTheSelectedRow)
{
    QAbstractItemModel* model = w->lb_1->model();
    // Row 0 gets a stripe colour; row 1 has no background of its own.
    EXPECT_EQ(model->data(model->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(237, 236, 218));
    EXPECT_FALSE(model->data(model->index(1, 0), Qt::BackgroundRole).isValid());
    w->lb_1->setSelectedIndex(1);
    // Repainting makes the grab below show the new selection.
    w->lb_1->viewport()->repaint();
    // The painted row, read back from the screen image.
    const QRect cell = w->lb_1->visualRect(model->index(1, 0));
    const QImage image = w->lb_1->viewport()->grab().toImage();
    // Read two pixels in from the cell's left edge, on its middle line.
    EXPECT_EQ(QColor(image.pixel(cell.left() + 2, cell.center().y())), QColor(66, 82, 255));
}

TEST_F(ViewerTools, EmailProgressLinesGoToTheMessageWindow)
{
    fixture::SmtpServer server;
    ASSERT_TRUE(server.ready());
    // Mail goes to the local test server's port.
    SMTPSocket::setTestOverrides(server.port(), {});
    w->ef_smtpserver->setText("127.0.0.1");
    // The spaces around the address are dropped in the From line.
    w->ef_emailfrom->setText(" ann@example.org ");
    w->ef_emailto->setText("bob@example.org");

    MessageMark first;
    w->PushButton3->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.added().contains("Sent..."); }, testSupport::kEventWaitMs))
        << first.added().toStdString();
    EXPECT_EQ(first.added(), "\rConnection established...\rProcessing mail ...\rFrom: ann@example.org\r"
                             "To: bob@example.org\rSubject: Regex Output Log\rSent...\r");
    // The window's own status label stays empty.
    EXPECT_TRUE(w->st_emailupdate->text().isEmpty());

    // The next mail carries the progress lines of the first.
    w->PushButton3->click();
    const auto received = server.received(2);
    ASSERT_EQ(received.size(), 2u);
    // In the mail the carried lines end in "\r\n".
    EXPECT_NE(received[1].message.find("Processing mail ...\r\nFrom: ann@example.org\r\n"), std::string::npos);

    // A message refused before sending says why in the message window.
    ASSERT_TRUE(QTest::qWaitFor([] { return messageWindowText().count("Sent...") == 2; }, testSupport::kEventWaitMs));
    // A subject holding a line break is refused; the handler is called directly.
    w->ef_emailsubject->setText(QString("a\nb"));
    MessageMark refused;
    w->PushButton3_Action();
    EXPECT_TRUE(refused.added().startsWith("\rNot sent: "));
}

} // namespace
