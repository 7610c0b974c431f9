#pragma once

// Shared set-up of the concordance window tests: a main-window stand-in
// whose settings and state the test sets, the message window's text, and
// modal dialogs answered by a timer.

#include "core/ui/mainaccess.h"
#include "core/ui/textarea.h"
#include "core/ui/wnd_messaging.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

namespace concordUiTest {

class TestMain : public MainWindowAccess {
public:
    TestMain() { assignDefaults(prefs); }
    class_wnd_main_prefs& self_prefs() override { return prefs; }
    MainState mainState() override { return state; }

    class_wnd_main_prefs prefs;
    MainState state;
};

TestMain& testMain();

inline QString messageWindowText()
{
    wnd_messaging* w = wnd_messaging::existing();
    return w ? w->EditField1()->text() : QString();
}

// What the message window received since the mark (UTF-8, so that a
// failing comparison prints it).
class MessageMark {
public:
    MessageMark() : m_length(messageWindowText().size()) {}
    std::string added() const { return messageWindowText().mid(m_length).toStdString(); }

private:
    qsizetype m_length;
};

// Runs action on the next modal dialog as soon as it is up.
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

} // namespace concordUiTest
