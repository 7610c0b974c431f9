#pragma once

// The end-to-end harness: drives the real main window as a user would, on
// whatever platform the test runs (offscreen in CI). Window tests of every
// subsystem can use it:
//
//   class MySearchTest : public e2e::Harness {};
//   TEST_F(MySearchTest, FindsTheWord) {
//       e2e::Corpus corpus;
//       corpus.write("a.txt", ">>author: Ann\nthe cat sat\n");
//       ASSERT_TRUE(chooseFolder(corpus.path()));
//       typeSearch("cat");
//       wnd_results* results = pressSearchAndWait();
//       ASSERT_TRUE(results);
//       RecordSet rows = queryResults("select match from table1");
//   }
//
// In the end-to-end test program (tests/e2e) the program's own start-up,
// installSubsystems(), has run before the first test, so the type/token,
// concordance and viewer commands reach their real runs and windows, as in
// the program. Every test starts with the default settings and an empty
// search field; the folder of the previous test may still be loaded.
//
// Other windows: waitForNewWindow<wnd_x>([&] { triggerMenu("..."); })
// runs the action and returns the window of that class that it showed.

#include "core/database.h"
#include "core/dbmodule.h"
#include "core/prefs.h"
#include "core/tempfolder.h"
#include "core/ui/activerun.h"
#include "core/ui/filedialogs.h"
#include "core/ui/inputbox.h"
#include "core/ui/mymodule.h"
#include "core/ui/recordsetlist.h"
#include "core/ui/textarea.h"
#include "core/ui/wnd_messaging.h"
#include "engine/embeddedscripts.h"
#include "engine/ui/runobjects.h"
#include "mainwindow/otherruns.h"
#include "mainwindow/ui/menubar_main.h"
#include "mainwindow/ui/picturebutton.h"
#include "mainwindow/ui/wnd_main.h"
#include "mainwindow/ui/wnd_fileview.h"
#include "results/ui/wnd_results.h"
#include "settings/ui/palettes.h"

#include "common/patience.h"
#include "common/scratchfolder.h"
#include "common/uitestsupport.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/types.h>
#include <system_error>
#include <utility>

namespace e2e {

// Once per test program, before anything reaches the temporary folder: a
// TMPDIR of the program's own and the module state that the application's
// start sets up.
inline const std::string& programTempDir()
{
    static const std::string dir = [] {
        const std::string path = testSupport::ownTmpdir().string();
        myModule::initializeMyModule();
        return path;
    }();
    return dir;
}

// A corpus folder made by the test, below the program's temporary folder.
class Corpus {
public:
    explicit Corpus(const std::string& name = {})
    {
        static int count = 0;
        m_path = programTempDir() + "/" + (name.empty() ? "corpus" + std::to_string(++count) : name);
        std::filesystem::create_directories(m_path);
    }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    // Writes bytes to a file of the corpus (parent folders made as needed).
    std::string write(const std::string& name, const std::string& bytes) const
    {
        return testSupport::writeFile(std::filesystem::path(m_path) / name, bytes).string();
    }
    // Writes the same bytes to count files, named f<first>.txt,
    // f<first + 1>.txt and so on.
    void writeNumbered(int count, int first, const std::string& bytes) const
    {
        for (int i = 0; i < count; ++i)
            write("f" + std::to_string(first + i) + ".txt", bytes);
    }

private:
    std::string m_path;
};

// A program of this project as a process of its own, with a temporary
// folder of its own (the instance lock is not the test program's): on the
// X display given, else offscreen. Killed if it still runs at the end, and
// its folder removed.
class ProgramProcess {
public:
    // childSetup, when given, runs in the child just before the program
    // starts (what a launcher does to it, such as ignoring a signal).
    ProgramProcess(const QString& path, const QStringList& arguments, std::string tmp, const QString& xDisplay = {},
                   QProcess::ProcessChannelMode channels = QProcess::SeparateChannels,
                   std::function<void()> childSetup = {})
        : m_tmp(std::move(tmp))
    {
        std::filesystem::create_directories(m_tmp);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", QString::fromStdString(m_tmp));
        if (xDisplay.isEmpty()) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.insert("DISPLAY", xDisplay);
        }
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(channels);
        if (childSetup)
            m_process.setChildProcessModifier(childSetup);
        m_process.start(path, arguments);
    }
    ~ProgramProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(testSupport::kEventWaitMs);
        }
        std::error_code ec;
        std::filesystem::remove_all(m_tmp, ec);
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    QProcess& process() { return m_process; }
    pid_t pid() const { return static_cast<pid_t>(m_process.processId()); }
    const std::string& tmp() const { return m_tmp; }

private:
    std::string m_tmp;
    QProcess m_process;
};

