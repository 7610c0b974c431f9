#include "results/smtpserver.h"

#include "core/process.h"
#include "results/mail.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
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

// A login is handed to the mail library as C strings and goes into AUTH
// lines: a NUL would cut it short and a line break would add a command, so
// either is refused before any connection, naming the field but never
// showing its text.
TEST(MailSendTest, ALoginWithALineBreakOrNulIsRefusedBeforeAnyConnection)
{
    using namespace std::string_literals;
    fixture::SmtpServer server;
    ASSERT_TRUE(server.ready());
    const struct {
        std::string user;
        std::string password;
        const char* reason;
    } cases[] = {
        {"ann", "pa\0ss"s, "the password holds a NUL character"},
        {"ann", "pa\r\nss", "the password holds a line break"},
        {"ann\0bob"s, "s3cret", "the user name holds a NUL character"},
        {"ann\nAUTH PLAIN x", "s3cret", "the user name holds a line break"},
        {"", "\0"s, "the password holds a NUL character"},
    };
    for (const auto& c : cases) {
        const mail::Server settings = serverAt("127.0.0.1", server.port(), c.user, c.password);
        EXPECT_EQ(mail::checkServer(settings).value_or("accepted"), c.reason);
        EXPECT_EQ(mail::send(settings, {"a@x.org", "b@x.org", "s", "body"}, {}), c.reason);
    }
    EXPECT_EQ(server.commands(), "") << "no connection was made";
    EXPECT_FALSE(mail::checkServer(serverAt("127.0.0.1", 25, "ann", "pa ss\t!")));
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

// What of an address as typed goes into the envelope: the bare address or
// what stands between the angle brackets. Refused is only what would change
// the SMTP command it goes into; the rest is the server's to judge.
TEST(MailTextTest, TheEnvelopeAddressOfAnAddressAsTyped)
{
    const struct {
        const char* text;
        const char* envelope; // nullptr: refused
    } cases[] = {
        {"ann@example.org", "ann@example.org"},
        {"  ann@example.org\t", "ann@example.org"},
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
        // As users type them and servers take them.
        {"bob@b\xC3\xBC" "cher.example", "bob@b\xC3\xBC" "cher.example"},
        {"j\xC3\xA9@x.test", "j\xC3\xA9@x.test"},
        {"bob@example.org (Bob)", "bob@example.org"},
        {"(Bob) bob@example.org", "bob@example.org"},
        {"bob@example.org (Bob (the <builder>), \\) x)", "bob@example.org"},
        {"\"john.doe\"@example.org", "\"john.doe\"@example.org"},
        {"ann@x.org <ann@x.org>", "ann@x.org"},
        {"Ann@home <ann@x.test>", "ann@x.test"},
        {"a@x_y.test", "a@x_y.test"},
        {"bob@example.org.", "bob@example.org"},
        {"Bob <bob@example.org.>", "bob@example.org"},
        {"ann", "ann"},
        {"a..b@x.test", "a..b@x.test"},
        // Text after the brackets stays in the header only.
        {"Ann <ann@x.test> NOTIFY=SUCCESS", "ann@x.test"},
        // What would change the command: a blank, a control character or
        // an angle bracket in the address, or no address at all.
        {"a@x.test> NOTIFY=SUCCESS", nullptr},
        {"me@x.test> SIZE=1 AUTH=<x@y>", nullptr},
        {"Ann <ann@x.test NOTIFY=SUCCESS>", nullptr},
        {"<a@x.test> <b@x.test>", nullptr},
        {"Ann <ann@x.test", nullptr},
        {"ann@x.test>", nullptr},
        {"<<ann@x.test>>", nullptr},
        {"<a<b@x.test>", nullptr},
        {"a b@x.test", nullptr},
        {"a@x.test b@x.test", nullptr},
        {"\"a b\"@x.test", nullptr},
        {"Ann <\"a b\"@x.test>", nullptr},
        {"\"Ann <ann@x.test>", nullptr},
        {"a@[127.0.0.1> NOTIFY=SUCCESS]", nullptr},
        {"a\x01@x.test", nullptr},
        {"Ann <a\x7f@x.test>", nullptr},
        {"a@x.test\tb", nullptr},
        {"Ann <>", nullptr},
        {"<>", nullptr},
        {"(Bob)", nullptr},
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

TEST(MailTextTest, AnAddressThatWouldChangeTheCommandRefusesTheMessage)
{
    const struct {
        mail::Message message;
        const char* reason; // nullptr: accepted
    } cases[] = {
        {{"me@x.test", "a@x.test> NOTIFY=SUCCESS", "s", ""},
         "the To address \"a@x.test> NOTIFY=SUCCESS\" has an angle bracket in the address itself"},
        {{"me@x.test> SIZE=1 AUTH=<x@y>", "a@x.test", "s", ""},
         "the From address \"me@x.test> SIZE=1 AUTH=<x@y>\" has an angle bracket in the address itself"},
        {{"me@x.test", "a@x.test, b@x.test> NOTIFY=SUCCESS", "s", ""},
         "the To address \"b@x.test> NOTIFY=SUCCESS\" has an angle bracket in the address itself"},
        {{"me@x.test", "a@x.test b@x.test", "s", ""},
         "the To address \"a@x.test b@x.test\" has a blank in the address itself"},
        {{"me@x.test", "Ann <ann@x.test", "s", ""}, "the To address \"Ann <ann@x.test\" has a \"<\" without a \">\" after it"},
        {{"me@x.test", "<a@x.test> <b@x.test>", "s", ""},
         "the To address \"<a@x.test> <b@x.test>\" has more than one address in angle brackets"},
        {{"me@x.test", "a\x01@x.test", "s", ""}, "the To address \"a\x01@x.test\" has a control character in the address itself"},
        {{"Ann <>", "a@x.test", "s", ""}, "the From address \"Ann <>\" has no address"},
        {{"Me <me@x.test>", "\"Smith, Ann\" <ann@x.test>; b@x.test", "s", ""}, nullptr},
        {{"me@x.test", "bob@example.org (Bob, the builder), ann@x.org <ann@x.org>", "s", ""}, nullptr},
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
    EXPECT_EQ(mail::recipients("bob@example.org (Bob, the builder), ann@x.org <ann@x.org>; c@x.test."),
              (std::vector<std::string>{"bob@example.org", "ann@x.org", "c@x.test"}));
}

// The header lines of a message, unfolded, by name; and whether any line
// of the message's header is longer than limit.
std::string unfoldedHeader(const std::string& eml, const std::string& name)
{
    const std::string head = eml.substr(0, eml.find("\r\n\r\n") + 2);
    const std::size_t at = head.find("\r\n" + name + ": ") != std::string::npos
        ? head.find("\r\n" + name + ": ") + 2
        : (head.rfind(name + ": ", 0) == 0 ? 0 : std::string::npos);
    if (at == std::string::npos)
        return "(none)";
    std::string value;
    std::size_t i = at + name.size() + 2;
    for (;;) {
        const std::size_t end = head.find("\r\n", i);
        value += head.substr(i, end - i);
        if (end + 2 >= head.size() || (head[end + 2] != ' ' && head[end + 2] != '\t'))
            return value;
        i = end + 2;
    }
}

std::size_t longestHeaderLine(const std::string& eml)
{
    const std::string head = eml.substr(0, eml.find("\r\n\r\n") + 2);
    std::size_t longest = 0;
    for (std::size_t from = 0; from < head.size();) {
        const std::size_t end = head.find("\r\n", from);
        longest = std::max(longest, end - from);
        from = end + 2;
    }
    return longest;
}

TEST(MailTextTest, LongHeaderLinesAreFoldedAndNamesOutsideAsciiEncoded)
{
    std::string to;
    for (int i = 1; i <= 15; ++i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        to += (i > 1 ? ", " : "") + ("Firstname" + n + " Lastname <firstname" + n + ".lastname@university.example.edu>");
    }
    std::string subject;
    while (subject.size() < 2000)
        subject += "Counts of every match per corpus file ";
    subject = subject.substr(0, 2000);
    const std::string text = mail::messageText({"Ann <ann@example.org>", to, subject, "body"}, "d", "<i>");
    EXPECT_LE(longestHeaderLine(text), 78u) << text;
    EXPECT_EQ(unfoldedHeader(text, "To"), to);
    EXPECT_EQ(unfoldedHeader(text, "Subject"), subject);

    // Semicolons separate recipients as commas do; the header lists them
    // with commas.
    EXPECT_EQ(unfoldedHeader(mail::messageText({"", "a@x.test;b@x.test ; Cy <c@x.test>", "s", ""}, "d", "<i>"), "To"),
              "a@x.test, b@x.test, Cy <c@x.test>");

    // Display names outside ASCII become encoded words, in From and To; a
    // quoted one loses its quotes inside the encoding.
    const std::string named = mail::messageText(
        {"Jos\xC3\xA9 M\xC3\xBCller <jose@example.org>", "\"M\xC3\xBCller, Ann\" <ann@x.test>, bob@x.test", "s", ""}, "d",
        "<i>");
    EXPECT_EQ(unfoldedHeader(named, "From"), "=?UTF-8?B?Sm9zw6kgTcO8bGxlcg==?= <jose@example.org>");
    EXPECT_EQ(unfoldedHeader(named, "To"), "=?UTF-8?B?TcO8bGxlciwgQW5u?= <ann@x.test>, bob@x.test");

    // A word no line can hold is sent as encoded words rather than as one
    // line longer than SMTP takes.
    const std::string word(2000, 'x');
    const std::string longWord = mail::messageText({"a@x.test", "b@x.test", word, ""}, "d", "<i>");
    EXPECT_LE(longestHeaderLine(longWord), 78u);
    EXPECT_EQ(unfoldedHeader(longWord, "Subject").rfind("=?UTF-8?B?eHh4", 0), 0u);
}

TEST(MailSendTest, RealServerReceivesTheMessage)
{
    fixture::SmtpServer server;
    ASSERT_TRUE(server.ready()) << "aiosmtpd did not start";
    const mail::Server settings = serverAt("127.0.0.1", server.port());
    const std::string body = "\rTotal matches:\rmatches     \r4           \r.hidden line\r.\r\nlast";
    bool connected = false;
    const std::string reason = mail::send(settings, {"ann@example.org", "bob@example.org", "Regex Output Log", body},
                                          {[&] { connected = true; }, {}});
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

// The addresses users type reach a real server, which takes them; what
// would change an SMTP command never reaches it.
TEST(MailSendTest, AddressesAsTypedReachTheServerAndNoCommandChanges)
{
    fixture::SmtpServer server;
    ASSERT_TRUE(server.ready());
    const struct {
        const char* to;
        const char* received; // the address of the RCPT command; nullptr: nothing may reach the server
    } cases[] = {
        {"bob@b\xC3\xBC" "cher.example", "bob@xn--bcher-kva.example"},
        {"j\xC3\xA9@x.test", "j\xC3\xA9@x.test"},
        {"bob@example.org (Bob)", "bob@example.org"},
        {"\"john.doe\"@example.org", "\"john.doe\"@example.org"},
        {"ann@x.org <ann@x.org>", "ann@x.org"},
        {"bob@mail_1.example.org", "bob@mail_1.example.org"},
        {"bob@example.org.", "bob@example.org"},
        {"a@x.test> NOTIFY=SUCCESS", nullptr},
        {"Ann <a@x.test NOTIFY=SUCCESS>", nullptr},
        {"a b@x.test", nullptr},
        {"Ann <a<b@x.test>", nullptr},
        {"<a@x.test\r\nRCPT TO:<c@x.test>>", nullptr},
        {"a@x.test\nRSET", nullptr},
    };
    std::size_t taken = 0;
    for (const auto& c : cases) {
        const std::size_t before = server.commands().size();
        const std::string reason = mail::send(serverAt("127.0.0.1", server.port()), {"me@x.test", c.to, "s", "body"}, {});
        if (!c.received) {
            EXPECT_NE(reason, "") << c.to;
            EXPECT_EQ(server.commands().substr(before), "") << c.to;
            continue;
        }
        ASSERT_EQ(reason, "") << c.to;
        EXPECT_EQ(server.received(++taken).size(), taken) << c.to;
        EXPECT_NE(server.commands().find("\nRCPT TO:<" + std::string(c.received) + ">\n", before), std::string::npos)
            << c.to << ": " << server.commands().substr(before);
    }
    // Nor as a sender.
    const std::size_t before = server.commands().size();
    EXPECT_NE(mail::send(serverAt("127.0.0.1", server.port()), {"me@x.test> SIZE=1 AUTH=<x@y>", "a@x.test", "s", "b"}, {}),
              "");
    EXPECT_EQ(server.commands().substr(before), "");
}

// An address the server refuses goes to it, and its answer is reported.
TEST(MailSendTest, TheServersRefusalOfAnAddressIsReported)
{
    fixture::SmtpServer server;
    ASSERT_TRUE(server.ready());
    const std::string reason = mail::send(serverAt("127.0.0.1", server.port()), {"me@x.test", "ann@", "s", "b"}, {});
    EXPECT_NE(server.commands().find("RCPT TO:<ann@>"), std::string::npos) << server.commands();
    EXPECT_NE(reason.find("553"), std::string::npos) << reason;
    EXPECT_TRUE(server.received(0, std::chrono::milliseconds(200)).empty());
}

TEST(MailSendTest, FifteenLongRecipientsAndALongSubjectArriveWhole)
{
    fixture::SmtpServer server;
    ASSERT_TRUE(server.ready());
    std::string to;
    std::vector<std::string> envelope;
    for (int i = 1; i <= 15; ++i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        envelope.push_back("firstname" + n + ".lastname@university.example.edu");
        to += (i > 1 ? ", " : "") + ("Firstname" + n + " Lastname <" + envelope.back() + ">");
    }
    std::string subject;
    for (int i = 0; subject.size() < 2000; ++i)
        subject += "word" + std::to_string(i) + " ";
    subject = subject.substr(0, 2000);
    ASSERT_EQ(mail::send(serverAt("127.0.0.1", server.port()), {"Jos\xC3\xA9 M\xC3\xBCller <jose@example.org>", to, subject, "body"},
                         {}),
              "");
    const auto received = server.received(1);
    ASSERT_EQ(received.size(), 1u);
    for (const std::string& address : envelope)
        EXPECT_NE(received[0].envelope.find("\nto=" + address + "\n"), std::string::npos) << address;
    EXPECT_EQ(unfoldedHeader(received[0].message, "To"), to);
    EXPECT_EQ(unfoldedHeader(received[0].message, "Subject"), subject);
    EXPECT_LE(longestHeaderLine(received[0].message), 78u);

    // A mail reader's parser gets the recipients and the subject back whole,
    // and the display name outside ASCII decoded.
    const std::string eml = server.folder().file("msg_1.eml");
    const ProcessResult parsed = runProcess(
        {"/usr/bin/python3", "-c",
         "import sys, email, email.policy\n"
         "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
         "sys.stdout.buffer.write((str(m['From']) + '\\n' + str(len(m['To'].addresses)) + '\\n' + str(m['Subject'])).encode())\n",
         eml},
        std::chrono::seconds(60));
    ASSERT_EQ(parsed.exitStatus, 0) << parsed.err;
    EXPECT_EQ(parsed.out, "Jos\xC3\xA9 M\xC3\xBCller <jose@example.org>\n15\n" + subject);

    // A hundred bare addresses, and a subject of one word no line can hold.
    to.clear();
    for (int i = 0; i < 100; ++i)
        to += (i ? "," : "") + ("reader" + std::to_string(i) + "@example.org");
    ASSERT_EQ(mail::send(serverAt("127.0.0.1", server.port()), {"ann@example.org", to, std::string(2000, 'x'), "b"}, {}),
              "");
    const auto second = server.received(2);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(second[1].envelope.find("\nto=reader99@example.org\n"), std::string::npos);
    EXPECT_LE(longestHeaderLine(second[1].message), 998u);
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

// A server that falls silent: ending the queue abandons the send at once,
// at whatever point the server stalls, and what the server had taken stays
// taken. The old wait was the server's two-minute reply time-out and then
// the goodbye's.
TEST(MailSendTest, EndingTheQueueAbandonsASendToAStalledServerAtOnce)
{
    const struct {
        const char* stall;
        const char* lastCommand; // what the server was given before it fell silent
        std::size_t taken;       // messages the server saved
    } cases[] = {{"data", "DATA", 0}, {"end", "DATA", 1}, {"quit", "QUIT", 1}};
    for (const auto& c : cases) {
        fixture::SmtpServer server({"--stall", c.stall});
        ASSERT_TRUE(server.ready());
        std::atomic<int> sent{0};
        std::atomic<int> failed{0};
        auto sender = std::make_unique<mail::Sender>(
            mail::Sender::Callbacks{{}, [&] { ++sent; }, [&](const std::string&) { ++failed; }, {}});
        sender->enqueue(serverAt("127.0.0.1", server.port()), {"a@x.org", "b@x.org", "s", "body"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (server.commands().find(c.lastCommand) == std::string::npos && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_NE(server.commands().find(c.lastCommand), std::string::npos) << c.stall << ": " << server.commands();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));

        const auto start = std::chrono::steady_clock::now();
        sender.reset();
        // Far below the server's silence, which lasts an hour, and curl's
        // own reply time-out of two minutes.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.stall;
        EXPECT_EQ(server.received(c.taken, std::chrono::milliseconds(500)).size(), c.taken) << c.stall;
        EXPECT_EQ(failed.load(), 0) << c.stall;
        // Taken before its goodbye: reported as sent without waiting for it.
        EXPECT_EQ(sent.load(), c.taken && std::string(c.stall) == "quit" ? 1 : 0) << c.stall;
    }
}

} // namespace
