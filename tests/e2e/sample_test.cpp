// The Sample command of the real main window, from a chosen folder to the
// samples window, through the menu and the picture button.
#include "e2e/harness.h"

#include "engine/ui/wnd_processing_progress.h"
#include "engine/ui/wnd_samples.h"

#include <QApplication>
#include <QScrollBar>

#include <map>

namespace {

class SampleEndToEnd : public e2e::Harness {
protected:
    void TearDown() override
    {
        e2e::Harness::TearDown();
        window()->self_prefs() = m_prefsBefore;
        if (wnd_samples* samples = wnd_samples::existing())
            samples->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Starts a sample as the user does and waits for its end; the samples
    // window's text afterwards (empty when no window showed).
    static QString sampleAndWait(bool fromMenu = true)
    {
        if (fromMenu)
            menuBarMain::item("OperationsSample")->trigger();
        else
            QTest::mouseClick(window()->cnv_sample, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_TRUE(waitForRunsToEnd());
        QCoreApplication::processEvents();
        wnd_samples* samples = wnd_samples::existing();
        return samples ? samples->EditField1()->text() : QString();
    }

    static bool progressWindowVisible() { return !visibleWindows<wnd_processing_progress>().isEmpty(); }

    // The corpus every case samples: headers, tags, a file without a match,
    // Mac OS Roman bytes, a sub-folder.
    static e2e::Corpus makeCorpus()
    {
        e2e::Corpus corpus;
        corpus.write("a.txt", ">>author: Ann\nthe^DT man^NN saw^VB the^DT dog^NN\n");
        corpus.write("b file.txt", "no match in here\n");
        corpus.write("c.txt", ">>author: M\x9Fller\nein man^NN f\x9Fr alle\n");
        std::filesystem::create_directories(corpus.file("sub"));
        return corpus;
    }

    void SetUp() override
    {
        e2e::Harness::SetUp();
        m_prefsBefore = window()->self_prefs();
    }

    class_wnd_main_prefs m_prefsBefore;
};

// The blocks of the sample text by file name (the run shuffles the files).
std::map<QString, QString> blocksOf(const QString& text, const QStringList& names)
{
    std::map<QString, QString> blocks;
    for (const QString& name : names) {
        const qsizetype at = text.indexOf(name + ":\r");
        if (at < 0)
            continue;
        qsizetype end = text.size();
        for (const QString& other : names) {
            const qsizetype next = text.indexOf(other + ":\r", at + 1);
            if (other != name && next > at && next < end)
                end = next;
        }
        blocks[name] = text.mid(at, end - at);
    }
    return blocks;
}

const QStringList kNames = {"a.txt", "b file.txt", "c.txt", "sub"};

} // namespace

TEST_F(SampleEndToEnd, SampleShowsEveryFilesFirstMatchesInTheSamplesWindow)
{
    const e2e::Corpus corpus = makeCorpus();
    ASSERT_TRUE(chooseFolder(corpus.path()));
    ASSERT_EQ(window()->lb_files->topLevelItemCount(), 4);
    window()->self_prefs().str_ef_contextlength = "2";
    typeSearch("man\\S*");

    const QString text = sampleAndWait();
    ASSERT_FALSE(text.isEmpty()) << "no samples window";
    EXPECT_TRUE(text.startsWith("man\\S*\r")) << text.toStdString();
    const auto blocks = blocksOf(text, kNames);
    ASSERT_EQ(blocks.size(), 4u) << text.toStdString();
    // The script's blocks (LF line ends) inside the run's own CR lines; the
    // corpus is read as Mac OS Roman, the default encoding.
    EXPECT_EQ(blocks.at("a.txt"), "a.txt:\rthe^DT \n<  man^NN  >\nsaw^VB the^DT \n\n\r\r\r");
    EXPECT_EQ(blocks.at("b file.txt"), "b file.txt:\r\r\r\r");
    EXPECT_EQ(blocks.at("c.txt"), QString::fromUtf8("c.txt:\rein \n<  man^NN  >\nf\u00fcr alle \n\n\r\r\r"));
    EXPECT_EQ(blocks.at("sub"), "sub:\r\r\r\r");

    wnd_samples* samples = wnd_samples::existing();
    ASSERT_NE(samples, nullptr);
    EXPECT_TRUE(samples->isVisible());
    EXPECT_EQ(samples->windowTitle(), "Samples");
    // The caret at the end and the view on the last CR-separated line.
    EXPECT_EQ(samples->EditField1()->selStart(), text.size());
    EXPECT_TRUE(uiTest::showsText(samples->EditField1(), "sub:"));
    EXPECT_FALSE(progressWindowVisible());
    // The run turns sampling on while it works and off at its end.
    EXPECT_FALSE(window()->self_prefs().bool_cb_randomsample);
    EXPECT_EQ(myModule::sampleThread().searchPattern, "man\\S*");
}

TEST_F(SampleEndToEnd, ASecondSampleReplacesTheTextAndFollowsTheSettings)
{
    const e2e::Corpus corpus = makeCorpus();
    ASSERT_TRUE(chooseFolder(corpus.path()));
    typeSearch("man");
    ASSERT_FALSE(sampleAndWait().isEmpty());
    wnd_samples* first = wnd_samples::existing();

    // Auto parsing rewrites the pattern (the first line shows it), tag
    // stripping removes the tags, and the sample size takes one file.
    class_wnd_main_prefs& prefs = window()->self_prefs();
    prefs.bool_cb_autoparse = true;
    prefs.bool_cb_kwiksnotags = true;
    prefs.str_ef_randomsample = "1";
    const QString text = sampleAndWait(false);
    EXPECT_EQ(wnd_samples::existing(), first);
    EXPECT_TRUE(text.startsWith("man\\^[^ ]+\r")) << text.toStdString();
    EXPECT_EQ(blocksOf(text, kNames).size(), 1u) << text.toStdString();
    EXPECT_FALSE(text.contains("^DT"));
    EXPECT_EQ(myModule::sampleThread().searchPattern, "man\\^[^ ]+");

    // A closed samples window is gone with its text: the next sample opens
    // a new one that holds only its own run.
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(wnd_samples::existing(), nullptr);
    prefs.bool_cb_autoparse = false;
    prefs.bool_cb_kwiksnotags = false;
    prefs.str_ef_randomsample = "-1";
    typeSearch("saw\\S*");
    const QString again = sampleAndWait();
    ASSERT_NE(wnd_samples::existing(), nullptr);
    EXPECT_TRUE(again.startsWith("saw\\S*\r")) << again.toStdString();
    ASSERT_EQ(blocksOf(again, kNames).size(), 4u) << again.toStdString();
    EXPECT_EQ(blocksOf(again, kNames).at("a.txt"),
              "a.txt:\rthe^DT man^NN \n<  saw^VB  >\nthe^DT dog^NN \n\n\r\r\r");
}

TEST_F(SampleEndToEnd, ContextFiltersSampleOnlyWhatPassesThem)
{
    const e2e::Corpus corpus = makeCorpus();
    ASSERT_TRUE(chooseFolder(corpus.path()));
    class_wnd_main_prefs& prefs = window()->self_prefs();
    prefs.bool_cb_searchRegexPosttext = true;
    prefs.str_ef_searchRegexPosttext = "[^ ]* saw[^ ]*";
    typeSearch("man");
    const QString text = sampleAndWait();
    // No pattern line: the text begins with a block. Only a.txt's match is
    // followed by "saw"; the posttext line is what the filter matched.
    EXPECT_TRUE(kNames.contains(text.section(":\r", 0, 0))) << text.toStdString();
    const auto blocks = blocksOf(text, kNames);
    ASSERT_EQ(blocks.size(), 4u) << text.toStdString();
    EXPECT_EQ(blocks.at("a.txt"), "a.txt:\rthe^DT\n< man >\n^NN saw^VB\n\n\r\r\r");
    EXPECT_EQ(blocks.at("c.txt"), "c.txt:\r\r\r\r");
    EXPECT_FALSE(window()->self_prefs().bool_cb_randomsample);
}

TEST_F(SampleEndToEnd, NothingHappensWithoutASearchText)
{
    const e2e::Corpus corpus = makeCorpus();
    ASSERT_TRUE(chooseFolder(corpus.path()));
    if (wnd_samples* samples = wnd_samples::existing()) {
        samples->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    window()->ef_regex->clear();
    EXPECT_TRUE(sampleAndWait().isEmpty());
    EXPECT_EQ(wnd_samples::existing(), nullptr);
}

// A corpus entry the Sample cannot read (a link to nowhere, a link to
// itself) keeps its empty block in the samples window, and the message
// window names it and says why, as the Search does; with a context filter
// too.
TEST_F(SampleEndToEnd, TheMessageWindowNamesAFileTheSampleCannotRead)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "one man here\n");
    std::filesystem::create_symlink(corpus.file("nowhere"), corpus.file("dangling"));
    std::filesystem::create_symlink(corpus.file("loop"), corpus.file("loop"));
    ASSERT_TRUE(chooseFolder(corpus.path()));
    typeSearch("man");
    const QStringList names = {"a.txt", "dangling", "loop"};
    // The four lines of one file's message, wherever the shuffle put it.
    const auto named = [&](const QStringList& lines, const QString& name, const char* code, const QString& reason) {
        const qsizetype at = lines.indexOf(name);
        return at > 0 && lines.mid(at - 1, 4)
            == QStringList({"Error searching file:", name,
                            QString::fromStdString("(Folder: " + corpus.path() + ") (" + code + ")."), reason});
    };
    for (const bool filter : {false, true}) {
        SCOPED_TRACE(filter ? "with a posttext filter" : "without filters");
        window()->self_prefs().bool_cb_searchRegexPosttext = filter;
        window()->self_prefs().str_ef_searchRegexPosttext = "here";
        clearMessages();
        const QString text = sampleAndWait();
        const auto blocks = blocksOf(text, names);
        ASSERT_EQ(blocks.size(), 3u) << text.toStdString();
        EXPECT_EQ(blocks.at("dangling"), "dangling:\r\r\r\r");
        EXPECT_EQ(blocks.at("loop"), "loop:\r\r\r\r");
        EXPECT_TRUE(blocks.at("a.txt").contains("man")) << text.toStdString();
        const QStringList lines = messageLines();
        const char* code = filter ? "ERR108" : "ERR107";
        EXPECT_EQ(lines.size(), 8) << lines.join('|').toStdString();
        EXPECT_TRUE(named(lines, "dangling", code, "Cannot open the file: No such file or directory."))
            << lines.join('|').toStdString();
        EXPECT_TRUE(named(lines, "loop", code, "Cannot open the file: Too many levels of symbolic links."))
            << lines.join('|').toStdString();
    }
}
