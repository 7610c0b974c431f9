#pragma once

#include "core/dbmodule.h"
#include "core/host.h"
#include "engine/perlcommand.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace concord {

// The SELECT the run leaves in its window: every word with its total over
// the files counted, largest first.
inline constexpr const char* kFinalQuery = "select token, sum(n) 'count' from table1 group by token order by sum(n) desc";

// Written for a file the run could not count; the run goes on with the next.
std::string fileErrorText(const std::string& name, const std::string& folder);

// What a concordance run needs of its two windows besides messages, the
// settings and the main window's state. The program carries every call to
// the UI thread; tests record them.
class ConcordHost : public RunHost {
public:
    // A new progress window, shown, with its bar's maximum and its " of " label.
    virtual void openProgress(int maximum, const std::string& st_max) = 0;
    // The file at position i (from 0) is next.
    virtual void updateProgress(int i) = 0;
    virtual void closeProgress() = 0;
    // The results window: the run's database, the final query for its SQL
    // field and its list. Not called after a failure of the whole run.
    virtual void showResults(std::shared_ptr<class_db> mydb, const std::string& finalQuery) = 0;
};

struct ConcordInputs {
    std::vector<std::string> a_fileNames;   // corpus file names, in file-list order
    std::string scriptTemplate;             // the word-count script
    std::string perl = "perl";
    std::chrono::milliseconds fileTimeout = kPerFileTimeout; // perl is killed after this, and the file reported
    // How many files perl counts at once, ahead of the loading; 0: one per
    // core. The rows are the same whatever it is.
    std::size_t filesAtOnce = 0;
    // Shuffles the names for a random sample; the default is a fresh random order.
    std::function<void(std::vector<std::string>&)> shuffle;
};

// The whole run, on the calling (worker) thread. cancel is read once before
// every file.
void run(ConcordInputs inputs, ConcordHost& host, const std::atomic<bool>& cancel);

} // namespace concord
