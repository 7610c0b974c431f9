#include "results/smtpserver.h"

#include "core/process.h"
#include "results/mail.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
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
    EXPECT_EQ(mail::envelopeAddress("Ann <ann@example.org>"), "ann@example.org");
    EXPECT_EQ(mail::envelopeAddress("bob@example.org"), "bob@example.org");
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
    EXPECT_NE(reason.find("password was not sent"), std::string::npos) << reason;
    EXPECT_EQ(reason.find("s3cret-pass"), std::string::npos);
    EXPECT_TRUE(plain.received(0, std::chrono::milliseconds(300)).empty());

    // Nothing listens on this port.
    reason = mail::send(serverAt("127.0.0.1", fixture::freePort()), {"a@x.org", "b@x.org", "s", "body"}, {});
    EXPECT_NE(reason, "");
    reason = mail::send(serverAt("127.0.0.1", plain.port()), {"a@x.org", "b@x.org", "s\r\nBcc: c@x.org", "body"}, {});
    EXPECT_NE(reason.find("line break"), std::string::npos);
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
    const std::string reason = mail::send(settings, {"a@x.org", "b@x.org", "s", "body"}, {});
    EXPECT_NE(reason, "");
    EXPECT_EQ(reason.find("wrong"), std::string::npos);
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
