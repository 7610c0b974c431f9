// A run's life around what the user does meanwhile: Cancel, closing the
// main window, Quit, a logout's signals, a lost X server, a killed program,
// failed runs, the input box.

#include "common/patience.h"
#include "e2e/harness.h"
#include "e2e/watchedprogram.h"

#include "common/perlgate.h"
#include "common/processes.h"

#include "core/runcontroller.h"
#include "core/ui/activerun.h"
#include "engine/ui/wnd_processing_progress.h"
#include "typetoken/ui/wnd_typetoken.h"

#include "core/database.h"
#include "core/dbmodule.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The program's start-up (installSubsystems) runs once for the whole test
// program, in search_test.cpp.
namespace {

// A pattern that makes perl backtrack for hours on a long run of "a" when
// the text holds "b " somewhere after it, and matches " aab " at once.
constexpr const char* kSlowPattern = "((a)|\\2a)+b";
const std::string kSlowText = "x " + std::string(60, 'a') + " zz b yy\n";
const std::string kFastText = "x aab y\n";

// The processes whose parent is parent, alive (no zombie), whose command
// line holds needle.
std::vector<pid_t> childrenWith(pid_t parent, const std::string& needle)
{
    std::vector<pid_t> found;
    for (const testSupport::ProcessEntry& process : testSupport::liveProcesses())
        if (process.parent == parent && process.commandLine.find(needle) != std::string::npos)
            found.push_back(process.pid);
    return found;
}

using testSupport::processRuns;

// A corpus whose third file keeps perl busy: two files before it, one after.
void writeSlowCorpus(const e2e::Corpus& corpus)
{
    corpus.write("a1.txt", kFastText);
    corpus.write("a2.txt", kFastText);
    corpus.write("m_slow.txt", kSlowText);
    corpus.write("z1.txt", kFastText);
}

class RunLifetime : public e2e::Harness {
protected:
    // Presses Search for the slow pattern and waits until perl works on the
    // slow file; its pid, or nothing.
    std::optional<pid_t> searchUntilTheSlowFile()
    {
        changeSettings([](class_wnd_main_prefs& prefs) { prefs.bool_cb_useregex = true; });
        typeSearch(kSlowPattern);
        pressSearch();
        std::vector<pid_t> perl;
        const bool found = QTest::qWaitFor(
            [&] {
                perl = childrenWith(getpid(), "m_slow.txt");
                return !perl.empty();
            },
            testSupport::kEventWaitMs);
        if (!found)
            return std::nullopt;
        return perl.front();
    }

    static wnd_processing_progress* progressWindow()
    {
        const QList<wnd_processing_progress*> shown = visibleWindows<wnd_processing_progress>();
        return shown.isEmpty() ? nullptr : shown.front();
    }
};

TEST_F(RunLifetime, CancelStopsPerlAtOnceAndKeepsTheFilesDone)
{
    e2e::Corpus corpus;
    writeSlowCorpus(corpus);
    ASSERT_TRUE(chooseFolder(corpus.path()));
    clearMessages();
    const QSet<wnd_results*> before = uiTest::allWindows<wnd_results>();

    const std::optional<pid_t> perl = searchUntilTheSlowFile();
    ASSERT_TRUE(perl) << "perl never reached the slow file";
    // Files are searched ahead of the one being loaded: wait until the run
    // itself has come to the slow file, the two before it loaded.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return progressWindow() && progressWindow()->Counter()->text() == "2"; }, testSupport::kEventWaitMs));
    wnd_processing_progress* progress = progressWindow();
    ASSERT_TRUE(processRuns(*perl));

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForRunsToEnd());
    const qint64 cancelMs = clock.elapsed();
    std::printf("[ measured ] Cancel during a slow file: run ended after %lld ms\n", static_cast<long long>(cancelMs));
    EXPECT_LT(cancelMs, testSupport::kAtOnceMs);
    EXPECT_FALSE(processRuns(*perl));

