#pragma once

#include "core/host.h"
#include "engine/progresshost.h"

#include <cstdint>
#include <memory>
#include <string>

class Database;

// What a search run needs of the user-interface side besides messages and
// settings: its file progress window and its results window, and the
// search log. The program's implementation carries every call to the UI
// thread; tests record them.
class SearchHost : public RunHost, public ProgressHost {
public:
    // A new results window for this search, hidden at once.
    virtual void createResultsWindow() = 0;
    // Gives the results window a new database holder on the run's results
    // database (null when the database could not be opened). The window
    // keeps the holder, and the connection, for as long as it exists.
    virtual void attachDatabase(std::shared_ptr<Database> db) = 0;
    // Fills the window's list with finalSelect (values read in the corpus
    // encoding; "SQL syntax error (dbModule)" when it fails), sets its row
    // count label to the bare number of rows and its tag separator, and
    // shows the window.
    virtual void showResults(const std::string& finalSelect, const std::string& tagSeparator) = 0;
    // Appends one row to the search log ("Search not logged" when the log
    // has no connection).
    virtual void appendSearchLog(const std::string& search, const std::string& directory, std::int64_t matches) = 0;
    // After a failed run: drops the hidden results window and, with it,
    // its connection to the results database.
    virtual void discardResultsWindow() {}
};
