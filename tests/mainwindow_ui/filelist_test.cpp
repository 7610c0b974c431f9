/*
 * Drives the main window's file list end to end through the shared harness. Each test writes a
 * temporary corpus, loads it with chooseFolder or loadFolder, then clicks, double-clicks or types
 * on the list. It then checks the rows, the header list, the path label, the preview pane and the
 * file view window. The fixture's helpers turn a row number into a mouse event at the centre of
 * that row on screen, so the window reacts as it would to a user. Tests act on the one window
 * returned by window(), and later assertions depend on earlier steps, so the steps must stay in
 * order.
 */
#include "e2e/harness.h"
#include "common/titlebar.h"

#include "core/ui/mymodule.h"
#include "core/ui/textarea.h"
#include "mainwindow/corpusfolder.h"
#include "mainwindow/ui/wnd_fileview.h"
#include "mainwindow/ui/wnd_header_progress.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

// The helpers are static so lambdas and test bodies can use them, and those that read window() do
// so at call time, so they act on whichever folder was chosen last.
class CorpusFileList : public e2e::Harness {
protected:
    // Collects column 0 of every top-level row in display order, so the expected strings below
    // spell out the list's sort order, e.g. a.txt, then b.txt, then the folder sub.
    static QStringList rows(QTreeWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(0);
        return texts;
    }
    // Joining with "|" lets a whole list compare as one string and print readably on failure; an
    // empty list gives an empty string.
    static std::string joined(const QStringList& list) { return list.join("|").toStdString(); }
    static QString preview() { return window()->ef_preview_file->toPlainText(); }
    // The click lands on the viewport at the centre of the row's visual rect, because item
    // rectangles are in viewport coordinates; the row must exist and be on screen for the rect to
    // be usable.
    static void clickRow(int row)
    {
        QTreeWidget* list = window()->lb_files;
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    static void doubleClickRow(int row)
    {
        QTreeWidget* list = window()->lb_files;
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        // Pending events are processed so that anything the double-click queued has run before the
        // caller checks for a file view.
        QCoreApplication::processEvents();
    }
    // The key goes straight to lb_files, so only that widget's key handling is exercised.
    static void key(Qt::Key k) { QTest::keyClick(window()->lb_files, k); }
};

} // namespace

