#pragma once

// Shared set-up of the result window tests: a main-window stand-in whose
// settings and header tags the test sets, a results window filled as a
// search run fills it, and helpers that read the message window and answer
// modal dialogs.

#include "results/fixture.h"

#include "core/ui/mainaccess.h"
#include "core/ui/recordsetlist.h"
#include "core/ui/textarea.h"
#include "core/ui/wnd_messaging.h"
#include "results/ui/wnd_results.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <string>

namespace resultsUiTest {

class TestMain : public MainWindowAccess {
public:
    TestMain() { assignDefaults(prefs); }
    class_wnd_main_prefs& self_prefs() override { return prefs; }
    MainState mainState() override { return state; }

    class_wnd_main_prefs prefs;
    MainState state;
};

inline TestMain& testMain()
{
    static TestMain main;
    return main;
}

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

inline const char* kFinalSelect = "select _rowid, textname, match, posttext, pretext, genre, \"auth'or x\" from table1";

// A results window as a search run leaves it: holder on the database, list
// filled with the run's final query, row count, tag separator, shown.
inline wnd_results* filledWindow(const std::shared_ptr<Database>& db)
{
    auto* window = new wnd_results;
    window->hide();
    auto holder = std::make_shared<class_db>();
    holder->db = db;
    window->mydb = holder;
    dbModule::DisplayRecordSet(db, kFinalSelect, window->lb_1, true);
    window->st_lbcount->setText(QString::number(window->lb_1->rowCount()));
    window->ef_tagfield_separator->setText(QString::fromStdString(testMain().prefs.str_ef_tagfield_separator));
    window->show();
    return window;
}

} // namespace resultsUiTest
