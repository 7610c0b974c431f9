/*
 * Carries each run's host calls to the UI thread, so the run waits until the UI has written the
 * message, shown the box or made the settings change. Reads of the settings and main-window state
 * use the run's live inputs when they are given, with no wait on the UI thread. Only a host
 * without inputs reads the main window.
 */
#include "core/ui/uihost.h"

#include "core/ui/activerun.h"
#include "core/ui/app.h"
#include "core/ui/mainaccess.h"
#include "core/ui/messagingclass.h"
#include "core/ui/mymodule.h"
#include "core/ui/uithread.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace uiRunHost {

void output(const std::string& text)
{
    // The text is captured by reference, which holds because onUiThread returns only after the
    // lambda has run.
    onUiThread([&] { myModule::output(text); });
}

void put(const std::string& text)
{
    onUiThread([&] { myModule::m().put(text); });
}

void messageBox(const std::string& text)
{
    onUiThread([&] {
        // A box on the way out would hold the program until answered.
        if (App::quitting()) {
            myModule::m().put(text);
            return;
        }
        QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromStdString(text), QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    });
}

class_wnd_main_prefs prefs(const activeRun::LiveInputs* run)
{
    if (run)
        return run->prefs.get();
    // The main window's settings record is read on the UI thread and comes back by value to the
    // calling thread.
    return onUiThread([] { return mainWindow().self_prefs(); });
}

MainState mainState(const activeRun::LiveInputs* run)
{
    if (run)
        return run->state.get();
    return onUiThread([] { return activeRun::stateOf(mainWindow()); });
}

void setRandomSample(activeRun::LiveInputs* run, bool on)
{
    onUiThread([run, on] {
        if (!run) {
            mainWindow().self_prefs().bool_cb_randomsample = on;
            return;
        }
        run->prefs.update([on](class_wnd_main_prefs& prefs) { prefs.bool_cb_randomsample = on; });
        // The main window gets the value only while the run is still bound to it. Once unbound,
        // only the run's inputs change.
        if (MainWindowAccess* main = activeRun::boundWindow(*run))
            main->self_prefs().bool_cb_randomsample = on;
    });
}

const std::atomic<bool>* cancelFlag()
{
    return activeRun::running() ? &activeRun::cancelFlag() : nullptr;
}

} // namespace uiRunHost
