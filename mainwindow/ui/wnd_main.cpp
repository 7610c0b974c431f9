// Stand-in until the main window lands.
#include "mainwindow/ui/wnd_main.h"

namespace {
class_wnd_main_prefs& record()
{
    static class_wnd_main_prefs prefs = defaultPrefs();
    return prefs;
}
} // namespace

wnd_main::wnd_main()
{
    setWindowTitle("Tavelin");
    resize(800, 600);
}

wnd_main* wnd_main::instance()
{
    static wnd_main* window = [] {
        auto* w = new wnd_main;
        registerMainWindowAccessor([w]() -> MainWindowAccess& { return *w; });
        return w;
    }();
    return window;
}

class_wnd_main_prefs& wnd_main::self_prefs() { return record(); }
MainState wnd_main::mainState() { return {}; }
