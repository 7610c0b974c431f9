#include "core/ui/uihost.h"

#include "core/ui/mainaccess.h"
#include "core/ui/mymodule.h"
#include "core/ui/uithread.h"

#include <QMessageBox>
#include <QString>

void UiRunHost::output(const std::string& text)
{
    onUiThread([&] { myModule::output(text); });
}

void UiRunHost::put(const std::string& text)
{
    onUiThread([&] { myModule::output(text); });
}

void UiRunHost::messageBox(const std::string& text)
{
    onUiThread([&] { QMessageBox::information(nullptr, QString(), QString::fromStdString(text)); });
}

class_wnd_main_prefs UiRunHost::prefs()
{
    return onUiThread([] { return mainWindow().self_prefs(); });
}

void UiRunHost::setRandomSample(bool on)
{
    onUiThread([on] { mainWindow().self_prefs().bool_cb_randomsample = on; });
}

MainState UiRunHost::mainState()
{
    return onUiThread([] { return mainWindow().mainState(); });
}