    // Ended as a Cancel between files ends: the window shown with the rows
    // of the files before the slow one, no per-file error.
    QApplication::processEvents();
    wnd_results* shown = uiTest::newVisibleWindow(before);
    ASSERT_NE(shown, nullptr);
    const RecordSet files = queryResults("select textname from table2 order by rowid");
    ASSERT_EQ(files.rows.size(), 2u);
    EXPECT_EQ(files.rows[0][0], "a1.txt");
    EXPECT_EQ(files.rows[1][0], "a2.txt");
    EXPECT_EQ(queryResults("select count(*) from table1").rows.at(0).at(0), "2");
    for (const QString& line : messageLines())
        EXPECT_FALSE(line.contains("Error searching")) << line.toStdString();
}

TEST_F(RunLifetime, ClosingTheMainWindowMidRunLoadsEveryRowAndLogsTheWholeSearch)
{
    e2e::Corpus corpus;
    constexpr int kFiles = 120;
    corpus.writeNumbered(kFiles, 1000, "a cat and a dog\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    clearMessages();
    typeSearch("cat");
    const QPointer<wnd_main> closed = window();
    pressSearch();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return progressWindow() && !progressWindow()->Counter()->text().isEmpty(); }, testSupport::kEventWaitMs));
    ASSERT_TRUE(activeRun::running());
    closeMainWindow();
    ASSERT_TRUE(closed.isNull());
    EXPECT_EQ(wnd_main::existing(), nullptr);

    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_EQ(wnd_main::existing(), nullptr) << "the run built a new main window";
    EXPECT_EQ(queryResults("select count(*) from table2").rows.at(0).at(0), std::to_string(kFiles));
    EXPECT_EQ(queryResults("select count(*) from table1").rows.at(0).at(0), std::to_string(kFiles));
    for (const QString& line : messageLines())
        EXPECT_FALSE(line.contains("Error searching")) << line.toStdString();

    window(); // the user opens the program's window again to look at the log
    clearMessages();
    ASSERT_TRUE(triggerMenu("OperationsViewsearchlog"));
    const QStringList log = messageLines();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last().toStdString(), "cat     " + corpus.path() + "/     " + std::to_string(kFiles));
}

TEST_F(RunLifetime, FailedSearchesLeaveNoHiddenWindowBehind)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "the cat sat\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    closeMessageBoxes();
    changeSettings([](class_wnd_main_prefs& prefs) { prefs.bool_cb_useregex = true; });
    const QSet<wnd_results*> before = uiTest::allWindows<wnd_results>();
    for (int i = 1; i <= 3; ++i) {
        typeSearch("ca(t");
        pressSearch();
        ASSERT_TRUE(waitForRunsToEnd());
        ASSERT_TRUE(QTest::qWaitFor([&] { return messageBoxTexts.size() >= i; }, testSupport::kEventWaitMs));
    }
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(uiTest::allWindows<wnd_results>(), before);
}

TEST_F(RunLifetime, EscapeOnTheInputBoxStartsNoTypeTokenRun)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "one two two\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));

    bool boxStayed = false;
    bool runStartedMeanwhile = true;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return qobject_cast<InputBox*>(QApplication::activeModalWidget()) != nullptr; },
                testSupport::kEventWaitMs))
            return;
        auto* box = qobject_cast<InputBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        QTest::keyClick(box->EF_respuesta(), Qt::Key_Escape);
        QTest::qWait(50);
        runStartedMeanwhile = activeRun::running();
        boxStayed = QApplication::activeModalWidget() == box && box->isVisible();
        if (boxStayed) {
            QTest::keyClicks(box->EF_respuesta(), "-1");
            QTest::mouseClick(box->PushButton1(), Qt::LeftButton);
        }
    });
    ASSERT_TRUE(triggerMenu("OperationsGetTypeToken"));
    EXPECT_TRUE(boxStayed) << "Escape ended the input box";
    EXPECT_FALSE(runStartedMeanwhile);
    ASSERT_TRUE(waitForRunsToEnd());
    closeWindows<wnd_typetoken>();
}

// The program as a process of its own, searching the slow corpus; on the
// offscreen platform unless an X display is given.
class SearchingProgram : public e2e::ProgramProcess {
public:
    explicit SearchingProgram(const e2e::Corpus& corpus, const QString& xDisplay = {})
        : e2e::ProgramProcess(TAVELIN_E2E_PROGRAM, {QString::fromStdString(corpus.path()), kSlowPattern},
                              corpus.path() + "-tmp", xDisplay)
    {
    }

