#include "core/childpool.h"

#include "core/elapsed.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <new>
#include <sched.h>
#include <sys/resource.h>
#include <system_error>

namespace {

// How often a run waiting for a file looks at its Cancel.
constexpr std::chrono::milliseconds kCancelTick{20};

// The waits before each new try of a file that ran short with nothing else
// of the pool alive, once the system has shown that it can run a
// child: the rest of the program (its other threads opening files for a
// moment, starting threads of their own) holds what was short only for a
// while. About five seconds in all, then the file fails for good.
constexpr std::array<std::chrono::milliseconds, 10> kShortageWaits{
    std::chrono::milliseconds{20},  std::chrono::milliseconds{40},   std::chrono::milliseconds{80},
    std::chrono::milliseconds{160}, std::chrono::milliseconds{320},  std::chrono::milliseconds{640},
    std::chrono::milliseconds{1000}, std::chrono::milliseconds{1000}, std::chrono::milliseconds{1000},
    std::chrono::milliseconds{1000}};

// Descriptors one child may hold at its start: its output pipes, both ends
// (and, under ThreadSanitizer, the pipe that reports its start), the
// process descriptor that reports its end, the header file read just
// before it, and the one its own copy of the table needs for /dev/null.
constexpr std::size_t kDescriptorsPerChild = 9;
// Kept for the run's own thread: the output file it reads, the database,
// its journal, the search log, and a few the program holds meanwhile.
constexpr std::size_t kDescriptorsForTheRun = 12;

// Kept besides for the windows (keepForTheWindows): what their own drawing
// needs must never be taken by the children.
std::atomic<std::size_t> g_descriptorsForTheWindows{0};

struct DescriptorCount {
    std::size_t allowed = static_cast<std::size_t>(-1); // unlimited
    std::size_t free = static_cast<std::size_t>(-1);
};

// Files whose children may start ahead of the one the run holds, finished
// or at work, for each child at work: their start-up then overlaps a slow
// loading.
constexpr std::size_t kAheadPerChild = 4;

std::size_t openDescriptors()
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return 0;
    std::size_t count = 0;
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            ++count;
    ::closedir(dir);
    // The listing's own descriptor is gone again.
    return count > 0 ? count - 1 : 0;
}

} // namespace

bool isResourceShortage(int errorNumber)
{
    return errorNumber == EMFILE || errorNumber == ENFILE || errorNumber == EAGAIN || errorNumber == ENOMEM;
}

std::size_t ChildPool::coreCount()
{
    // The cores this process may use, not those of the machine: a program
    // held to one core (taskset) gains nothing from more children.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return static_cast<std::size_t>(n);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

DescriptorCount countDescriptors()
{
    DescriptorCount count;
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return count;
    const std::size_t open = openDescriptors();
    count.allowed = static_cast<std::size_t>(limit.rlim_cur);
    count.free = count.allowed > open ? count.allowed - open : 0;
    return count;
}

std::size_t descriptorsKept()
{
    return kDescriptorsForTheRun + g_descriptorsForTheWindows.load();
}

std::size_t roomIn(const DescriptorCount& count)
{
    const std::size_t kept = descriptorsKept();
    if (count.free < kept + kDescriptorsPerChild)
        return 0;
    return (count.free - kept) / kDescriptorsPerChild;
}

} // namespace

void ChildPool::keepForTheWindows(std::size_t descriptors)
{
    g_descriptorsForTheWindows = descriptors;
}

std::size_t ChildPool::descriptorRoom()
{
    return roomIn(countDescriptors());
}

