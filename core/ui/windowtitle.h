#pragma once

class QString;
class QWidget;

// Gives a top-level window its title as the window system shows it. Qt hands
// the window system the program's name for a window whose title is empty, so
// every title bar that should be empty would read "Tavelin"; such a window
// gets a lone blank instead. windowTitle() keeps the title as given.
//
// Call it after the window's flags are set: a change of flags makes Qt build
// a new native window, which would take the fallback again.
void setShownWindowTitle(QWidget* window, const QString& title);
