// Runs under pressure keep their results: too few processes for the
// program's threads and perl, memory that runs out, and usable cores that
// change during a run.
#include "common/mixedcorpus.h"
#include "common/patience.h"
#include "common/processlimits.h"
#include "common/scratchfolder.h"
#include "fakesearchhost.h"
#include "mixedcorpussearch.h"
#include "selectrows.h"

#include "core/database.h"
#include "core/dbmodule.h"
#include "core/tempfolder.h"
#include "engine/searchrun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <new>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// While raised, every allocation through operator new of this size or more
// fails as it does when memory runs out.
std::atomic<std::size_t> g_refuseFrom{0};

void* allocate(std::size_t size)
{
    const std::size_t refuseFrom = g_refuseFrom.load();
    if (refuseFrom != 0 && size >= refuseFrom)
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

} // namespace

// Through malloc and free both ways, so the sanitizers see matching pairs.
void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// What a run left, for comparing two runs.
struct Results {
    Rows table1;
    Rows table2;
    std::vector<std::string> lines;
    std::vector<std::string> boxes;
    std::int64_t logged = -1;
};

class RunShortages : public MixedCorpusSearch {
protected:
    RunShortages() : MixedCorpusSearch("shortages") {}

    // A search for every word of the mixed corpus into the database db.
    Results search(const std::string& db, std::size_t filesAtOnce,
                   const std::function<void(FakeSearchHost&, int)>& onUpdate = {})
    {
        FakeSearchHost host;
        host.base.setMainState(state());
        if (onUpdate)
            host.onUpdate = [&](int position) { onUpdate(host, position); };
        SearchInputs inputs;
        inputs.searchPattern = "\\w+";
        inputs.f = db;
        inputs.filesAtOnce = filesAtOnce;
        SearchRun(inputs).run(host);
        Results r;
        r.table1 = selectRows(db, "select * from table1 order by _rowid");
        r.table2 = selectRows(db, "select rowid, * from table2 order by rowid");
        r.lines = host.base.lines();
        r.boxes = host.base.messageBoxes();
        r.logged = host.logRows.empty() ? -1 : host.logRows[0].matches;
        return r;
    }
};

// The pool restarts when a setting is committed mid-run, and counts
// the cores it may use anew: grown since the run began, they must not take
// it past the output files it has.
TEST_F(RunShortages, CoresThatGrowDuringARunWithACommitKeepItsRowsWhole)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    struct Restore {
        cpu_set_t& all;
        ~Restore() { sched_setaffinity(0, sizeof all, &all); }
    } restore{all};

    std::map<std::size_t, Results> results;
    for (const std::size_t atOnce : {1u, 0u}) {
        SCOPED_TRACE("files at once " + std::to_string(atOnce));
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        // At file 1 the run may use every core, and a commit changes the
        // context length from there on.
        results[atOnce] = search((m_scratch / ("db-" + std::to_string(atOnce))).string(), atOnce,
                                 [&](FakeSearchHost& host, int position) {
                                     if (position != 1)
                                         return;
                                     sched_setaffinity(0, sizeof all, &all);
                                     host.base.editPrefs([](class_wnd_main_prefs& p) { p.str_ef_contextlength = "6"; });
                                 });
    }
    const Results& one_ = results[1];
    const Results& cores = results[0];
    EXPECT_GT(one_.table1.size(), 1000u);
    EXPECT_TRUE(one_.boxes.empty());
    EXPECT_TRUE(cores.table1 == one_.table1);
    EXPECT_EQ(cores.table2, one_.table2);
    EXPECT_EQ(cores.lines, one_.lines);
    EXPECT_EQ(cores.boxes, one_.boxes);
    EXPECT_EQ(cores.logged, one_.logged);
}

