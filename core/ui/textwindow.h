#pragma once

#include <QMainWindow>
#include <QPointer>

class QAction;
class QCloseEvent;
class QMenuBar;
class QString;
class TextArea;

// A window of one editable text area that follows the window's size (the
// message window, the samples window). At most one of each kind is open;
// closing it drops its text, and the next use opens a new, empty one.
class TextWindow : public QMainWindow {
    Q_OBJECT
public:
    TextArea* EditField1() const { return m_editField1; }

    // The items of the window's menu bar, by name.
    QAction* menuItem(const QString& name) const;

    // Makes the window visible and brings it to the front.
    void showInFront();
    // A window that has just been built comes to the front by itself once
    // the window system has put it on the screen, after showInFront: this
    // window takes the front and the focus back then (for a few seconds).
    void stayInFrontOf(QWidget* newcomer);

protected:
    struct Form {
        const char* objectName;
        const char* title;
        void (*fillMenuBar)(QMenuBar*);
        int width;        // of the window; the text area is 504 high below the menu bar
        int rightMargin;  // between the text area and the window's right edge
    };
    explicit TextWindow(const Form& form, Qt::WindowFlags flags = {});

    void closeEvent(QCloseEvent* event) override;

    // The open window of kind W; a new one, shown at once, when none is
    // open. W makes TextWindow its friend, so that only this makes it.
    template <class W>
    static W* openWindow()
    {
        QPointer<TextWindow>& slot = openSlot<W>();
        if (!slot) {
            auto* window = new W;
            window->m_openSlot = &slot;
            slot = window;
            window->show();
        }
        return static_cast<W*>(slot.data());
    }

    // The open window of kind W, or nullptr; never creates one.
    template <class W>
    static W* existingWindow()
    {
        return static_cast<W*>(openSlot<W>().data());
    }

private:
    template <class W>
    static QPointer<TextWindow>& openSlot()
    {
        static QPointer<TextWindow> slot;
        return slot;
    }

    TextArea* m_editField1 = nullptr;
    QPointer<TextWindow>* m_openSlot = nullptr;
};