TEST_F(CorpusFileList, ChoosingAFolderFillsBothListsAndThePath)
{
    e2e::Corpus corpus("my corpus");
    corpus.write("b.txt", ">>year: 2001\n>>title: B\ntext\n");
    corpus.write("a.txt", ">>title: A\ntext\n");
    // The file inside sub/ carries >>inner:, which the expected header list leaves out, so headers
    // come from top-level files only.
    corpus.write("sub/inner.txt", ">>inner: x\n");
    // The dot file is expected to be left out of the file list as well as the headers.
    corpus.write(".hidden", ">>hidden: x\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    wnd_main* w = window();
    EXPECT_EQ(joined(rows(w->lb_files)), "a.txt|b.txt|sub");
    // Header keys are the ">>name:" prefixes, merged and sorted: a.txt gives >>title:, b.txt gives
    // >>year: and >>title:, so the list reads >>title:|>>year:.
    EXPECT_EQ(joined(rows(w->lb_headers)), ">>title:|>>year:");
    EXPECT_EQ(w->header_str, ">>title: >>year:");
    // The label shows the shell-quoted form with a trailing slash, so the space in "my corpus"
    // appears escaped with a backslash.
    EXPECT_EQ(w->st_path->text().toStdString(), corpusFolder::shellPath(corpus.path()) + "/");
    EXPECT_NE(w->st_path->text().indexOf("my\\ corpus/"), -1);
    // mainState keeps the unescaped path with the slash, while searchFolder keeps it without.
    EXPECT_EQ(w->mainState().st_path, corpus.path() + "/");
    EXPECT_EQ(myModule::searchFolder(), corpus.path());
    EXPECT_EQ(wnd_header_progress::existing(), nullptr) << "the progress window closes at the end";

    // A second folder replaces everything.
    e2e::Corpus second;
    second.write("only.txt", "no headers\n");
    ASSERT_TRUE(chooseFolder(second.path()));
    EXPECT_EQ(joined(rows(w->lb_files)), "only.txt");
    EXPECT_EQ(w->lb_headers->topLevelItemCount(), 0);
    EXPECT_TRUE(w->header_str.empty());

    // Cancel in the folder dialog changes nothing.
    ASSERT_TRUE(chooseFolder(""));
    EXPECT_EQ(joined(rows(w->lb_files)), "only.txt");
    EXPECT_EQ(w->mainState().st_path, second.path() + "/");
    EXPECT_EQ(wnd_header_progress::existing(), nullptr);
}

TEST_F(CorpusFileList, AnyFileNameIsListedPreviewedAndViewed)
{
    e2e::Corpus corpus;
    // The first name holds quotes, backticks, $( ) and a backslash; passing it through a shell
    // command would run touch and create "pwned" in the working directory, which the test checks
    // never happens.
    const std::vector<std::string> names = {"it's \"q\" $(touch pwned) `x`; \\z.txt", "latin1-\xE9.txt"};
    corpus.write(names[0], "quoted\n");
    corpus.write(names[1], "latin\n");
    // A name that is not UTF-8 is read in the corpus encoding, as the runs
    // store and report it.
    changeSettings([](class_wnd_main_prefs& p) { p.str_pm_encoding = "ansi"; });
    ASSERT_TRUE(loadFolder(corpus.path()));
    wnd_main* w = window();
    // fileNames returns the raw bytes of both names, while the visible row shows the second name
    // decoded with the ansi setting.
    ASSERT_EQ(w->fileNames(), names);
    EXPECT_EQ(w->lb_files->topLevelItem(1)->text(0), QString::fromUtf8("latin1-\u00E9.txt"));
    clickRow(0);
    EXPECT_EQ(preview(), "quoted\n");
    clickRow(1);
    EXPECT_EQ(preview(), "latin\n");
    doubleClickRow(0);
    ASSERT_NE(wnd_fileview::existing(), nullptr);
    EXPECT_EQ(wnd_fileview::existing()->EditField1->toPlainText(), "quoted\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    wnd_fileview::existing()->close();
}

TEST_F(CorpusFileList, PreviewShowsTheFirst500LinesInTheChosenEncoding)
{
    e2e::Corpus corpus;
    std::string longText;
    // 600 lines, so the 500-line preview limit drops the last 100.
    for (int i = 1; i <= 600; ++i)
        longText += "line " + std::to_string(i) + "\n";
    corpus.write("a-long.txt", longText);
    // This file uses lone CR line ends; the expected preview has each one turned into "\n".
    corpus.write("b-macroman.txt", "caf\x8E\r2nd line\r");
    corpus.write("c-windows.txt", "caf\xE9 \x81 end");
    // d-folder is a directory; choosing its row gives the ERR106 read error in place of text.
    corpus.write("d-folder/x.txt", "");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    wnd_main* w = window();

    clickRow(0);
    EXPECT_EQ(w->i_lb_files, 0);
    EXPECT_TRUE(preview().endsWith("line 500\n"));
    EXPECT_FALSE(preview().contains("line 501"));

    clickRow(1);
    EXPECT_EQ(preview(), QString::fromUtf8("caf\u00e9\n2nd line\n"));

    // The encoding is read when the row is clicked, so changing prefs just before the click is
    // enough; it is set back to macroman afterwards.
    w->self_prefs().str_pm_encoding = "ansi";
    clickRow(2);
    // The byte \x81 is expected to come out as U+FFFD, the replacement character, in this
    // decoding.
    EXPECT_EQ(preview(), QString::fromUtf8("caf\u00e9 \uFFFD end"));
    w->self_prefs().str_pm_encoding = "macroman";

    clickRow(3);
    EXPECT_EQ(preview(), "Error reading file (ERR106).");
}

TEST_F(CorpusFileList, ArrowKeysMoveTheRememberedRowWithinTheList)
{
    e2e::Corpus corpus;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        corpus.write(name, std::string("this is ") + name);
    ASSERT_TRUE(chooseFolder(corpus.path()));
    wnd_main* w = window();
    // Arrow keys go to lb_files, which needs focus for its own navigation to run.
    w->lb_files->setFocus();

    clickRow(0);
    // Up on row 0 stays at 0 rather than wrapping.
    key(Qt::Key_Up);
    EXPECT_EQ(w->i_lb_files, 0);
    EXPECT_EQ(preview(), "this is a.txt");
    key(Qt::Key_Down);
    EXPECT_EQ(w->i_lb_files, 1);
    EXPECT_EQ(preview(), "this is b.txt");
    key(Qt::Key_Down);
    // Two Downs from row 1 stop at the last row, 2.
    key(Qt::Key_Down);
    EXPECT_EQ(w->i_lb_files, 2);
    EXPECT_EQ(preview(), "this is c.txt");
    w->ef_preview_file->setPlainText("typed over");
    // Any other key leaves the row where it is but still reloads the preview, replacing the typed
    // text with the file's.
    key(Qt::Key_X);
    EXPECT_EQ(w->i_lb_files, 2);
    EXPECT_EQ(preview(), "this is c.txt");

    // A smaller folder: the remembered row is past its end.
    e2e::Corpus small;
    small.write("only.txt", "one");
    ASSERT_TRUE(chooseFolder(small.path()));
    // i_lb_files is still 2 from the three-file folder, while only row 0 exists now; Return reads
    // the remembered row and the out-of-range index gives ERR105.
    key(Qt::Key_Return);
    EXPECT_EQ(preview(), "Error reading file (ERR105).");
    e2e::Corpus empty;
    ASSERT_TRUE(chooseFolder(empty.path()));
    // With the row forced to 0 in an empty folder, Down has no row to read and gives the same
    // ERR105.
    w->i_lb_files = 0;
    key(Qt::Key_Down);
    EXPECT_EQ(preview(), "Error reading file (ERR105).");
}

TEST_F(CorpusFileList, DoubleClickShowsTheWholeFileInOneFileView)
{
    e2e::Corpus corpus;
    std::string longText;
    for (int i = 1; i <= 800; ++i)
        longText += "line " + std::to_string(i) + "\n";
    corpus.write("a.txt", longText + "last without end");
    corpus.write("b.txt", "second file\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    wnd_main* w = window();

    w->lb_files->clearSelection();
    // The handler is called directly with no selection, so it has no row to open.
    w->lb_files_DoubleClick();
    EXPECT_EQ(wnd_fileview::existing(), nullptr) << "no selected row: nothing happens";

    doubleClickRow(0);
    wnd_fileview* view = wnd_fileview::existing();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(uiTest::titleBarText(view), "File View");
    const QString text = view->EditField1->toPlainText();
    EXPECT_TRUE(text.startsWith("line 1\n"));
    // All 801 lines arrive with no 500-line limit, and the final line gets a "\n" in the view
    // although the file has none.
    EXPECT_TRUE(text.endsWith("line 800\nlast without end\n"));
    // characterCount includes the document's final paragraph separator, so count minus one is the
    // last cursor position, the end of the text.
    EXPECT_EQ(view->EditField1->textCursor().position(), view->EditField1->document()->characterCount() - 1);

    doubleClickRow(1);
    EXPECT_EQ(wnd_fileview::existing(), view) << "the open file view is reused";
    EXPECT_EQ(view->EditField1->toPlainText(), "second file\n");

    view->resize(800, 600);
    // After a resize the edit stays at (5,6) and 5 px narrower than the central widget, so it
    // follows the window's width.
    EXPECT_EQ(view->EditField1->geometry().topLeft(), QPoint(5, 6));
    EXPECT_EQ(view->EditField1->width(), view->centralWidget()->width() - 5);
    view->close();
}

TEST_F(CorpusFileList, ClosingTheMainWindowStartsAfreshButKeepsTheCorpusFolder)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", ">>title: x\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    // A changed pref lets the test show the reopened window does not keep the old settings.
    window()->self_prefs().str_ef_w = "changed";
    closeMainWindow();
    ASSERT_EQ(wnd_main::existing(), nullptr);

    // Reading the encoding setting brings the main window back.
    myModule::convertEncodingPrefs(TextValue("x", Encoding::None));
    wnd_main* fresh = wnd_main::existing();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->self_prefs(), defaultPrefs());
    EXPECT_EQ(fresh->lb_files->topLevelItemCount(), 0);
    EXPECT_TRUE(fresh->st_path->text().isEmpty());
    EXPECT_TRUE(fresh->header_str.empty());
    // searchFolder keeps the corpus path across the close, while the new window's list, path label
    // and header string are empty.
    EXPECT_EQ(myModule::searchFolder(), corpus.path());
}

TEST_F(CorpusFileList, ThousandsOfFiles)
{
    e2e::Corpus corpus;
    // Names t10000 to t12999 all have five digits, so text order equals numeric order; every file
    // has the same header key.
    for (int i = 0; i < 3000; ++i)
        std::ofstream(corpus.file("t" + std::to_string(10000 + i) + ".txt")) << ">>n: " << i << "\nw\n";
    ASSERT_TRUE(chooseFolder(corpus.path(), 60000));
    EXPECT_EQ(window()->lb_files->topLevelItemCount(), 3000);
    // 3000 files sharing >>n: still give one header key.
    EXPECT_EQ(window()->header_str, ">>n:");
}
