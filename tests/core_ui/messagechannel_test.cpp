// The message channel and the message window it writes to: line layout,
// encodings, fallbacks and the end of a chain of failed reports.

#include "support.h"

#include "core/messagetext.h"
#include "core/ui/app.h"
#include "core/ui/messagingclass.h"
#include "core/ui/mymodule.h"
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

TEST_F(MessageChannelTest, MessagesAreReadInTheCorpusEncodingOfTheSettings)
{
    const std::string eAcuteUtf8 = "caf\xC3\xA9";
    struct Case {
        const char* code;
        QString shown;
    } cases[] = {
        {"macroman", QString::fromUtf8("caf\u221A\u00A9")}, // two Mac OS Roman characters
        {"utf8", QString::fromUtf8("caf\u00E9")},
        {"ansi", QString::fromUtf8("caf\u00C3\u00A9")},
        {"", QString::fromUtf8("caf\u00C3\u00A9")}, // any other code is Windows ANSI
    };
    for (const auto& c : cases) {
        closeMessageWindow();
        EncodingScope encoding(c.code);
        myModule::output(eAcuteUtf8);
        EXPECT_EQ(messageWindowText(), "\r" + c.shown) << "code " << c.code;
    }
}

TEST_F(MessageChannelTest, TextThatDoesNotConvertGivesErr104AndIsNotShown)
{
    struct Case {
        const char* code;
        const char* bad;
    } cases[] = {
        {"utf8", "bad \xFF byte"},
        {"utf8", "cut \xC3"},
        {"ansi", "unassigned \x81 in Windows-1252"},
        {"ansi", "\x8D\x8F\x90\x9D"},
    };
    for (const auto& c : cases) {
        closeMessageWindow();
        EncodingScope encoding(c.code);
        myModule::output("ok");
        myModule::output(c.bad);
        myModule::output("after");
        EXPECT_EQ(messageWindowText(), QString("\rok\r") + messageText::kErr104 + "\rafter") << c.code << ": " << c.bad;
    }
    // Mac OS Roman gives every byte a character.
    closeMessageWindow();
    std::string everyByte;
    for (int b = 1; b < 256; ++b)
        everyByte += static_cast<char>(b);
    myModule::output(everyByte);
    EXPECT_EQ(messageWindowText().size(), 1 + 255);
}

TEST_F(MessageChannelTest, DisplayOperationsReportAMissingControl)
{
    myModule::writeToTextEdit(std::string("x"), nullptr, false);
    myModule::appendToTextEdit(std::string("y"), nullptr);
    EXPECT_EQ(messageWindowText(), QString("\r") + messageText::kErr102 + "\r" + messageText::kErr104);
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
    myModule::appendToTextEdit(std::string("plain"), &area);
    main.failures = 1;
    myModule::writeToTextEdit(std::string("whole"), &area, true);
    registerMainWindowAccessor(nullptr);

    EXPECT_EQ(area.text(), "whole");
    EXPECT_EQ(messageWindowText(),
              QString("\rstart\r") + messageText::kErr103 + "\r" + messageText::kErr101);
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
    EXPECT_EQ(received.size(), 2) << "the samples window keeps its text";
    EXPECT_EQ(messageWindowText(), QString("\r") + messageText::kErr102);

    setSampleWindowSink(nullptr);
    myModule::m().put_sample("nowhere");
    EXPECT_EQ(messageWindowText(), QString("\r") + messageText::kErr102 + "\r" + messageText::kErr102);
}
