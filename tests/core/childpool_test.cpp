#include "core/childpool.h"
#include "common/processlimits.h"
#include "common/scratchfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <set>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;
using testSupport::readFile;
using testSupport::ScratchFolder;

namespace {

// While a test holds one, the test program's thread starts go through it:
// the start numbered refused (counted from 1) fails as it does for a user
// at the limit of processes, once beforeRefusal has returned, and each
// thread started meanwhile counts its end in ended.
struct ThreadStarts {
    ThreadStarts(int refusedStart, std::function<void()> whenRefusing);
    ~ThreadStarts();
    ThreadStarts(const ThreadStarts&) = delete;
    ThreadStarts& operator=(const ThreadStarts&) = delete;

    const int refused;
    const std::function<void()> beforeRefusal;
    std::atomic<int> starts{0};
    std::atomic<int> ended{0};
};

std::atomic<ThreadStarts*> g_threadStarts{nullptr};

ThreadStarts::ThreadStarts(int refusedStart, std::function<void()> whenRefusing)
    : refused(refusedStart), beforeRefusal(std::move(whenRefusing))
{
    g_threadStarts = this;
}

ThreadStarts::~ThreadStarts()
{
    g_threadStarts = nullptr;
}

struct WatchedThread {
    void* (*start)(void*);
    void* argument;
    ThreadStarts* starts;
};

void* runWatched(void* given)
{
    const WatchedThread watched = *static_cast<WatchedThread*>(given);
    delete static_cast<WatchedThread*>(given);
    void* const result = watched.start(watched.argument);
    ++watched.starts->ended;
    return result;
}

} // namespace

// Every thread start of the test program comes here; all but the refused
// one go on to the C library's (or a sanitizer's, which goes on to it).
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    ThreadStarts* const starts = g_threadStarts.load();
    if (!starts)
        return next(thread, attributes, start, argument);
    if (++starts->starts == starts->refused) {
        starts->beforeRefusal();
        return EAGAIN;
    }
    auto* const watched = new WatchedThread{start, argument, starts};
    const int error = next(thread, attributes, runWatched, watched);
    if (error != 0)
        delete watched;
    return error;
}

