#include "results/smtpserver.h"

#include "core/process.h"
#include "results/mail.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// A server record whose fields a case leaves out stay empty.
mail::Server serverAt(const std::string& host, int port = 25, const std::string& user = {},
                      const std::string& password = {})
{
    mail::Server server;
    server.host = host;
    server.port = port;
    server.user = user;
    server.password = password;
    return server;
}

TEST(MailTextTest, HeadersAndCrlfBody)
{
    mail::Message m{"Ann <ann@example.org>", "bob@example.org", "Regex Output Log", "\rTotal:\r4\n.dot\r\n."};
    const std::string text = mail::messageText(m, "Sat, 12 Dec 2026 10:00:00 +0000", "<id@x>");
    EXPECT_EQ(text,
              "Date: Sat, 12 Dec 2026 10:00:00 +0000\r\n"
              "From: Ann <ann@example.org>\r\n"
              "To: bob@example.org\r\n"
              "Subject: Regex Output Log\r\n"
              "Message-ID: <id@x>\r\n"
              "X-Mailer: SMTP Vintor MAILGATE\r\n"
              "MIME-Version: 1.0\r\n"
              "Content-Type: text/plain; charset=UTF-8\r\n"
              "Content-Transfer-Encoding: 8bit\r\n"
              "\r\n"
              "\r\nTotal:\r\n4\r\n.dot\r\n.");
    EXPECT_EQ(mail::mailbox("Ann <ann@example.org>"), "ann@example.org");
    EXPECT_EQ(mail::mailbox("bob@example.org"), "bob@example.org");
    // Subjects outside ASCII become encoded words; lines too long for SMTP
    // make the body quoted-printable.
    m.subject = "Résumé";
    m.body = std::string(1200, 'a');
    const std::string encoded = mail::messageText(m, "d", "<i>");
    EXPECT_NE(encoded.find("Subject: =?UTF-8?B?UsOpc3Vtw6k=?=\r\n"), std::string::npos);
    EXPECT_NE(encoded.find("Content-Transfer-Encoding: quoted-printable"), std::string::npos);
}

TEST(MailTextTest, LineBreaksInHeaderFieldsAndBadServersAreRefused)
{
    for (const mail::Message& m : {mail::Message{"a@x\r\nBcc: evil@x", "b@x", "s", ""}, mail::Message{"a@x", "b@x\n", "s", ""},
                                   mail::Message{"a@x", "b@x", "s\rX-Injected: 1", ""}})
        EXPECT_TRUE(mail::checkMessage(m));
    EXPECT_FALSE(mail::checkMessage({"a@x", "b@x", "s", "body\rwith\nlines"}));
    // A NUL would cut a field short on the way: refused like a line break.
    using namespace std::string_literals;
    const struct {
        mail::Message message;
        const char* reason;
    } nulCases[] = {
        {{"a@x\0.evil"s, "b@x", "s", ""}, "the From address holds a NUL character"},
        {{"a@x", "b@x\0c@y"s, "s", ""}, "the To address holds a NUL character"},
        {{"a@x", "b@x", "Report\0hidden"s, ""}, "the subject holds a NUL character"},
        {{"a@x", " , ", "s", ""}, "no recipient is given"},
    };
    for (const auto& c : nulCases)
        EXPECT_EQ(mail::checkMessage(c.message).value_or("accepted"), c.reason);
    EXPECT_FALSE(mail::checkMessage({"a@x", "b@x", "s", "body\0with a NUL"s}));
    EXPECT_TRUE(mail::checkServer(serverAt("")));
    EXPECT_TRUE(mail::checkServer(serverAt("host/path?x")));
    EXPECT_TRUE(mail::checkServer(serverAt("host:587")));
    EXPECT_FALSE(mail::checkServer(serverAt("mail.example.org")));
    EXPECT_FALSE(mail::checkServer(serverAt("[::1]")));
}

