/*
 * Tests of the results window's export commands and its e-mail Send: cloning a column with or
 * without a rewrite, writing the list to a file, handing it to a desktop opener, the MySQL dump,
 * and mail sent to a local SMTP test server. Each test gets a fresh results database and a window
 * filled from it. Test hooks answer the save dialog, choose the desktop opener and redirect the
 * SMTP port, and TearDown resets all three, so one test's choice never reaches the next. Outcomes
 * are read from the list, the written files, the message window through MessageMark, and the
 * e-mail status label.
 */
#include "common/patience.h"
#include "results/smtpserver.h"
#include "results_ui/support.h"

#include "core/tempfolder.h"
#include "core/ui/mymodule.h"
#include "results/exports.h"
#include "core/ui/filedialogs.h"
#include "results/ui/smtpsocket.h"
#include "settings/ui/fielddialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace resultsUiTest;

struct ExportTest : ::testing::Test {
    // Built anew for each test before SetUp runs, so every test starts from the same rows whatever
    // an earlier test changed.
    std::shared_ptr<Database> db = fixture::resultsDb();
    wnd_results* w = nullptr;
    // A temporary folder for files the exports write; table() reads its t.txt.
    fixture::TempDir dir;
    void SetUp() override { w = filledWindow(db); }
    // Resets each hook a test may set: the save chooser, the desktop opener back to xdg-open, and
    // the SMTP test overrides.
    void TearDown() override
    {
        fileDialogs::setSaveChooser(nullptr);
        ResultWindow::desktopOpener() = {"xdg-open"};
        SMTPSocket::setTestOverrides(0, {});
    }
    // The next save dialog answers with path whatever name it suggests, so the command writes
    // there without a dialog showing.
    void saveTo(const std::string& path)
    {
        fileDialogs::setSaveChooser([path](const QString&) { return QString::fromStdString(path); });
    }
    std::string table()
    {
        // The file that saveTo(dir.file("t.txt")) pointed the export at.
        return fixture::readFile(dir.file("t.txt"));
    }
};

TEST_F(ExportTest, CloneFieldShowsAllOfTable1Afterwards)
{
    // The plain clone copies match into a new column find; the list then shows the whole of
    // table1, _rowid first and the new column last.
    answerCloneDialog("match", "find");
    w->pb_wnd_clone_field_Action();
    EXPECT_EQ(w->lb_1->headings().last(), "find");
    EXPECT_EQ(w->lb_1->headings().first(), "_rowid");
    EXPECT_EQ(w->lb_1->cell(3, w->lb_1->columnCount() - 1), "bird");

    // The rewrite form: ^(..).* with $1 keeps the first two characters, so row 2's textname b.txt
    // becomes b.
    answerCloneDialog("textname", "short", "^(..).*", "$1");
    w->pb_wnd_clone_field1_Action();
    EXPECT_EQ(w->lb_1->headings().last(), "short");
    EXPECT_EQ(w->lb_1->cell(2, w->lb_1->columnCount() - 1), "b.");
}

TEST_F(ExportTest, CloneAndAlterRewritesAValueOfTenThousandCharacters)
{
    std::string value;
    // Ten thousand characters alternating b and a, starting with b and ending with a, then x!;
    // (a|b)* repeats its group over all of them before x.
    for (int i = 0; i < 10000; ++i)
        value += i % 2 ? 'a' : 'b';
    fixture::exec(*db, "update table1 set posttext = '" + value + "x!' where _rowid = 1");
    // The group keeps its last repetition, an a, so the matched run up to x becomes [a] and the
    // trailing ! stays: [a]!.
    answerCloneDialog("posttext", "long", "(a|b)*x", "[$1]");
    w->pb_wnd_clone_field1_Action();
    ASSERT_EQ(w->lb_1->headings().last(), "long");
    EXPECT_EQ(w->lb_1->cell(0, w->lb_1->columnCount() - 1).left(20), "[a]!");
}