namespace {

// Waits for the condition with a generous ceiling; false when it never came.
template <class Condition>
bool waitFor(Condition condition, std::chrono::milliseconds ceiling = 20s)
{
    const auto until = std::chrono::steady_clock::now() + ceiling;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

bool processGone(pid_t pid)
{
    return ::kill(pid, 0) == -1 && errno == ESRCH;
}

class ChildPoolTest : public ::testing::Test {
protected:
    std::function<std::vector<std::string>(std::size_t)> slots()
    {
        return [dir = m_dir.path()](std::size_t count) {
            std::vector<std::string> paths;
            for (std::size_t slot = 0; slot < count; ++slot)
                paths.push_back((dir / ("out" + std::to_string(slot) + ".txt")).string());
            return paths;
        };
    }
    std::filesystem::path marker(const std::string& name) const { return m_dir.path() / name; }

    ScratchFolder m_dir{"childpool"};
};

// Each child writes "file <position>" to its output file, prints its
// position and marks its end; later files end sooner than earlier ones.
// The run takes each file, checks what it finds, and before giving it up
// waits for every child the pool may run meanwhile to end: a slot
// shared with a file ahead would show in the output file by then.
TEST_F(ChildPoolTest, EveryFileArrivesInListOrderWithItsOwnOutputFile)
{
    for (const std::size_t limit : {1u, 2u, 3u, 4u, 8u}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const std::size_t files = 12;
        std::mutex startedMutex;
        std::set<std::size_t> started;
        const std::string doneTag = "done-" + std::to_string(limit) + "-";
        ChildPool::Options options;
        options.files = files;
        options.limit = limit;
        options.outputFiles = slots();
        ChildPool ahead(options, [&](std::size_t position, ChildPool::Outcome& outcome) {
            const std::string& output = outcome.outputPath;
            {
                std::lock_guard lock(startedMutex);
                started.insert(position);
            }
            const std::string delay = std::to_string(0.004 * static_cast<double>(files - position));
            return std::vector<std::string>{"perl", "-e",
                                            "select undef, undef, undef, $ARGV[3];"
                                            "open my $f, '>', $ARGV[0] or die; print $f \"file $ARGV[1]\"; close $f;"
                                            "open my $d, '>', $ARGV[2] or die; close $d; print $ARGV[1]",
                                            output, std::to_string(position),
                                            marker(doneTag + std::to_string(position)).string(), delay};
        });
        for (std::size_t p = 0; p < files; ++p) {
            const ChildPool::Outcome& outcome = ahead.take(p);
            ASSERT_TRUE(outcome.ran);
            ASSERT_TRUE(outcome.result.succeeded()) << outcome.result.err;
            EXPECT_EQ(outcome.result.out, std::to_string(p));
            const std::size_t reach = std::min(files - 1, p + ahead.slotCount() - 1);
            ASSERT_TRUE(waitFor([&] {
                for (std::size_t q = p; q <= reach; ++q)
                    if (!std::filesystem::exists(marker(doneTag + std::to_string(q))))
                        return false;
                return true;
            }));
            EXPECT_EQ(readFile(outcome.outputPath), "file " + std::to_string(p));
            std::lock_guard lock(startedMutex);
            EXPECT_LE(*started.rbegin(), reach) << "started beyond the files the run may take next";
        }
    }
}

TEST_F(ChildPoolTest, MakerFailuresAndFilesWithoutAChildArriveAtTheirOwnPosition)
{
    ChildPool::Options options;
    options.files = 6;
    options.limit = 3;
    ChildPool ahead(options, [](std::size_t position, ChildPool::Outcome&) -> std::optional<std::vector<std::string>> {
        if (position == 2)
            throw std::runtime_error("cannot prepare 2");
        if (position == 4)
            return std::nullopt;
        if (position == 5)
            return std::vector<std::string>{"perl", "-e", "print STDERR 'five'; exit 3"};
        return std::vector<std::string>{"perl", "-e", "print $ARGV[0]", std::to_string(position)};
    });
    EXPECT_EQ(ahead.take(0).result.out, "0");
    EXPECT_EQ(ahead.take(1).result.out, "1");
    try {
        ahead.take(2);
        ADD_FAILURE() << "the maker's failure was not passed on";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot prepare 2");
    }
    EXPECT_EQ(ahead.take(3).result.out, "3");
    EXPECT_FALSE(ahead.take(4).ran);
    const ChildPool::Outcome& five = ahead.take(5);
    EXPECT_TRUE(five.ran);
    EXPECT_EQ(five.result.exitStatus, 3);
    EXPECT_EQ(five.result.err, "five");
    EXPECT_THROW(ahead.take(4), std::logic_error);
}

TEST_F(ChildPoolTest, NoMoreChildrenAtOnceThanTheLimitAndNoFileBeyondTheUsableOnes)
{
    const std::filesystem::path log = marker("log");
    const std::filesystem::path go = marker("go");
    const std::size_t limit = 3;
    std::atomic<std::size_t> highest{0};
    ChildPool::Options options;
    options.files = 9; // of a longer list: a run that can use only 9 files
    options.limit = limit;
    ChildPool ahead(options, [&](std::size_t position, ChildPool::Outcome&) {
        std::size_t seen = highest.load();
        while (position > seen && !highest.compare_exchange_weak(seen, position)) {
        }
        // Each child logs its start, waits for the go, logs its end.
        return std::vector<std::string>{"perl", "-e",
                                        "open my $l, '>>', $ARGV[0] or die; syswrite $l, \"+\\n\";"
                                        "select undef, undef, undef, 0.01 until -e $ARGV[1];"
                                        "syswrite $l, \"-\\n\"; close $l",
                                        log.string(), go.string()};
    });
    ASSERT_TRUE(waitFor([&] {
        const std::string text = readFile(log);
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '+')) >= limit;
    }));
    std::ofstream(go).put('x');
    for (std::size_t p = 0; p < 9; ++p)
        ASSERT_TRUE(ahead.take(p).result.succeeded());

    int running = 0;
    int most = 0;
    for (const char c : readFile(log)) {
        running += c == '+' ? 1 : c == '-' ? -1 : 0;
        most = std::max(most, running);
    }
    EXPECT_EQ(most, static_cast<int>(limit));
    EXPECT_EQ(highest.load(), 8u);
    EXPECT_THROW(ahead.take(9), std::logic_error);
}

