#pragma once

#include "core/ui/mainaccess.h"

#include <QMainWindow>

// The main window: search field, corpus file list, header list, preview,
// picture buttons and every main menu command.
class wnd_main : public QMainWindow, public MainWindowAccess {
    Q_OBJECT
public:
    // The one main window; created (and its settings record with it) on first use.
    static wnd_main* instance();

    class_wnd_main_prefs& self_prefs() override;
    MainState mainState() override;

protected:
    wnd_main();
};
