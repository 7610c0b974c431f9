// Pictures of the real windows for a person to look at, taken only when
// TAVELIN_SCREENSHOTS names a folder and the program runs on a real X
// display (see the README's development section); skipped otherwise.
#include "e2e/harness.h"

#include "core/ui/resources.h"
#include "mainwindow/ui/wnd_fileview.h"
#include "mainwindow/ui/wnd_header_progress.h"
#include "settings/ui/palettes.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTreeWidget>

namespace {

class Screenshots : public e2e::Harness {
protected:
    // The check runs before Harness::SetUp, so when screenshots are off the test skips before the
    // harness sets up; mkpath also succeeds when the folder already exists.
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("TAVELIN_SCREENSHOTS");
        if (m_folder.isEmpty() || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "set TAVELIN_SCREENSHOTS and run on an X display to take screenshots";
        QDir().mkpath(m_folder);
        Harness::SetUp();
    }

    // The whole screen as the X server shows it, after everything is drawn.
    void shoot(const QString& name)
    {
        // The 300 ms wait lets pending repaints and moves land before the grab.
        QTest::qWait(300);
        // Grabbing window 0 takes the root window, the whole screen, so every open window appears
        // in the picture.
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        // The file name goes into the failure message if saving fails.
        ASSERT_TRUE(screen.save(m_folder + "/" + name + ".png")) << name.toStdString();
    }

    QString m_folder;
};

} // namespace

TEST_F(Screenshots, MainWindowWithACorpus)
{
    e2e::Corpus corpus("Screenshot corpus");
    corpus.write("austen emma.txt",
                 ">>author: Austen\n>>year: 1815\nEmma Woodhouse, handsome, clever, and rich, with a comfortable\n"
                 "home and happy disposition, seemed to unite some of the best blessings\nof existence.\n");
    corpus.write("bronte.txt", ">>author: Bront\xEB\n>>year: 1847\n>>genre: novel\nThere was no possibility of "
                               "taking a walk that day.\n");
    corpus.write("caf\x8E notes.txt", "caf\x8E au lait, cr\x8Fme br\x9Bl\x8E" "e\r");
    corpus.write("eliot.txt", ">>author: Eliot\nMiss Brooke had that kind of beauty\n");
    corpus.write("subfolder/inner.txt", "inner\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));

    wnd_main* w = window();
    w->move(0, 0);
    typeSearch("\\wing");
    w->lb_headers->topLevelItem(1)->setSelected(true);
    w->lb_files->topLevelItem(0)->setSelected(true);
    w->lb_files->topLevelItem(3)->setSelected(true);
    // Calls the click handler for row 2 directly, without changing the selection set just above.
    w->lb_files_CellClick(2);
    shoot("main-window");

    w->cnv_search_MouseEnter();
    shoot("search-button-over");
    w->cnv_search->setBackdrop(button_search_down(), "button_search_down");
    shoot("search-button-down");
    w->cnv_search_MouseExit();

    // Each call opens one palette for the picture; the same four calls after the shot close them
    // again.
    w->cnv_searchprefs_MouseDown();
    w->cnv_samplingprefs_MouseDown();
    w->cnv_tagprefs_MouseDown();
    w->_OperationsRegexSnippets_Action();
    shoot("palettes-open");
    w->cnv_searchprefs_MouseDown();
    w->cnv_samplingprefs_MouseDown();
    w->cnv_tagprefs_MouseDown();
    w->_OperationsRegexSnippets_Action();

    // getEntireFile(0) opens the file view for row 0 without a double-click.
    w->getEntireFile(0);
    ASSERT_NE(wnd_fileview::existing(), nullptr);
    wnd_fileview::existing()->move(300, 150);
    shoot("file-view");
    wnd_fileview::existing()->close();

    // instance() creates and shows the progress window, as the form tests expect of it.
    wnd_header_progress::instance()->move(200, 200);
    shoot("header-progress");
    wnd_header_progress::instance()->close();
}
