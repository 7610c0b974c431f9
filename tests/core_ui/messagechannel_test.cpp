// The message channel and the message window it writes to: line layout,
// encodings, fallbacks and the end of a chain of failed reports.

#include "support.h"

#include "core/messagetext.h"
#include "core/ui/app.h"
#include "core/ui/messagingclass.h"
#include "core/ui/mymodule.h"
#include "core/ui/textarea.h"
#include "core/ui/uihost.h"

#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace coreUiTest;

namespace {

class MessageChannelTest : public ::testing::Test {
protected:
    void SetUp() override { closeMessageWindow(); }
    void TearDown() override
    {
        closeMessageWindow();
        setSampleWindowSink(nullptr);
    }
};

// A channel that fails on chosen messages and records the others.
class FlakyChannel : public MessagingClass {
public:
    std::vector<std::string> failOn;
    std::vector<std::string> written;
    void put(const std::string& text) override
    {
        for (const auto& bad : failOn)
            if (text == bad)
                throw std::runtime_error("cannot write");
        written.push_back(text);
    }
};

class ChannelSwap {
public:
    explicit ChannelSwap(std::unique_ptr<MessagingClass> channel) : m_old(myModule::replaceM(std::move(channel))) {}
    ~ChannelSwap() { myModule::replaceM(std::move(m_old)); }

private:
    std::unique_ptr<MessagingClass> m_old;
};

} // namespace

TEST_F(MessageChannelTest, EveryMessageIsOneCrAndItsTextInCallOrder)
{
    ASSERT_EQ(wnd_messaging::existing(), nullptr);
    myModule::output("first");
    ASSERT_NE(wnd_messaging::existing(), nullptr) << "the first message opens the window";
    EXPECT_TRUE(wnd_messaging::existing()->isVisible());
    EXPECT_EQ(messageWindowText(), "\rfirst");

    myModule::output("second");
    myModule::output("");
    myModule::output("two\rlines");
    EXPECT_EQ(messageWindowText(), "\rfirst\rsecond\r\rtwo\rlines");
}

TEST_F(MessageChannelTest, ClosedWindowIsReplacedByAnEmptyOneOnTheNextMessage)
{
    myModule::output("before");
    wnd_messaging* first = wnd_messaging::existing();
    first->close();
    // Closed but not yet deleted by Qt: a message now must not revive it.
    myModule::output("after");
    EXPECT_NE(wnd_messaging::existing(), first);
    EXPECT_EQ(messageWindowText(), "\rafter");
}

TEST_F(MessageChannelTest, FailedMessageIsReplacedByErrWritingData)
{
    auto channel = std::make_unique<FlakyChannel>();
    FlakyChannel* flaky = channel.get();
    flaky->failOn = {"bad"};
    ChannelSwap swap(std::move(channel));

    myModule::output("good");
    myModule::output("bad");
    EXPECT_EQ(flaky->written, (std::vector<std::string>{"good", "Err writing data"}));

    flaky->failOn = {"bad", "Err writing data"};
    EXPECT_THROW(myModule::output("bad"), std::runtime_error) << "only a failed fallback reaches the caller";
}

TEST_F(MessageChannelTest, MessagesAreUtf8WhateverTheCorpusEncoding)
{
    // Corpus bytes are converted where they are read, so a message (a file
    // name, a report of a results database) is UTF-8 under every setting.
    for (const char* code : {"macroman", "utf8", "ansi", ""}) {
        closeMessageWindow();
        EncodingScope encoding(code);
        myModule::output("caf\xC3\xA9");
        EXPECT_EQ(messageWindowText(), QString::fromUtf8("\rcaf\u00E9")) << "code " << code;
    }
}