    // perl on the slow file, started by the program, once the run itself has
    // come to that file (files are searched ahead of the one the run
    // loads); nothing after the ceiling.
    std::optional<pid_t> slowPerl()
    {
        std::vector<pid_t> perl;
        QByteArray said;
        const bool found = QTest::qWaitFor(
            [&] {
                said += process().readAllStandardOutput();
                if (said.contains("file 2\n"))
                    perl = childrenWith(pid(), "m_slow.txt");
                return !perl.empty() || process().state() == QProcess::NotRunning;
            },
            testSupport::kEventWaitMs);
        if (!found || perl.empty())
            return std::nullopt;
        return perl.front();
    }

    // The program's private temporary folder: the one that holds its search
    // log (the instance lock may have a folder beside it).
    std::string privateFolder() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(tmp()))
            if (std::filesystem::exists(entry.path() / "db_searchlog"))
                return entry.path().string();
        return {};
    }
};

using e2e::WatchedProgram;

// A corpus that keeps a run busy for a while: many files, many matches.
void writeBusyCorpus(const e2e::Corpus& corpus, int files)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "the cat sat on the mat and the dog saw the cat\n";
    corpus.writeNumbered(files, 10000, text);
}

// A SELECT over a database file of the program.
RecordSet queryFile(const std::string& path, const std::string& sql)
{
    std::shared_ptr<Database> db = Database::open(path);
    if (!db)
        return {};
    std::optional<RecordSet> rows = dbModule::query(*db, sql);
    return rows ? *rows : RecordSet{};
}

// Whether the search log in a program's private folder comes to hold one
// search (its row is written just after the results window shows).
bool waitForOneLoggedSearch(const std::string& folder)
{
    return QTest::qWaitFor(
        [&] { return queryFile(folder + "/db_searchlog", "select count(*) from log").rows.at(0).at(0) == "1"; },
        testSupport::kEventWaitMs);
}

// The program as users start it quits when its last window closes. The
// main window closed during a run must not end it when the progress window
// goes: the run shows its results window and, for a search, logs itself.
TEST_F(RunLifetime, ClosingTheMainWindowDuringARunKeepsTheProgramUntilItsResultsShow)
{
    constexpr int kFiles = 300;
    const struct {
        const char* what;
        const char* window;
    } runs[] = {{"search", "wnd_results"},
                {"sample", "wnd_samples"},
                {"typetoken", "wnd_typetoken"},
                {"concord", "wnd_concord"}};
    e2e::Corpus corpus;
    writeBusyCorpus(corpus, kFiles);
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        WatchedProgram program({QString::fromStdString(corpus.path()), "cat", run.what},
                               corpus.path() + "-" + run.what + "-tmp");
        ASSERT_TRUE(program.process().waitForStarted(testSupport::kEventWaitMs));
        // The run has just begun: its progress window came up.
        ASSERT_TRUE(program.waitForLineStarting("shown wnd_processing_")) << program.said().toStdString()
                                                                           << program.errors();
        program.tell("close-main");
        ASSERT_TRUE(program.waitForLine("closed the main window during the run"))
            << "the run ended before the main window was closed: " << program.said().toStdString();
        const qsizetype closed = program.said().size();

        // (A results window may have been built and shown before the run.)
        EXPECT_TRUE(program.waitForLine(QByteArray("shown ") + run.window, testSupport::kEventWaitMs, closed))
            << "no " << run.window << " came up: " << program.said().toStdString();
        // Some time for a program that would end now to do so.
        QTest::qWait(500);
        ASSERT_EQ(program.process().state(), QProcess::Running)
            << "the program ended with status " << program.process().exitCode() << " after: "
            << program.said().toStdString();
        if (std::string(run.what) == "search") {
            const std::string folder = program.privateFolder();
            ASSERT_FALSE(folder.empty());
            EXPECT_EQ(queryFile(folder + "/db_", "select count(distinct textname) from table2").rows.at(0).at(0),
                      std::to_string(kFiles));
            // The row is written just after the window shows.
            RecordSet log;
            (void)QTest::qWaitFor(
                [&] {
                    log = queryFile(folder + "/db_searchlog", "select search, matches from log");
                    return !log.rows.empty();
                },
                testSupport::kEventWaitMs);
            ASSERT_EQ(log.rows.size(), 1u) << "the search was not logged";
            EXPECT_EQ(log.rows[0][0], "cat");
            EXPECT_EQ(log.rows[0][1], queryFile(folder + "/db_", "select count(*) from table1").rows.at(0).at(0));
        }
        ASSERT_TRUE(program.quitsCleanly());
    }
}

