#pragma once

#include <QKeySequence>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The menu bars that several windows share. A Qt menu bar belongs to one
// window, so "the one shared instance" of a menu bar becomes one builder
// function that fills each window's own bar the same way. Every menu and
// item carries its name as objectName: a window reaches an item with
// menuItem(window, "EditCopy"). Every item is always enabled.
//
// In a QMainWindow: MenuBar_gen(menuBar()). In a dialog:
//   auto* bar = new QMenuBar(this); MenuBar_gen(bar); layout->setMenuBar(bar);

// The standard Edit menu, appended as the bar's next menu (the second, after
// File): EditMenu "&Edit" with EditUndo, UntitledMenu1 (separator), EditCut,
// EditCopy, EditPaste, EditClear "&Delete", UntitledMenu0 (separator),
// EditSelectAll. The items act on the text control that has the focus
// (QLineEdit, QPlainTextEdit/TextArea, QTextEdit, an editable combo or spin box);
// with focus elsewhere they do nothing.
QMenu* addStandardEditMenu(QMenuBar* bar);

// The general menu bar (samples window, field dialogs, file view):
// File > "&Quit" and the standard Edit menu.
void MenuBar_gen(QMenuBar* bar);

// The message window's menu bar: File > "Save Window Contents" (Ctrl+S) and
// "&Quit", then the standard Edit menu. The window connects the save item
// itself.
void MenuBar_wnd_messaging(QMenuBar* bar);

namespace menuBars {

// A new menu named name, appended to the bar.
QMenu* addMenu(QMenuBar* bar, const QString& name, const QString& caption);
// A new item named name, appended to the menu. A caption of "-" makes a separator.
QAction* addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut = {});
// The platform's key for Quit (Ctrl+Q on Linux desktops). A platform that
// names none, as the one of the headless tests, gets Ctrl+Q all the same.
QKeySequence quitShortcut();
// The quit item FileQuit "&Quit" with the platform's Quit key, appended to
// the menu: quits the application. Every menu bar's Quit item is one of these.
QAction* addQuitItem(QMenu* menu);

} // namespace menuBars

// The item of that name in the window's menu bar (or any menu of the
// window); nullptr when there is none.
QAction* menuItem(const QWidget* window, const QString& name);