ChildPool::ChildPool(Options options, CommandMaker maker)
    : m_options(std::move(options)), m_maker(std::move(maker))
{
    m_options.first = std::min(m_options.first, m_options.files);
    const std::size_t wanted = m_options.limit == 0 ? coreCount() : m_options.limit;
    // Counted once here: the cores usable may change while the run goes on,
    // the output files do not.
    m_slots = kAheadPerChild * wanted + 1;
    if (m_options.outputFiles) {
        m_outputs = m_options.outputFiles(m_slots);
        if (m_outputs.size() != m_slots)
            throw std::logic_error("child pool: " + std::to_string(m_outputs.size()) + " output files for "
                                   + std::to_string(m_slots) + " slots");
    }
    m_entries.resize(m_options.files);
    m_cancelled.ran = true;
    m_cancelled.result.cancelled = true;
    m_next = m_options.first;
    m_end = m_options.files;
    m_taken = m_options.first;
    m_childStarted = m_options.childStartedBefore;
    // Not even one child beside what the run and the windows keep: a child
    // would take what they need (the windows' own drawing would wait for
    // ever), so the run stops before its first file, naming the shortage.
    const DescriptorCount descriptors = countDescriptors();
    const std::size_t room = roomIn(descriptors);
    if (room == 0)
        throw ResourceShortage("too few file descriptors: the program may open " + std::to_string(descriptors.free)
                                   + " more, and a run needs "
                                   + std::to_string(descriptorsKept() + kDescriptorsPerChild) + " (ulimit -n "
                                   + std::to_string(descriptors.allowed) + ")",
                               EMFILE);
    m_limit = std::max<std::size_t>(1, std::min(wanted, room));

    const std::size_t workers = std::min(m_limit, m_options.files - m_options.first);
    m_workers.reserve(workers);
    std::size_t waits = 0;
    while (m_workers.size() < workers) {
        try {
            {
                std::lock_guard lock(m_mutex);
                ++m_alive;
                m_starting = true;
            }
            m_workers.emplace_back([this] { work(); });
            {
                std::lock_guard lock(m_mutex);
                m_starting = false;
            }
            // A worker beyond the limit may end now.
            m_changed.notify_all();
        } catch (const std::system_error& e) {
            {
                std::lock_guard lock(m_mutex);
                --m_alive;
                m_starting = false;
            }
            // Fewer threads than hoped for only means fewer children at
            // once; none at all leaves nobody to run a file, which is
            // waited out only where a child has run before.
            if (!m_workers.empty()) {
                std::lock_guard lock(m_mutex);
                m_limit = m_workers.size();
                break;
            }
            std::unique_lock lock(m_mutex);
            if (!waitOutShortageLocked(waits, lock)) {
                lock.unlock();
                finish();
                throw ResourceShortage(std::string("cannot start a thread: ") + std::strerror(e.code().value()),
                                       e.code().value());
            }
        }
    }
}

ChildPool::~ChildPool()
{
    finish();
}

void ChildPool::finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_kill = true;
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers)
        if (worker.joinable())
            worker.join();
}

void ChildPool::raiseCancel()
{
    if (m_options.cancel && m_options.cancel->load() && !m_kill) {
        m_kill = true;
        m_changed.notify_all();
    }
}

// With the lock held: more worker threads than the limit allows, of those
// that have started for sure.
bool ChildPool::beyondLimit() const
{
    return m_alive - (m_starting ? 1 : 0) > m_limit;
}

bool ChildPool::mayClaim() const
{
    // The run takes every file in turn, and a file's slot is that of the
    // file slotCount() before it, which the run has taken by then: the
    // files ahead never share a slot with each other or with the one the
    // run holds.
    return m_next < m_end && m_next < m_taken + m_slots;
}

// With the lock held. Waits the next of the shortage waits, unless no child
// has run yet in this run and no thread of the pool was let go (then
// the shortage is the system's for good) or the waits are used up; false
// then. Cancel cuts the wait short.
bool ChildPool::waitOutShortageLocked(std::size_t& waits, std::unique_lock<std::mutex>& lock)
{
    if (!(m_childStarted || m_shedThreads) || waits >= kShortageWaits.size())
        return false;
    const auto until = std::chrono::steady_clock::now() + kShortageWaits[waits++];
    while (!m_kill && std::chrono::steady_clock::now() < until) {
        raiseCancel();
        m_changed.wait_until(lock, std::min(until, std::chrono::steady_clock::now() + kCancelTick));
    }
    return !m_kill;
}

bool ChildPool::waitOutShortage(std::size_t& waits)
{
    std::unique_lock lock(m_mutex);
    return waitOutShortageLocked(waits, lock);
}

void ChildPool::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] {
            return m_kill || beyondLimit() || (m_working < m_limit && (m_again > 0 || mayClaim()));
        });
        // A worker beyond the limit ends: threads count against the
        // processes a user may have, as children do.
        if (m_kill || beyondLimit())
            break;
        std::size_t position = m_next;
        if (m_again > 0) {
            // The file that went back to the queue is the lowest, and the
            // run may be waiting for it.
            position = m_taken;
            while (!m_entries[position].again)
                ++position;
            m_entries[position].again = false;
            --m_again;
        } else {
            ++m_next;
        }
        runFile(position, lock);
    }
    --m_alive;
    m_changed.notify_all();
}

