#pragma once

// Shared set-up of the viewer window tests: a main-window stand-in whose
// settings the test sets, a saved results database made by the test, the
// viewer opened on it through its own open dialog, and helpers that read the
// message window and answer modal dialogs.

#include "viewer/resultsdb.h"

#include "core/ui/filedialogs.h"
#include "core/ui/mainaccess.h"
#include "core/ui/textarea.h"
#include "core/ui/wnd_messaging.h"
#include "viewer/ui/wnd_results_from_file.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <string>

namespace viewerUiTest {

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

// A new viewer whose open dialog is answered with path (empty: Cancel).
inline wnd_results_from_file* openViewer(const std::string& path)
{
    fileDialogs::setOpenChooser([path](const QString&) { return QString::fromStdString(path); });
    auto* window = new wnd_results_from_file;
    fileDialogs::setOpenChooser(nullptr);
    return window;
}

// The results database of a search over a corpus with the header fields
// genre and year: three matches in two files.
inline std::string searchDatabase(const viewertest::ResultsDbFolder& folder, const std::string& name = "saved.db")
{
    return viewertest::makeResultsDb(folder / name, {"genre", "year"},
                                     {{"a.txt", "de", "mi padre", "la casa", {"novel", "1900"}},
                                      {"a.txt", "de^P", "mi^POS padre^N", "la^DET casa^N", {"novel", "1900"}},
                                      {"b.txt", "en", "el campo", "vive", {"poem", "1950"}}},
                                     {{"a.txt", 200, {"novel", "1900"}}, {"b.txt", 50, {"poem", "1950"}}});
}

} // namespace viewerUiTest