// Memory that runs out while a file's header values are read ahead (the
// conversion and lower-casing of a long line) stops the run with the
// reason, not with the box of an unknown failure.
TEST_F(RunShortages, MemoryThatRunsOutWhileHeaderValuesAreReadStopsTheRunNamingIt)
{
    // One line of 24 MB, sorted first: its lookup needs a block that size.
    {
        std::ofstream big(m_corpus / "a big.txt", std::ios::binary);
        const std::string chunk(1 << 20, 'x');
        for (int i = 0; i < 24; ++i)
            big << chunk;
    }
    FakeSearchHost host;
    host.base.setMainState(state());
    SearchInputs inputs;
    inputs.searchPattern = "man";
    inputs.f = (m_scratch / "db-memory").string();
    inputs.filesAtOnce = 1;
    g_refuseFrom = 16u << 20;
    SearchRun(inputs).run(host);
    g_refuseFrom = 0;
    // It stopped before its first file: nothing of the corpus was searched,
    // and a log row of 0 matches would say that nothing in it matched.
    const std::string stop = "The search stopped: out of memory. No file was searched.";
    EXPECT_EQ(host.base.messageBoxes(), std::vector<std::string>{stop});
    EXPECT_EQ(host.base.lines(), std::vector<std::string>{stop});
    EXPECT_TRUE(host.logRows.empty());
}

// Under a limit of processes the program's own threads count against it as
// perl does, and the root user is not held to it: as an ordinary user with
// room for perl beside only a few of the pool's threads, the search
// gets by with fewer at once and loads every row.
TEST_F(RunShortages, TooFewProcessesMeanFewerAtOnceAndEveryRowLoads)
{
    // A user of this test program's own, not "nobody": other tests run as
    // nobody at the same time, and so may a copy of this test from another
    // build on the same machine; their processes would count against this
    // limit.
    const uid_t runUser = 61734 + static_cast<uid_t>(getpid() % 4096);
    if (geteuid() == 0) {
        // The user the run becomes must reach the corpus, the database and
        // the temporary folder.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_scratch.path()))
            ASSERT_EQ(::lchown(entry.path().c_str(), runUser, runUser), 0) << entry.path();
        ASSERT_EQ(::chown(m_scratch.path().c_str(), runUser, runUser), 0);
        ASSERT_EQ(::chown(tempFolder::path().c_str(), runUser, runUser), 0);
        // The folders this test program made for itself above them may be
        // passed through.
        for (const std::filesystem::path& made : {m_scratch.path(), std::filesystem::path(tempFolder::path())})
            for (std::filesystem::path dir = made.parent_path(); dir.string().rfind("/tmp/", 0) == 0;
                 dir = dir.parent_path())
                std::filesystem::permissions(dir, std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    }
    const Results unlimited = search((m_scratch / "db-unlimited").string(), 1);
    ASSERT_GT(unlimited.table1.size(), 1000u);

    const std::string limitedDb = (m_scratch / "db-limited").string();
    const std::string report = (m_scratch / "limited-report").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(runUser, runUser, runUser) != 0
                               || setresuid(runUser, runUser, runUser) != 0))
            _exit(3);
        // Room for this thread, the file-list script's three processes,
        // and one more: a worker and its perl at most.
        const rlim_t tasks = static_cast<rlim_t>(testSupport::tasksOf(getuid())) + 4;
        const rlimit limit{tasks, tasks};
        if (setrlimit(RLIMIT_NPROC, &limit) != 0)
            _exit(4);
        const Results limited = search(limitedDb, 8);
        std::ofstream out(report, std::ios::binary);
        for (const std::string& box : limited.boxes)
            out << "box: " << box << "\n";
        out << "logged: " << limited.logged << "\n";
        out.close();
        _exit(0);
    }
    // A search that never ends fails here, naming it, rather than at the
    // time limit of the whole test program.
    int status = 0;
    pid_t ended = 0;
    const auto until = std::chrono::steady_clock::now() + testSupport::kEventWait;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    ASSERT_EQ(ended, child) << "the search under the limit of processes did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(report, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, "logged: " + std::to_string(unlimited.logged) + "\n");
    EXPECT_TRUE(selectRows(limitedDb, "select * from table1 order by _rowid") == unlimited.table1);
    EXPECT_EQ(selectRows(limitedDb, "select rowid, * from table2 order by rowid"), unlimited.table2);
}

} // namespace
