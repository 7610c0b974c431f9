#include "core/ui/app.h"

#include "core/ui/mymodule.h"

App::App(int& argc, char** argv) : QApplication(argc, argv) {}

int App::run(const std::function<void()>& openMainWindow)
{
    openMainWindow();
    myModule::initializeMyModule();
    return exec();
}

bool App::Event_UnhandledException(const std::string& message)
{
    myModule::output(message);
    return true;
}

bool App::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Event_UnhandledException(e.what());
    } catch (...) {
        Event_UnhandledException("");
    }
    return false;
}