TEST_F(MessageChannelTest, ABadByteShowsAsOneReplacementCharacterAndTheRestStays)
{
    const QString r(QChar(0xFFFD));
    struct Case {
        const char* code;
        std::string bytes;
        QString shown;
    } cases[] = {
        {"utf8", "bad \xFF byte", "bad " + r + " byte"},
        {"utf8", "cut \xC3", "cut " + r},
        {"macroman", "Error searching file:\rd\xE9j\xE0.txt", "Error searching file:\rd" + r + "j" + r + ".txt"},
        {"ansi", "\x81\x8D\x8F\x90\x9D", r + r + r + r + r},
    };
    for (const auto& c : cases) {
        closeMessageWindow();
        EncodingScope encoding(c.code);
        myModule::output("ok");
        myModule::output(c.bytes);
        myModule::output("after");
        EXPECT_EQ(messageWindowText(), "\rok\r" + c.shown + "\rafter") << c.code << ": " << c.bytes;
    }

    // Corpus bytes put into a control with the setting applied: Windows
    // ANSI's undefined bytes become U+FFFD, the rest is read as Windows ANSI.
    closeMessageWindow();
    EncodingScope encoding("ansi");
    TextArea area;
    myModule::writeToTextEdit(std::string("caf\xE9 \x81 ok"), &area, true);
    EXPECT_EQ(area.text(), QString::fromUtf8("caf\u00E9 ") + r + " ok");
    myModule::writeToTextEdit(std::string("caf\xC3\xA9 \xFF"), &area, false);
    EXPECT_EQ(area.text(), QString::fromUtf8("caf\u00E9 ") + r);
    EXPECT_EQ(wnd_messaging::existing(), nullptr) << "nothing to report";
}

TEST_F(MessageChannelTest, DisplayOperationsReportAMissingControl)
{
    myModule::writeToTextEdit(std::string("x"), nullptr, false);
    myModule::appendToTextEdit(std::string("y"), nullptr);
    EXPECT_EQ(messageWindowText(), QString("\r") + messageText::kErr102 + "\r" + messageText::kErr104);
}

// A long text added in pieces shows what one append of the whole shows, or,
// when any piece does not convert, nothing but the one ERR104 report.
TEST_F(MessageChannelTest, TextAddedInPiecesShowsAsOneAppend)
{
    const std::string eAcuteUtf8 = "\xC3\xA9";
    struct Case {
        const char* code;
        std::vector<std::string> pieces;
    } cases[] = {
        {"utf8", {"KWIC\rfirst\r", "\rKWIC\r" + eAcuteUtf8 + "\r", "\r\nlast"}},
        {"macroman", {"plain ascii", "\r\x8E and \xA5", "\r"}},
        {"ansi", {"caf\xE9", "\r\r", "\rend"}},
        {"utf8", {"fine\r", "\rbad \xFF byte", "\rnever shown"}},
        {"ansi", {"\x81 unassigned"}},
    };
    for (const auto& c : cases) {
        EncodingScope encoding(c.code);
        std::string whole;
        for (const auto& piece : c.pieces)
            whole += piece;
        TextArea once;
        once.setText("before");
        closeMessageWindow();
        myModule::appendToTextEdit(whole, &once);
        const QString onceReports = messageWindowText();

        TextArea inPieces;
        inPieces.setText("before");
        int changes = 0;
        QObject::connect(&inPieces, &QPlainTextEdit::textChanged, [&] { ++changes; });
        closeMessageWindow();
        {
            myModule::TextEditAppend append(&inPieces);
            for (const auto& piece : c.pieces)
                append.add(piece);
            append.finish();
        }
        EXPECT_EQ(inPieces.text(), once.text()) << c.code << ": " << whole;
        EXPECT_EQ(messageWindowText(), onceReports) << c.code << ": " << whole;
        EXPECT_EQ(changes, once.text() == "before" ? 0 : 1);
    }
}

TEST_F(MessageChannelTest, FailedEncodingStepIsReportedAndTheTextStillShown)
{
    // A main window whose settings cannot be read once.
    class FailingOnce : public MainWindowAccess {
    public:
        int failures = 1;
        class_wnd_main_prefs prefs = defaultPrefs();
        class_wnd_main_prefs& self_prefs() override
        {
            if (failures > 0) {
                --failures;
                throw std::runtime_error("no settings");
            }
            return prefs;
        }
        MainState mainState() override { return {}; }
    } main;
    TextArea area;
    myModule::output("start"); // the window exists before the settings fail
    registerMainWindowAccessor([&]() -> MainWindowAccess& { return main; });
    // Appending takes the program's own UTF-8 and never reads the settings.
    myModule::appendToTextEdit(std::string("plain"), &area);
    EXPECT_EQ(main.failures, 1);
    myModule::writeToTextEdit(std::string("whole"), &area, true);
    registerMainWindowAccessor(nullptr);

    EXPECT_EQ(area.text(), "whole");
    EXPECT_EQ(messageWindowText(), QString("\rstart\r") + messageText::kErr101);
}

