#include "core/ui/mainaccess.h"

#include "core/ui/activerun.h"

namespace {

class StandInMain : public MainWindowAccess {
public:
    StandInMain() { assignDefaults(m_prefs); }
    class_wnd_main_prefs& self_prefs() override { return m_prefs; }
    MainState mainState() override { return {}; }

private:
    class_wnd_main_prefs m_prefs;
};

// What the active run took at its start, standing in for a closed window.
class RunSnapshotMain : public MainWindowAccess {
public:
    void serve(activeRun::Snapshot* snapshot) { m_snapshot = snapshot; }
    class_wnd_main_prefs& self_prefs() override { return m_snapshot->prefs; }
    MainState mainState() override { return m_snapshot->state; }

private:
    activeRun::Snapshot* m_snapshot = nullptr;
};

std::function<MainWindowAccess&()>& accessor()
{
    static std::function<MainWindowAccess&()> registered;
    return registered;
}

std::function<MainWindowAccess*()>& existing()
{
    static std::function<MainWindowAccess*()> registered;
    return registered;
}

} // namespace

void registerMainWindowAccessor(std::function<MainWindowAccess&()> f)
{
    accessor() = std::move(f);
}

void registerExistingMainWindow(std::function<MainWindowAccess*()> f)
{
    existing() = std::move(f);
}

MainWindowAccess* existingMainWindow()
{
    if (existing())
        return existing()();
    return accessor() ? &accessor()() : nullptr;
}

MainWindowAccess& mainWindow()
{
    if (activeRun::Snapshot* snapshot = activeRun::snapshot(); snapshot && existing() && !existing()()) {
        static RunSnapshotMain standIn;
        standIn.serve(snapshot);
        return standIn;
    }
    if (accessor())
        return accessor()();
    static StandInMain standIn;
    return standIn;
}