// Cancel while a file is still being prepared (its header values read): the
// run gets the file back only once the worker is done with it, so nothing
// the worker writes is ever read or freed under its hands.
TEST_F(ChildPoolTest, CancelReturnsAFileOnlyOnceItsWorkerIsDoneWithIt)
{
    std::atomic<bool> cancel{true};
    std::atomic<bool> prepared{false};
    ChildPool::Options options;
    options.files = 2;
    options.limit = 2;
    options.cancel = &cancel;
    std::atomic<bool> started{false};
    cancel = false;
    ChildPool ahead(options, [&](std::size_t position, ChildPool::Outcome& outcome) {
        if (position == 0) {
            started = true;
            std::this_thread::sleep_for(300ms);
            outcome.values = {"read slowly"};
            prepared = true;
        }
        return std::vector<std::string>{"perl", "-e", "1"};
    });
    ASSERT_TRUE(waitFor([&] { return started.load(); }));
    cancel = true;
    const ChildPool::Outcome& first = ahead.take(0);
    EXPECT_TRUE(first.result.cancelled);
    EXPECT_TRUE(prepared) << "take returned while the worker still prepared the file";
}

// Too few descriptors for every child wanted: the pool starts fewer at
// once, from the start when it can tell, and after a child that could not
// be started for want of them; every file still arrives.
TEST_F(ChildPoolTest, TooFewDescriptorsMeanFewerChildrenAtOnceNotFailedFiles)
{
    for (const bool takenLater : {false, true}) {
        SCOPED_TRACE(takenLater ? "descriptors taken after the start" : "few descriptors from the start");
        const std::filesystem::path go = marker(takenLater ? "go-later" : "go-first");
        const std::filesystem::path goReady = marker(takenLater ? "ready-later" : "ready-first");
        std::ofstream(goReady).put('x');
        std::vector<int> held;
        const std::size_t files = 16;
        {
            const std::size_t allowed = testSupport::openDescriptors() + 40;
            const testSupport::FewDescriptors few(40);
            ChildPool::Options options;
            options.files = files;
            options.limit = 8;
            options.outputFiles = slots();
            const std::size_t atStart = std::min<std::size_t>(8, ChildPool::descriptorRoom());
            ASSERT_GT(atStart, 1u);
            std::atomic<bool> begin{!takenLater};
            // Each child holds its descriptors until the go.
            ChildPool ahead(options, [&](std::size_t position, ChildPool::Outcome& outcome) {
                while (!begin)
                    std::this_thread::sleep_for(1ms);
                return std::vector<std::string>{"perl", "-e",
                                                "select undef, undef, undef, 0.01 until -e $ARGV[2];"
                                                "open my $f, '>', $ARGV[0] or die; print $f $ARGV[1]; print $ARGV[1]",
                                                outcome.outputPath, std::to_string(position), go.string()};
            });
            if (takenLater) {
                // Something else takes all but eight of them before any child
                // starts: room to start one child at a time.
                while (testSupport::openDescriptors() + 8 < allowed) {
                    const int fd = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
                    if (fd < 0)
                        break;
                    held.push_back(fd);
                }
                begin = true;
                EXPECT_TRUE(waitFor([&] { return ahead.childrenAtOnce() < atStart; }));
                // Two children starting at once may hold all eight; two go
                // back for what this test reads meanwhile.
                for (int i = 0; i < 2 && !held.empty(); ++i) {
                    ::close(held.back());
                    held.pop_back();
                }
            } else {
                EXPECT_LT(atStart, 8u) << "more children than descriptors allow";
            }
            // A rename needs no descriptor: the go comes even while children
            // starting hold every one the process may open.
            std::filesystem::rename(goReady, go);
            for (std::size_t p = 0; p < files; ++p) {
                const ChildPool::Outcome& outcome = ahead.take(p);
                EXPECT_TRUE(outcome.result.succeeded()) << "file " << p << ": " << outcome.result.error;
                EXPECT_EQ(outcome.result.out, std::to_string(p));
                EXPECT_EQ(readFile(outcome.outputPath), std::to_string(p));
            }
        }
        for (const int fd : held)
            ::close(fd);
    }
}

