#include "core/ui/app.h"

#include "core/database.h"
#include "core/childpool.h"
#include "core/regex.h"
#include "core/tempfolder.h"
#include "core/ui/activerun.h"
#include "core/ui/mymodule.h"

#include <QMessageBox>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <atomic>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kDescriptorsForTheWindows = 6;

// Qt's painting hands a large fill to the global thread pool and waits for
// it; a pool thread that the system refuses (a user at the limit of
// processes) would hold the window's thread for ever, Quit and signals
// with it. One pool thread, made at the start and kept, serves every fill.
void keepOnePaintThread()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    pool->start([] {});
}

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The write end of the pipe on which a signal handler wakes the event loop,
// and the first termination signal caught.
int g_signalPipe = -1;
volatile std::sig_atomic_t g_caughtSignal = 0;

std::atomic<bool> g_quitting{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Whether the program ends with its last window (the program's own run(),
// not a test that drives windows of its own), and whether a look is due.
bool g_endWithLastWindow = false;
bool g_lastWindowLookDue = false;

// Only async-signal-safe calls: the rest happens on the UI thread. The
// statement and match stops reach an SQL statement or a replace by pattern
// that holds the UI thread, which would otherwise never come back to hear
// the signal.
void onTerminationSignal(int sig)
{
    const int savedErrno = errno;
    if (g_caughtSignal == 0)
        g_caughtSignal = sig;
    g_quitting.store(true, std::memory_order_relaxed);
    Database::stopAllStatements();
    Regex::stopAllMatches();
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

// A window the user sees as one of the program's: palettes, menus and tips
// do not keep the program running.
bool keepsTheProgramRunning(const QWidget* w)
{
    if (!w->isWindow() || !w->isVisible() || !w->testAttribute(Qt::WA_QuitOnClose))
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

// A launcher that ignores SIGCHLD hands that on to the program; the kernel
// would then reap every perl by itself and no run could learn how its
// perl ended.
void takeBackChildExits()
{
    struct sigaction before {};
    if (::sigaction(SIGCHLD, nullptr, &before) != 0 || before.sa_handler != SIG_IGN)
        return;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGCHLD, &fallback, nullptr);
}

} // namespace

App::App(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName("Tavelin");
    setOrganizationName("Tavelin");
}

int App::run(const std::function<void()>& openMainWindow)
{
    takeBackChildExits();
    quitOnTerminationSignals();
    keepOnePaintThread();
    // The windows' drawing takes descriptors of its own (on X, one for each
    // shared image it receives); a run's children never take those.
    ChildPool::keepForTheWindows(kDescriptorsForTheWindows);
    // Qt would quit when the progress window of a run whose main window
    // was closed goes, before the run can show its results.
    setQuitOnLastWindowClosed(false);
    g_endWithLastWindow = true;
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
    g_quitting = true;
    Database::stopAllStatements();
    Regex::stopAllMatches();
    QApplication::closeAllWindows();
    // exit, not quit: quit asks the windows first, and would be refused by
    // a modal box that has no way to close. exit also ends the box's own
    // event loop, and every loop started later returns at once.
    QCoreApplication::exit(0);
}

bool App::quitting()
{
    return g_quitting.load(std::memory_order_relaxed);
}

void App::endIfNoWindowIsLeft()
{
    if (!g_endWithLastWindow || g_lastWindowLookDue || quitting())
        return;
    g_lastWindowLookDue = true;
    QTimer::singleShot(0, qApp, [] {
        g_lastWindowLookDue = false;
        if (quitting() || activeRun::running())
            return;
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (keepsTheProgramRunning(w))
                return;
        quitProgram();
    });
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
    connect(notifier, &QSocketNotifier::activated, this, [fd = fds[0]] {
        char drained[64];
        while (::read(fd, drained, sizeof drained) > 0) {
        }
        // Every signal is heard, also one that comes while the program
        // already quits: Quit again changes nothing.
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
    const QEvent::Type type = event->type();
    if ((type == QEvent::Hide || type == QEvent::Show) && receiver->isWidgetType()) {
        auto* w = static_cast<QWidget*>(receiver);
        if (w->isWindow()) {
            if (type == QEvent::Hide)
                endIfNoWindowIsLeft();
            // Sent before the window is put on the screen: on the way out
            // a window that a cancelled run or a message would bring up
            // stays off it.
            else if (quitting())
                w->setAttribute(Qt::WA_DontShowOnScreen);
        }
    }
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Event_UnhandledException(e.what());
    } catch (...) {
        Event_UnhandledException("");
    }
    return false;
}
