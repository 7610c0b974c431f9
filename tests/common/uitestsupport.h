#pragma once

// What the window tests of the result windows (and the core's) share: a
// main-window stand-in whose settings and state the test sets, the message
// window's text, modal dialogs answered by a timer, and the visible windows
// of a class. A test directory that links uitestenvironment.cpp also gets
// its own temporary folder and a clean slate before every test.

#include "core/prefs.h"
#include "core/ui/mainaccess.h"
#include "core/ui/textarea.h"
#include "core/ui/wnd_messaging.h"

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace uiTest {

class TestMain : public MainWindowAccess {
public:
    TestMain() { assignDefaults(prefs); }
    class_wnd_main_prefs& self_prefs() override { return prefs; }
    MainState mainState() override { return state; }

    class_wnd_main_prefs prefs;
    MainState state;
};

// The stand-in registered as the main window (uitestenvironment.cpp).
TestMain& testMain();

// The whole text of the message window, or a null text when none is open.
inline QString messageWindowText()
{
    wnd_messaging* w = wnd_messaging::existing();
    return w ? w->EditField1()->text() : QString();
}

// What the message window received since the mark.
class MessageMark {
public:
    MessageMark() : m_length(messageWindowText().size()) {}
    QString added() const { return messageWindowText().mid(m_length); }
    // The same as UTF-8, so that a failing comparison prints it.
    std::string addedUtf8() const { return added().toStdString(); }

private:
    qsizetype m_length;
};

// Runs action on the next modal dialog as soon as it is up (QDialog::exec
// and QMessageBox::exec run their own loop, so the action is queued).
inline void onNextModal(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

// Top-level windows of a class that are visible.
template <class W>
std::vector<W*> visibleWindows()
{
    std::vector<W*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<W*>(w); window && window->isVisible())
            found.push_back(window);
    return found;
}

} // namespace uiTest