// A file that ran short while another child came and went in the meantime
// did not lack the resource alone: the other may have held what it lacked.
// It waits for its turn again instead of failing, even though it started
// first and nobody is at work when it fails.
TEST_F(ChildPoolTest, AShortageWhileAnotherChildCameAndWentIsTriedAgain)
{
    std::atomic<bool> firstEntered{false};
    std::atomic<bool> secondFailed{false};
    std::atomic<int> firstTries{0};
    std::atomic<int> secondTries{0};
    ChildPool::Options options;
    options.files = 2;
    options.limit = 2;
    ChildPool ahead(options, [&](std::size_t position, ChildPool::Outcome&) -> std::optional<std::vector<std::string>> {
        if (position == 0 && firstTries++ == 0) {
            firstEntered = true;
            waitFor([&] { return secondFailed.load(); });
            throw ResourceShortage("cannot open: Too many open files", EMFILE);
        }
        if (position == 1 && secondTries++ == 0) {
            waitFor([&] { return firstEntered.load(); });
            secondFailed = true;
            throw ResourceShortage("cannot open: Too many open files", EMFILE);
        }
        return std::vector<std::string>{"perl", "-e", "print $ARGV[0]", std::to_string(position)};
    });
    for (std::size_t p = 0; p < 2; ++p) {
        std::string out;
        EXPECT_NO_THROW(out = ahead.take(p).result.out) << "file " << p << " failed for good";
        EXPECT_EQ(out, std::to_string(p));
    }
    EXPECT_EQ(firstTries, 2);
    EXPECT_EQ(ahead.childrenAtOnce(), 1u);
}

// The pool counts a worker thread it is starting as alive, so that a
// file that runs short meanwhile is not taken for one that lacked the
// resource alone. A worker that runs short then is not let go to keep
// within the lowered limit on the strength of that thread: should its start
// fail, nobody would be left to run the files, and the run would wait for
// ever.
TEST_F(ChildPoolTest, AWorkerThreadThatCannotStartLeavesOneThatRunsTheFiles)
{
    std::atomic<int> firstTries{0};
    std::atomic<bool> secondStarting{false};
    // The second thread's start fails once the first worker has dealt with
    // its shortage: it has ended, or it tries the file again.
    const ThreadStarts starts(2, [&] {
        secondStarting = true;
        waitFor([&] { return starts.ended > 0 || firstTries >= 2; });
    });
    ChildPool::Options options;
    options.files = 2;
    options.limit = 2;
    ChildPool ahead(options, [&](std::size_t position, ChildPool::Outcome&) -> std::optional<std::vector<std::string>> {
        if (position == 0 && firstTries++ == 0) {
            waitFor([&] { return secondStarting.load(); });
            throw ResourceShortage("cannot start perl: Resource temporarily unavailable", EAGAIN);
        }
        return std::vector<std::string>{"perl", "-e", "print $ARGV[0]", std::to_string(position)};
    });
    ASSERT_TRUE(waitFor([&] { return firstTries >= 2; })) << "no worker was left to try the file again";
    for (std::size_t p = 0; p < 2; ++p)
        EXPECT_EQ(ahead.take(p).result.out, std::to_string(p));
    EXPECT_EQ(ahead.childrenAtOnce(), 1u);
}

// Not even one child can start: the file says why, with the system's error
// number, and the run can name it.
TEST_F(ChildPoolTest, WhenNotEvenOneChildStartsTheFileSaysWhy)
{
    std::vector<int> held;
    ChildPool::Options options;
    options.files = 1;
    options.limit = 1;
    {
        const testSupport::FewDescriptors few(30);
        ChildPool ahead(options, [&](std::size_t, ChildPool::Outcome&) {
            // All but two taken: a child's first pipe, no more. (The
            // sanitizers need a pipe of their own when a thread ends.)
            for (int fd; held.size() < 200 && (fd = ::fcntl(0, F_DUPFD_CLOEXEC, 0)) >= 0;)
                held.push_back(fd);
            for (int i = 0; i < 2 && !held.empty(); ++i) {
                ::close(held.back());
                held.pop_back();
            }
            return std::vector<std::string>{"perl", "-e", "1"};
        });
        const ChildPool::Outcome& first = ahead.take(0);
        EXPECT_TRUE(first.ran);
        EXPECT_FALSE(first.result.started);
        EXPECT_EQ(first.result.errorNumber, EMFILE) << first.result.error;
    }
    for (const int fd : held)
        ::close(fd);
}

