#pragma once

#include <QPlainTextEdit>
#include <QString>

// A multi-line text area that keeps the program's line ends: text() gives
// back exactly the characters that went in, CR and LF apart, so a saved log
// or a mailed body keeps its CRs. CR ends a paragraph; LF breaks the line
// inside one (the samples put LF inside a block and CR after it).
//
// With auto-scrolling on (the default), every change of the text, typed or
// set, puts the caret after the last character and scrolls to the last
// CR-separated line: the scroll position is the number of CRs in the text.
// LF line ends do not count, so a text of LF lines stays at its top.
class TextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextArea(QWidget* parent = nullptr);

    // The whole text, CR and LF as they were put in or typed (Return types a
    // CR, Shift+Return an LF).
    QString text() const;
    // Replaces the whole text.
    void setText(const QString& text);
    // Adds the text after the last character.
    void appendText(const QString& text);

    bool autoScroll() const { return m_autoScroll; }
    void setAutoScroll(bool on) { m_autoScroll = on; }

    // The line index, counted from 0 in CR-separated lines, that the last
    // change scrolled to.
    int scrollPosition() const { return m_scrollPosition; }
    // The caret's position in characters.
    int selStart() const;

private:
    void insertAtEnd(const QString& text);
    void applyAutoScroll();

    bool m_autoScroll = true;
    int m_scrollPosition = 0;
};
