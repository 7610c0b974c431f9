#pragma once

// A SampleRunHost for headless tests: messages, settings and main-window
// state come from the shared RecordingHost; the progress window, the
// samples window and the order of every call are recorded here. Cancel can
// be raised from the test or when the run reaches a given file position.

#include "common/fakehost.h"
#include "engine/samplerun.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class SampleRecordingHost : public SampleRunHost {
public:
    RecordingHost base;

    // --- RunHost ---
    void output(const std::string& text) override
    {
        base.output(text);
        log("output " + text);
    }
    void put(const std::string& text) override
    {
        base.put(text);
        log("put " + text);
    }
    void messageBox(const std::string& text) override
    {
        base.messageBox(text);
        log("box " + text);
    }
    class_wnd_main_prefs prefs() override { return base.prefs(); }
    void setRandomSample(bool on) override
    {
        base.setRandomSample(on);
        log(on ? "randomsample on" : "randomsample off");
    }
    MainState mainState() override { return base.mainState(); }

    // --- ProgressHost ---
    void openProgress(int last, const std::string& ofCaption) override
    {
        std::lock_guard lock(m_mutex);
        m_last = last;
        m_ofCaption = ofCaption;
        m_events.push_back("open");
    }
    void updateProgress(int position) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_updates.push_back(position);
            m_events.push_back("update " + std::to_string(position));
            if (m_cancelAt && *m_cancelAt == position)
                m_cancel = true;
        }
        if (onUpdate)
            onUpdate(position);
    }
    void setMatchesCaption(const std::string& caption) override
    {
        std::lock_guard lock(m_mutex);
        m_matchesCaptions.push_back(caption);
        m_events.push_back("matches " + caption);
    }
    void closeProgress() override { log("close"); }
    bool cancelled() override
    {
        std::lock_guard lock(m_mutex);
        return m_cancel;
    }

    // --- SampleRunHost ---
    void put_sample(const std::string& utf8Text) override
    {
        std::lock_guard lock(m_mutex);
        m_samples.push_back(utf8Text);
        m_events.push_back("put_sample");
    }

    // --- set up by the test ---
    // Called on the run's thread when the file at a position is next (a
    // palette committed meanwhile, say).
    std::function<void(int)> onUpdate;
    // Cancel is pressed while the file at this position is being sampled.
    void cancelWhileAt(int position)
    {
        std::lock_guard lock(m_mutex);
        m_cancelAt = position;
    }

    // --- read by the test ---
    std::vector<std::string> events() const { std::lock_guard lock(m_mutex); return m_events; }
    std::vector<std::string> samples() const { std::lock_guard lock(m_mutex); return m_samples; }
    std::vector<int> updates() const { std::lock_guard lock(m_mutex); return m_updates; }
    std::vector<std::string> matchesCaptions() const { std::lock_guard lock(m_mutex); return m_matchesCaptions; }
    int last() const { std::lock_guard lock(m_mutex); return m_last; }
    std::string ofCaption() const { std::lock_guard lock(m_mutex); return m_ofCaption; }

private:
    void log(const std::string& event)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<std::string> m_samples;
    std::vector<int> m_updates;
    std::vector<std::string> m_matchesCaptions;
    int m_last = -2;
    std::string m_ofCaption;
    std::optional<int> m_cancelAt;
    bool m_cancel = false;
};
