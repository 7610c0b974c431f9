#include "core/lookahead.h"

#include "core/elapsed.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <system_error>

namespace {

// How often a run waiting for a file looks at its Cancel.
constexpr std::chrono::milliseconds kCancelTick{20};

// Descriptors one child may hold at its start: its output pipes, both ends
// (and, under ThreadSanitizer, the pipe that reports its start), the
// process descriptor that reports its end, the header file read just
// before it, and the one its own copy of the table needs for /dev/null.
constexpr std::size_t kDescriptorsPerChild = 9;
// Kept for the run's own thread: the output file it reads, the database,
// its journal, the search log, and a few the program holds meanwhile.
constexpr std::size_t kDescriptorsForTheRun = 12;

LookAhead::Options normalized(LookAhead::Options options)
{
    if (options.limit == 0)
        options.limit = LookAhead::coreCount();
    options.ahead = options.ahead == 0 ? 4 * options.limit : std::max(options.ahead, options.limit);
    options.first = std::min(options.first, options.files);
    return options;
}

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

std::size_t LookAhead::coreCount()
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

std::size_t LookAhead::descriptorRoom()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return static_cast<std::size_t>(-1);
    const std::size_t open = openDescriptors();
    const std::size_t allowed = static_cast<std::size_t>(limit.rlim_cur);
    const std::size_t free = allowed > open ? allowed - open : 0;
    if (free <= kDescriptorsForTheRun + kDescriptorsPerChild)
        return 1;
    return (free - kDescriptorsForTheRun) / kDescriptorsPerChild;
}

std::size_t LookAhead::slotCount(const Options& options)
{
    return normalized(options).ahead + 1;
}

LookAhead::LookAhead(Options options, CommandMaker maker)
    : m_options(normalized(std::move(options))), m_maker(std::move(maker)), m_entries(m_options.files)
{
    m_cancelled.ran = true;
    m_cancelled.result.cancelled = true;
    m_next = m_options.first;
    m_end = m_options.files;
    m_taken = m_options.first;
    m_limit = std::max<std::size_t>(1, std::min(m_options.limit, descriptorRoom()));
    const std::size_t workers = std::min(m_limit, m_options.files - m_options.first);
    m_workers.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) {
        try {
            m_workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // Fewer threads than hoped for only means fewer children at
            // once; none at all leaves nobody to run a file.
            if (m_workers.empty()) {
                finish();
                throw;
            }
            std::lock_guard lock(m_mutex);
            m_limit = m_workers.size();
            break;
        }
    }
}

LookAhead::~LookAhead()
{
    finish();
}

void LookAhead::finish()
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

bool LookAhead::mayClaim() const
{
    const std::size_t n = m_next;
    if (n >= m_end || n > m_taken + m_options.ahead)
        return false;
    // A slot serves its next file only once the child of the file before
    // it there has ended; positions a run gave up without waiting for them
    // may still be at work.
    const std::size_t slots = m_options.ahead + 1;
    return n < m_options.first + slots || m_entries[n - slots].state == State::Done;
}

void LookAhead::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_kill || m_next >= m_options.files || mayClaim(); });
        if (m_kill || m_next >= m_options.files)
            return;
        const std::size_t position = m_next++;
        m_queue.insert(position);
        prepareAndRun(position, m_entries[position], lock);
        m_changed.notify_all();
    }
}

// With the lock held on entry and on return; unlocked while the maker and
// the child work.
void LookAhead::prepareAndRun(std::size_t position, Entry& entry, std::unique_lock<std::mutex>& lock)
{
    for (;;) {
        m_changed.wait(lock, [&] {
            return m_kill || (m_working < m_limit && *m_queue.begin() == position);
        });
        m_queue.erase(position);
        if (m_kill) {
            // Cancel came first: nothing more is started.
            entry.outcome = m_cancelled;
            entry.state = State::Done;
            return;
        }
        // Only a file that lacked a resource while no other child was at
        // work from its start to its failure has failed for good: nobody
        // at work when it begins, and nobody begun since, even one that
        // has ended again by the time it fails.
        const bool nobodyAtWork = m_working == 0;
        const std::size_t begun = ++m_begun;
        ++m_working;
        entry.state = State::Working;
        lock.unlock();

        Outcome& outcome = entry.outcome;
        outcome = Outcome{};
        entry.failure = nullptr;
        outcome.outputPath =
            m_options.outputPath ? m_options.outputPath(position % (m_options.ahead + 1)) : std::string();
        bool shortage = false;
        const auto preparing = std::chrono::steady_clock::now();
        try {
            std::optional<std::vector<std::string>> argv = m_maker(position, outcome);
            outcome.preparingSeconds = secondsSince(preparing);
            if (argv) {
                outcome.ran = true;
                outcome.result = runProcess(*argv, m_options.timeout, &m_kill, m_options.niceness);
                shortage = !outcome.result.started && isResourceShortage(outcome.result.errorNumber);
            }
        } catch (const ResourceShortage&) {
            entry.failure = std::current_exception();
            shortage = true;
        } catch (...) {
            entry.failure = std::current_exception();
        }

        lock.lock();
        --m_working;
        const bool alone = nobodyAtWork && m_begun == begun;
        if (shortage && !alone && !m_kill) {
            // The others hold what this one lacked: from now on one fewer
            // at once, and this file waits for its turn again.
            m_limit = std::max<std::size_t>(1, std::min(m_limit - 1, m_working));
            entry.state = State::Waiting;
            m_queue.insert(position);
            m_changed.notify_all();
            continue;
        }
        if (entry.givenUp)
            outcome = Outcome{};
        entry.state = State::Done;
        return;
    }
}

const LookAhead::Outcome& LookAhead::take(std::size_t position)
{
    std::unique_lock lock(m_mutex);
    if (position >= m_options.files || position < m_taken)
        throw std::logic_error("look-ahead: position " + std::to_string(position) + " taken out of order");
    for (std::size_t p = m_taken; p < position; ++p) {
        Entry& given = m_entries[p];
        given.givenUp = true;
        // One nobody started is never started now: its slot is free.
        if (p >= m_next)
            given.state = State::Done;
        if (given.state == State::Done)
            given.outcome = Outcome{};
    }
    m_next = std::max(m_next, position);
    m_taken = position;
    m_changed.notify_all();

    Entry& entry = m_entries[position];
    for (;;) {
        if (m_options.cancel && m_options.cancel->load() && !m_kill) {
            m_kill = true;
            m_changed.notify_all();
        }
        if (entry.state == State::Done)
            break;
        // After a kill no worker claims a position any more, and the one
        // that holds this position is done soon: its child is killed.
        if (m_kill && position >= m_next)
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

void LookAhead::setEnd(std::size_t end)
{
    {
        std::lock_guard lock(m_mutex);
        m_end = std::min(end, m_options.files);
    }
    m_changed.notify_all();
}

bool LookAhead::easeOff()
{
    std::unique_lock lock(m_mutex);
    const std::size_t working = m_working;
    if (working == 0)
        return false;
    m_limit = std::max<std::size_t>(1, std::min(m_limit, working) - 1);
    m_changed.wait(lock, [&] { return m_kill || m_working < working; });
    return true;
}

std::size_t LookAhead::childrenAtOnce() const
{
    std::lock_guard lock(m_mutex);
    return m_limit;
}
