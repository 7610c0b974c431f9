#pragma once

#include <QPlainTextEdit>
#include <QString>

// A multi-line text area that keeps the program's line ends: text() gives
// back exactly the characters that went in, CR and LF apart, so a saved log
// or a mailed body keeps its CRs. Return types a CR, Shift+Return an LF.
//
// With auto-scrolling on (the default), every change of the text, typed or
// set, puts the caret after the last character and scrolls to the last
// CR-separated line: the scroll position is the number of CRs in the text.
// LF line ends do not count, so a text of LF lines stays at its top.
class TextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextArea(QWidget* parent = nullptr);

    // The whole text, CR and LF as they were put in or typed.
    QString text() const;
    // Replaces the whole text.
    void setText(const QString& text);
    // Adds the text after the last character.
    void appendText(const QString& text);

    // A long text added in pieces, as appendText would add the pieces put
    // together: one change, announced once, at finish(). Nothing else may
    // change the text in between. finish(false) takes the pieces out again.
    class Appending {
    public:
        explicit Appending(TextArea& area);
        ~Appending(); // finish(true) unless finished
        Appending(const Appending&) = delete;
        Appending& operator=(const Appending&) = delete;
        void add(QString piece);
        void finish(bool keep);

    private:
        TextArea& m_area;
        int m_start;
        int m_lastBlockState;
        bool m_undo;
        bool m_signals;
        bool m_pendingCr = false;
        bool m_finished = false;
    };

    void setAutoScroll(bool on);

    // The line index, counted from 0 in CR-separated lines, that the last
    // change scrolled to.
    int scrollPosition() const;
    // The caret's position in characters.
    int selStart() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void insertAtEnd(QString text);
    void applyAutoScroll();
    int crCount() const;

    bool m_autoScroll = true;
    // Counting the CRs reads the whole text, so it waits until asked.
    mutable bool m_scrollPositionStale = false;
    mutable int m_scrollPosition = 0;
};
