#pragma once

#include <QMainWindow>

class TextArea;

// "File View": one corpus file shown whole, in a floating window with the
// general menu bar. One at a time: instance() creates it on first use and
// reuses it while it is open; closing it ends it.
class wnd_fileview : public QMainWindow {
    Q_OBJECT
public:
    static wnd_fileview* instance();
    static wnd_fileview* existing();

    // Replaces the text: the caret goes to its end, the view stays at the top.
    void showText(const QString& text);

    TextArea* EditField1 = nullptr;

protected:
    wnd_fileview();
    void resizeEvent(QResizeEvent* event) override;
};
