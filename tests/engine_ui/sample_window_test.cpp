// The samples window, and the two sample run objects started as the Sample
// command starts them, with real perl on a small corpus and a stand-in main
// window that serves the settings record and the corpus folder.
#include "support.h"
#include "common/titlebar.h"

#include "core/ui/mainaccess.h"
#include "core/ui/menubars.h"
#include "core/ui/messagingclass.h"
#include "core/ui/mymodule.h"
#include "core/ui/textarea.h"
#include "engine/threadsmodule.h"
#include "engine/ui/runobjects.h"
#include "engine/ui/wnd_processing_progress.h"
#include "engine/ui/wnd_samples.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace engineUiTest;

namespace {

// Tests the samples window's layout, menu items and resize behaviour, and checks that each sample
// shown replaces the whole text and leaves the caret and the scroll position at the end. They also
// check that the message channel's put_sample writes into the same window. The fixture closes any
// samples window before each test and sets two prefs. After each test it waits for both sample run
// objects to stop, then closes the window. A sample run is started by setting searchPattern and
// calling Run, and the tests then wait on isRunning. They check the text blocks the run produces,
// that the random-sample pref ends false, and that Cancel in the progress window ends a run early
// but keeps the blocks it already has.
void closeSamplesWindow()
{
    if (wnd_samples* window = wnd_samples::existing())
        window->close();
    // Closing may only schedule deletion, so deferred deletes are flushed to make existing()
    // return null afterwards, as the reopen test expects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString samplesText()
{
    wnd_samples* window = wnd_samples::existing();
    // An empty string comes back when no samples window is open, so a missing window fails the
    // text checks instead of crashing the test.
    return window ? window->EditField1()->text() : QString();
}

class SamplesWindow : public CorpusWindowTest {
protected:
    void SetUp() override
    {
        // The window is closed before the base SetUp so that text left by a previous test cannot
        // satisfy this test's checks.
        closeSamplesWindow();
        CorpusWindowTest::SetUp();
        main.prefs.str_ef_randomsample = "-1";
        main.prefs.str_ef_randomitemsperfile = "-1";
    }
    void TearDown() override
    {
        // Both run objects are waited for, since a run still going could write its sample into the
        // window after teardown.
        waitUntil([] { return !myModule::sampleThread().isRunning()
                              && !myModule::searchRegexContextSampleThread().isRunning(); });
        closeSamplesWindow();
        CorpusWindowTest::TearDown();
    }

    // Starts the plain sample run as the Sample command does and waits for its end.
    void sample(const std::string& pattern)
    {
        myModule::sampleThread().searchPattern = pattern;
        myModule::sampleThread().Run();
        // An ASSERT inside a void helper returns only from the helper, so the calling test keeps
        // running after a failure here.
        ASSERT_TRUE(waitUntil([] { return !myModule::sampleThread().isRunning(); }));
    }
};

TEST_F(SamplesWindow, OpensAsAnEditableToolWindowWhoseTextFollowsItsSize)
{
    wnd_samples::showSample("first");
    wnd_samples* window = wnd_samples::existing();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(uiTest::titleBarText(window), "Samples");
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
    // With a 600x504 central widget and a 583x478 field placed at (5, 6), the margins are 5 on the
    // left, 12 on the right, 6 at the top and 20 at the bottom.
    EXPECT_EQ(window->centralWidget()->size(), QSize(600, 504));
    EXPECT_EQ(window->EditField1()->geometry(), QRect(5, 6, 583, 478));
    EXPECT_FALSE(window->EditField1()->isReadOnly());
    EXPECT_FALSE(window->EditField1()->tabChangesFocus());
    EXPECT_EQ(window->EditField1()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(window->minimumSize(), QSize(64, 64));

    for (const char* name : {"FileMenu", "FileQuit", "EditMenu", "EditUndo", "UntitledMenu1", "EditCut", "EditCopy",
                             "EditPaste", "EditClear", "UntitledMenu0", "EditSelectAll"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(window->menuItem(name), nullptr);
        EXPECT_TRUE(window->menuItem(name)->isEnabled());
    }

    // Growing the window by 100 by 50 must grow the field by the same amounts, 583 to 683 and 478
    // to 528, which keeps the margins unchanged.
    window->resize(window->width() + 100, window->height() + 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->EditField1()->geometry(), QRect(5, 6, 683, 528));
}

TEST_F(SamplesWindow, ReplacesItsWholeTextAndScrollsByCrLines)
{
    // A first sample opens the window, so the next call can be checked as a reuse of it.
    wnd_samples::showSample("old\rtext\r");
    wnd_samples* window = wnd_samples::existing();
    // CR separates the blocks and LF separates the lines inside a block, the same shape the sample
    // runs produce in the tests below.
    const QString text = "pat\ra.txt:\rone \n<  man  >\nhere \n\n\r\r\r";
    wnd_samples::showSample(text);
    EXPECT_EQ(wnd_samples::existing(), window) << "the open window is reused";
    EXPECT_EQ(window->EditField1()->text(), text);
    // The caret sits after the last character, so selStart equals the length of the text.
    EXPECT_EQ(window->EditField1()->selStart(), text.size());

    // Typing also moves the caret to the end.
    window->EditField1()->textCursor().setPosition(0);
    QTextCursor start = window->EditField1()->textCursor();
    start.setPosition(0);
    window->EditField1()->setTextCursor(start);
    window->EditField1()->insertPlainText("x");
    // With the caret moved to 0, one inserted character still leaves selStart at the old length
    // plus one, not at 1.
    EXPECT_EQ(window->EditField1()->selStart(), text.size() + 1);

    // A sample longer than the window opens on its end, however many LF
    // lines its blocks hold.
    QString longer = "pat\r";
    // Forty blocks, each with several LF lines, make the text longer than the window can show.
    for (int i = 0; i < 40; ++i)
        longer += "f" + QString::number(i) + ".txt:\rone \n<  man  >\nhere \n\n\r\r\r";
    wnd_samples::showSample(longer);
    QCoreApplication::processEvents();
    EXPECT_TRUE(uiTest::scrolledToTheEnd(window->EditField1()));
    EXPECT_TRUE(uiTest::showsText(window->EditField1(), "f39.txt:"));
    // The first block has scrolled out of view while the last one is visible, so this checks the
    // scroll position as well as the text.
    EXPECT_FALSE(uiTest::showsText(window->EditField1(), "f0.txt:"));

    // A closed window is gone with its text; the next sample opens a new one.
    closeSamplesWindow();
    EXPECT_EQ(wnd_samples::existing(), nullptr);
    wnd_samples::showSample("new");
    ASSERT_NE(wnd_samples::existing(), nullptr);
    EXPECT_EQ(samplesText(), "new");
}

TEST_F(SamplesWindow, IsTheMessageChannelsSampleSink)
{
    // The text is checked as soon as the call returns, so the sample reaches the window while the
    // call runs.
    myModule::m().put_sample("through the channel");
    EXPECT_EQ(samplesText(), "through the channel");
}

TEST_F(SamplesWindow, ASecondSampleRunReplacesTheFirstOnesText)
{
    addFile("a.txt", "the man saw the dog\n");
    addFile("b.txt", "a dog and a man ran\n");
    // The random-sample pref is switched on so the checks below can show that the run switches it
    // off.
    main.prefs.bool_cb_randomsample = true;

    sample("man");
    const QString first = samplesText();
    EXPECT_TRUE(first.startsWith("man\r")) << first.toStdString();
    // Each file's block is its name and a colon, a CR, the pretext, the match framed by "<  " and
    // "  >" on its own LF line, the posttext, a blank line, and then three CRs.
    EXPECT_TRUE(first.contains("a.txt:\rthe \n<  man  >\nsaw the dog \n\n\r\r\r")) << first.toStdString();
    EXPECT_TRUE(first.contains("b.txt:\ra dog and a \n<  man  >\nran \n\n\r\r\r")) << first.toStdString();
    EXPECT_FALSE(main.prefs.bool_cb_randomsample);
    EXPECT_EQ(myModule::sampleThread().searchPattern, "man");
    EXPECT_EQ(visibleProgressWindow(), nullptr) << "the progress window is closed at the end";

    sample("dog");
    const QString second = samplesText();
    EXPECT_TRUE(second.startsWith("dog\r")) << second.toStdString();
    // No block from the first run remains, so the second run replaces the text instead of adding
    // to it.
    EXPECT_FALSE(second.contains("man  >")) << second.toStdString();
    // After the text is replaced, the caret is at the end and the last file's block is in view.
    EXPECT_EQ(wnd_samples::existing()->EditField1()->selStart(), second.size());
    EXPECT_TRUE(uiTest::showsText(wnd_samples::existing()->EditField1(), "b.txt:"));
    EXPECT_FALSE(main.prefs.bool_cb_randomsample);
}

// The Sample command hands the run the pattern rewritten for tags; the run
// searches for it as given and leaves it on the run object.
TEST_F(SamplesWindow, AutoParsingLeavesTheRewrittenPatternOnTheRunObject)
{
    addFile("t.txt", "the^DT man^NN saw^VBD\n");
    main.prefs.bool_cb_autoparse = true;
    // With autoparse on, man is rewritten to man\^[^ ]+, and the run both searches for it and
    // heads its text with it unchanged.
    sample(threadsModule::autoParseSearchPattern("man", main.prefs));
    EXPECT_EQ(myModule::sampleThread().searchPattern, "man\\^[^ ]+");
    EXPECT_TRUE(samplesText().startsWith("man\\^[^ ]+\r"));
}

TEST_F(SamplesWindow, CancelInTheProgressWindowEndsTheRunWithWhatItHas)
{
    // 150 files give the run enough work that Cancel can be pressed while it is still going.
    const int files = 150;
    for (int i = 0; i < files; ++i)
        addFile("f" + std::to_string(1000 + i) + ".txt", "a man b\n");
    myModule::sampleThread().searchPattern = "man";
    myModule::sampleThread().Run();
    wnd_processing_progress* progress = nullptr;
    // The wait also ends if the run finishes, so a run that is too fast fails the assert below
    // instead of timing out.
    ASSERT_TRUE(waitUntil([&] { return (progress = visibleProgressWindow()) != nullptr
                                       || !myModule::sampleThread().isRunning(); }));
    ASSERT_NE(progress, nullptr) << "the run ended before Cancel could be pressed";
    // Pressed while a file is being sampled: that file's perl is stopped at
    // once and the file left out; the files before it keep their blocks.
    const QPointer<wnd_processing_progress> window(progress);
    // A counter of at least 2 means two files were reached before Cancel, which matches the lower
    // bound on blocks checked below.
    ASSERT_TRUE(waitUntil([&] { return !window || window->Counter()->text().toInt() >= 2; }));
    ASSERT_FALSE(window.isNull()) << "the run ended before Cancel could be pressed";
    window->CancelButton()->click();
    ASSERT_TRUE(waitUntil([] { return !myModule::sampleThread().isRunning(); }));

    const QString text = samplesText();
    // Each file block holds exactly one ":\r", right after the file name, and the leading pattern
    // line holds none, so this counts the blocks.
    const int blocks = text.count(":\r");
    EXPECT_GE(blocks, 2);
    // Fewer blocks than files shows that the run stopped early, and at least two shows that the
    // earlier blocks were kept.
    EXPECT_LT(blocks, files);
    EXPECT_TRUE(text.startsWith("man\r"));
    EXPECT_EQ(visibleProgressWindow(), nullptr);
    EXPECT_FALSE(main.prefs.bool_cb_randomsample);
}

TEST_F(SamplesWindow, TheContextFilterRunObject)
{
    addFile("a.txt", "p q c d r s c e t\n");
    main.prefs.bool_cb_searchRegexPosttext = true;
    th_2_regex_context& run = myModule::searchRegexContextSampleThread();
    run.searchPattern = "c";
    run.searchPatternPretext = "2";
    run.searchPatternPosttext = "d";
    run.Run();
    ASSERT_TRUE(waitUntil([&] { return !run.isRunning(); }));
    // Only the c followed by d gives a block, with p q before it, while the c followed by e is
    // left out. Unlike the plain run, this text has no leading pattern line.
    EXPECT_EQ(samplesText(), "a.txt:\rp q\n< c >\nd\n\n\r\r\r");
    EXPECT_FALSE(main.prefs.bool_cb_randomsample);
}

} // namespace
