#pragma once

#include <QWidget>

#include <atomic>

class QCloseEvent;
class QLabel;
class QProgressBar;
class QPushButton;

// The file progress window of the search and sample runs: "Files searched",
// the file being searched " of " the end point, the matches found so far and
// a Cancel button that stops the run before its next file. It shows itself
// when created. UI thread only, except cancelled, which the run may read.
class wnd_processing_progress : public QWidget {
    Q_OBJECT
public:
    explicit wnd_processing_progress(QWidget* parent = nullptr);

    QProgressBar* PB() const { return m_PB; }
    QPushButton* CancelButton() const { return m_CancelButton; }
    QLabel* StaticText1() const { return m_StaticText1; }
    QLabel* Counter() const { return m_Counter; }
    QLabel* st_max() const { return m_st_max; }
    QLabel* st_matches() const { return m_st_matches; }

    // Bar value and counter.
    void update(int i);

    std::atomic<bool> cancelled{false};

protected:
    // The window has no close box: a close that does not come from the run
    // (a window manager's close key) is refused, so the run keeps its window.
    void closeEvent(QCloseEvent* event) override;

signals:
    // Cancel was pressed (each press).
    void cancelRequested();

private:
    void CancelButton_Action();

    QProgressBar* m_PB;
    QPushButton* m_CancelButton;
    QLabel* m_StaticText1;
    QLabel* m_Counter;
    QLabel* m_st_max;
    QLabel* m_st_matches;
};
