#pragma once

#include "core/host.h"
#include "engine/progresshost.h"

#include <memory>
#include <string>

class Database;

// What the type/token run needs of the user-interface side besides
// messages, settings and main-window state: its progress window (with the
// Cancel flag) and its own results window.
class TypeTokenHost : public RunHost, public ProgressHost {
public:
    // A new results window, hidden until the run ends.
    virtual void createResultsWindow() = 0;
    // The run's end: the window takes the database (null when none could be
    // made), shows the query in its SQL field, fills its list with the
    // query's result and is shown.
    virtual void showResults(std::shared_ptr<Database> db, const std::string& finalQuery) = 0;
    // After a failure of the whole run: the window is never shown.
    virtual void discardResultsWindow() = 0;

    // The type/token progress window has no matches line.
    void setMatchesCaption(const std::string&) override {}
};
