#include "core/ui/messagingclass.h"

#include "core/messagetext.h"
#include "core/ui/app.h"
#include "core/ui/mainaccess.h"
#include "core/ui/mymodule.h"
#include "core/ui/textarea.h"
#include "core/ui/uithread.h"
#include "core/ui/wnd_messaging.h"

namespace {

std::function<void(const QString&)>& sampleSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}

bool onUiThreadNow()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

void setSampleWindowSink(std::function<void(const QString&)> sink)
{
    sampleSink() = std::move(sink);
}

void MessagingClass::put(const std::string& text)
{
    if (!onUiThreadNow()) {
        onUiThread([&] { put(text); });
        return;
    }
    // On the way out (a cancelled folder load says it failed) the message
    // only joins the text of an open message window: nothing comes up.
    if (App::quitting()) {
        if (wnd_messaging* open = wnd_messaging::existing())
            myModule::appendToTextEdit(TextValue(text, Encoding::Utf8), open->EditField1());
        return;
    }
    // Every message reaches the main window's accessor first, as it did
    // when messages took the corpus encoding from the settings: a user who
    // closed the main window gets a new one, and with it a way to choose a
    // folder and search again.
    const bool mainWasOpen = mainWindowIsOpen();
    MainWindowAccess& main = mainWindow();
    myModule::appendToTextEdit(TextValue(text, Encoding::Utf8), wnd_messaging::instance()->EditField1());
    wnd_messaging* messages = wnd_messaging::instance();
    messages->showInFront();
    // The window system puts a new window in front once it has placed it,
    // after this call: the message window takes the front back then.
    if (!mainWasOpen)
        if (auto* returned = dynamic_cast<QWidget*>(&main))
            messages->stayInFrontOf(returned);
}

void MessagingClass::put_sample(const std::string& utf8Text)
{
    if (!onUiThreadNow()) {
        onUiThread([&] { put_sample(utf8Text); });
        return;
    }
    if (!sampleSink()) {
        myModule::reportDisplayFailure(messageText::kErr102);
        return;
    }
    sampleSink()(QString::fromStdString(messageText::displayForm(TextValue(utf8Text, Encoding::Utf8))));
}
