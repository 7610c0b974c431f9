#pragma once

#include <QApplication>

#include <functional>

// The application object: start-up, module set-up and the handler of every
// failure that no event handler caught.
class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);

    // Refuses a second running instance (a message box, false), then opens
    // the main window through openMainWindow, runs the module set-up and the
    // event loop. Returns the exit code.
    int run(const std::function<void()>& openMainWindow);

    // Writes the failure's message to the message window; the program goes on.
    bool Event_UnhandledException(const std::string& message);

    bool notify(QObject* receiver, QEvent* event) override;
};
