#pragma once

#include <QWidget>

class QLabel;

// "Tabulating headers" with a turning wheel, shown while a folder loads.
// One at a time: instance() creates it on first use; closing it ends it.
class wnd_header_progress : public QWidget {
    Q_OBJECT
public:
    static wnd_header_progress* instance();
    // The open window, nullptr when there is none.
    static wnd_header_progress* existing();

    QLabel* StaticText1 = nullptr;
    QWidget* ProgressWheel1 = nullptr;

protected:
    wnd_header_progress();
};
