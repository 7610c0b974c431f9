#include "core/ui/activerun.h"

#include "core/ui/app.h"
#include "core/ui/mainaccess.h"
#include "core/ui/mymodule.h"
#include "core/ui/quitwait.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>
#include <system_error>
#include <thread>

namespace activeRun {

namespace {

// What the message window says of a run the system gave no thread. Qt
// keeps the reason to itself, so a thread of the same kind is asked for
// once more to learn it.
std::string noThreadText(RunKind kind)
{
    const char* run = "The run";
    switch (kind) {
    case RunKind::Search:
        run = "The search";
        break;
    case RunKind::Sample:
        run = "The sample";
        break;
    case RunKind::TypeToken:
        run = "The type/token run";
        break;
    case RunKind::Concordance:
        run = "The concordance count";
        break;
    case RunKind::FolderLoad:
        run = "The folder load";
        break;
    }
    std::string reason = "the system gave it no thread";
    try {
        std::thread([] {}).join();
    } catch (const std::system_error& e) {
        reason += " (" + e.code().message() + ")";
    }
    return std::string(run) + " could not start: " + reason + ".";
}

QPointer<RunThread>& thread()
{
    static QPointer<RunThread> current;
    return current;
}

// The active run's inputs and the main window they follow. The window is
// known by its address until release() or, for a window that is a QObject,
// until it is destroyed: a new window may come at the same address.
struct Binding {
    std::shared_ptr<LiveInputs> inputs;
    MainWindowAccess* window = nullptr;
    bool windowIsObject = false;
    QPointer<QObject> windowObject;
};

Binding& binding()
{
    static Binding current;
    return current;
}

thread_local std::shared_ptr<LiveInputs> t_inputs;

// Sets the run thread's inputs for as long as its body runs.
class ThreadInputs {
public:
    explicit ThreadInputs(std::shared_ptr<LiveInputs> inputs) { t_inputs = std::move(inputs); }
    ~ThreadInputs() { t_inputs.reset(); }
    ThreadInputs(const ThreadInputs&) = delete;
    ThreadInputs& operator=(const ThreadInputs&) = delete;
};

} // namespace

RunController& controller()
{
    static RunController one;
    return one;
}

bool refuseWhileActive()
{
    if (!controller().active())
        return false;
    myModule::output(std::string(RunController::kRefusal));
    return true;
}

bool start(RunKind kind, RunThread::Body body)
{
    // On the way out nothing new begins (a command whose dialog the Quit
    // ended comes here after it).
    if (App::quitting())
        return false;
    if (refuseWhileActive())
        return false;
    // Filled before the run can read them: from here on the main window
    // publishes every change into them.
    auto inputs = std::make_shared<LiveInputs>();
    MainWindowAccess& main = mainWindow();
    inputs->prefs.set(main.self_prefs());
    inputs->state.set(stateOf(main));

    controller().begin(kind);
    QObject* object = dynamic_cast<QObject*>(&main);
    binding() = Binding{inputs, &main, object != nullptr, object};
    quitWait::install();

    auto* worker = new RunThread(controller().cancelFlag());
    thread() = worker;
    QObject::connect(worker, &QThread::finished, worker, [worker] {
        worker->wait();
        if (thread() == worker) {
            binding() = Binding{};
            controller().end();
            // A run whose main window was closed ends by showing its own
            // window; the program ends only if it has none left now.
            App::endIfNoWindowIsLeft();
        }
        worker->deleteLater();
    });
    const bool started =
        worker->startRun([inputs = std::move(inputs), body = std::move(body)](const std::atomic<bool>& cancel) {
            const ThreadInputs scope(inputs);
            body(cancel);
        });
    if (!started) {
        // No thread, so nothing will ever hand the slot back: it is given
        // back here, or every later run would be refused and Quit would
        // wait for a run that never began.
        thread() = nullptr;
        binding() = Binding{};
        controller().end();
        delete worker;
        myModule::output(noThreadText(kind));
        return false;
    }
    return true;
}

bool running()
{
    return controller().active();
}

bool running(RunKind kind)
{
    return controller().kind() == kind;
}

std::shared_ptr<LiveInputs> inputsOfThisThread()
{
    return t_inputs;
}

MainWindowAccess* boundWindow(const LiveInputs& inputs)
{
    const Binding& bound = binding();
    if (bound.inputs.get() != &inputs || !bound.window)
        return nullptr;
    if (bound.windowIsObject && !bound.windowObject)
        return nullptr;
    return bound.window;
}

void publish(MainWindowAccess& window)
{
    const std::shared_ptr<LiveInputs> inputs = binding().inputs;
    if (!inputs || boundWindow(*inputs) != &window)
        return;
    inputs->prefs.set(window.self_prefs());
    inputs->state.set(stateOf(window));
}

void release(MainWindowAccess& window)
{
    Binding& bound = binding();
    if (bound.window == &window) {
        bound.window = nullptr;
        bound.windowObject = nullptr;
    }
}

MainState stateOf(MainWindowAccess& window)
{
    MainState state = window.mainState();
    // The corpus folder is module state: the folder load stores it there.
    if (state.searchFolder.empty())
        state.searchFolder = myModule::searchFolder();
    return state;
}

void cancel()
{
    if (controller().active())
        controller().cancel();
}

const std::atomic<bool>& cancelFlag()
{
    return controller().cancelFlag();
}

} // namespace activeRun