// A shortage with nothing else of the pool alive, once a child has run
// in this run: the rest of the program held what was short for a moment
// (its other threads open descriptors too). The file is tried again after
// a short wait instead of stopping the run; before any child has run the
// system may simply have too little, and the file fails at once.
TEST_F(ChildPoolTest, AShortageWithNothingElseAliveIsWaitedOutOnceAChildHasRun)
{
    struct Case {
        const char* what;
        std::size_t shortAt;   // the file that runs short
        int shortTries;        // of its tries, how many
        bool childStartedBefore;
        bool arrives;
    };
    const Case cases[] = {
        {"the second file, short for a moment", 1, 3, false, true},
        {"the first file, after a child of an earlier pool", 0, 2, true, true},
        {"the first file, no child yet", 0, 1, false, false},
        {"the second file, short for good", 1, 1000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> tries{0};
        ChildPool::Options options;
        options.files = 3;
        options.limit = 1;
        options.childStartedBefore = c.childStartedBefore;
        ChildPool ahead(options, [&](std::size_t position, ChildPool::Outcome&) -> std::optional<std::vector<std::string>> {
            if (position == c.shortAt && tries++ < c.shortTries)
                throw ResourceShortage("cannot open: Too many open files", EMFILE);
            return std::vector<std::string>{"perl", "-e", "print $ARGV[0]", std::to_string(position)};
        });
        for (std::size_t p = 0; p < c.shortAt; ++p)
            EXPECT_EQ(ahead.take(p).result.out, std::to_string(p));
        if (c.arrives) {
            std::string out;
            EXPECT_NO_THROW(out = ahead.take(c.shortAt).result.out) << "the file failed for good";
            EXPECT_EQ(out, std::to_string(c.shortAt));
            EXPECT_EQ(tries, c.shortTries + 1);
        } else {
            EXPECT_THROW(ahead.take(c.shortAt), ResourceShortage);
            // Waited out for a few seconds at most, not for ever.
            EXPECT_LT(tries, 20);
        }
    }
}

// Children that would run for half a minute: each writes its process id
// first, so the test can see that none is left.
class ChildPoolEnding : public ChildPoolTest {
protected:
    ChildPool::CommandMaker sleepers(std::size_t quickOnes = 0)
    {
        return [this, quickOnes](std::size_t position, ChildPool::Outcome&) {
            if (position < quickOnes)
                return std::vector<std::string>{"perl", "-e", "print 'quick'"};
            return std::vector<std::string>{"perl", "-e",
                                            "open my $f, '>', $ARGV[0] or die; print $f $$; close $f; sleep 30",
                                            marker("pid-" + std::to_string(position)).string()};
        };
    }

    std::vector<pid_t> pidsWritten(std::size_t from, std::size_t to)
    {
        std::vector<pid_t> pids;
        for (std::size_t p = from; p < to; ++p) {
            const std::string text = readFile(marker("pid-" + std::to_string(p)));
            if (!text.empty())
                pids.push_back(static_cast<pid_t>(std::stol(text)));
        }
        return pids;
    }

    bool allWritten(std::size_t from, std::size_t to)
    {
        return pidsWritten(from, to).size() == to - from;
    }
};

TEST_F(ChildPoolEnding, CancelKillsTheFileWaitedForAndEveryChildStartedAhead)
{
    std::atomic<bool> cancel{false};
    std::vector<pid_t> pids;
    auto start = std::chrono::steady_clock::now();
    {
        ChildPool::Options options;
        options.files = 10;
        options.limit = 4;
        options.cancel = &cancel;
        ChildPool ahead(options, sleepers());
        ASSERT_TRUE(waitFor([&] { return allWritten(0, 4); }));
        pids = pidsWritten(0, 4);
        std::thread canceller([&] {
            waitFor([] { return false; }, 100ms);
            cancel = true;
        });
        start = std::chrono::steady_clock::now();
        const ChildPool::Outcome& first = ahead.take(0);
        canceller.join();
        EXPECT_TRUE(first.result.cancelled);
        EXPECT_FALSE(first.result.succeeded());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    for (const pid_t pid : pids)
        EXPECT_TRUE(processGone(pid)) << "perl " << pid << " left running";
    EXPECT_FALSE(std::filesystem::exists(marker("pid-4"))) << "started a file after the Cancel";
}

// A one-at-a-time run would start the child only when it reaches the file,
// and Cancel would kill it: a child that ended ahead is not used either.
TEST_F(ChildPoolEnding, AfterCancelNoFileIsTakenEvenOneWhoseChildHadEnded)
{
    std::atomic<bool> cancel{false};
    ChildPool::Options options;
    options.files = 3;
    options.limit = 3;
    options.cancel = &cancel;
    ChildPool ahead(options, [this](std::size_t position, ChildPool::Outcome&) {
        return std::vector<std::string>{"perl", "-e", "open my $d, '>', $ARGV[0] or die; close $d; print 'ran'",
                                        marker("ended-" + std::to_string(position)).string()};
    });
    EXPECT_EQ(ahead.take(0).result.out, "ran");
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(marker("ended-1")); }));
    cancel = true;
    const ChildPool::Outcome& second = ahead.take(1);
    EXPECT_TRUE(second.result.cancelled);
    EXPECT_TRUE(second.result.out.empty());
    EXPECT_TRUE(ahead.take(2).result.cancelled);
}

