#include "core/ui/uihost.h"

#include "core/ui/activerun.h"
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
    onUiThread([&] { myModule::output(text); });
}

void put(const std::string& text)
{
    onUiThread([&] { myModule::m().put(text); });
}

void messageBox(const std::string& text)
{
    onUiThread([&] {
        QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromStdString(text), QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    });
}

// A run works from what it took at its start (activeRun::Snapshot); a host
// used outside the program's runs reads the main window as it is.
class_wnd_main_prefs prefs()
{
    return onUiThread([] {
        if (const activeRun::Snapshot* snapshot = activeRun::snapshot())
            return snapshot->prefs;
        return mainWindow().self_prefs();
    });
}

void setRandomSample(bool on)
{
    onUiThread([on] {
        if (activeRun::Snapshot* snapshot = activeRun::snapshot()) {
            snapshot->prefs.bool_cb_randomsample = on;
            if (MainWindowAccess* main = existingMainWindow())
                main->self_prefs().bool_cb_randomsample = on;
            return;
        }
        mainWindow().self_prefs().bool_cb_randomsample = on;
    });
}

MainState mainState()
{
    return onUiThread([] {
        if (const activeRun::Snapshot* snapshot = activeRun::snapshot())
            return snapshot->state;
        MainState state = mainWindow().mainState();
        // The corpus folder is module state: the folder load stores it there.
        if (state.searchFolder.empty())
            state.searchFolder = myModule::searchFolder();
        return state;
    });
}

const std::atomic<bool>* cancelFlag()
{
    return activeRun::running() ? &activeRun::cancelFlag() : nullptr;
}

} // namespace uiRunHost
