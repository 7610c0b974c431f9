#pragma once

// A RunHost for headless tests: records every message and message box,
// serves a settings record and main-window state that the test sets, and
// records the sample runs' writes to the record. Safe to call from a worker
// thread while the test thread reads it.

#include "core/host.h"
#include "core/prefs.h"

#include <mutex>
#include <string>
#include <vector>

class RecordingHost : public RunHost {
public:
    RecordingHost() : m_prefs(defaultPrefs()) {}

    // --- RunHost ---
    void output(const std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        m_outputs.push_back(text);
        m_lines.push_back(text);
    }
    void put(const std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        m_puts.push_back(text);
        m_lines.push_back(text);
    }
    void messageBox(const std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        m_messageBoxes.push_back(text);
    }
    class_wnd_main_prefs prefs() override
    {
        std::lock_guard lock(m_mutex);
        return m_prefs;
    }
    void setRandomSample(bool on) override
    {
        std::lock_guard lock(m_mutex);
        m_prefs.bool_cb_randomsample = on;
        m_randomSampleWrites.push_back(on);
    }
    MainState mainState() override
    {
        std::lock_guard lock(m_mutex);
        return m_state;
    }

    // --- set up by the test ---
    void setPrefs(const class_wnd_main_prefs& prefs)
    {
        std::lock_guard lock(m_mutex);
        m_prefs = prefs;
    }
    void setMainState(const MainState& state)
    {
        std::lock_guard lock(m_mutex);
        m_state = state;
    }
    // Changes the record in place, e.g. host.editPrefs([](auto& p) { p.str_pm_encoding = "utf8"; });
    template <class F>
    void editPrefs(F&& f)
    {
        std::lock_guard lock(m_mutex);
        f(m_prefs);
    }

    // --- read by the test ---
    // Messages through output() only, in order.
    std::vector<std::string> outputs() const { std::lock_guard lock(m_mutex); return m_outputs; }
    // Messages through put() only, in order.
    std::vector<std::string> puts() const { std::lock_guard lock(m_mutex); return m_puts; }
    // Every message-window line, output() and put() alike, in call order.
    std::vector<std::string> lines() const { std::lock_guard lock(m_mutex); return m_lines; }
    std::vector<std::string> messageBoxes() const { std::lock_guard lock(m_mutex); return m_messageBoxes; }
    // Each setRandomSample call's value, in order.
    std::vector<bool> randomSampleWrites() const { std::lock_guard lock(m_mutex); return m_randomSampleWrites; }
    // The record as the run left it.
    class_wnd_main_prefs currentPrefs() const { std::lock_guard lock(m_mutex); return m_prefs; }

    // The message-window text these lines would make: CR before each message.
    std::string windowText() const
    {
        std::lock_guard lock(m_mutex);
        std::string text;
        for (const auto& line : m_lines)
            text += "\r" + line;
        return text;
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_outputs.clear();
        m_puts.clear();
        m_lines.clear();
        m_messageBoxes.clear();
        m_randomSampleWrites.clear();
    }

private:
    mutable std::mutex m_mutex;
    class_wnd_main_prefs m_prefs;
    MainState m_state;
    std::vector<std::string> m_outputs;
    std::vector<std::string> m_puts;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_messageBoxes;
    std::vector<bool> m_randomSampleWrites;
};

// The RunHost part of a fake for a run's wider host interface (search,
// type/token, concordance), handed to a RecordingHost: such a fake adds only
// what its run does beyond messages, settings and main-window state.
template <class HostInterface>
class ForwardingRunHost : public HostInterface {
public:
    RecordingHost base;

    void output(const std::string& text) override { base.output(text); }
    void put(const std::string& text) override { base.put(text); }
    void messageBox(const std::string& text) override { base.messageBox(text); }
    class_wnd_main_prefs prefs() override { return base.prefs(); }
    void setRandomSample(bool on) override { base.setRandomSample(on); }
    MainState mainState() override { return base.mainState(); }
};
