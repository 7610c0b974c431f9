// Concordance counts from the real main window: choose a folder, select
// files in the file list, Operations > "Concordance Counts (selected files)".
#include "common/patience.h"
#include "e2e/corpusencoding.h"
#include "e2e/harness.h"

#include "app/startup.h"
#include "concord/concordrun.h"
#include "concord/ui/wnd_concord.h"
#include "concord/ui/wnd_processing_concord.h"
#include "core/ui/recordsetlist.h"

#include "common/distinctwords.h"
#include "common/fulltemporarydisk.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <filesystem>

namespace {

// Each test starts with the subsystems installed and the harness set up, in that order, and ends
// by closing every concordance window it left open.
class ConcordEndToEnd : public e2e::Harness {
protected:
    void SetUp() override
    {
        installSubsystems();
        Harness::SetUp();
    }

    void TearDown() override
    {
        Harness::TearDown();
        // Concordance windows are closed only after the harness's own teardown, so none carries
        // over into a later test's count of visible windows, which the full-disk test compares
        // against.
        closeWindows<wnd_concord>();
    }

    // Ctrl-clicks the rows of these names in the file list, as a user
    // picking several files does.
    static void selectFiles(const QStringList& names)
    {
        QTreeWidget* list = window()->lb_files;
        // Cleared first because a Ctrl-click toggles: a row still selected from before would be
        // deselected by the click, and an unnamed row would stay selected.
        list->clearSelection();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = list->topLevelItem(row);
            if (!names.contains(item->text(0)))
                continue;
            // A row scrolled out of view has a rectangle outside the viewport, and a click there
            // would miss it.
            list->scrollToItem(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              list->visualItemRect(item).center());
        }
    }

    // The menu command, then the new concordance window once it shows.
    static wnd_concord* runConcordanceAndWait()
    {
        // Gives nullptr when no concordance window appears, which each caller asserts against.
        return runMenuAndWait<wnd_concord>("OperationsConcordanceCountsselectedfiles");
    }
};

TEST_F(ConcordEndToEnd, SelectedFilesAreCountedIntoANewWindow)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", ">>author: Ana Lopez\ncasa casa, perro.\n");
    corpus.write("b.txt", ">>author: Ben\nCasa gato\n");
    corpus.write("c.txt", ">>author: Carla\ncasa casa casa casa casa\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    ASSERT_EQ(window()->lb_files->topLevelItemCount(), 3);

    // Only a.txt and b.txt are counted: casa 2 + Casa 1 = casa 3, perro 1, gato 1; c.txt's five
    // casa and every ">>author:" line stay out.
    selectFiles({"a.txt", "b.txt"});
    ASSERT_EQ(window()->lb_files->selectedItems().size(), 2);
    clearMessages();
    wnd_concord* concord = runConcordanceAndWait();
    ASSERT_NE(concord, nullptr) << "no concordance window";

    EXPECT_TRUE(concord->isVisible());
    EXPECT_EQ(concord->TabPanel1->currentIndex(), 0);
    EXPECT_EQ(concord->ef_sql->text().toStdString(), concord::kFinalQuery);
    EXPECT_EQ(concord->lb_1->headings(), QStringList({"token", "count"}));
    ASSERT_EQ(concord->lb_1->rowCount(), 3);
    EXPECT_EQ(listRow(concord->lb_1, 0), QStringList({"casa", "3"}));
    // The two words with count 1 come in no fixed order, so they are sorted before comparing.
    QStringList rest = {listRow(concord->lb_1, 1).join(' '), listRow(concord->lb_1, 2).join(' ')};
    rest.sort();
    EXPECT_EQ(rest, QStringList({"gato 1", "perro 1"}));
    EXPECT_TRUE(concord->st_lbcount->isVisible());
    // The shown count is the number of distinct words in the list, 3 here, not the total number of
    // words.
    EXPECT_EQ(concord->st_lbcount->text(), "3") << "the rows the list holds";
    EXPECT_TRUE(messageLines().isEmpty()) << messageLines().join('\n').toStdString();
    EXPECT_TRUE(visibleWindows<wnd_processing_concord>().isEmpty()) << "progress window left open";

    // Free SQL over the window's database: one row per word and file, with
    // the header values of the corpus.
    concord->TabPanel1->setCurrentIndex(1);
    // One row per word and file: a.txt gives casa and perro, b.txt gives casa and gato, so 4 rows
    // sorted by file name and then word, with the author header lowercased and its leading blank
    // kept.
    concord->ef_sql->setText("select textname, token, n, author from table1 order by textname, token");
    QTest::mouseClick(concord->pb_executesql, Qt::LeftButton);
    ASSERT_EQ(concord->lb_1->rowCount(), 4);
    EXPECT_EQ(listRow(concord->lb_1, 0), QStringList({"a.txt", "casa", "2", " ana lopez"}));
    EXPECT_EQ(listRow(concord->lb_1, 3), QStringList({"b.txt", "gato", "1", " ben"}));
    // The list now holds 4 rows, but the count keeps the run's 3.
    EXPECT_EQ(concord->st_lbcount->text(), "3") << "free SQL leaves the count of the run, as in the results window";
}