// Cancel pressed after the main window was closed ends the run as Cancel
// does: the results window shows the files done, and the search is logged.
TEST_F(RunLifetime, CancelAfterTheMainWindowWasClosedShowsTheFilesDone)
{
    e2e::Corpus corpus;
    writeSlowCorpus(corpus);
    WatchedProgram program({QString::fromStdString(corpus.path()), kSlowPattern}, corpus.path() + "-tmp");
    ASSERT_TRUE(program.process().waitForStarted(testSupport::kEventWaitMs));
    ASSERT_TRUE(program.waitForLine("file 2")) << program.said().toStdString() << program.errors();
    program.tell("close-main");
    ASSERT_TRUE(program.waitForLine("closed the main window during the run")) << program.said().toStdString();
    program.tell("cancel");
    EXPECT_TRUE(program.waitForLine("shown wnd_results")) << program.said().toStdString();
    QTest::qWait(500);
    ASSERT_EQ(program.process().state(), QProcess::Running) << program.said().toStdString();
    const std::string folder = program.privateFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(queryFile(folder + "/db_", "select count(*) from table2").rows.at(0).at(0), "2");
    EXPECT_TRUE(waitForOneLoggedSearch(folder)) << "the search was not logged";
    ASSERT_TRUE(program.quitsCleanly());
}

// A launcher that ignores SIGCHLD hands that on: the program takes it back,
// so that its perl can be waited for.
TEST_F(RunLifetime, StartedWithSigchldIgnoredASearchRuns)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", ">>author: Ann\nthe cat sat\n");
    corpus.write("b.txt", ">>author: Bob\na cat here\n");
    WatchedProgram program({QString::fromStdString(corpus.path()), "cat"}, corpus.path() + "-tmp",
                           [] { ::signal(SIGCHLD, SIG_IGN); });
    ASSERT_TRUE(program.process().waitForStarted(testSupport::kEventWaitMs));
    ASSERT_TRUE(program.waitForLine("shown wnd_results")) << program.said().toStdString() << program.errors();
    const std::string folder = program.privateFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(queryFile(folder + "/db_", "select textname from table1 order by textname").rows,
              (std::vector<std::vector<std::string>>{{"a.txt"}, {"b.txt"}}));
    EXPECT_TRUE(waitForOneLoggedSearch(folder)) << "the search was not logged";
    ASSERT_TRUE(program.quitsCleanly());
}

// A termination signal while the type/token box waits for its answer ends
// the program as Quit does: no run starts, the private folder goes, and the
// program ends by the signal.
TEST_F(RunLifetime, ATerminationSignalWhileTheTypeTokenBoxIsUpEndsTheProgramAsQuitDoes)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "one two two\n");
    WatchedProgram program({QString::fromStdString(corpus.path()), "x", "ask-typetoken"}, corpus.path() + "-tmp");
    ASSERT_TRUE(program.process().waitForStarted(testSupport::kEventWaitMs));
    ASSERT_TRUE(program.waitForLine("shown InputBox")) << program.said().toStdString() << program.errors();
    const std::string folder = program.privateFolder();
    ASSERT_FALSE(folder.empty());
    const qsizetype before = program.said().size();

    ::kill(program.pid(), SIGTERM);
    const bool ended = program.process().waitForFinished(testSupport::kEventWaitMs);
    ASSERT_TRUE(ended) << "the program went on with the box up";
    EXPECT_EQ(program.process().exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(program.process().exitCode(), SIGTERM);
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder << " was left behind";
    EXPECT_FALSE(program.said().mid(before).contains("shown")) << "on the way out: " << program.said().mid(before).toStdString();
}

