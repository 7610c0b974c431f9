#pragma once

#include <atomic>
#include <optional>
#include <string_view>

// The kinds of run the program has. They share the fixed script and output
// files of the temporary folder and the corpus folder, so at most one of
// them is active at a time.
enum class RunKind { Search, Sample, TypeToken, Concordance, FolderLoad };

// The owner of the program's one active run: which kind it is and its
// cancel flag. Every command that starts a run asks begin() first; a
// refused command writes kRefusal to the message window and does nothing
// else. The cancel flag is what the run's process runner watches, so
// raising it ends the child process the run is waiting for at once.
//
// begin() and end() are called on one thread (the program's UI thread);
// active(), kind(), cancel() and the flag may be used from any thread.
class RunController {
public:
    static constexpr std::string_view kRefusal =
        "A run is still active: wait for it to end (or cancel it) before starting another.";

    // Claims the run slot for a new run of this kind with a lowered cancel
    // flag; false, changing nothing, while another run holds it.
    bool begin(RunKind kind);
    // Gives the slot back once the run (and its thread) has ended.
    void end();

    bool active() const { return m_active.load(); }
    // The active run's kind; nothing when no run is active.
    std::optional<RunKind> kind() const;

    // Asks the active run to stop; a no-op without one.
    void cancel() { m_cancel.store(true); }
    bool cancelled() const { return m_cancel.load(); }
    const std::atomic<bool>& cancelFlag() const { return m_cancel; }
    std::atomic<bool>& cancelFlag() { return m_cancel; }

private:
    std::atomic<bool> m_active{false};
    std::atomic<RunKind> m_kind{RunKind::Search};
    std::atomic<bool> m_cancel{false};
};
