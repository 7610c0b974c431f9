/*
 * Passes App::run a callback that installs the subsystems before showing the main window.
 */
#include "app/startup.h"
#include "core/ui/app.h"
#include "mainwindow/ui/wnd_main.h"

int main(int argc, char** argv)
{
    App app(argc, argv);
    return app.run([] {
        installSubsystems();
        wnd_main::instance()->show();
    });
}
