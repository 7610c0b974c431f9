// The e-mail Send of a results window against a server that offers AUTH
// without STARTTLS: what of a login or of a crafted address may reach it.

#include "common/patience.h"
#include "results/smtpserver.h"
#include "results_ui/support.h"

#include "results/ui/smtpsocket.h"

#include <QCheckBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace resultsUiTest;

// The server is a member, so it starts with the option passed here before SetUp runs. SetUp routes
// SMTPSocket to its port and fills a window; TearDown resets the override to port 0 before
// deleting the window, so later tests are not redirected.
struct EmailSafetyTest : ::testing::Test {
    std::shared_ptr<Database> db = fixture::resultsDb();
    wnd_results* w = nullptr;
    fixture::SmtpServer server{{"--auth-in-clear"}};

    void SetUp() override
    {
        ASSERT_TRUE(server.ready());
        SMTPSocket::setTestOverrides(server.port(), {});
        w = filledWindow(db);
        w->ef_smtpserver->setText("127.0.0.1");
        w->ef_emailfrom->setText("ann@example.org");
        w->ef_emailto->setText("bob@example.org");
    }
    void TearDown() override
    {
        SMTPSocket::setTestOverrides(0, {});
        delete w;
    }
    // Polls the status label until it starts with the prefix, or until testSupport::kEventWaitMs
    // has passed.
    bool waitForStatus(const char* prefix)
    {
        return QTest::qWaitFor([&] { return w->st_emailupdate->text().startsWith(prefix); }, testSupport::kEventWaitMs);
    }
};

// An empty or blank password must stop the send before any login: the server log then holds
// neither AUTH nor MAIL, so the envelope was never begun.
TEST_F(EmailSafetyTest, AUserNameWithoutPasswordIsNotSentWithoutStartTls)
{
    w->cb_smtpauthentication->setChecked(true);
    for (const char* password : {"", "   "}) {
        w->st_emailupdate->clear();
        w->ef_user->setText(" ann ");
        w->ef_password->setText(password);
        w->PushButton3_Action();
        ASSERT_TRUE(waitForStatus("Not sent: ")) << w->st_emailupdate->text().toStdString();
        EXPECT_TRUE(w->st_emailupdate->text().contains("the user name and password were not sent"))
            << w->st_emailupdate->text().toStdString();
    }
    EXPECT_EQ(server.commands().find("AUTH"), std::string::npos) << server.commands();
    EXPECT_EQ(server.commands().find("MAIL"), std::string::npos) << server.commands();
    EXPECT_TRUE(server.received(0, std::chrono::milliseconds(300)).empty());

    // The box cleared, the same server takes the mail without a login.
    w->cb_smtpauthentication->setChecked(false);
    // Unchecking authentication on the same server shows that the earlier refusal came from the
    // login, not from the connection.
    w->PushButton3_Action();
    ASSERT_TRUE(waitForStatus("Sent...")) << w->st_emailupdate->text().toStdString();
    EXPECT_EQ(server.commands().find("AUTH"), std::string::npos) << server.commands();
}

// A '>' inside the address would end the bracketed path in the MAIL or RCPT command and let the
// rest pass as parameters. The status quotes the address with its outer blanks trimmed, and it is
// set before returning, so no wait is needed.
TEST_F(EmailSafetyTest, AnAddressThatWouldChangeTheCommandIsRefusedBeforeTheServer)
{
    const struct {
        const char* from;
        const char* to;
        const char* status;
    } cases[] = {
        {"ann@example.org", "a@x.test> NOTIFY=SUCCESS",
         "Not sent: the To address \"a@x.test> NOTIFY=SUCCESS\" has an angle bracket in the address itself"},
        {" me@x.test> SIZE=1 AUTH=<x@y> ", "bob@example.org",
         "Not sent: the From address \"me@x.test> SIZE=1 AUTH=<x@y>\" has an angle bracket in the address itself"},
    };
    for (const auto& c : cases) {
        w->ef_emailfrom->setText(c.from);
        w->ef_emailto->setText(c.to);
        w->PushButton3_Action();
        EXPECT_EQ(w->st_emailupdate->text().toStdString(), c.status);
    }
    // After a short wait the server log is still empty, so no connection was made for either case.
    QTest::qWait(200);
    EXPECT_EQ(server.commands(), "");
    EXPECT_TRUE(server.received(0, std::chrono::milliseconds(100)).empty());
}

// A password typed with a NUL (or a pasted line break) is refused with its
// reason before the server is reached, not cut short and sent.
TEST_F(EmailSafetyTest, ALoginWithANulOrLineBreakIsRefusedBeforeTheServer)
{
    // Each case names the field and the kind of character that caused the refusal; the password
    // field keeps the typed text unchanged.
    w->cb_smtpauthentication->setChecked(true);
    const struct {
        QString user;
        QString password;
        const char* status;
    } cases[] = {
        {"ann", QString("pa") + QChar(0) + "ss", "Not sent: the password holds a NUL character"},
        {"ann", "pa\nss", "Not sent: the password holds a line break"},
        {QString("ann") + QChar(0), "s3cret", "Not sent: the user name holds a NUL character"},
    };
    for (const auto& c : cases) {
        w->st_emailupdate->clear();
        w->ef_user->setText(c.user);
        w->ef_password->setText(c.password);
        ASSERT_EQ(w->ef_password->text(), c.password) << "the field keeps what was typed";
        w->PushButton3_Action();
        ASSERT_TRUE(waitForStatus("Not sent: ")) << w->st_emailupdate->text().toStdString();
        EXPECT_EQ(w->st_emailupdate->text().toStdString(), c.status);
    }
    EXPECT_EQ(server.commands(), "") << "no connection was made";
}

} // namespace
