#include "core/ui/app.h"

#include "core/tempfolder.h"
#include "core/ui/activerun.h"
#include "core/ui/mymodule.h"

#include <QMessageBox>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The write end of the pipe on which a signal handler wakes the event loop,
// and the first termination signal caught.
int g_signalPipe = -1;
volatile std::sig_atomic_t g_caughtSignal = 0;

// Only async-signal-safe calls: the rest happens on the UI thread.
void onTerminationSignal(int sig)
{
    const int savedErrno = errno;
    if (g_caughtSignal == 0)
        g_caughtSignal = sig;
    const char wake = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe, &wake, 1);
    errno = savedErrno;
}

// The program may end without leaving its event loop, as when the X server
// goes away and the platform plugin calls exit(): the active run is told to
// stop, which stops its perl, and the temporary folder is removed before
// the rest of the process is torn down.
void removeTemporaryFolderAtExit()
{
    activeRun::cancel();
    tempFolder::remove();
}

} // namespace

App::App(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName("Tavelin");
    setOrganizationName("Tavelin");
}

int App::run(const std::function<void()>& openMainWindow)
{
    quitOnTerminationSignals();
    int code = 1;
    if (claimInstance()) {
        // The main window makes the settings record; writing a message
        // reaches the record through the main window's accessor, so either
        // order works.
        guarded(openMainWindow);
        guarded([] { Event_Open(); });
        // Registered after the module set-up has made the temporary folder,
        // so it runs before that folder's own clean-up at exit.
        std::atexit(removeTemporaryFolderAtExit);
        code = exec();
    }
    if (const int sig = g_caughtSignal) {
        // The event loop has ended as Quit ends it, the run waited for; what
        // is left of the clean-up would not run once the signal takes over.
        tempFolder::remove();
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(sig, &fallback, nullptr);
        ::raise(sig);
    }
    return code;
}

void App::quitProgram()
{
    QApplication::closeAllWindows();
    QApplication::quit();
}

void App::quitOnTerminationSignals()
{
    int fds[2];
    // Without the pipe the signals keep their default: the program still
    // ends, only without the clean-up.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_signalPipe = fds[1];
    auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [notifier, fd = fds[0]] {
        char drained[64];
        while (::read(fd, drained, sizeof drained) > 0) {
        }
        // A logout sends SIGTERM and SIGHUP at once: one Quit.
        notifier->setEnabled(false);
        quitProgram();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : kTerminationSignals) {
        struct sigaction before {};
        if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(sig, &action, nullptr);
    }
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