TEST(MailTextTest, SeveralRecipientsAreSplit)
{
    const struct {
        const char* to;
        std::vector<std::string> expected;
    } cases[] = {
        {"bob@example.org", {"bob@example.org"}},
        {"a@x, b@y", {"a@x", "b@y"}},
        {"a@x;b@y ,c@z", {"a@x", "b@y", "c@z"}},
        {"\"Smith, Ann\" <ann@x>, Bob <bob@y>", {"ann@x", "bob@y"}},
        {"a@x,, ", {"a@x"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mail::recipients(c.to), c.expected) << c.to;
}

// Each address of the From and To fields must be one mailbox: the
// envelope address it gives, or nothing when it is refused.
TEST(MailTextTest, EachAddressIsOneMailbox)
{
    const struct {
        const char* text;
        const char* envelope; // nullptr: refused
    } cases[] = {
        {"ann@example.org", "ann@example.org"},
        {"  ann@example.org\t", "ann@example.org"},
        {"a@x", "a@x"},
        {"first.last+tag@mail-1.example.org", "first.last+tag@mail-1.example.org"},
        {"o'brien!#$%&*/=?^_`{|}~@x.test", "o'brien!#$%&*/=?^_`{|}~@x.test"},
        {"ann@[127.0.0.1]", "ann@[127.0.0.1]"},
        {"<ann@example.org>", "ann@example.org"},
        {"Ann <ann@example.org>", "ann@example.org"},
        {"Ann<ann@example.org>", "ann@example.org"},
        {"Ann Q. Smith <ann@example.org>", "ann@example.org"},
        {"\"Smith, Ann\" <ann@x>", "ann@x"},
        {"\"Ann \\\"the <b>\\\" Smith\" <ann@x>", "ann@x"},
        {"Jos\xC3\xA9 M\xC3\xBCller <jose@example.org>", "jose@example.org"},
        // What would reach the envelope beyond one address.
        {"a@x.test> NOTIFY=SUCCESS", nullptr},
        {"me@x.test> SIZE=1 AUTH=<x@y>", nullptr},
        {"Ann <ann@x.test> NOTIFY=SUCCESS", nullptr},
        {"Ann <ann@x.test NOTIFY=SUCCESS>", nullptr},
        {"<a@x.test> <b@x.test>", nullptr},
        {"Ann <ann@x.test", nullptr},
        {"ann@x.test>", nullptr},
        {"<<ann@x.test>>", nullptr},
        {"a b@x.test", nullptr},
        {"a@x.test b@x.test", nullptr},
        {"a@b@x.test", nullptr},
        {"Ann@home <ann@x.test>", nullptr},
        {"\"Ann <ann@x.test>", nullptr},
        {"ann", nullptr},
        {"ann@", nullptr},
        {"@x.test", nullptr},
        {"a..b@x.test", nullptr},
        {".a@x.test", nullptr},
        {"a.@x.test", nullptr},
        {"a@x..test", nullptr},
        {"a@-x.test", nullptr},
        {"a@x-.test", nullptr},
        {"a@x_y.test", nullptr},
        {"a@x.test.", nullptr},
        {"\"a b\"@x.test", nullptr},
        {"a@[127.0.0.1> NOTIFY=SUCCESS]", nullptr},
        {"a\x01@x.test", nullptr},
        {"Ann\x7f <a@x.test>", nullptr},
        {"j\xC3\xA9@x.test", nullptr},
        {"a@x.test (Ann)", nullptr},
        {"Ann <>", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> got = mail::mailbox(c.text);
        if (c.envelope)
            EXPECT_EQ(got.value_or("(refused)"), c.envelope) << c.text;
        else
            EXPECT_FALSE(got) << c.text << " gave " << got.value_or("");
    }
}

TEST(MailTextTest, AnAddressThatIsNoMailboxRefusesTheMessage)
{
    const struct {
        mail::Message message;
        const char* reason; // nullptr: accepted
    } cases[] = {
        {{"me@x.test", "a@x.test> NOTIFY=SUCCESS", "s", ""},
         "the To address \"a@x.test> NOTIFY=SUCCESS\" is no single e-mail address (name@domain or Name "
         "<name@domain>)"},
        {{"me@x.test> SIZE=1 AUTH=<x@y>", "a@x.test", "s", ""},
         "the From address \"me@x.test> SIZE=1 AUTH=<x@y>\" is no single e-mail address (name@domain or Name "
         "<name@domain>)"},
        {{"me@x.test", "a@x.test, b@x.test> NOTIFY=SUCCESS", "s", ""},
         "the To address \"b@x.test> NOTIFY=SUCCESS\" is no single e-mail address (name@domain or Name "
         "<name@domain>)"},
        {{"me@x.test", "a@x.test b@x.test", "s", ""},
         "the To address \"a@x.test b@x.test\" is no single e-mail address (name@domain or Name <name@domain>)"},
        {{"Me <me@x.test>", "\"Smith, Ann\" <ann@x.test>; b@x.test", "s", ""}, nullptr},
        // No sender at all is the null sender, as before.
        {{"", "a@x.test", "s", ""}, nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> got = mail::checkMessage(c.message);
        if (c.reason)
            EXPECT_EQ(got.value_or("(accepted)"), c.reason) << c.message.from << " / " << c.message.to;
        else
            EXPECT_FALSE(got) << *got;
    }
}

TEST(MailSendTest, RealServerReceivesTheMessage)
{
    fixture::SmtpServer server;
    ASSERT_TRUE(server.ready()) << "aiosmtpd did not start";
    const mail::Server settings = serverAt("127.0.0.1", server.port());
    const std::string body = "\rTotal matches:\rmatches     \r4           \r.hidden line\r.\r\nlast";
    bool connected = false;
    const std::string reason = mail::send(settings, {"ann@example.org", "bob@example.org", "Regex Output Log", body},
                                          {[&] { connected = true; }});
    ASSERT_EQ(reason, "");
    EXPECT_TRUE(connected);
    const auto received = server.received(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NE(received[0].envelope.find("from=ann@example.org\nto=bob@example.org\n"), std::string::npos);
    const std::string& eml = received[0].message;
    EXPECT_NE(eml.find("\r\nX-Mailer: SMTP Vintor MAILGATE\r\n"), std::string::npos);
    EXPECT_NE(eml.find("\r\nSubject: Regex Output Log\r\n"), std::string::npos);
    // The body arrives as it was, CRLF line ends, lines beginning with a dot
    // intact (escaped on the wire, unescaped by the server).
    const std::size_t start = eml.find("\r\n\r\n");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(eml.substr(start + 4), "\r\nTotal matches:\r\nmatches     \r\n4           \r\n.hidden line\r\n.\r\nlast\r\n");
}

TEST(MailSendTest, EachRecipientOfTheToEntryGetsTheMessage)
{
    fixture::SmtpServer server;
    ASSERT_TRUE(server.ready()) << "aiosmtpd did not start";
    const std::string reason = mail::send(serverAt("127.0.0.1", server.port()),
                                          {"ann@example.org", "bob@example.org, Cy <cy@example.org>", "s", "body"}, {});
    ASSERT_EQ(reason, "");
    const auto received = server.received(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NE(received[0].envelope.find("to=bob@example.org\nto=cy@example.org\n"), std::string::npos)
        << received[0].envelope;
    EXPECT_NE(received[0].message.find("\r\nTo: bob@example.org, Cy <cy@example.org>\r\n"), std::string::npos);
}

TEST(MailSendTest, FailuresAreReportedWithoutThePassword)
{
    fixture::SmtpServer plain;
    ASSERT_TRUE(plain.ready());
    // A password goes only over TLS: a server without STARTTLS gets nothing.
    const mail::Server settings = serverAt("127.0.0.1", plain.port(), "ann", "s3cret-pass");
    std::string reason = mail::send(settings, {"a@x.org", "b@x.org", "s", "body"}, {});
    EXPECT_NE(reason, "");
    EXPECT_NE(reason.find("the user name and password were not sent"), std::string::npos) << reason;
    EXPECT_EQ(reason.find("s3cret-pass"), std::string::npos);
    EXPECT_TRUE(plain.received(0, std::chrono::milliseconds(300)).empty());

    // Nothing listens on this port.
    reason = mail::send(serverAt("127.0.0.1", fixture::freePort()), {"a@x.org", "b@x.org", "s", "body"}, {});
    EXPECT_NE(reason, "");
    reason = mail::send(serverAt("127.0.0.1", plain.port()), {"a@x.org", "b@x.org", "s\r\nBcc: c@x.org", "body"}, {});
    EXPECT_NE(reason.find("line break"), std::string::npos);
}

// A server that offers AUTH without TLS, as a careless one would: no login
// of any kind may reach it, and nothing is mailed without the login asked for.
TEST(MailSendTest, NoLoginGoesToAServerWithoutStartTls)
{
    fixture::SmtpServer server({"--auth-in-clear"});
    ASSERT_TRUE(server.ready());
    const struct {
        const char* user;
        const char* password;
    } logins[] = {{"ann", ""}, {"ann", "s3cret-pass"}, {"", "s3cret-pass"}};
    for (const auto& login : logins) {
        const std::string reason = mail::send(serverAt("127.0.0.1", server.port(), login.user, login.password),
                                              {"a@x.test", "b@x.test", "s", "body"}, {});
        EXPECT_NE(reason.find("the user name and password were not sent"), std::string::npos)
            << login.user << "/" << login.password << ": " << reason;
        EXPECT_EQ(reason.find("s3cret-pass"), std::string::npos) << reason;
    }
    const std::string commands = server.commands();
    EXPECT_NE(commands.find("EHLO"), std::string::npos) << "the server was never reached";
    EXPECT_EQ(commands.find("AUTH"), std::string::npos) << commands;
    EXPECT_EQ(commands.find("MAIL"), std::string::npos) << commands;
    EXPECT_TRUE(server.received(0, std::chrono::milliseconds(300)).empty());

    // Without a login the same server takes the mail, and is asked no AUTH.
    ASSERT_EQ(mail::send(serverAt("127.0.0.1", server.port()), {"a@x.test", "b@x.test", "s", "body"}, {}), "");
    EXPECT_EQ(server.received(1).size(), 1u);
    EXPECT_EQ(server.commands().find("AUTH"), std::string::npos) << server.commands();
}

TEST(MailSendTest, AnAddressWithParametersNeverReachesTheServer)
{
    fixture::SmtpServer server;
    ASSERT_TRUE(server.ready());
    const mail::Message messages[] = {
        {"me@x.test", "a@x.test> NOTIFY=SUCCESS", "s", "body"},
        {"me@x.test> SIZE=1 AUTH=<x@y>", "a@x.test", "s", "body"},
    };
    for (const mail::Message& m : messages)
        EXPECT_NE(mail::send(serverAt("127.0.0.1", server.port()), m, {}).find("is no single e-mail address"),
                  std::string::npos)
            << m.from << " / " << m.to;
    EXPECT_EQ(server.commands(), "");
    EXPECT_TRUE(server.received(0, std::chrono::milliseconds(300)).empty());
}

TEST(MailSendTest, PasswordOverStartTls)
{
    fixture::TempDir certs;
    const ProcessResult made = runProcess({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                           certs.file("key.pem"), "-out", certs.file("cert.pem"), "-days", "1", "-subj",
                                           "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                                          std::chrono::seconds(60));
    ASSERT_TRUE(made.succeeded()) << "openssl (installed by scripts/install-deps.sh) could not make a test "
                                     "certificate: "
                                  << made.error << made.err;
    fixture::SmtpServer server({"--tls", certs.file("cert.pem"), certs.file("key.pem"), "--auth", "ann", "s3cret"});
    ASSERT_TRUE(server.ready());
    mail::Server settings{"127.0.0.1", server.port(), "ann", "s3cret", certs.file("cert.pem")};
    ASSERT_EQ(mail::send(settings, {"a@x.org", "b@x.org", "s", "body"}, {}), "");
    const auto received = server.received(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NE(received[0].envelope.find("login=ann\ntls=yes"), std::string::npos) << received[0].envelope;

    settings.password = "wrong";
    std::string reason = mail::send(settings, {"a@x.org", "b@x.org", "s", "body"}, {});
    EXPECT_NE(reason, "");
    EXPECT_EQ(reason.find("wrong"), std::string::npos);

    // A certificate that nothing vouches for gets no login either.
    settings.password = "s3cret";
    settings.caFile.clear();
    const std::size_t before = server.commands().size();
    reason = mail::send(settings, {"a@x.org", "b@x.org", "s", "body"}, {});
    EXPECT_NE(reason.find("the user name and password were not sent"), std::string::npos) << reason;
    EXPECT_EQ(server.commands().find("AUTH", before), std::string::npos) << server.commands();
    EXPECT_EQ(server.received(2, std::chrono::milliseconds(300)).size(), 1u);
}

TEST(MailSendTest, QueueReportsEachMessageThenTheEnd)
{
    fixture::SmtpServer server;
    ASSERT_TRUE(server.ready());
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    auto record = [&](std::string e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
        changed.notify_all();
    };
    {
        mail::Sender sender({[&] { record("connected"); }, [&] { record("sent"); },
                             [&](const std::string&) { record("failed"); }, [&] { record("done"); }});
        sender.enqueue(serverAt("127.0.0.1", server.port()), {"a@x.org", "b@x.org", "one", "1"});
        sender.enqueue(serverAt("127.0.0.1", server.port()), {"a@x.org", "b@x.org", "two", "2"});
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return !events.empty() && events.back() == "done"; });
    }
    EXPECT_EQ(events, (std::vector<std::string>{"connected", "sent", "connected", "sent", "done"}));
    EXPECT_EQ(server.received(2).size(), 2u);

    // A failure replaces the end report: no stale "sent" or "done". The
    // queue works in order, so a message queued after the failure shows
    // anything the failed one still reported before its own reports.
    events.clear();
    {
        mail::Sender sender({[&] { record("connected"); }, [&] { record("sent"); },
                             [&](const std::string&) { record("failed"); }, [&] { record("done"); }});
        sender.enqueue(serverAt("127.0.0.1", fixture::freePort()), {"a@x.org", "b@x.org", "one", "1"});
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(40), [&] { return !events.empty(); }));
        lock.unlock();
        sender.enqueue(serverAt("127.0.0.1", server.port()), {"a@x.org", "b@x.org", "three", "3"});
        lock.lock();
        ASSERT_TRUE(
            changed.wait_for(lock, std::chrono::seconds(40), [&] { return events.back() == "done"; }));
    }
    EXPECT_EQ(events, (std::vector<std::string>{"failed", "connected", "sent", "done"}));
}

} // namespace
