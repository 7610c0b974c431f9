// Runs at the edge of the machine's limits, through the program as a user
// meets them: a run the system gives no thread, and Cancel while a run
// waits for descriptors.

#include "common/patience.h"
#include "common/processlimits.h"
#include "e2e/harness.h"
#include "e2e/watchedprogram.h"

#include "engine/ui/wnd_processing_progress.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// While raised, the run's opens of its output files fail from this one on
// (counted from 1) as they do when the process has no descriptor left.
std::atomic<int> g_refuseOutputsFrom{0};
std::atomic<int> g_outputOpens{0};
std::atomic<int> g_outputsRefused{0};

} // namespace

// Every fopen of the test program comes here; all but the refused ones go
// on to the C library's.
extern "C" FILE* fopen(const char* path, const char* mode)
{
    using Open = FILE* (*)(const char*, const char*);
    static const Open next = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "fopen"));
    const int from = g_refuseOutputsFrom.load();
    if (from > 0 && path && std::strstr(path, "/search_output") && ++g_outputOpens >= from) {
        ++g_outputsRefused;
        errno = EMFILE;
        return nullptr;
    }
    return next(path, mode);
}

namespace {

// Idle processes of a user, made by the test: they fill the user's share of
// processes (threads count against it too) until the guard goes.
class UserProcesses {
public:
    explicit UserProcesses(uid_t uid) : m_uid(uid)
    {
        EXPECT_EQ(::pipe2(m_release, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(m_ready, O_CLOEXEC), 0);
    }
    ~UserProcesses()
    {
        ::close(m_release[1]);
        for (const pid_t pid : m_pids)
            ::waitpid(pid, nullptr, 0);
        ::close(m_release[0]);
        ::close(m_ready[0]);
        ::close(m_ready[1]);
    }
    UserProcesses(const UserProcesses&) = delete;
    UserProcesses& operator=(const UserProcesses&) = delete;

    // Until the user has count tasks in all.
    bool fillTo(std::size_t count)
    {
        while (testSupport::tasksOf(m_uid) < count) {
            const pid_t pid = ::fork();
            if (pid < 0)
                return false;
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                // The release comes when the test closes its end.
                ::close(m_release[1]);
                if (::setgroups(0, nullptr) != 0 || ::setresgid(m_uid, m_uid, m_uid) != 0
                    || ::setresuid(m_uid, m_uid, m_uid) != 0)
                    ::_exit(1);
                char c = 1;
                if (::write(m_ready[1], &c, 1) != 1)
                    ::_exit(1);
                while (::read(m_release[0], &c, 1) < 0 && errno == EINTR) {
                }
                ::_exit(0);
            }
            m_pids.push_back(pid);
            char c = 0;
            if (::read(m_ready[0], &c, 1) != 1)
                return false;
        }
        return true;
    }

private:
    uid_t m_uid;
    int m_release[2] = {-1, -1};
    int m_ready[2] = {-1, -1};
    std::vector<pid_t> m_pids;
};

using Program = e2e::WatchedProgram;

// A user of the test's own, not "nobody": other tests run as nobody at the
// same time, and their processes would count against its limit.
constexpr uid_t kRunUser = 61735;
// The tasks the user may have: room enough for the program to come up.
constexpr rlim_t kUserTasks = 64;

class RunLimits : public e2e::Harness {};

// The system gives a run no thread (a user at the limit of processes): the
// run's slot is free again at once, the message window says why each time,
// and Quit and a termination signal still end the program.
TEST_F(RunLimits, ARunWhoseThreadCannotStartSaysWhyAndQuitStillEndsTheProgram)
{
    ASSERT_EQ(geteuid(), 0u) << "the test becomes a user of its own, which takes root";
    e2e::Corpus corpus("thread limit corpus");
    corpus.write("a.txt", ">>author: Ann\nthe cat sat\n");
    // The program, as its own user, passes through the test program's folder.
    std::filesystem::permissions(e2e::programTempDir(), std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    // A checkout in a folder that only its owner may enter (root's home, a
    // home that adduser made) keeps the program built there from every
    // other user: that user starts a copy in a folder of its reach, and
    // works there. The program carries all of its own code.
    namespace fs = std::filesystem;
    const fs::path place = fs::path(e2e::programTempDir()) / "program";
    const fs::path copy = place / fs::path(TAVELIN_E2E_PROGRAM).filename();
    fs::create_directories(place);
    ASSERT_TRUE(fs::copy_file(TAVELIN_E2E_PROGRAM, copy, fs::copy_options::overwrite_existing));
    const fs::perms everyoneEnters = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
        | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(place, everyoneEnters);
    fs::permissions(copy, everyoneEnters);
    const std::string expected = "message: The folder load could not start: the system gave it no thread ("
        + std::string(std::strerror(EAGAIN)) + ").";

    for (const char* ending : {"quit", "SIGTERM"}) {
        SCOPED_TRACE(ending);
        const std::string tmp = corpus.path() + "-" + ending + "-tmp";
        Program program(
            {QString::fromStdString(corpus.path()), "cat", "wait"}, tmp,
            [tmp, workplace = place.string()] {
                const rlimit tasks{kUserTasks, kUserTasks};
                if (::chown(tmp.c_str(), kRunUser, kRunUser) != 0 || ::setrlimit(RLIMIT_NPROC, &tasks) != 0
                    || ::setgroups(0, nullptr) != 0 || ::setresgid(kRunUser, kRunUser, kRunUser) != 0
                    || ::setresuid(kRunUser, kRunUser, kRunUser) != 0 || ::chdir(workplace.c_str()) != 0)
                    ::_exit(3);
            },
            QString::fromStdString(copy.string()));
        ASSERT_TRUE(program.process().waitForStarted(testSupport::kEventWaitMs));
        ASSERT_TRUE(program.waitForLine("ready")) << program.said().toStdString()
                                                  << program.process().readAllStandardError().toStdString();
        const std::string folder = program.privateFolder();
        ASSERT_FALSE(folder.empty());

        UserProcesses others(kRunUser);
        ASSERT_TRUE(others.fillTo(kUserTasks));
        // Twice: the first failure must not leave the slot taken, so the
        // second names the same reason instead of refusing the run.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const qsizetype before = program.said().size();
            program.tell("load");
            EXPECT_TRUE(program.waitForLine(QByteArray::fromStdString(expected), testSupport::kEventWaitMs, before))
                << "attempt " << attempt << ": " << program.said().mid(before).toStdString()
                << program.process().readAllStandardError().toStdString();
        }
        EXPECT_FALSE(program.said().contains("A run is still active")) << program.said().toStdString();

        if (std::string(ending) == "quit") {
            program.tell("quit");
            ASSERT_TRUE(program.process().waitForFinished(testSupport::kEventWaitMs)) << "Quit did not end the program";
            EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program.process().exitCode(), 0);
        } else {
            ::kill(program.pid(), SIGTERM);
            ASSERT_TRUE(program.process().waitForFinished(testSupport::kEventWaitMs))
                << "SIGTERM did not end the program";
            EXPECT_EQ(program.process().exitStatus(), QProcess::CrashExit);
            EXPECT_EQ(program.process().exitCode(), SIGTERM);
        }
        EXPECT_FALSE(std::filesystem::exists(folder)) << folder << " was left behind";
    }
}


