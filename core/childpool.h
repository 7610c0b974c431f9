#pragma once

#include "core/process.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// A failure for want of something the system hands out per process or in
// all (descriptors, processes, memory): it goes away when fewer children
// are at work, so it is not the file's fault.
class ResourceShortage : public std::runtime_error {
public:
    ResourceShortage(const std::string& what, int errorNumber) : std::runtime_error(what), m_errorNumber(errorNumber) {}
    int errorNumber() const { return m_errorNumber; }

private:
    int m_errorNumber;
};

// EMFILE, ENFILE, EAGAIN and ENOMEM.
bool isResourceShortage(int errorNumber);

// Runs the child process of each file of a run's file list on several cores
// at once while the run itself goes through the files one at a time: the
// children of the next files work while the run loads the current one, and
// the run takes every file's outcome strictly in list order, as if it had
// started that child itself just then. Ending the pool (leaving its
// scope: Cancel, a sample that is complete, a failure of the whole run)
// kills the children started ahead and waits for them, so none outlives it.
//
// Too few descriptors, processes, threads or memory mean fewer children and
// fewer threads at once, down to one of each; a file fails for want of them
// only when it lacked them with nothing else of the pool alive.
class ChildPool {
public:
    // What one file came to. Everything in it is written by the worker that
    // prepared and ran the file, and read by the run only once that worker
    // is done with it.
    struct Outcome {
        bool ran = false;    // false: the maker gave no command
        ProcessResult result;
        std::string outputPath;
        // What the maker found out about the file beside its command (a
        // run's header values).
        std::vector<std::string> values;
        double preparingSeconds = 0; // how long the maker took
    };

    // The command of the file at a position, or nothing when the file gets
    // no child (its outcome then says it did not run). outcome.outputPath
    // is the file's own output file (empty when the run gave none); the
    // maker may fill outcome.values. Called on the pool's own
    // threads, several at once: it may only read what stays unchanged for
    // the whole run. What it throws reaches the run when it takes the file;
    // a ResourceShortage or std::bad_alloc first makes the pool try
    // the file again with fewer children at work.
    using CommandMaker =
        std::function<std::optional<std::vector<std::string>>(std::size_t position, Outcome& outcome)>;

    // Added to each child's nice value. On a busy machine the children then
    // leave the cores to the run's own thread first: the whole run waits on
    // that thread loading the outputs in order, and a child that finished
    // far ahead gains nothing.
    static constexpr int kChildNiceness = 5;

    struct Options {
        // Positions first .. files - 1 of the list are run, never more.
        std::size_t first = 0;
        std::size_t files = 0;
        // Children at work at once; 0: one per core this process may use.
        // Never more than the descriptors the process may still open allow.
        std::size_t limit = 1;
        // Per child, from its own start; zero waits for ever.
        std::chrono::milliseconds timeout{0};
        // Asked once, before any child starts, for the paths of the given
        // number of output files (slotCount()); no output files when not
        // set. A slot serves the next file only once the run has taken the
        // file before it there.
        std::function<std::vector<std::string>(std::size_t slots)> outputFiles;
        // The run's cancel flag, the one a run working one file at a time
        // would hand the process runner: looked at while the run waits for
        // a file or eases off, and once it is raised every child is killed.
        const std::atomic<bool>* cancel = nullptr;
        // A child has started before in this run (under an earlier
        // pool): the system can run one, so a shortage with nothing
        // else of the pool alive is the rest of the program's for a
        // moment and is waited out for a while.
        bool childStartedBefore = false;
    };

    // Throws a ResourceShortage when not even one thread can be had, or too
    // few descriptors for one child beside those kept (descriptorRoom).
    ChildPool(Options options, CommandMaker maker);
    ~ChildPool();
    ChildPool(const ChildPool&) = delete;
    ChildPool& operator=(const ChildPool&) = delete;

    // Waits for the file at position (first, then each next one in turn)
    // and returns its outcome, valid until the next take. Once Cancel is
    // raised (or the pool is ending) every file comes back with
    // result.cancelled set, its child killed if it still ran; even then
    // take returns only once no worker touches that position any more.
    // Rethrows what the maker threw for this file.
    const Outcome& take(std::size_t position);

    // No file from end on is started (a sample that is complete sooner);
    // raising it again lets them start. At most files.
    void setEnd(std::size_t end);

    // For a run that ran short of a resource itself while children were at
    // work: one child fewer at once from now on (never fewer than one),
    // and waits until no more than that are at work, or until Cancel has
    // ended them all. False when no child is at work, so that waiting
    // frees nothing.
    bool easeOff();

    // For a run that ran short of a resource itself with no child at work
    // (easeOff false): waits the next of a few growing waits, once a child
    // has run in this run or a worker thread was let go, and true then;
    // false otherwise or when the waits (waits counts them) are used up.
    // Cancel cuts it short.
    bool waitOutShortage(std::size_t& waits);

    // Children at work at once at most, as things stand.
    std::size_t childrenAtOnce() const;

    // The output files this pool uses, fixed at its start.
    std::size_t slotCount() const { return m_slots; }

    // The cores this process may run on: the limit that 0 stands for.
    static std::size_t coreCount();

    // Children that the descriptors this process may still open allow at
    // once, beside a few that the run itself and the windows keep for their
    // own use; 0 when not even one fits. A pool that has no room for
    // one child throws a ResourceShortage that names the numbers.
    static std::size_t descriptorRoom();

    // The descriptors the program's windows need for themselves (their
    // drawing, their dialogs), which the children never take. Set once, by
    // the program with windows; none otherwise.
    static void keepForTheWindows(std::size_t descriptors);

private:
    enum class State { Waiting, Working, Done };
    struct Entry {
        State state = State::Waiting;
        bool again = false; // waits for a worker to try it once more
        Outcome outcome;
        std::exception_ptr failure;
    };

    void work();
    bool beyondLimit() const;
    bool mayClaim() const;
    bool waitOutShortageLocked(std::size_t& waits, std::unique_lock<std::mutex>& lock);
    void runFile(std::size_t position, std::unique_lock<std::mutex>& lock);
    bool prepareAndRun(std::size_t position, Entry& entry) noexcept;
    void raiseCancel();
    void finish();

    Options m_options;
    CommandMaker m_maker;
    std::size_t m_slots = 1;
    std::vector<std::string> m_outputs;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
    // What every file taken after Cancel gives.
    Outcome m_cancelled;
    std::size_t m_next = 0;    // next position to claim
    std::size_t m_end = 0;     // positions from here on are not claimed
    std::size_t m_taken = 0;   // the run holds (or waits for) this position
    bool m_holding = false;    // whether the run has taken a file yet
    std::size_t m_working = 0; // children being prepared or at work
    std::size_t m_begun = 0;   // files begun (tries included) so far
    std::size_t m_limit = 1;   // at most this many at work, and as many threads
    std::size_t m_alive = 0;   // worker threads that have not ended
    // The constructor is starting a worker thread. It is counted in
    // m_alive, so that a file that runs short meanwhile is not taken for
    // one that lacked the resource alone; but its start may yet fail, so no
    // worker ends to keep within the limit on the strength of it.
    bool m_starting = false;
    std::size_t m_again = 0;   // entries waiting to be tried once more
    bool m_childStarted = false;
    // Worker threads were let go for want of room: the system counts them
    // a moment after they have ended here, so a shortage met alone right
    // then may still be theirs.
    bool m_shedThreads = false;
    // Raised by Cancel or by the pool's end: no file is claimed or
    // started any more, and every child (each watches it) is killed.
    std::atomic<bool> m_kill{false};
    std::vector<std::thread> m_workers;
};