class Harness : public ::testing::Test {
protected:
    void SetUp() override
    {
        programTempDir();
        // Closing the main window must not end the test program.
        qApp->setQuitOnLastWindowClosed(false);
        wnd_main::setUrlOpener([this](const QUrl& url) { openedUrls.append(url); });
        window();
        // What an earlier test set or typed belongs to that test only.
        changeSettings([](class_wnd_main_prefs& prefs) { assignDefaults(prefs); });
        window()->ef_regex->clear();
    }

    void TearDown() override
    {
        waitForRunsToEnd();
        fileDialogs::setFolderChooser({});
        fileDialogs::setSaveChooser({});
        fileDialogs::setOpenChooser({});
        wnd_main::setUrlOpener({});
        // Answers not taken belong to this test only.
        for (const QPointer<QTimer>& timer : m_answerTimers)
            delete timer.data();
        m_answerTimers.clear();
        delete m_boxWatch.data();
        closeWindows<wnd_results>();
        if (wnd_fileview* view = wnd_fileview::existing())
            view->close();
    }

    // The main window (a new one, with default settings, after a close).
    static wnd_main* window() { return wnd_main::instance(); }

    // File > "Choose a Directory to Search ...", the folder dialog answered
    // with the folder (an empty text: Cancel); waits for the load to end.
    bool chooseFolder(const std::string& folder, int timeoutMs = testSupport::kEventWaitMs)
    {
        fileDialogs::setFolderChooser([folder](const QString&) { return QFile::decodeName(folder.c_str()); });
        menuBarMain::item("FileChooseadirectorytosearch")->trigger();
        fileDialogs::setFolderChooser({});
        return waitForFolderLoad(timeoutMs);
    }

    // The folder dialog's answer given as bytes, for names Qt cannot carry.
    bool loadFolder(const std::string& folder, int timeoutMs = testSupport::kEventWaitMs)
    {
        window()->loadFolder(folder);
        return waitForFolderLoad(timeoutMs);
    }

    static bool waitForFolderLoad(int timeoutMs = testSupport::kEventWaitMs)
    {
        return QTest::qWaitFor([] { return !wnd_main::folderLoadRunning(); }, timeoutMs);
    }

    // True when no search, sample or other run is active any more.
    static bool waitForRunsToEnd(int timeoutMs = testSupport::kEventWaitMs)
    {
        return QTest::qWaitFor(
            [] { return !activeRun::running(); },
            timeoutMs);
    }

    // Closes the main window as its close box does; the next window() builds a new one.
    static void closeMainWindow()
    {
        if (wnd_main* w = wnd_main::existing())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Types into the search field as a user would (the field is emptied
    // first). Key events carry ASCII only; other characters are put in as
    // an input method would.
    static void typeSearch(const QString& text)
    {
        QLineEdit* field = window()->ef_regex;
        field->clear();
        field->setFocus();
        for (QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(field, c.toLatin1());
            else
                field->insert(QString(c));
        }
    }

    // A click on the Search picture button.
    static void pressSearch()
    {
        QTest::mouseClick(window()->cnv_search, Qt::LeftButton, {}, QPoint(10, 10));
    }

    // Presses Search and waits until no run is active and what the command
    // posted on the way (a refusal's message) is handled; false after the
    // time-out.
    static bool pressSearchAndSettle()
    {
        pressSearch();
        const bool ended = waitForRunsToEnd();
        QCoreApplication::processEvents();
        return ended;
    }

    // The visible results windows.
    static QList<wnd_results*> resultsWindows() { return visibleWindows<wnd_results>(); }

    // Presses Search and spins the event loop until a results window that
    // was not there before shows; nullptr after the time-out.
    static wnd_results* pressSearchAndWait(int timeoutMs = testSupport::kEventWaitMs)
    {
        return waitForNewWindow<wnd_results>(pressSearch, timeoutMs);
    }

    // A click on the Sample picture button.
    static void pressSample()
    {
        QTest::mouseClick(window()->cnv_sample, Qt::LeftButton, {}, QPoint(10, 10));
    }

    // Chooses a main menu item by its name ("OperationsConcordanceCountsselectedfiles",
    // "HelpTavelinHelp", ...) as a user would; false for an unknown name.
    static bool triggerMenu(const char* itemName)
    {
        QAction* item = menuBarMain::item(QString::fromUtf8(itemName));
        if (!item)
            return false;
        item->trigger();
        return true;
    }

    // Changes settings as a user does in the palettes: the record first, then
    // the palettes' controls, which the Search command commits back.
    static void changeSettings(const std::function<void(class_wnd_main_prefs&)>& change)
    {
        change(window()->self_prefs());
        wnd_search_prefs::instance()->update_controls();
        wnd_sampling_prefs::instance()->update_controls();
        wnd_tagged_data_prefs::instance()->update_controls();
    }

    // Selects exactly these rows of the corpus file list (names as listed);
    // false when one of them is not listed.
    static bool selectFiles(const std::vector<std::string>& names)
    {
        QTreeWidget* list = window()->lb_files;
        list->clearSelection();
        const std::vector<std::string> listed = window()->fileNames();
        for (const std::string& name : names) {
            const auto it = std::find(listed.begin(), listed.end(), name);
            if (it == listed.end())
                return false;
            list->topLevelItem(static_cast<int>(it - listed.begin()))->setSelected(true);
        }
        return true;
    }

    // The visible top-level windows of a class.
    template <class W>
    static QList<W*> visibleWindows()
    {
        const std::vector<W*> found = uiTest::visibleWindows<W>();
        return QList<W*>(found.begin(), found.end());
    }

    // Runs the action, then spins the event loop until a window of class W
    // that was not there before is visible; nullptr after the time-out, or
    // as soon as giveUp (when given) says no window will come.
    template <class W>
    static W* waitForNewWindow(const std::function<void()>& action, int timeoutMs = testSupport::kEventWaitMs,
        const std::function<bool()>& giveUp = {})
    {
        const QSet<W*> before = uiTest::allWindows<W>();
        action();
        W* shown = nullptr;
        const bool ended = QTest::qWaitFor(
            [&] {
                shown = uiTest::newVisibleWindow(before);
                return shown || (giveUp && giveUp());
            },
            timeoutMs);
        return ended ? shown : nullptr;
    }

    // Chooses the main menu item, waits for the new window of class W that
    // it shows, then for the run to end; nullptr when no window came.
    template <class W> static W* runMenuAndWait(const char* itemName, int timeoutMs = testSupport::kEventWaitMs)
    {
        W* shown = waitForNewWindow<W>([itemName] { EXPECT_TRUE(triggerMenu(itemName)) << itemName; }, timeoutMs);
        EXPECT_TRUE(waitForRunsToEnd());
        return shown;
    }

    // Closes every window of class W, e.g. the run windows a test opened.
    template <class W>
    static void closeWindows()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<W*>(w))
                w->close();
    }