TEST_F(ConcordEndToEnd, AVanishedFileIsReportedAndTheOthersCounted)
{
    e2e::Corpus corpus;
    corpus.write("keep.txt", "uno dos dos\n");
    corpus.write("lost.txt", "tres\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    selectFiles({"keep.txt", "lost.txt"});
    // The file is deleted after it was selected and before the run, so the run meets a name whose
    // file is gone.
    std::filesystem::remove(corpus.file("lost.txt"));
    clearMessages();

    wnd_concord* concord = runConcordanceAndWait();
    ASSERT_NE(concord, nullptr);
    // The missing file gives one error made of four lines, naming the file, its folder and code
    // ERR110; the run still goes on with the other file.
    EXPECT_EQ(messageLines(),
              QStringList({"Error searching file:", "lost.txt",
                           QString::fromStdString("(Folder: " + corpus.path() + ") (ERR110)."),
                           "The file is gone."}));
    ASSERT_EQ(concord->lb_1->rowCount(), 2);
    // keep.txt alone: "uno dos dos" gives dos 2 and then uno 1, with the higher count first.
    EXPECT_EQ(listRow(concord->lb_1, 0), QStringList({"dos", "2"}));
    EXPECT_EQ(listRow(concord->lb_1, 1), QStringList({"uno", "1"}));
}

// All files selected, and the temporary folder on a full disk: the final
// query's sort, which spills there, fails. The run stops naming the reason
// and opens no window, rather than one with an empty list.
TEST_F(ConcordEndToEnd, AFullDiskUnderTheFinalQueryStopsTheRunNamingIt)
{
    e2e::Corpus corpus;
    QStringList names;
    for (int f = 0; f < 4; ++f) {
        names.append(QString("f%1.txt").arg(f));
        // Each file gets its own set of many distinct long words, so the final sort has enough
        // rows to spill to the temporary folder.
        corpus.write(names.back().toStdString(), testSupport::manyDistinctLongWords(f));
    }
    ASSERT_TRUE(chooseFolder(corpus.path()));
    selectFiles(names);
    ASSERT_EQ(window()->lb_files->selectedItems().size(), 4);
    clearMessages();
    closeMessageBoxes();
    // Windows already open before the run are counted, so the check below looks only for a new
    // one.
    const int windowsBefore = static_cast<int>(visibleWindows<wnd_concord>().size());
    {
        // The full disk lasts only for this block, through the menu command and the end of the
        // run, and is undone before the checks.
        const testSupport::TemporaryFilesOnAFullDisk full;
        ASSERT_TRUE(triggerMenu("OperationsConcordanceCountsselectedfiles"));
        ASSERT_TRUE(waitForRunsToEnd());
    }
    // Lets the events the run posted, such as its messages, be delivered before they are read.
    QApplication::processEvents();
    // Every file was counted; only the totals could not be made.
    const std::string stop =
        "The word counts stopped: the files were counted, but their totals could not be computed: database or disk "
        "is full (adding up and sorting the counts of every file needs room in the system's temporary folder or in "
        "memory). Nothing is shown.";
    EXPECT_EQ(messageLines().join(" | ").toStdString(), stop);
    // The same text also comes in a message box, which can show up after the run has ended, so the
    // test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messageBoxTexts.isEmpty(); }, testSupport::kEventWaitMs))
        << "no message box";
    EXPECT_EQ(messageBoxTexts.join(" | ").toStdString(), stop);
    EXPECT_EQ(static_cast<int>(visibleWindows<wnd_concord>().size()), windowsBefore) << "a window claims results";
    EXPECT_TRUE(visibleWindows<wnd_processing_concord>().empty());
}

TEST_F(ConcordEndToEnd, NoSelectionStillOpensAnEmptyWindow)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "hola\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    // With nothing selected, the command still opens a window with the usual headings and 0 rows.
    window()->lb_files->clearSelection();

    wnd_concord* concord = runConcordanceAndWait();
    ASSERT_NE(concord, nullptr);
    EXPECT_EQ(concord->lb_1->headings(), QStringList({"token", "count"}));
    EXPECT_EQ(concord->lb_1->rowCount(), 0);
    EXPECT_EQ(concord->st_lbcount->text(), "0");
}

