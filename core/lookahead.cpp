#include "core/lookahead.h"

#include <algorithm>
#include <sched.h>
#include <stdexcept>

namespace {

// How often a run waiting for a file looks at its Cancel.
constexpr std::chrono::milliseconds kCancelTick{20};

} // namespace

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

namespace {

LookAhead::Options normalized(LookAhead::Options options)
{
    if (options.limit == 0)
        options.limit = LookAhead::coreCount();
    options.ahead = options.ahead == 0 ? 4 * options.limit : std::max(options.ahead, options.limit);
    return options;
}

} // namespace

std::size_t LookAhead::slotCount(const Options& options)
{
    return normalized(options).ahead + 1;
}

LookAhead::LookAhead(Options options, CommandMaker maker)
    : m_options(normalized(std::move(options))), m_maker(std::move(maker)), m_entries(m_options.files)
{
    m_cancelled.ran = true;
    m_cancelled.result.cancelled = true;
    const std::size_t workers = std::min(m_options.limit, m_options.files);
    m_workers.reserve(workers);
    try {
        for (std::size_t i = 0; i < workers; ++i)
            m_workers.emplace_back([this] { work(); });
    } catch (...) {
        finish();
        throw;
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
        m_stopping = true;
        m_kill = true;
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers)
        if (worker.joinable())
            worker.join();
}

void LookAhead::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A position may start while it lies within ahead files after the
        // one the run holds, so that no more than ahead + 1 output files
        // are in use and a slot is never shared.
        m_changed.wait(lock, [this] {
            return m_stopping || m_next >= m_options.files || m_next <= m_taken + m_options.ahead;
        });
        if (m_stopping || m_next >= m_options.files)
            return;
        const std::size_t position = m_next++;
        lock.unlock();

        Entry entry;
        entry.outcome.outputPath =
            m_options.outputPath ? m_options.outputPath(position % (m_options.ahead + 1)) : std::string();
        if (m_kill || (m_options.cancel && m_options.cancel->load())) {
            // Cancel came first: nothing more is started.
            entry.outcome.ran = true;
            entry.outcome.result.cancelled = true;
        } else {
            try {
                if (std::optional<std::vector<std::string>> argv = m_maker(position, entry.outcome.outputPath)) {
                    entry.outcome.ran = true;
                    entry.outcome.result = runProcess(*argv, m_options.timeout, &m_kill, m_options.niceness);
                }
            } catch (...) {
                entry.failure = std::current_exception();
            }
        }
        entry.done = true;

        lock.lock();
        m_entries[position] = std::move(entry);
        m_changed.notify_all();
    }
}

const LookAhead::Outcome& LookAhead::take(std::size_t position)
{
    std::unique_lock lock(m_mutex);
    if (position >= m_options.files || position < m_taken)
        throw std::logic_error("look-ahead: position " + std::to_string(position) + " taken out of order");
    for (std::size_t p = m_taken; p < position; ++p)
        m_entries[p] = Entry{};
    m_taken = position;
    m_changed.notify_all();

    Entry& entry = m_entries[position];
    while (!entry.done) {
        if (m_options.cancel && m_options.cancel->load())
            m_kill = true;
        if (m_kill)
            break;
        m_changed.wait_for(lock, kCancelTick, [&] { return entry.done; });
    }
    // Once Cancel is raised no file is taken any more, even one whose child
    // ended before: a run that started that child only now would have seen
    // it killed.
    if (m_options.cancel && m_options.cancel->load())
        m_kill = true;
    if (m_kill)
        return m_cancelled;
    if (entry.failure)
        std::rethrow_exception(entry.failure);
    return entry.outcome;
}
