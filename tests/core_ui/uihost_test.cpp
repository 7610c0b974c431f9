// The program's RunHost: a run on a worker thread reads and writes the
// UI side's state only through it.

#include "support.h"

#include "core/ui/activerun.h"
#include "core/ui/mymodule.h"
#include "core/ui/quitwait.h"
#include "core/ui/runthread.h"
#include "core/ui/uihost.h"
#include "core/ui/uithread.h"

#include <QMessageBox>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace coreUiTest;

namespace {

// The body runs on a new QThread while this thread pumps its event loop in 5 ms steps, so calls
// the body makes to the UI side get served instead of waiting forever; the thread is deleted only
// once wait reports that it has finished.
template <class F>
void onWorker(F body)
{
    QThread* worker = QThread::create(body);
    worker->start();
    while (!worker->wait(5))
        QCoreApplication::processEvents();
    delete worker;
}

} // namespace

TEST(UiRunHostTest, RunReadsTheSettingsAndMainStateOfTheUiSide)
{
    class_wnd_main_prefs& record = mainWindow().self_prefs();
    // The whole record is copied and put back at the end, because other tests read the shared
    // main-window settings.
    const class_wnd_main_prefs saved = record;
    record.str_ef_contextlength = "7";
    record.bool_cb_randomsample = false;
    myModule::searchFolder() = "/corpus";

    UiRunHost host;
    class_wnd_main_prefs seen;
    MainState state;
    onWorker([&] {
        seen = host.prefs();
        host.setRandomSample(true);
        state = host.mainState();
    });
    EXPECT_EQ(seen.str_ef_contextlength, "7");
    // The write made on the worker changes the UI side's record itself, so the value shows up here
    // after the run.
    EXPECT_TRUE(record.bool_cb_randomsample) << "the sample runs' one write reaches the record";
    EXPECT_EQ(state.searchFolder, "/corpus");

    record = saved;
    myModule::searchFolder().clear();
}

TEST(UiRunHostTest, MessageBoxWaitsUntilDismissed)
{
    QString shown;
    onNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    UiRunHost host;
    bool returned = false;
    onWorker([&] {
        // The worker must stay blocked here until the modal handler accepts the box, so returned
        // can only become true after the text has been seen.
        host.messageBox("Pesky old thread error");
        returned = true;
    });
    EXPECT_TRUE(returned);
    EXPECT_EQ(shown, "Pesky old thread error");
}

TEST(UiRunHostTest, AFailureOnTheUiSideComesBackToTheRun)
{
    // A main window whose settings cannot be read.
    class NoSettings : public MainWindowAccess {
    public:
        class_wnd_main_prefs& self_prefs() override { throw std::runtime_error("no settings record"); }
        MainState mainState() override { return {}; }
    } main;
    // The lambda captures main, a local, by reference, so the accessor is unregistered below
    // before this frame ends.
    registerMainWindowAccessor([&]() -> MainWindowAccess& { return main; });

    UiRunHost host;
    std::string caught;
    bool wentOn = false;
    onWorker([&] {
        try {
            // The exception is thrown while the UI thread serves the call, and it has to reach the
            // worker's catch, not stop the UI side.
            host.prefs();
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        wentOn = true;
    });
    registerMainWindowAccessor(nullptr);
    EXPECT_EQ(caught, "no settings record");
    EXPECT_TRUE(wentOn);
}

// The one quit-time wait: the run is cancelled and served on the UI thread
// (it waits for it) until it has ended.
TEST(QuitWaitTest, QuitCancelsTheRunAndServesItUntilItHasEnded)
{
    std::atomic<int> runUiCalls{0};
    std::atomic<bool> runStarted{false};
    // Each onUiThread call needs the UI thread to serve it, and so does the last call after
    // cancel, so the quit wait must keep serving until the run has truly ended.
    ASSERT_TRUE(activeRun::start(RunKind::Search, [&](const std::atomic<bool>& cancel) {
        runStarted = true;
        while (!cancel) {
            onUiThread([] {});
            ++runUiCalls;
        }
        // A run that ends by giving the UI thread its last word.
        onUiThread([] {});
        ++runUiCalls;
    }));
    // The run has to be under way before the second start, so the refusal comes from one active
    // run.
    while (!runStarted)
        QCoreApplication::processEvents();
    EXPECT_FALSE(activeRun::start(RunKind::Sample, [](const std::atomic<bool>&) {})) << "one run at a time";

    quitWait::finish();
    EXPECT_FALSE(activeRun::running());
    EXPECT_GE(runUiCalls.load(), 1);
}

TEST(RunThreadTest, AFailureThatTheRunDidNotCatchGoesToTheMessageWindow)
{
    closeMessageWindow();
    const std::atomic<bool> cancel{false};
    // The cancel flag never turns true, so the run ends only through its exception.
    RunThread thread(cancel);
    thread.startRun([](const std::atomic<bool>&) { throw std::runtime_error("run failed"); });
    while (!thread.wait(5))
        QCoreApplication::processEvents();
    // The uncaught exception's text reaches the message window as a new CR line.
    EXPECT_EQ(messageWindowText(), "\rrun failed");
    closeMessageWindow();
}
