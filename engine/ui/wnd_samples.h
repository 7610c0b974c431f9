#pragma once

#include "core/ui/textwindow.h"

class QAction;
class QString;

// The samples window: the text of the latest sample run, which the user can
// read, edit and copy. A floating window with the general menu bar and one
// auto-scrolling text area. At most one exists; closing it drops its text,
// and the next sample opens a new one. Only the message channel's
// put_sample fills it (through showSample). UI thread only.
class wnd_samples : public TextWindow {
    Q_OBJECT
public:
    // The open samples window; a new one, shown at once, when none is open.
    static wnd_samples* instance() { return openWindow<wnd_samples>(); }
    // The open samples window, or nullptr; never creates one.
    static wnd_samples* existing() { return existingWindow<wnd_samples>(); }

    // What put_sample does with the sample text (UTF-8): the accessor yields
    // the window, its whole text is replaced, and the window comes to the front.
    static void showSample(const QString& text);

    // The items of the window's menu bar, by name (EditMenu, EditSelectAll,
    // UntitledMenu0, EditClear, EditPaste, EditCopy, EditCut, UntitledMenu1,
    // EditUndo, FileMenu, FileQuit).
    QAction* FileQuit() const { return menuItem("FileQuit"); }
    QAction* EditCopy() const { return menuItem("EditCopy"); }
    QAction* EditSelectAll() const { return menuItem("EditSelectAll"); }

    // Every item of the general menu bar enables itself.
    void Event_EnableMenuItems() {}

protected:
    friend class TextWindow;
    wnd_samples();
};