TEST_F(MessageChannelTest, AReportAboutAFailedReportIsDropped)
{
    // A message window that can never display: every put fails to append.
    class BlindChannel : public MessagingClass {
    public:
        int calls = 0;
        void put(const std::string& text) override
        {
            ++calls;
            myModule::appendToTextEdit(text, nullptr);
        }
    };
    auto channel = std::make_unique<BlindChannel>();
    BlindChannel* blind = channel.get();
    ChannelSwap swap(std::move(channel));

    myModule::output("message");
    EXPECT_EQ(blind->calls, 2) << "the message and one ERR104 report, then the chain ends";
    myModule::output("another");
    EXPECT_EQ(blind->calls, 4) << "the guard is released after each chain";
}

TEST_F(MessageChannelTest, MessagesFromAWorkerThreadArriveWholeAndInOrder)
{
    UiRunHost host;
    QThread* worker = QThread::create([&host] {
        for (int i = 0; i < 20; ++i)
            host.output("line " + std::to_string(i));
        host.put("last");
    });
    worker->start();
    while (!worker->wait(5))
        QCoreApplication::processEvents();
    delete worker;

    QString expected;
    for (int i = 0; i < 20; ++i)
        expected += "\rline " + QString::number(i);
    expected += "\rlast";
    EXPECT_EQ(messageWindowText(), expected);
}

TEST_F(MessageChannelTest, UnhandledFailureBecomesALineAndTheProgramGoesOn)
{
    EXPECT_TRUE(App::Event_UnhandledException("something broke"));
    EXPECT_TRUE(App::Event_UnhandledException(""));
    EXPECT_EQ(messageWindowText(), "\rsomething broke\r");
}

TEST_F(MessageChannelTest, AMessageWindowThatAlwaysFailsEndsTheReportChain)
{
    class BrokenChannel : public MessagingClass {
    public:
        int calls = 0;
        void put(const std::string&) override
        {
            ++calls;
            throw std::runtime_error("no message window");
        }
    };
    auto channel = std::make_unique<BrokenChannel>();
    BrokenChannel* broken = channel.get();
    ChannelSwap swap(std::move(channel));

    // output tries the message and "Err writing data", then gives up to its caller.
    EXPECT_THROW(myModule::output("message"), std::runtime_error);
    EXPECT_EQ(broken->calls, 2);

    // The handler of unhandled failures is the last caller: it returns, once.
    broken->calls = 0;
    EXPECT_TRUE(App::Event_UnhandledException("something broke"));
    EXPECT_EQ(broken->calls, 2);

    // From a worker thread the failure comes back to the worker, not through
    // the event loop of the UI thread.
    broken->calls = 0;
    UiRunHost host;
    bool workerSawFailure = false;
    QThread* worker = QThread::create([&] {
        try {
            host.output("from a run");
        } catch (const std::runtime_error&) {
            workerSawFailure = true;
        }
    });
    worker->start();
    while (!worker->wait(5))
        QCoreApplication::processEvents();
    delete worker;
    EXPECT_TRUE(workerSawFailure);
    EXPECT_EQ(broken->calls, 2);
}

TEST_F(MessageChannelTest, SampleTextGoesToTheRegisteredSamplesWindow)
{
    QStringList received;
    setSampleWindowSink([&](const QString& text) { received << text; });
    myModule::m().put_sample("one\rcaf\xC3\xA9");
    myModule::m().put_sample("two");
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0], QString::fromUtf8("one\rcaf\u00E9"));
    EXPECT_EQ(received[1], "two");
    EXPECT_EQ(wnd_messaging::existing(), nullptr) << "samples do not touch the message window";

    myModule::m().put_sample("not UTF-8 \xFF");
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(received[2], "not UTF-8 " + QString(QChar(0xFFFD)));

    setSampleWindowSink(nullptr);
    myModule::m().put_sample("nowhere");
    EXPECT_EQ(messageWindowText(), QString("\r") + messageText::kErr102);
}
