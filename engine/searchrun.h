#pragma once

#include "core/prefs.h"
#include "engine/filepipeline.h"
#include "engine/perlcommand.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class SearchHost;

// Figures of one run, for the benchmark and the tests.
struct SearchStats {
    std::int64_t files = 0;     // files whose results were loaded
    std::int64_t rows = 0;      // table1 rows loaded
    double loadSeconds = 0;     // time spent reading output files and inserting rows
    double loadCpuSeconds = 0;  // the same as processor time of the run's thread, which other load does not inflate
    double perlSeconds = 0;     // time spent waiting for the script's outcome, file by file
    double headerSeconds = 0;   // time spent reading corpus files for their header values (on the pool's threads)
};

// The inputs of one search, as the Search command sets them.
struct SearchInputs {
    std::string searchPattern;    // the converted search text
    std::optional<std::string> f; // results database file; nullopt: in memory
    // f is the default results file, which the next search with the default
    // removes and makes anew while this search's window still works on it.
    bool defaultDatabase = false;

    // The search with context filters: the filters (or the context length
    // for a side whose filter is off), passed to the context-filter script.
    bool contextFilters = false;
    std::string searchPatternPretext;
    std::string searchPatternPosttext;

    // How long perl may work on one file before it is killed and the file
    // reported.
    std::chrono::milliseconds perFileTimeout = kPerFileTimeout;

    // How many files perl works on at once, ahead of the loading; 0: one
    // per core.
    std::size_t filesAtOnce = 0;
};

// One search over the corpus folder: lists the folder, runs the search
// script on every file, loads every match with its context and the file's
// header values into table1 and one row per file into table2 of a new
// results database, shows it in a new results window and logs the search.
// Plain sequential code; every window and setting is reached through the
// host. A failure on one file is reported and the run goes on; any other
// failure ends the run with a message box.
class SearchRun {
public:
    explicit SearchRun(SearchInputs inputs);

    // The whole run. Never throws.
    void run(SearchHost& host);

    // After the run: the pattern it searched for (rewritten when auto
    // parsing was on) and the total it logged.
    const std::string& searchPattern() const { return m_inputs.searchPattern; }
    std::int64_t totalMatches() const { return m_total; }
    const SearchStats& stats() const { return m_stats; }

    // The page size of a new results file.
    static constexpr int kFilePageSize = 65536;

    // Statement texts (header column names as given, quoted here).
    static std::string createTable1(const std::vector<std::string>& columns);
    static std::string createTable2(const std::vector<std::string>& columns);
    static std::string finalSelect(const std::vector<std::string>& columns);

private:
    class Loader;

    void body(SearchHost& host, FilePipeline& files);
    void loadFile(SearchHost& host, Loader& loader, FilePipeline& files, const FilePipeline::Turn& turn);

    SearchInputs m_inputs;
    // The search with context filters: "1" or "0" for the pretext and the
    // posttext filter, read once per run.
    std::pair<std::string, std::string> m_filterFlags;
    std::int64_t m_total = 0;
    SearchStats m_stats;
};
