#include "core/ui/textarea.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace {

// A block whose line end was CR LF: the LF is not shown as a second break
// but comes back in text().
constexpr int kEndsWithCrLf = 1;

} // namespace

TextArea::TextArea(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_autoScroll)
            applyAutoScroll();
    });
}

QString TextArea::text() const
{
    QString result;
    const QTextDocument* doc = document();
    result.reserve(doc->characterCount());
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin()) {
            result += QChar(u'\r');
            if (block.previous().userState() == kEndsWithCrLf)
                result += QChar(u'\n');
        }
        QString line = block.text();
        line.replace(QChar::LineSeparator, QChar(u'\n'));
        result += line;
    }
    return result;
}

void TextArea::setText(const QString& text)
{
    // Undo covers what the user typed since the program last changed the text.
    document()->setUndoRedoEnabled(false);
    {
        const QSignalBlocker blocker(this);
        document()->clear();
        insertAtEnd(text);
        if (!m_autoScroll)
            moveCursor(QTextCursor::Start);
    }
    document()->setUndoRedoEnabled(true);
    emit textChanged();
}

void TextArea::appendText(const QString& text)
{
    document()->setUndoRedoEnabled(false);
    {
        const QSignalBlocker blocker(this);
        insertAtEnd(text);
    }
    document()->setUndoRedoEnabled(true);
    emit textChanged();
}

// Announced by the callers once the whole change is in, so that the change
// handler reads the finished text.
void TextArea::insertAtEnd(const QString& text)
{
    // QTextCursor would read a CR LF pair as one paragraph break and an LF as
    // another; map them so that text() can restore them exactly.
    QString shown;
    shown.reserve(text.size());
    std::vector<int> crLfBlocks;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    int blockNumber = cursor.blockNumber();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            shown += QChar(QChar::ParagraphSeparator);
            if (i + 1 < text.size() && text.at(i + 1) == u'\n') {
                crLfBlocks.push_back(blockNumber);
                ++i;
            }
            ++blockNumber;
        } else if (c == u'\n') {
            shown += QChar(QChar::LineSeparator);
        } else {
            shown += c;
        }
    }
    cursor.insertText(shown);
    for (int number : crLfBlocks)
        document()->findBlockByNumber(number).setUserState(kEndsWithCrLf);
}

int TextArea::selStart() const
{
    return textCursor().selectionStart();
}

void TextArea::applyAutoScroll()
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    setTextCursor(end);

    // The number of CRs is the number of paragraph breaks: no need to read
    // the text back for each message.
    m_scrollPosition = document()->blockCount() - 1;
    const QTextBlock last = document()->findBlockByNumber(m_scrollPosition);
    // The scroll bar of a plain text edit counts display lines; put the last
    // CR line's first display line at the top, as far as the range allows.
    verticalScrollBar()->setValue(last.isValid() ? last.firstLineNumber() : 0);
    if (QWidget* w = window())
        w->update();
}
