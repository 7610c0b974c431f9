/*
 * Builds the shared menu bars by filling each window's own QMenuBar through the menuBars helpers,
 * naming every menu and item so menuItem can find it later. The Edit items hold no target: each
 * trigger looks up the widget with keyboard focus at that moment and sends the command to it, or
 * does nothing when no text control has the focus. Quit is a queued connection to
 * App::quitProgram, so quitting runs from the event loop after the trigger has returned.
 */
#include "core/ui/menubars.h"

#include "core/ui/app.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

enum class EditCommand { Undo, Cut, Copy, Paste, Delete, SelectAll };

// Finds the line edit that takes the command. A combo that is not editable has no line edit, so
// nullptr comes back and the command reaches no control.
QLineEdit* lineEditOf(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->lineEdit();
    // A spin box keeps its line edit to itself; the focus sits on the box.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        return spin->findChild<QLineEdit*>();
    return nullptr;
}

// A template because QPlainTextEdit and QTextEdit have these method names but no shared base class
// that declares them.
template <class Edit>
void applyToTextEdit(Edit* edit, EditCommand command)
{
    switch (command) {
    case EditCommand::Undo: edit->undo(); break;
    case EditCommand::Cut: edit->cut(); break;
    case EditCommand::Copy: edit->copy(); break;
    case EditCommand::Paste: edit->paste(); break;
    // Delete removes only the selection, through the cursor that textCursor() returns. With no
    // selection nothing changes, and a read-only edit is left alone.
    case EditCommand::Delete:
        if (!edit->isReadOnly())
            edit->textCursor().removeSelectedText();
        break;
    case EditCommand::SelectAll: edit->selectAll(); break;
    }
}

// Line edits are tried first, because lineEditOf also reaches the line edit inside a combo or a
// spin box.
void applyToFocusedControl(EditCommand command)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    if (QLineEdit* line = lineEditOf(focus)) {
        switch (command) {
        case EditCommand::Undo: line->undo(); break;
        case EditCommand::Cut: line->cut(); break;
        case EditCommand::Copy: line->copy(); break;
        case EditCommand::Paste: line->paste(); break;
        // With no selection, del() would delete the character to the right of the cursor, so the
        // item acts only when text is selected.
        case EditCommand::Delete:
            if (!line->isReadOnly() && line->hasSelectedText())
                line->del();
            break;
        case EditCommand::SelectAll: line->selectAll(); break;
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        applyToTextEdit(plain, command);
    } else if (auto* rich = qobject_cast<QTextEdit*>(focus)) {
        applyToTextEdit(rich, command);
    }
}

// The item is the connection's context object, so the connection ends when the item is destroyed.
QAction* addEditItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
                     EditCommand command)
{
    QAction* item = menuBars::addItem(menu, name, caption, shortcut);
    QObject::connect(item, &QAction::triggered, item, [command] { applyToFocusedControl(command); });
    return item;
}

} // namespace

namespace menuBars {

// The menu's action carries the name as well, so menuItem, which searches actions, also finds a
// menu by its name.
QMenu* addMenu(QMenuBar* bar, const QString& name, const QString& caption)
{
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    return menu;
}

QAction* addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut)
{
    QAction* item = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    item->setObjectName(name);
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    return item;
}

// QKeySequence::Quit is empty on platforms that have no standard Quit key, and Ctrl+Q takes its
// place there.
QKeySequence quitShortcut()
{
    const QKeySequence platform(QKeySequence::Quit);
    return platform.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : platform;
}

QAction* addQuitItem(QMenu* menu)
{
    QAction* quit = addItem(menu, "FileQuit", "&Quit", quitShortcut());
    // QuitRole lets Qt on macOS move the item into the application menu.
    quit->setMenuRole(QAction::QuitRole);
    QObject::connect(quit, &QAction::triggered, qApp, &App::quitProgram, Qt::QueuedConnection);
    return quit;
}

} // namespace menuBars

QMenu* addStandardEditMenu(QMenuBar* bar)
{
    QMenu* edit = menuBars::addMenu(bar, "EditMenu", "&Edit");
    addEditItem(edit, "EditUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), EditCommand::Undo);
    // The two separators have different names, so menuItem can tell them apart.
    menuBars::addItem(edit, "UntitledMenu1", "-");
    addEditItem(edit, "EditCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X), EditCommand::Cut);
    addEditItem(edit, "EditCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), EditCommand::Copy);
    addEditItem(edit, "EditPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V), EditCommand::Paste);
    addEditItem(edit, "EditClear", "&Delete", {}, EditCommand::Delete);
    menuBars::addItem(edit, "UntitledMenu0", "-");
    addEditItem(edit, "EditSelectAll", "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A), EditCommand::SelectAll);
    return edit;
}

void MenuBar_gen(QMenuBar* bar)
{
    QMenu* file = menuBars::addMenu(bar, "FileMenu", "&File");
    menuBars::addQuitItem(file);
    addStandardEditMenu(bar);
}

void MenuBar_wnd_messaging(QMenuBar* bar)
{
    QMenu* file = menuBars::addMenu(bar, "FileMenu", "&File");
    menuBars::addItem(file, "FileSaveWindowContents", "Save Window Contents", QKeySequence(Qt::CTRL | Qt::Key_S));
    menuBars::addQuitItem(file);
    addStandardEditMenu(bar);
}

// findChildren searches the whole tree below the window, not only its bar. When several actions
// share a name, the first one found is returned.
QAction* menuItem(const QWidget* window, const QString& name)
{
    if (!window)
        return nullptr;
    const auto items = window->findChildren<QAction*>(name);
    return items.isEmpty() ? nullptr : items.first();
}
