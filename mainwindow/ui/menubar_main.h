#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenuBar;

// The main menu bar: File, Edit, Operations and Help. A Qt menu bar belongs
// to one window, so the bar's items are one set of actions, made once and
// shared by every window that shows the bar (each action carries its item
// name as objectName). The main window connects the actions to its command
// handlers; the palettes get the same actions, so the shortcuts work while
// a palette is the active window.
//
// Shortcuts: Search Ctrl+S, Sample Ctrl+Shift+S, View Search Log Ctrl+L,
// Regex Snippets Ctrl+R, Tavelin Help Ctrl+? (the Mac's Cmd is Ctrl here),
// and the platform's Quit key (Ctrl+Q) on the standard Quit item.

// Fills the bar: the four menus with the shared actions; the Edit menu and
// the Quit item are the standard ones, made for this bar.
void MenuBar_main(QMenuBar* bar);

namespace menuBarMain {

// The action of that command item ("OperationsSearch", "About", ...; for
// "FileQuit" the Quit item of the open main window's bar); nullptr for an
// unknown name.
QAction* item(const QString& name);
// Every command item of the bar (File, Operations, Help, with the open main
// window's Quit item), in menu order: what the palettes carry, so that
// their keys reach the main window's commands.
QList<QAction*> commandItems();

} // namespace menuBarMain