// With the lock held on entry and on return; unlocked while the maker and
// the child work.
void ChildPool::runFile(std::size_t position, std::unique_lock<std::mutex>& lock)
{
    Entry& entry = m_entries[position];
    std::size_t waits = 0;
    for (;;) {
        // Only a file that lacked a resource with nothing else of the
        // pool alive has failed for good: nobody at work when it
        // begins, nobody begun since (even one that has ended again by the
        // time it fails), and no other worker thread.
        const bool nobodyAtWork = m_working == 0;
        const std::size_t begun = ++m_begun;
        ++m_working;
        entry.state = State::Working;
        lock.unlock();
        const bool shortage = prepareAndRun(position, entry);
        lock.lock();
        --m_working;
        if (entry.outcome.result.started)
            m_childStarted = true;
        if (shortage && !m_kill) {
            const bool alone = nobodyAtWork && m_begun == begun && m_alive == 1;
            if (!alone) {
                // The others hold what this one lacked: from now on one
                // fewer at once (the threads beyond that end), and this file
                // waits for its turn again.
                m_limit = std::max<std::size_t>(1, std::min(m_limit - 1, m_working));
                m_shedThreads = m_shedThreads || m_alive > m_limit;
                entry.state = State::Waiting;
                entry.again = true;
                ++m_again;
                m_changed.notify_all();
                return;
            }
            if (waitOutShortageLocked(waits, lock))
                continue;
        }
        entry.state = State::Done;
        m_changed.notify_all();
        return;
    }
}

// Everything a worker does for a file: whatever fails is the file's
// outcome, and nothing leaves the worker. True when the file lacked a
// resource that fewer children at once may leave it.
bool ChildPool::prepareAndRun(std::size_t position, Entry& entry) noexcept
{
    bool shortage = false;
    try {
        Outcome& outcome = entry.outcome;
        outcome = Outcome{};
        entry.failure = nullptr;
        if (!m_outputs.empty())
            outcome.outputPath = m_outputs[position % m_slots];
        const auto preparing = std::chrono::steady_clock::now();
        std::optional<std::vector<std::string>> argv = m_maker(position, outcome);
        outcome.preparingSeconds = secondsSince(preparing);
        if (argv) {
            outcome.ran = true;
            outcome.result = runProcess(*argv, m_options.timeout, &m_kill, kChildNiceness);
            shortage = !outcome.result.started && isResourceShortage(outcome.result.errorNumber);
        }
    } catch (const ResourceShortage&) {
        entry.failure = std::current_exception();
        shortage = true;
    } catch (const std::bad_alloc&) {
        entry.failure = std::current_exception();
        shortage = true;
    } catch (...) {
        entry.failure = std::current_exception();
    }
    return shortage;
}

const ChildPool::Outcome& ChildPool::take(std::size_t position)
{
    std::unique_lock lock(m_mutex);
    const std::size_t expected = m_holding ? m_taken + 1 : m_taken;
    if (position != expected || position >= m_options.files)
        throw std::logic_error("child pool: position " + std::to_string(position) + " taken out of order");
    if (m_holding) {
        // The file before is the run's no more: what it held goes.
        m_entries[m_taken].outcome = Outcome{};
        m_entries[m_taken].failure = nullptr;
    }
    m_taken = position;
    m_holding = true;
    m_changed.notify_all();

    Entry& entry = m_entries[position];
    for (;;) {
        raiseCancel();
        if (entry.state == State::Done)
            break;
        // After a kill no worker takes up a file any more, and the one that
        // holds this position is done soon: its child is killed.
        if (m_kill && entry.state != State::Working)
            break;
        m_changed.wait_for(lock, kCancelTick);
    }
    // Once Cancel is raised no file is taken any more, even one whose child
    // ended before: a run that started that child only now would have seen
    // it killed.
    if (m_kill)
        return m_cancelled;
    if (entry.failure)
        std::rethrow_exception(entry.failure);
    return entry.outcome;
}

void ChildPool::setEnd(std::size_t end)
{
    {
        std::lock_guard lock(m_mutex);
        m_end = std::min(end, m_options.files);
    }
    m_changed.notify_all();
}

bool ChildPool::easeOff()
{
    std::unique_lock lock(m_mutex);
    const std::size_t working = m_working;
    if (working == 0)
        return false;
    m_limit = std::max<std::size_t>(1, std::min(m_limit, working) - 1);
    m_changed.notify_all();
    for (;;) {
        raiseCancel();
        // After Cancel every child is killed, and their descriptors are
        // free once they are all gone.
        if (m_kill ? m_working == 0 : m_working < working)
            return true;
        m_changed.wait_for(lock, kCancelTick);
    }
}

std::size_t ChildPool::childrenAtOnce() const
{
    std::lock_guard lock(m_mutex);
    return m_limit;
}
