// The e-mail Send of a results window against real servers: closing the
// window while a server has fallen silent, addresses as users type them,
// and the status label's reason.

#include "common/patience.h"
#include "results/smtpserver.h"
#include "results_ui/support.h"

#include "results/ui/smtpsocket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace resultsUiTest;

struct EmailSendTest : ::testing::Test {
    void TearDown() override { SMTPSocket::setTestOverrides(0, {}); }

    static wnd_results* windowFor(const fixture::SmtpServer& server)
    {
        SMTPSocket::setTestOverrides(server.port(), {});
        wnd_results* w = filledWindow(fixture::resultsDb());
        w->TabPanel1->setCurrentIndex(3);
        w->ef_smtpserver->setText("127.0.0.1");
        w->ef_emailfrom->setText("ann@example.org");
        w->ef_emailto->setText("bob@example.org");
        return w;
    }

    static bool waitForCommand(const fixture::SmtpServer& server, const char* command)
    {
        return QTest::qWaitFor(
            [&] { return server.commands().find(command) != std::string::npos; }, testSupport::kEventWaitMs);
    }
};

// Closing the window while its Send waits on a server that has fallen
// silent returns at once: the send is abandoned, not waited for (before,
// the menus froze for the server's two-minute reply time-out and then the
// goodbye's). What the server had taken stays taken.
TEST_F(EmailSendTest, ClosingTheWindowNeverWaitsOnAStalledServer)
{
    const struct {
        const char* stall;
        const char* lastCommand;
        std::size_t taken;
    } cases[] = {{"data", "DATA", 0}, {"end", "DATA", 1}, {"quit", "QUIT", 1}};
    for (const auto& c : cases) {
        fixture::SmtpServer server({"--stall", c.stall});
        ASSERT_TRUE(server.ready());
        QPointer<wnd_results> w = windowFor(server);
        ASSERT_TRUE(w);
        QTest::mouseClick(w->PushButton3, Qt::LeftButton);
        ASSERT_TRUE(waitForCommand(server, c.lastCommand)) << c.stall << ": " << server.commands();
        QTest::qWait(200);

        QElapsedTimer closing;
        closing.start();
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull()) << c.stall;
        // Far below the server's silence (an hour) and curl's own reply
        // time-out (two minutes).
        EXPECT_LT(closing.elapsed(), 20000) << c.stall;
        EXPECT_EQ(server.received(c.taken, std::chrono::milliseconds(500)).size(), c.taken) << c.stall;
        delete w.data();
    }
}

// Addresses as users type them go out; the server takes them.
TEST_F(EmailSendTest, AddressesAsTypedAreSent)
{
    fixture::SmtpServer server;
    ASSERT_TRUE(server.ready());
    wnd_results* w = windowFor(server);
    w->ef_emailfrom->setText(" Jos\xC3\xA9 M\xC3\xBCller <jose@b\xC3\xBC" "cher.example> ");
    w->ef_emailto->setText("bob@example.org (Bob); ann@x.org <ann@x.org>, \"john.doe\"@example.org");
    QTest::mouseClick(w->PushButton3, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->st_emailupdate->text() == "Sent..."; }, testSupport::kEventWaitMs))
        << w->st_emailupdate->text().toStdString();
    const auto received = server.received(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].envelope.substr(0, received[0].envelope.find("\nlogin=")),
              "from=jose@xn--bcher-kva.example\nto=bob@example.org\nto=ann@x.org\nto=john.doe@example.org");
    EXPECT_NE(received[0].message.find("\r\nFrom: =?UTF-8?B?Sm9zw6kgTcO8bGxlcg==?= <jose@b\xC3\xBC" "cher.example>\r\n"),
              std::string::npos)
        << received[0].message;
    delete w;
}

// A long reason is cut at the label's edge; the whole of it is the label's
// tooltip, and the label stays where it was laid out.
TEST_F(EmailSendTest, TheStatusReasonCanBeReadWhole)
{
    fixture::SmtpServer server;
    ASSERT_TRUE(server.ready());
    wnd_results* w = windowFor(server);
    const QPoint laidOut = w->st_emailupdate->pos();
    w->ef_emailto->setText("Firstname01 Lastname <firstname01 lastname@university.example.edu>");
    QTest::mouseClick(w->PushButton3, Qt::LeftButton);
    const std::string reason = "Not sent: the To address \"Firstname01 Lastname <firstname01 "
                           "lastname@university.example.edu>\" has a blank in the address itself";
    EXPECT_EQ(w->st_emailupdate->text().toStdString(), reason);
    EXPECT_EQ(w->st_emailupdate->toolTip().toStdString(), reason);
    EXPECT_EQ(w->st_emailupdate->pos(), laidOut);

    // The next state's text replaces it in the tooltip as well.
    w->ef_emailto->setText("bob@example.org");
    QTest::mouseClick(w->PushButton3, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->st_emailupdate->text() == "Sent..."; }, testSupport::kEventWaitMs));
    EXPECT_EQ(w->st_emailupdate->toolTip().toStdString(), "Sent...");
    EXPECT_EQ(w->st_emailupdate->pos(), laidOut);
    delete w;
}

} // namespace
