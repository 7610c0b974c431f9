#pragma once

// A recording ConcordHost: messages, settings and main-window state through
// the shared RecordingHost, plus the progress and results calls in order.

#include "common/fakehost.h"
#include "concord/concordrun.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class RecordingConcordHost : public ForwardingRunHost<concord::ConcordHost> {
public:
    void openProgress(int maximum, const std::string& st_max) override
    {
        events.push_back("open " + std::to_string(maximum) + " '" + st_max + "'");
    }
    void updateProgress(int i) override
    {
        events.push_back("update " + std::to_string(i));
        if (onUpdate)
            onUpdate(i);
    }
    void closeProgress() override { events.push_back("close"); }
    void showResults(std::shared_ptr<class_db> mydb, const std::string& finalQuery) override
    {
        events.push_back("show");
        shownDb = std::move(mydb);
        shownQuery = finalQuery;
    }

    std::vector<std::string> events;
    std::function<void(int)> onUpdate;
    std::shared_ptr<class_db> shownDb;
    std::string shownQuery;
};
