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
#include <set>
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
// started that child itself just then. Ending the look-ahead (leaving its
// scope: Cancel, a sample that is complete, a failure of the whole run)
// kills the children started ahead and waits for them, so none outlives it.
class LookAhead {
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
    // maker may fill outcome.values. Called on the look-ahead's own
    // threads, several at once: it may only read what stays unchanged for
    // the whole run. What it throws reaches the run when it takes the file;
    // a ResourceShortage first makes the look-ahead try the file again with
    // fewer children at work.
    using CommandMaker =
        std::function<std::optional<std::vector<std::string>>(std::size_t position, Outcome& outcome)>;

    static constexpr int kChildNiceness = 5;

    struct Options {
        // Positions first .. files - 1 of the list are run, never more.
        std::size_t first = 0;
        std::size_t files = 0;
        // Children at work at once; 0: one per core this process may use.
        // Never more than the descriptors the process may still open allow.
        std::size_t limit = 1;
        // Files whose children may start ahead of the one the run holds,
        // finished or at work (at least limit; 0: four times limit). More
        // than limit lets the children's start-up overlap a slow loading.
        std::size_t ahead = 0;
        // Added to each child's nice value. On a busy machine the children
        // then leave the cores to the run's own thread first: the whole run
        // waits on that thread loading the outputs in order, and a child
        // that finished far ahead gains nothing.
        int niceness = kChildNiceness;
        // Per child, from its own start; zero waits for ever.
        std::chrono::milliseconds timeout{0};
        // The output file of each of the ahead + 1 slots (slotCount()); no
        // output files when empty. A slot serves the next file only once
        // the child of the file before has ended, whether the run took that
        // file or not.
        std::function<std::string(std::size_t slot)> outputPath;
        // The run's cancel flag, the one a run working one file at a time
        // would hand the process runner: looked at while the run waits for
        // a file, and once it is raised every child is killed.
        const std::atomic<bool>* cancel = nullptr;
    };

    LookAhead(Options options, CommandMaker maker);
    ~LookAhead();
    LookAhead(const LookAhead&) = delete;
    LookAhead& operator=(const LookAhead&) = delete;

    // Waits for the file at position (positions are taken in rising order;
    // taking one gives up every earlier one) and returns its outcome, valid
    // until the next take. Once Cancel is raised (or the look-ahead is
    // ending) every file comes back with result.cancelled set, its child
    // killed if it still ran; even then take returns only once no worker
    // touches that position any more. Rethrows what the maker threw for
    // this file.
    const Outcome& take(std::size_t position);

    // No file from end on is started (a sample that is complete sooner);
    // raising it again lets them start. At most files.
    void setEnd(std::size_t end);

    // For a run that ran short of a resource itself while children were at
    // work: one child fewer at once from now on (never fewer than one),
    // and waits until no more than that are at work. False when no child
    // is at work, so that waiting frees nothing.
    bool easeOff();

    // Children at work at once at most, as things stand.
    std::size_t childrenAtOnce() const;

    // The cores this process may run on: the limit that 0 stands for.
    static std::size_t coreCount();

    // Children that the descriptors this process may still open allow at
    // once, beside a few that the run itself keeps for its own use.
    static std::size_t descriptorRoom();

    // The output files a look-ahead with these options uses.
    static std::size_t slotCount(const Options& options);

private:
    enum class State { Waiting, Working, Done };
    struct Entry {
        State state = State::Waiting;
        bool givenUp = false;
        Outcome outcome;
        std::exception_ptr failure;
    };

    void work();
    bool mayClaim() const;
    void finish();
    void prepareAndRun(std::size_t position, Entry& entry, std::unique_lock<std::mutex>& lock);

    Options m_options;
    CommandMaker m_maker;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
    // What every file taken after Cancel gives.
    Outcome m_cancelled;
    std::size_t m_next = 0;   // next position to claim
    std::size_t m_end = 0;    // positions from here on are not claimed
    std::size_t m_taken = 0;  // the run holds this position; earlier ones are given up
    std::size_t m_working = 0; // children being prepared or at work
    std::size_t m_begun = 0;   // files begun (tries included) so far
    std::size_t m_limit = 1;   // at most this many at work
    // Claimed positions whose worker waits for room; the lowest goes first,
    // since the run waits for it.
    std::set<std::size_t> m_queue;
    // Raised by Cancel or by the look-ahead's end: no file is claimed or
    // started any more, and every child (each watches it) is killed.
    std::atomic<bool> m_kill{false};
    std::vector<std::thread> m_workers;
};
