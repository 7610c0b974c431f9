#pragma once

#include "core/ui/textwindow.h"

class QAction;

// The message window: the program's log. One editable text area that every
// message of the message channel is appended to; File > "Save Window
// Contents" writes its text to a file. At most one exists; closing it drops
// its text, and the next message opens a new, empty one.
class wnd_messaging : public TextWindow {
    Q_OBJECT
public:
    // The open message window; a new one, shown at once, when none is open.
    static wnd_messaging* instance() { return openWindow<wnd_messaging>(); }
    // The open message window, or nullptr; never creates one.
    static wnd_messaging* existing() { return existingWindow<wnd_messaging>(); }

    // The items of the window's menu bar, by name (FileSaveWindowContents,
    // FileQuit, EditCopy, ...).
    QAction* FileSaveWindowContents() const { return menuItem("FileSaveWindowContents"); }
    QAction* FileQuit() const { return menuItem("FileQuit"); }

    // File > Save Window Contents: the whole text to a file the user names.
    bool _FileSaveWindowContents_Action();

protected:
    friend class TextWindow;
    wnd_messaging();
};
