#pragma once

// A recording TypeTokenHost: messages, settings and main-window state come
// from the shared RecordingHost; progress and results-window calls are
// recorded in order, and Cancel can be raised after a chosen update.

#include "common/fakehost.h"
#include "core/database.h"
#include "typetoken/typetokenhost.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FakeTypeTokenHost : public ForwardingRunHost<TypeTokenHost> {
public:
    // --- ProgressHost ---
    void openProgress(int last, const std::string& ofCaption) override
    {
        events.push_back("open");
        progressLast = last;
        progressCaption = ofCaption;
    }
    void updateProgress(int position) override
    {
        events.push_back("update " + std::to_string(position));
        updates.push_back(position);
        if (cancelAfterUpdates && static_cast<int>(updates.size()) >= *cancelAfterUpdates)
            cancelFlag = true;
        if (onUpdate)
            onUpdate(position);
    }
    void closeProgress() override { events.push_back("close"); }
    bool cancelled() override { return cancelFlag; }

    // --- results window ---
    void createResultsWindow() override { events.push_back("create window"); }
    void showResults(std::shared_ptr<Database> database, const std::string& query) override
    {
        events.push_back("show window");
        db = std::move(database);
        finalQuery = query;
    }
    void discardResultsWindow() override { events.push_back("discard window"); }

    // --- read by the test ---
    std::vector<std::string> events;
    std::vector<int> updates;
    int progressLast = -2;
    std::string progressCaption;
    std::shared_ptr<Database> db;
    std::string finalQuery;
    bool cancelFlag = false;
    std::optional<int> cancelAfterUpdates;
    // Called when the file at a position is next (a palette committed
    // meanwhile, say).
    std::function<void(int)> onUpdate;

    bool shown() const
    {
        for (const std::string& e : events)
            if (e == "show window")
                return true;
        return false;
    }
};
