#pragma once

#include <QMainWindow>

class QAction;
class TextArea;

// The message window: the program's log. One editable text area that every
// message of the message channel is appended to; File > "Save Window
// Contents" writes its text to a file. At most one exists; closing it drops
// its text, and the next message opens a new, empty one.
class wnd_messaging : public QMainWindow {
    Q_OBJECT
public:
    // The open message window; a new one, shown at once, when none is open.
    static wnd_messaging* instance();
    // The open message window, or nullptr; never creates one.
    static wnd_messaging* existing();

    TextArea* EditField1() const { return m_editField1; }

    // The items of the window's menu bar, by name (FileSaveWindowContents,
    // FileQuit, EditCopy, ...).
    QAction* menuItem(const QString& name) const;
    QAction* FileSaveWindowContents() const { return menuItem("FileSaveWindowContents"); }
    QAction* FileQuit() const { return menuItem("FileQuit"); }

    // Makes the window visible and brings it to the front.
    void showInFront();

    // File > Save Window Contents: the whole text to a file the user names.
    bool _FileSaveWindowContents_Action();

protected:
    wnd_messaging();
    void closeEvent(QCloseEvent* event) override;

private:
    TextArea* m_editField1 = nullptr;
};