// A saved database whose table1 is a view over an endless recursive query:
// the viewer's opening would select from it for ever on the window's
// thread. A termination signal stops the statement and ends the program.
TEST_F(RunLifetime, ATerminationSignalWhileTheViewerOpensAnEndlessViewEndsTheProgram)
{
    e2e::Corpus place;
    const std::string file = place.file("endless.db");
    {
        std::shared_ptr<Database> db = Database::open(file);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec("create table table2(textname text, words integer);"
                             "create view table1 as with recursive c(x) as (select 1 union all select x + 1 from c) "
                             "select max(x) as match, '' as pretext, '' as posttext, 'a.txt' as textname from c"));
    }
    WatchedProgram program({"--viewer", QString::fromStdString(file)}, place.path() + "-tmp");
    ASSERT_TRUE(program.process().waitForStarted(testSupport::kEventWaitMs));
    ASSERT_TRUE(program.waitForLine("shown wnd_results_from_file")) << program.said().toStdString() << program.errors();
    // The opening's statement is under way on the window's thread.
    QTest::qWait(500);
    ASSERT_EQ(program.process().state(), QProcess::Running);
    const std::string folder = program.privateFolder();
    ASSERT_FALSE(folder.empty());

    QElapsedTimer clock;
    clock.start();
    ::kill(program.pid(), SIGTERM);
    const bool ended = program.process().waitForFinished(testSupport::kEventWaitMs);
    std::printf("[ measured ] SIGTERM during an endless statement: program ended after %lld ms\n",
                static_cast<long long>(clock.elapsed()));
    ASSERT_TRUE(ended) << "the statement held the program";
    EXPECT_EQ(program.process().exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(program.process().exitCode(), SIGTERM);
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder << " was left behind";
}

// Quit while the header script is held (stopped, as a slow disk would hold
// it): the cancelled load's failure line brings up no window on the way
// out.
TEST_F(RunLifetime, QuitDuringAHeaderLoadBringsUpNoWindow)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", ">>author: Ann\nthe cat\n");
    // The header script is held at its start until the test has quit.
    testSupport::PerlGate gate("getheaders.pl");
    WatchedProgram program({QString::fromStdString(corpus.path()), "x", "load"}, corpus.path() + "-tmp");
    ASSERT_TRUE(program.process().waitForStarted(testSupport::kEventWaitMs));
    ASSERT_TRUE(program.waitForLine("loading")) << program.errors();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.scriptWaiting(); }, testSupport::kEventWaitMs))
        << "the header script never started";
    ASSERT_TRUE(program.waitForLine("shown wnd_header_progress"));
    const qsizetype before = program.said().size();

    program.tell("quit");
    ASSERT_TRUE(program.process().waitForFinished(testSupport::kEventWaitMs));
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
    EXPECT_FALSE(program.said().mid(before).contains("shown"))
        << "on the way out: " << program.said().mid(before).toStdString();
}

// Whether a process of the group is alive (no zombie).
bool groupRuns(pid_t group)
{
    for (const testSupport::ProcessEntry& process : testSupport::liveProcesses())
        if (process.group == group)
            return true;
    return false;
}

// The program started and its perl busy on the slow file.
void waitForTheSlowPerl(SearchingProgram& program, std::optional<pid_t>& perl)
{
    ASSERT_TRUE(program.process().waitForStarted(testSupport::kEventWaitMs));
    perl = program.slowPerl();
    ASSERT_TRUE(perl) << program.process().readAllStandardError().toStdString();
}

TEST_F(RunLifetime, QuitDuringASlowFileEndsTheProgramAtOnce)
{
    e2e::Corpus corpus;
    writeSlowCorpus(corpus);
    SearchingProgram program(corpus);
    std::optional<pid_t> perl;
    ASSERT_NO_FATAL_FAILURE(waitForTheSlowPerl(program, perl));

    QElapsedTimer clock;
    clock.start();
    program.process().write("quit\n");
    ASSERT_TRUE(program.process().waitForFinished(testSupport::kEventWaitMs));
    const qint64 quitMs = clock.elapsed();
    std::printf("[ measured ] Quit during a slow file: program ended after %lld ms\n", static_cast<long long>(quitMs));
    EXPECT_LT(quitMs, testSupport::kAtOnceMs);
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processRuns(*perl); }, testSupport::kEventWaitMs))
        << "perl outlived the program";
}

