// Pictures of the real windows under openbox for a person to look at, kept
// in the folder TAVELIN_SCREENSHOTS names (see the README's development
// section). Without it they go to a scratch folder, so that every test run
// still shows the pictures can be taken.
#include "common/patience.h"
#include "x11/desktop.h"

#include "core/database.h"
#include "core/ui/resources.h"
#include "mainwindow/ui/wnd_fileview.h"
#include "mainwindow/ui/wnd_header_progress.h"
#include "settings/ui/palettes.h"
#include "viewer/ui/wnd_results_from_file.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

class Screenshots : public x11::Desktop {
protected:
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("TAVELIN_SCREENSHOTS");
        if (m_folder.isEmpty()) {
            ASSERT_TRUE(m_scratch.isValid());
            m_folder = m_scratch.path();
        }
        ASSERT_TRUE(QDir().mkpath(m_folder)) << m_folder.toStdString();
        Desktop::SetUp();
    }

    // The whole screen as the X server shows it, once every window is up
    // where the window manager put it and has painted itself.
    void shoot(const QString& name)
    {
        // The windows are listed afresh at each look: a window closed just
        // before (the file view deletes itself on close, with its menus) is
        // deleted while the wait turns the event loop, and a list taken
        // before the wait would still hold it.
        std::string unsettled;
        const bool settled = QTest::qWaitFor(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w->isVisible() && !isSettled(w)) {
                        unsettled = std::string(w->metaObject()->className()) + " " + where(w);
                        return false;
                    }
                }
                return true;
            },
            testSupport::kEventWaitMs);
        ASSERT_TRUE(settled) << name.toStdString() << ": " << unsettled;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->repaint();
        QCoreApplication::processEvents();
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        const QString path = m_folder + "/" + name + ".png";
        ASSERT_TRUE(screen.save(path)) << name.toStdString();
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }

    QTemporaryDir m_scratch;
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
    typeSearch("\\wing");
    w->lb_headers->topLevelItem(1)->setSelected(true);
    w->lb_files->topLevelItem(0)->setSelected(true);
    w->lb_files->topLevelItem(3)->setSelected(true);
    w->lb_files_CellClick(2);
    shoot("main-window");

    w->cnv_search_MouseEnter();
    shoot("search-button-over");
    w->cnv_search->setBackdrop(button_search_down(), "button_search_down");
    shoot("search-button-down");
    w->cnv_search_MouseExit();

    // The palettes opened as a user opens them.
    for (PictureButton* toggle : {w->cnv_searchprefs, w->cnv_samplingprefs, w->cnv_tagprefs})
        x11::click(onScreen(toggle));
    ASSERT_TRUE(
        QTest::qWaitFor([] { return wnd_tagged_data_prefs::instance()->isVisible(); }, testSupport::kEventWaitMs));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }, testSupport::kEventWaitMs));
    x11::pressKeys("ctrl+r");
    ASSERT_TRUE(QTest::qWaitFor([] { return wnd_regex_snippets::instance()->isVisible(); }, testSupport::kEventWaitMs));
    shoot("palettes-open");
    w->cnv_searchprefs_MouseDown();
    w->cnv_samplingprefs_MouseDown();
    w->cnv_tagprefs_MouseDown();
    w->_OperationsRegexSnippets_Action();

    w->getEntireFile(0);
    ASSERT_NE(wnd_fileview::existing(), nullptr);
    wnd_fileview::existing()->move(300, 150);
    shoot("file-view");
    wnd_fileview::existing()->close();

    wnd_header_progress::instance()->move(200, 200);
    shoot("header-progress");
    wnd_header_progress::instance()->close();
}

TEST_F(Screenshots, ViewerTabs)
{
    // An empty file: the list and the report list stay empty, the tabs are
    // what the pictures are for.
    const QString file = QString::fromStdString(e2e::programTempDir()) + "/screenshot.db";
    QFile(file).open(QIODevice::WriteOnly);
    fileDialogs::setOpenChooser([file](const QString&) { return file; });
    auto* viewer = new wnd_results_from_file;
    fileDialogs::setOpenChooser(nullptr);
    // The opening's complaint about the empty file is not in the picture.
    if (wnd_messaging* messages = wnd_messaging::existing())
        messages->close();
    viewer->move(40, 40);
    const QStringList names = {"reporting", "kwics", "sql", "email-output"};
    ASSERT_EQ(viewer->TabPanel1->count(), names.size());
    for (int tab = 0; tab < names.size(); ++tab) {
        viewer->TabPanel1->setCurrentIndex(tab);
        shoot("viewer-" + names[tab]);
    }
    viewer->close();
}

TEST_F(Screenshots, ViewerWithRows)
{
    // A saved search whose rows hold an item of 200,000 letters: the
    // window paints at once and its count tells the rows it holds.
    const std::string path = e2e::programTempDir() + "/screenshot-rows.db";
    QFile::remove(QString::fromStdString(path));
    {
        const std::shared_ptr<Database> db = Database::open(path);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec("create table table1 (match text, pretext text, posttext text, filename text)"));
        ASSERT_TRUE(db->exec("insert into table1 values ('handsome', 'Emma Woodhouse, ', ', clever, and rich', "
                             "'austen emma.txt'), ('rich', 'handsome, clever, and ', ', with a comfortable', "
                             "'austen emma.txt'), ('" + std::string(200000, 'a') + "', '', '', 'long.txt')"));
    }
    const QString file = QString::fromStdString(path);
    fileDialogs::setOpenChooser([file](const QString&) { return file; });
    auto* viewer = new wnd_results_from_file;
    fileDialogs::setOpenChooser(nullptr);
    viewer->move(40, 40);
    viewer->TabPanel1->setCurrentIndex(0);
    shoot("viewer-rows");
    viewer->close();
}
