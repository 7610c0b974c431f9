#pragma once

#include <optional>
#include <string>

// The four long-lived run objects of searches and samples. The Search and
// Sample commands fill their input fields and call Run, which starts the run
// on a worker thread and returns at once. UI thread only.

class th_1 {
public:
    std::string searchPattern;       // the converted search text
    std::optional<std::string> f;    // results database file; nullopt: in memory
    void Run();
    bool isRunning() const;
};

class th_1_regex_context {
public:
    std::string searchPattern;
    std::string searchPatternPretext;  // converted filter, or the context length when the filter is off
    std::string searchPatternPosttext;
    std::optional<std::string> f;
    void Run();
    bool isRunning() const;
};

class th_2 {
public:
    std::string searchPattern;
    void Run();
    bool isRunning() const;
};

class th_2_regex_context {
public:
    std::string searchPattern;
    std::string searchPatternPretext;
    std::string searchPatternPosttext;
    void Run();
    bool isRunning() const;
};

namespace myModule {
th_1& searchThread();
th_1_regex_context& searchRegexContextThread();
th_2& sampleThread();
th_2_regex_context& searchRegexContextSampleThread();
// True while any search or sample run is active.
bool searchOrSampleRunning();
} // namespace myModule