// The run ran short itself while children were at work, and waits for one
// of them to end: Cancel ends that wait at once and kills them.
TEST_F(ChildPoolEnding, CancelIsHeardWhileTheRunEasesOff)
{
    std::atomic<bool> cancel{false};
    std::vector<pid_t> pids;
    ChildPool::Options options;
    options.files = 4;
    options.limit = 2;
    options.cancel = &cancel;
    ChildPool ahead(options, sleepers());
    ASSERT_TRUE(waitFor([&] { return allWritten(0, 2); }));
    pids = pidsWritten(0, 2);
    std::thread canceller([&] {
        waitFor([] { return false; }, 100ms);
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ahead.easeOff());
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "easing off waited for a child to end by itself";
    for (const pid_t pid : pids)
        EXPECT_TRUE(waitFor([&] { return processGone(pid); })) << "perl " << pid << " left running";
    EXPECT_TRUE(ahead.take(0).result.cancelled);
}

// Memory that runs out while a file is prepared (its header values read)
// with nothing else at work reaches the run as what it is.
TEST_F(ChildPoolTest, MemoryThatRunsOutAloneReachesTheRun)
{
    std::atomic<int> tries{0};
    ChildPool::Options options;
    options.files = 2;
    options.limit = 1;
    ChildPool ahead(options, [&](std::size_t position, ChildPool::Outcome&) -> std::optional<std::vector<std::string>> {
        tries += position == 0;
        throw std::bad_alloc();
    });
    EXPECT_THROW(ahead.take(0), std::bad_alloc);
    EXPECT_EQ(tries, 1);
}

TEST_F(ChildPoolEnding, LeavingEarlyDiscardsWhatRanAheadAndLeavesNoChild)
{
    std::vector<pid_t> pids;
    const auto start = std::chrono::steady_clock::now();
    {
        ChildPool::Options options;
        options.files = 20;
        options.limit = 3;
        ChildPool ahead(options, sleepers(2));
        EXPECT_EQ(ahead.take(0).result.out, "quick");
        EXPECT_EQ(ahead.take(1).result.out, "quick");
        ASSERT_TRUE(waitFor([&] { return allWritten(2, 5); }));
        pids = pidsWritten(2, 5);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    ASSERT_EQ(pids.size(), 3u);
    for (const pid_t pid : pids)
        EXPECT_TRUE(processGone(pid)) << "perl " << pid << " left running";
}

// The run's own thread loads the outputs in order and the whole run waits
// on it: on a busy machine the children ahead must not take its core.
TEST_F(ChildPoolTest, ChildrenRunBelowThePriorityOfTheRun)
{
    const int own = ::getpriority(PRIO_PROCESS, 0);
    ASSERT_LT(own + ChildPool::kChildNiceness, 20) << "the test needs room below its own priority";
    ChildPool::Options options;
    options.files = 3;
    options.limit = 0;
    options.outputFiles = slots();
    ChildPool ahead(options, [](std::size_t, ChildPool::Outcome&) {
        return std::vector<std::string>{"perl", "-e", "print getpriority(0, 0)"};
    });
    for (std::size_t p = 0; p < options.files; ++p) {
        const ChildPool::Outcome& outcome = ahead.take(p);
        ASSERT_TRUE(outcome.result.succeeded()) << outcome.result.err;
        EXPECT_EQ(outcome.result.out, std::to_string(own + ChildPool::kChildNiceness));
    }
}

TEST(ChildPoolCores, TheDefaultLimitIsTheCoresThisProcessMayUse)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(ChildPool::coreCount(), static_cast<std::size_t>(CPU_COUNT(&set)));
}

} // namespace
