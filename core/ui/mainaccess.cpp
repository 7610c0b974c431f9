#include "core/ui/mainaccess.h"

namespace {

class StandInMain : public MainWindowAccess {
public:
    StandInMain() { assignDefaults(m_prefs); }
    class_wnd_main_prefs& self_prefs() override { return m_prefs; }
    MainState mainState() override { return {}; }

private:
    class_wnd_main_prefs m_prefs;
};

std::function<MainWindowAccess&()>& accessor()
{
    static std::function<MainWindowAccess&()> registered;
    return registered;
}

std::function<bool()>& openTest()
{
    static std::function<bool()> registered;
    return registered;
}

} // namespace

void registerMainWindowAccessor(std::function<MainWindowAccess&()> f, std::function<bool()> isOpen)
{
    accessor() = std::move(f);
    openTest() = std::move(isOpen);
}

bool mainWindowIsOpen()
{
    // With no open test registered, the window counts as open.
    return !openTest() || openTest()();
}

MainWindowAccess& mainWindow()
{
    if (accessor())
        return accessor()();
    static StandInMain standIn;
    return standIn;
}