TEST_F(ExportTest, CloneRefusalsChangeNothing)
{
    // A full dump of the database, compared at the end to show that none of the three refusals
    // changed it.
    const std::string before = exports::MySqlDump::prepare(*db, nullptr)->text(nullptr).value();
    // Onto an existing column.
    answerCloneDialog("match", "pretext");
    MessageMark taken;
    w->pb_wnd_clone_field_Action();
    // A new column named after an existing one is refused with a message.
    EXPECT_TRUE(taken.added().contains("already a column named pretext"));

    // An invalid pattern: one message box, nothing added.
    int boxes = 0;
    // Polls for the modal window in front every 10 ms: it fills and confirms the rewrite dialog
    // with an unclosed group, and closes and counts each message box, so boxes holds how many came
    // up.
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* add = qobject_cast<wnd_add_field*>(modal)) {
            add->pm_columns->setCurrentText("match");
            add->ef_columnname->setText("newcol");
            add->ef_target->setText("(unclosed");
            add->PushButton1->click();
        } else if (qobject_cast<QMessageBox*>(modal)) {
            ++boxes;
            modal->close();
        }
    });
    watcher.start();
    w->pb_wnd_clone_field1_Action();
    // The command has returned; a box it posted for later would come up now.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, testSupport::kEventWaitMs));
    QCoreApplication::processEvents();
    watcher.stop();
    EXPECT_EQ(boxes, 1);

    // The dialog closed without OK.
    onNextModal([](QWidget* modal) { modal->close(); });
    MessageMark closed;
    w->pb_wnd_clone_field_Action();
    EXPECT_TRUE(closed.added().contains("nothing was changed"));
    EXPECT_EQ(exports::MySqlDump::prepare(*db, nullptr)->text(nullptr).value(), before);
}

TEST_F(ExportTest, SendAllDataToFileWritesWhatTheListShows)
{
    // The list shows only textname from table2, so the file holds that heading and its three rows,
    // each value followed by a tab.
    w->setSQLField("select textname from table2");
    w->executeSQLField();
    saveTo(dir.file("t.txt"));
    w->menuCommand("FileSendDatatoFile");
    EXPECT_EQ(table(), "textname\t\na.txt\t\nb.txt\t\nc.txt\t\n");

    // An empty answer from the chooser is a cancel; the name offered is search_data.txt, and only
    // an empty line reaches the message window.
    fileDialogs::setSaveChooser([](const QString& suggested) {
        EXPECT_EQ(suggested, "search_data.txt");
        return QString();
    });
    MessageMark cancelled;
    w->menuCommand("FileSendDatatoFile");
    EXPECT_EQ(cancelled.added(), "\r");

    // A folder that does not exist, so the write fails.
    saveTo("/nonexistent/folder/t.txt");
    MessageMark failed;
    w->menuCommand("FileSendDatatoFile");
    // A failed export ends in the same empty line as a cancelled one, then says why.
    EXPECT_TRUE(failed.added().startsWith("\r\rCould not write the data to /nonexistent/folder/t.txt: "))
        << failed.added().toStdString();
}

TEST_F(ExportTest, SendAllDataToExcelHandsTheFileOver)
{
    // Counts the entries in the system temp folder so the hand-over's new files can be counted.
    const auto before = std::distance(std::filesystem::directory_iterator(tempFolder::systemFolder()), {});
    // true exits at once with success, so the hand-over succeeds without opening anything; two
    // files then stay in the temp folder.
    ResultWindow::desktopOpener() = {"true"};
    MessageMark opened;
    w->menuCommand("FileSendDatatoExcel");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.added().isEmpty(); }, testSupport::kEventWaitMs));
    EXPECT_EQ(opened.added(), QString("\r"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tempFolder::systemFolder()), {}), before + 2);

    // An opener that does not exist, so the hand-over fails and says which program was missing.
    ResultWindow::desktopOpener() = {"tavelin-no-such-opener"};
    MessageMark missing;
    w->menuCommand("FileSendDatatoExcel");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return missing.added().contains("tavelin-no-such-opener is not available on this system"); },
        testSupport::kEventWaitMs))
        << missing.added().toStdString();
    EXPECT_TRUE(missing.added().startsWith("\r\rCould not open the data")) << missing.added().toStdString();
}

TEST_F(ExportTest, MySqlDump)
{
    saveTo(dir.file("dump.txt"));
    MessageMark done;
    w->PushButton4_Action();
    EXPECT_EQ(done.added(), "\rDone");
    const std::string dump = fixture::readFile(dir.file("dump.txt"));
    // The dump's first 32 characters: the character set line and the use of the corpus database,
    // each ended by a carriage return.
    EXPECT_EQ(dump.substr(0, 32), "\rSET NAMES utf8mb4;\ruse corpus;\r");

    // A cancelled dump still reports Done, and the offered name is mysqldump.txt.
    fileDialogs::setSaveChooser([](const QString& suggested) {
        EXPECT_EQ(suggested, "mysqldump.txt");
        return QString();
    });
    MessageMark cancelled;
    w->PushButton4_Action();
    EXPECT_EQ(cancelled.added(), "\rDone");

    // With table2 gone the dump fails before any save dialog: asked stays false and the message
    // starts with Oh man!.
    fixture::exec(*db, "drop table table2");
    bool asked = false;
    fileDialogs::setSaveChooser([&](const QString&) {
        asked = true;
        return QString();
    });
    MessageMark failed;
    w->PushButton4_Action();
    EXPECT_TRUE(failed.added().startsWith("\rOh man!\r"));
    EXPECT_FALSE(asked);
}

