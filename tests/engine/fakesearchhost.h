#pragma once

// A SearchHost for headless runs: the RunHost part is the shared recording
// fake; the progress and results windows are recorded as events, and the
// list fill is emulated on the run's database.

#include "common/fakehost.h"
#include "core/database.h"
#include "core/dbmodule.h"
#include "engine/searchhost.h"

#include <functional>
#include <mutex>

class FakeSearchHost : public ForwardingRunHost<SearchHost> {
public:
    // --- ProgressHost ---
    void openProgress(int last, const std::string& ofCaption) override
    {
        record("open " + std::to_string(last) + ofCaption);
        std::lock_guard lock(m_mutex);
        progressLast = last;
        progressCaption = ofCaption;
    }
    void updateProgress(int position) override
    {
        record("update " + std::to_string(position));
        if (onUpdate)
            onUpdate(position);
    }
    void setMatchesCaption(const std::string& caption) override
    {
        record(caption);
        if (onMatchesCaption)
            onMatchesCaption(caption);
    }
    void closeProgress() override { record("close"); }
    bool cancelled() override { return m_cancelled; }
    void cancel() { m_cancelled = true; }
    // The flag the program's Cancel also raises for the process runner,
    // which kills the child at work; none unless the test gives one.
    const std::atomic<bool>* cancelFlag() override { return processCancel; }
    const std::atomic<bool>* processCancel = nullptr;

    // --- SearchHost ---
    void createResultsWindow() override { record("create"); }
    void attachDatabase(std::shared_ptr<Database> db) override
    {
        record(db ? "attach" : "attach none");
        if (db && onAttach)
            onAttach(*db);
        std::lock_guard lock(m_mutex);
        database = std::move(db);
    }
    void showResults(const std::string& finalSelect, const std::string& tagSeparator) override
    {
        record("show");
        std::lock_guard lock(m_mutex);
        shownSelect = finalSelect;
        shownSeparator = tagSeparator;
        shownRows = 0;
        std::optional<RecordSet> records;
        if (database)
            records = dbModule::query(*database, finalSelect);
        if (records) {
            shownRows = static_cast<int>(records->rows.size());
            shownHeadings = records->names;
        } else {
            base.output("SQL syntax error (dbModule)");
        }
    }
    void appendSearchLog(const std::string& search, const std::string& directory, std::int64_t matches) override
    {
        record("log");
        std::lock_guard lock(m_mutex);
        logRows.push_back({search, directory, matches});
    }

    std::vector<std::string> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    bool hasEvent(const std::string& event) const
    {
        for (const auto& e : events())
            if (e == event)
                return true;
        return false;
    }

    struct LogRow {
        std::string search;
        std::string directory;
        std::int64_t matches;
    };

    std::function<void(int)> onUpdate;
    // Called as a file's matches are counted, before its rows are committed.
    std::function<void(const std::string&)> onMatchesCaption;
    // Called with the run's results database as soon as the run has it.
    std::function<void(Database&)> onAttach;
    std::shared_ptr<Database> database;
    int progressLast = -2;
    std::string progressCaption;
    std::string shownSelect;
    std::string shownSeparator;
    std::vector<std::string> shownHeadings;
    int shownRows = -1;
    std::vector<LogRow> logRows;

private:
    void record(const std::string& event)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::atomic<bool> m_cancelled{false};
};