    // The cells of one row of a list, as shown.
    static QStringList listRow(const RecordSetList* list, int r)
    {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->cell(r, c);
        return cells;
    }

    // The default results database of the last search.
    static std::string resultsDatabasePath() { return tempFolder::file("db_"); }

    // A SELECT over the default results database.
    static RecordSet queryResults(const std::string& sql)
    {
        std::shared_ptr<Database> db = Database::open(resultsDatabasePath());
        if (!db)
            return {};
        std::optional<RecordSet> rows = dbModule::query(*db, sql);
        return rows ? *rows : RecordSet{};
    }

    // A SELECT over any SQLite database file (a saved results database).
    static RecordSet queryDatabase(const std::string& path, const std::string& sql)
    {
        std::shared_ptr<Database> db = Database::open(path);
        if (!db)
            return {};
        std::optional<RecordSet> rows = dbModule::query(*db, sql);
        return rows ? *rows : RecordSet{};
    }

    // The message window's text, lines split at CR.
    static QStringList messageLines()
    {
        wnd_messaging* w = wnd_messaging::existing();
        if (!w)
            return {};
        return w->EditField1()->text().split(QChar(u'\r'), Qt::SkipEmptyParts);
    }
    static void clearMessages()
    {
        if (wnd_messaging* w = wnd_messaging::existing())
            w->EditField1()->setText(QString());
    }

    // Answers the next input boxes, in order, as a user typing and pressing OK.
    void answerInputBoxes(const QStringList& answers)
    {
        auto remaining = std::make_shared<QStringList>(answers);
        auto* timer = new QTimer(qApp);
        m_answerTimers.append(timer);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, remaining] {
            auto* box = qobject_cast<InputBox*>(QApplication::activeModalWidget());
            if (!box || remaining->isEmpty()) {
                if (remaining->isEmpty())
                    timer->deleteLater();
                return;
            }
            box->EF_respuesta()->setText(remaining->takeFirst());
            box->PushButton1()->click();
        });
        timer->start(20);
    }

    // From now until the end of the test, every modal message box is noted
    // in messageBoxTexts and closed with OK, as a user would: a box left
    // open would wait for ever. Off unless a test asks for it.
    void closeMessageBoxes()
    {
        if (m_boxWatch)
            return;
        m_boxWatch = new QTimer(qApp);
        QObject::connect(m_boxWatch, &QTimer::timeout, m_boxWatch, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                messageBoxTexts.append(box->text());
                box->done(QMessageBox::Ok);
            }
        });
        m_boxWatch->start(50);
    }

    QList<QUrl> openedUrls;
    QStringList messageBoxTexts;

private:
    QList<QPointer<QTimer>> m_answerTimers;
    QPointer<QTimer> m_boxWatch;
};

} // namespace e2e