// Word frequencies of accented text, in each corpus encoding: every letter
// stays whole, the marks ¡ « » ¿ go, and no header line is counted,
// whatever the files' line ends.
TEST_F(ConcordEndToEnd, WordFrequenciesKeepLettersWholeAndCountNoHeaderLine)
{
    const std::string text = ">>title: Uno\n"
                             ">>\u00e9diteur: Dos\n"
                             ">>genre: Tres\n"
                             "M\u00e1s s\u00f8ster br\u00fbl\u00e9e No\u00ebl \u00abhola\u00bb\n"
                             "\u00bfQu\u00e9? \u00a1S\u00ed! \u00a9 \u00c2me\n";
    const char* const encodings[] = {"macroman", "ansi", "utf8"};
    const struct {
        const char* name;
        const char* end;
    } lineEnds[] = {{"lf.txt", "\n"}, {"crlf.txt", "\r\n"}, {"cr.txt", "\r"}};

    for (const auto& encoding : encodings) {
        SCOPED_TRACE(encoding);
        e2e::Corpus corpus;
        std::vector<std::string> names;
        for (const auto& lineEnd : lineEnds) {
            std::string lines;
            for (const char c : text)
                lines += c == '\n' ? std::string(lineEnd.end) : std::string(1, c);
            corpus.write(lineEnd.name, e2e::inEncoding(lines, encoding));
            names.push_back(lineEnd.name);
        }
        // The encoding is set before the folder is chosen, so the files are listed and read in it.
        changeSettings([&](class_wnd_main_prefs& p) { p.str_pm_encoding = encoding; });
        ASSERT_TRUE(chooseFolder(corpus.path()));
        // Written with the base class name because the fixture's own static selectFiles, which
        // takes a QStringList and returns nothing, hides the harness's version; that one takes
        // these names and returns whether it managed.
        ASSERT_TRUE(Harness::selectFiles(names));
        clearMessages();

        wnd_concord* concord = runConcordanceAndWait();
        ASSERT_NE(concord, nullptr) << "no concordance window";
        QStringList rows;
        for (int r = 0; r < concord->lb_1->rowCount(); ++r)
            rows << listRow(concord->lb_1, r).join(' ');
        // Ties among words that all have count 3 come in no fixed order, so both lists are sorted
        // before comparing.
        rows.sort();
        // Each word once in each of the three files; none of the header
        // lines' field names or values.
        QStringList expected = {QString::fromUtf8("m\u00e1s 3"),         QString::fromUtf8("s\u00f8ster 3"),
                                QString::fromUtf8("br\u00fbl\u00e9e 3"), QString::fromUtf8("no\u00ebl 3"),
                                QString::fromUtf8("hola 3"),             QString::fromUtf8("qu\u00e9 3"),
                                QString::fromUtf8("s\u00ed 3"),          QString::fromUtf8("\u00a9 3"),
                                QString::fromUtf8("\u00c2me 3")};
        // Nine words, each found once in each of the three files; "éditeur", "title", "genre" and
        // their values come only from header lines and must not appear.
        expected.sort();
        EXPECT_EQ(rows.join(" | ").toStdString(), expected.join(" | ").toStdString());
        EXPECT_TRUE(messageLines().isEmpty()) << messageLines().join('\n').toStdString();
        // Closed before the next encoding's run, so each run opens its own window.
        concord->close();
    }
}

} // namespace