// A logout or shutdown (SIGHUP, SIGTERM) and Ctrl+C (SIGINT) during a search:
// the program ends as Quit ends it, its perl and private folder gone with
// it, and then ends by that signal, as whoever sent it expects.
TEST_F(RunLifetime, TerminationSignalsDuringASearchEndTheProgramAsQuitDoes)
{
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        e2e::Corpus corpus;
        writeSlowCorpus(corpus);
        SearchingProgram program(corpus);
        std::optional<pid_t> perl;
        ASSERT_NO_FATAL_FAILURE(waitForTheSlowPerl(program, perl));
        const std::string folder = program.privateFolder();
        ASSERT_FALSE(folder.empty()) << "no private folder with a search log";

        ::kill(program.pid(), sig);
        const bool ended = program.process().waitForFinished(testSupport::kEventWaitMs);
        const bool perlLeft = groupRuns(*perl);
        if (perlLeft)
            ::kill(-*perl, SIGKILL); // not left running after a failed test
        ASSERT_TRUE(ended) << "the program did not end";
        EXPECT_FALSE(perlLeft) << "perl outlived the program";
        EXPECT_FALSE(std::filesystem::exists(folder)) << folder << " was left behind";
        EXPECT_EQ(program.process().exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(program.process().exitCode(), sig);
    }
}

// Xvfb on a display it picks itself; it dies with the test program.
class XServer {
public:
    XServer()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::fcntl(fds[1], F_SETFD, 0);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            char c = 0;
            if (::poll(&p, 1, 30000) <= 0 || ::read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty())
            m_display = ":" + QString::fromStdString(number);
    }
    ~XServer() { kill(); }
    const QString& display() const { return m_display; }
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    QString m_display;
};

// The X server gone under a search: the program cannot go on, but it still
// stops its perl and removes its private folder on the way out.
TEST_F(RunLifetime, ALostXServerDuringASearchLeavesNoPrivateFolderOrPerl)
{
    XServer x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb (installed by scripts/install-deps.sh) did not start";
    e2e::Corpus corpus;
    writeSlowCorpus(corpus);
    SearchingProgram program(corpus, x.display());
    std::optional<pid_t> perl;
    ASSERT_NO_FATAL_FAILURE(waitForTheSlowPerl(program, perl));
    const std::string folder = program.privateFolder();
    ASSERT_FALSE(folder.empty()) << "no private folder with a search log";

    x.kill();
    const bool ended = program.process().waitForFinished(testSupport::kEventWaitMs);
    // Its perl may take a moment to go once the program has ended.
    const bool perlLeft = !QTest::qWaitFor([&] { return !groupRuns(*perl); }, testSupport::kEventWaitMs);
    if (perlLeft)
        ::kill(-*perl, SIGKILL);
    ASSERT_TRUE(ended) << "the program did not end";
    EXPECT_FALSE(perlLeft) << "perl outlived the program";
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder << " was left behind";
}

TEST_F(RunLifetime, Kill9OfTheProgramLeavesNoPerlBehind)
{
    e2e::Corpus corpus;
    writeSlowCorpus(corpus);
    SearchingProgram program(corpus);
    std::optional<pid_t> perl;
    ASSERT_NO_FATAL_FAILURE(waitForTheSlowPerl(program, perl));

    ::kill(program.pid(), SIGKILL);
    ASSERT_TRUE(program.process().waitForFinished(testSupport::kEventWaitMs));
    const bool ended = QTest::qWaitFor([&] { return !processRuns(*perl); }, testSupport::kEventWaitMs);
    if (!ended)
        ::kill(*perl, SIGKILL); // not left running after a failed test
    EXPECT_TRUE(ended) << "perl outlived the killed program";
}

} // namespace
