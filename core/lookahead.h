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
#include <string>
#include <thread>
#include <vector>

// Runs the child process of each file of a run's file list on several cores
// at once while the run itself goes through the files one at a time: the
// children of the next files work while the run loads the current one, and
// the run takes every file's outcome strictly in list order, as if it had
// started that child itself just then. Ending the look-ahead (leaving its
// scope: Cancel, a sample that is complete, a failure of the whole run)
// kills the children started ahead and waits for them, so none outlives it.
class LookAhead {
public:
    // The command of the file at a position, or nothing when the file gets
    // no child (its outcome then says it did not run). outputPath is the
    // file's own output file (empty when the run gave none); the maker
    // empties it before the child writes it. Called on the look-ahead's own
    // threads, several at once: it may only read what stays unchanged for
    // the whole run. What it throws reaches the run when it takes the file.
    using CommandMaker =
        std::function<std::optional<std::vector<std::string>>(std::size_t position, const std::string& outputPath)>;

    static constexpr int kChildNiceness = 5;

    struct Options {
        // Positions 0 .. files - 1 of the list are run, never more: a run
        // that can use only the first N files passes N.
        std::size_t files = 0;
        // Children at work at once; 0: one per core this process may use.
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
        // output files when empty. A file's slot is free again once the run has taken a
        // later file.
        std::function<std::string(std::size_t slot)> outputPath;
        // The run's cancel flag, the one a run working one file at a time
        // would hand the process runner: looked at while the run waits for
        // a file, and once it is raised every child is killed.
        const std::atomic<bool>* cancel = nullptr;
    };

    struct Outcome {
        bool ran = false;    // false: the maker gave no command
        ProcessResult result;
        std::string outputPath;
    };

    LookAhead(Options options, CommandMaker maker);
    ~LookAhead();
    LookAhead(const LookAhead&) = delete;
    LookAhead& operator=(const LookAhead&) = delete;

    // Waits for the file at position (positions are taken in rising order;
    // taking one gives up every earlier one and its output file) and
    // returns its outcome, valid until the next take. Once Cancel is raised
    // (or the look-ahead is ending) every file comes back with
    // result.cancelled set, its child killed if it still ran.
    // Rethrows what the maker threw for this file.
    const Outcome& take(std::size_t position);

    // The cores this process may run on: the limit that 0 stands for.
    static std::size_t coreCount();

    // The output files a look-ahead with these options uses.
    static std::size_t slotCount(const Options& options);

private:
    struct Entry {
        bool done = false;
        Outcome outcome;
        std::exception_ptr failure;
    };

    void work();
    void finish();

    Options m_options;
    CommandMaker m_maker;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
    // What every file taken after Cancel gives (a child still at work for
    // it may write its entry later; nobody reads that).
    Outcome m_cancelled;
    std::size_t m_next = 0;   // next position to start
    std::size_t m_taken = 0;  // the run holds this position; earlier ones are given up
    bool m_stopping = false;
    // Handed to every child: raised, it kills them all.
    std::atomic<bool> m_kill{false};
    std::vector<std::thread> m_workers;
};
