#pragma once

// What the window tests of the result windows (and the core's) share: a
// main-window stand-in whose settings and state the test sets, the message
// window's text, modal dialogs answered by a timer (the clone dialogs among
// them), and the visible windows of a class. A test directory that links
// uitestenvironment.cpp also gets its own temporary folder and a clean slate
// before every test.

#include "core/prefs.h"
#include "core/ui/filedialogs.h"
#include "core/ui/mainaccess.h"
#include "core/ui/textarea.h"
#include "core/ui/wnd_messaging.h"
#include "settings/ui/fielddialogs.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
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

// Answers the next clone dialog: source, new name and, for clone-and-alter,
// pattern and replacement.
inline void answerCloneDialog(const QString& source, const QString& name, const QString& pattern = {},
                              const QString& replacement = {})
{
    onNextModal([=](QWidget* modal) {
        if (auto* add = qobject_cast<wnd_add_field*>(modal)) {
            add->pm_columns->setCurrentText(source);
            add->ef_columnname->setText(name);
            add->ef_target->setText(pattern);
            add->ef_replacement->setText(replacement);
            add->PushButton1->click();
        } else if (auto* clone = qobject_cast<wnd_clone_field*>(modal)) {
            clone->pm_columns->setCurrentText(source);
            clone->ef_columnname->setText(name);
            clone->PushButton1->click();
        }
    });
}

// The captions of a menu bar's menus or of a menu's items, in order.
inline QStringList actionTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* action : actions)
        texts << action->text();
    return texts;
}

// File > Send All Data to File in the window, its save dialog answered with
// path; the file name the dialog suggested.
template <class W>
QString sendAllDataToFile(W* window, const std::string& path)
{
    QString suggested;
    fileDialogs::setSaveChooser([&](const QString& name) {
        suggested = name;
        return QString::fromStdString(path);
    });
    QAction* item = window->menuItem("FileSendDatatoFile");
    EXPECT_NE(item, nullptr) << "no Send All Data to File item";
    if (item)
        item->trigger();
    fileDialogs::setSaveChooser(nullptr);
    return suggested;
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

// Every top-level window of a class, shown or not: what was there before an
// action, to tell the window it brings.
template <class W>
QSet<W*> allWindows()
{
    QSet<W*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<W*>(w))
            found.insert(window);
    return found;
}

// A visible window of the class that is not among before, or nullptr.
template <class W>
W* newVisibleWindow(const QSet<W*>& before)
{
    for (W* window : visibleWindows<W>())
        if (!before.contains(window))
            return window;
    return nullptr;
}

// What a text area shows, read through its view as the user sees it: the
// line at the top of the visible part.
inline QString topVisibleLine(const QPlainTextEdit* area)
{
    QTextCursor cursor = area->cursorForPosition(QPoint(2, 2));
    cursor.select(QTextCursor::LineUnderCursor);
    return cursor.selectedText();
}

// Whether the last occurrence of text lies inside the visible part of the area.
inline bool showsText(const QPlainTextEdit* area, const QString& text)
{
    const QTextCursor hit =
        area->document()->find(text, area->document()->characterCount(), QTextDocument::FindBackward);
    if (hit.isNull())
        return false;
    QTextCursor start(area->document());
    start.setPosition(hit.selectionStart());
    return area->viewport()->rect().contains(area->cursorRect(start));
}

// Scrolled as far down as it goes, with something to scroll.
inline bool scrolledToTheEnd(const QPlainTextEdit* area)
{
    const QScrollBar* bar = area->verticalScrollBar();
    return bar->maximum() > 0 && bar->value() == bar->maximum();
}

// Send All KWICs to File aimed at a read-only file of the user's: refused
// with the reason, and the file keeps what it held.
template <class W>
void expectKwicExportRefusesReadOnlyFile(W* window, const std::string& readOnly)
{
    std::ofstream(readOnly) << "kept";
    chmod(readOnly.c_str(), 0444);
    fileDialogs::setSaveChooser([readOnly](const QString&) { return QString::fromStdString(readOnly); });
    MessageMark refused;
    window->menuCommand("FileSendAllKWICstoFile");
    EXPECT_TRUE(refused.added().contains(QString::fromStdString(readOnly + " is read-only"))) << refused.added().toStdString();
    std::ifstream in(readOnly, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "kept");
}

} // namespace uiTest
