#include "core/ui/app.h"

#include "core/tempfolder.h"
#include "core/ui/mymodule.h"

#include <QMessageBox>

#include <cstdio>
#include <exception>

App::App(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName("Tavelin");
    setOrganizationName("Tavelin");
}

int App::run(const std::function<void()>& openMainWindow)
{
    if (!claimInstance())
        return 1;
    // The main window makes the settings record; writing a message reaches
    // the record through the main window's accessor, so either order works.
    guarded(openMainWindow);
    guarded([] { Event_Open(); });
    return exec();
}

bool App::claimInstance()
{
    std::string error;
    if (tempFolder::lockForThisInstance(&error))
        return true;
    QMessageBox box(QMessageBox::Critical, "Tavelin", QString::fromStdString(error), QMessageBox::Ok);
    box.exec();
    return false;
}

void App::Event_Open()
{
    myModule::initializeMyModule();
}

bool App::Event_UnhandledException(const std::string& message)
{
    // This is the last stop: when the message window itself is what fails,
    // the failure must not come back here, so it ends on standard error.
    try {
        myModule::output(message);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavelin: %s (while reporting: %s)\n", e.what(), message.c_str());
    } catch (...) {
        std::fprintf(stderr, "tavelin: the message window failed (while reporting: %s)\n", message.c_str());
    }
    return true;
}

void App::guarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        Event_UnhandledException(e.what());
    } catch (...) {
        Event_UnhandledException("");
    }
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
