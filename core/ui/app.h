#pragma once

#include <QApplication>

#include <functional>
#include <string>

// The application object: start-up, module set-up and the handler of every
// failure that no event handler caught.
class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);

    // Refuses a second running instance (a message box, exit code 1), then
    // opens the main window through openMainWindow, runs the module set-up
    // and the event loop. Returns the exit code.
    //
    // SIGTERM, SIGHUP and SIGINT end the program the way Quit does; once
    // the active run has ended and the temporary folder is gone, the
    // process ends by that signal, so whoever sent it sees it obeyed. A
    // signal ignored at start (nohup, a background job) stays ignored.
    int run(const std::function<void()>& openMainWindow);

    // File > Quit: every window closed and every event loop left, a modal
    // dialog's included; every SQL statement and every replace by pattern
    // stops. On the way out the
    // active run is cancelled and waited for (quitWait).
    static void quitProgram();

    // True from the moment Quit was chosen or a termination signal came in:
    // nothing new starts and no window comes up any more.
    static bool quitting();

    // The program ends when its last window has closed and no run is
    // active: a run whose main window was closed ends by showing its own
    // window. Checks soon after the call (a closing window is gone by
    // then). Only for the program run() starts.
    static void endIfNoWindowIsLeft();

    // Holds the temporary folder for this process. When another running copy
    // holds it (or there is none to hold), shows a message box that says so
    // and returns false.
    static bool claimInstance();

    // The module set-up.
    static void Event_Open();

    // Writes the failure's message to the message window; the program goes
    // on. Never throws: when the message window is what fails, the failure
    // ends on standard error instead of coming back here.
    static bool Event_UnhandledException(const std::string& message);

    // Exceptions that leave an event handler end here instead of ending the
    // program. Also sees every window hide (the last one ends the program)
    // and show (none shows once the program quits).
    bool notify(QObject* receiver, QEvent* event) override;

private:
    // Runs a start-up step; a failure in it is reported like any other.
    void guarded(const std::function<void()>& step);

    // Turns the termination signals into a Quit on the UI thread.
    void quitOnTerminationSignals();
};
