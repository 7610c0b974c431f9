#pragma once

#include <mutex>
#include <utility>

// A value that one thread keeps current and others read while it changes:
// every read is a copy of one whole write, never half of one. For what a
// run must see the user change while it works (the settings committed in a
// palette), without asking the thread that changes it.
template <class T>
class LiveValue {
public:
    LiveValue() = default;
    explicit LiveValue(T initial) : m_value(std::move(initial)) {}
    LiveValue(const LiveValue&) = delete;
    LiveValue& operator=(const LiveValue&) = delete;

    T get() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_value;
    }

    void set(T value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_value = std::move(value);
    }

    // Changes part of the value in place; a reader sees all of the change or none.
    template <class Change>
    void update(Change&& change)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::forward<Change>(change)(m_value);
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};