TEST_F(ExportTest, EmailSendsTheMessageWindowText)
{
    fixture::SmtpServer server;
    ASSERT_TRUE(server.ready());
    SMTPSocket::setTestOverrides(server.port(), {});
    myModule::output("Total matches:");
    myModule::output(".4");
    // The fields hold blanks around the values, and the mail still goes out.
    w->ef_smtpserver->setText(" 127.0.0.1 ");
    w->ef_emailfrom->setText(" ann@example.org");
    w->ef_emailto->setText("bob@example.org ");
    w->PushButton3_Action();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->st_emailupdate->text() == "Sent..."; }, testSupport::kEventWaitMs))
        << w->st_emailupdate->text().toStdString();
    // The socket's own port stays 25; the test override sends the connection to the test server
    // instead.
    EXPECT_EQ(w->SMTPSocket1->Port, 25);
    const auto received = server.received(1);
    ASSERT_EQ(received.size(), 1u);
    const std::string& eml = received[0].message;
    EXPECT_NE(eml.find("\r\nSubject: Regex Output Log\r\n"), std::string::npos);
    EXPECT_NE(eml.find("\r\nX-Mailer: SMTP Vintor MAILGATE\r\n"), std::string::npos);
    // The body is the message window's text with line ends as CRLF; the line .4, which starts with
    // a dot, arrives as written.
    EXPECT_EQ(eml.substr(eml.find("\r\n\r\n") + 4), "\r\nTotal matches:\r\n.4\r\n");
}


TEST_F(ExportTest, EmailFailuresShowInTheStatusLabel)
{
    fixture::SmtpServer server;
    ASSERT_TRUE(server.ready());
    SMTPSocket::setTestOverrides(server.port(), {});
    w->ef_smtpserver->setText("127.0.0.1");
    w->ef_emailto->setText("bob@example.org");

    w->ef_emailsubject->setText("Report\nBcc: eve@example.org");
    // Turns any backslash-n pair into a real line break, so the subject holds a line break either
    // way and the Send is refused before connecting.
    w->ef_emailsubject->setText(w->ef_emailsubject->text().replace("\\n", "\n"));
    w->PushButton3_Action();
    EXPECT_EQ(w->st_emailupdate->text(), "Not sent: the subject holds a line break");
    w->ef_emailsubject->setText("Regex Output Log");

    // The password goes only over TLS; this server offers none.
    w->cb_smtpauthentication->setChecked(true);
    // Blanks around the user name are dropped: the socket gets ann.
    w->ef_user->setText(" ann ");
    w->ef_password->setText("s3cret-pass");
    w->PushButton3_Action();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w->st_emailupdate->text().startsWith("Not sent: "); }, testSupport::kEventWaitMs))
        << w->st_emailupdate->text().toStdString();
    // The refusal names neither the password in the status label nor in the message window.
    EXPECT_FALSE(w->st_emailupdate->text().contains("s3cret"));
    EXPECT_FALSE(messageWindowText().contains("s3cret"));
    EXPECT_EQ(w->SMTPSocket1->Username, "ann");

    // Unticked at the next Send, the box sends no credentials: the mail
    // goes out in plain SMTP, the fields left as they are.
    w->cb_smtpauthentication->setChecked(false);
    w->st_emailupdate->clear();
    w->PushButton3_Action();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->st_emailupdate->text() == "Sent..."; }, testSupport::kEventWaitMs))
        << w->st_emailupdate->text().toStdString();
    // Unticked, the socket gets an empty user and password while the entry fields keep what was
    // typed; the server logs an empty login and no TLS.
    EXPECT_EQ(w->SMTPSocket1->Password, "");
    EXPECT_EQ(w->SMTPSocket1->Username, "");
    EXPECT_EQ(w->ef_password->text(), "s3cret-pass");
    const auto plain = server.received(1);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_NE(plain[0].envelope.find("login=\ntls=no"), std::string::npos) << plain[0].envelope;

    // An unreachable server.
    SMTPSocket::setTestOverrides(fixture::freePort(), {});
    w->SMTPSocket1->Password.clear();
    w->SMTPSocket1->Username.clear();
    // Sets the label to Sent... so that the wait below only passes once the failure has replaced
    // it.
    w->st_emailupdate->setText("Sent...");
    w->PushButton3_Action();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return w->st_emailupdate->text().startsWith("Not sent: "); }, testSupport::kEventWaitMs))
        << w->st_emailupdate->text().toStdString();
}

} // namespace