// Cancel pressed while the run waits for a descriptor to read a file's
// output ends the search as Cancel does: the files done are shown and
// logged, and nothing says the search stopped.
TEST_F(RunLimits, CancelDuringAShortageWaitShowsTheFilesDone)
{
    e2e::Corpus corpus;
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "the cat sat on the mat\n";
    corpus.writeNumbered(6, 10, text);
    ASSERT_TRUE(chooseFolder(corpus.path()));
    clearMessages();
    closeMessageBoxes();

    // The first two files load; the third one's output cannot be opened
    // for as long as the test says.
    g_outputOpens = 0;
    g_outputsRefused = 0;
    g_refuseOutputsFrom = 3;
    struct Disarm {
        ~Disarm() { g_refuseOutputsFrom = 0; }
    } disarm;
    const QSet<wnd_results*> before = uiTest::allWindows<wnd_results>();
    typeSearch("cat");
    pressSearch();
    ASSERT_TRUE(QTest::qWaitFor([] { return g_outputsRefused > 0; }, testSupport::kEventWaitMs))
        << "the run never met the shortage";
    wnd_processing_progress* progress = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<wnd_processing_progress*> shown = visibleWindows<wnd_processing_progress>();
            progress = shown.isEmpty() ? nullptr : shown.front();
            return progress != nullptr;
        },
        testSupport::kEventWaitMs));
    QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForRunsToEnd(30000));
    g_refuseOutputsFrom = 0;

    wnd_results* results = uiTest::newVisibleWindow(before);
    ASSERT_NE(results, nullptr) << "no results window: " << messageLines().join('|').toStdString();
    EXPECT_EQ(results->lb_1->rowCount(), 40);
    EXPECT_EQ(queryResults("select count(*) from table2").rows.at(0).at(0), "2");
    EXPECT_TRUE(messageBoxTexts.isEmpty()) << messageBoxTexts.join('|').toStdString();
    EXPECT_TRUE(messageLines().isEmpty()) << messageLines().join('|').toStdString();
    ASSERT_TRUE(myModule::db_searchlog().db);
    const auto logged = dbModule::query(*myModule::db_searchlog().db,
                                        "select matches from log where directory like '%" + corpus.path() + "/'");
    ASSERT_TRUE(logged);
    EXPECT_EQ(logged->rows, (std::vector<std::vector<std::string>>{{"40"}}));
}

} // namespace
