#include "core/ui/textarea.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace {

// A block whose line end was CR LF: the LF is not shown as a second break
// but comes back in text().
constexpr int kEndsWithCrLf = 1;

// Both line ends are shown by line separators inside a block: an LF is a
// separator carrying this character property, a CR one without it. A
// document block per CR line would cost far more time and memory than the
// text itself when a long text arrives, so CR lines share a block, up to
// this many.
constexpr int kLineFeed = QTextFormat::UserProperty + 1;
constexpr int kLinesPerBlock = 64;

QTextCharFormat lineFeedFormat(QTextCharFormat format = {})
{
    format.setProperty(kLineFeed, true);
    return format;
}

int stateOf(const QTextBlock& block)
{
    return std::max(block.userState(), 0);
}

// Calls visit for each fragment of the block.
template <class Visit>
void eachFragment(const QTextBlock& block, Visit&& visit)
{
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.isValid())
            visit(fragment);
    }
}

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
            if (stateOf(block.previous()) & kEndsWithCrLf)
                result += QChar(u'\n');
        }
        eachFragment(block, [&](const QTextFragment& fragment) {
            QString part = fragment.text();
            if (part.contains(QChar::LineSeparator))
                part.replace(QChar::LineSeparator,
                             fragment.charFormat().hasProperty(kLineFeed) ? QChar(u'\n') : QChar(u'\r'));
            result += part;
        });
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
    Appending appending(*this);
    appending.add(text);
}

TextArea::Appending::Appending(TextArea& area)
    : m_area(area),
      m_start(area.document()->characterCount() - 1),
      m_lastBlockState(area.document()->lastBlock().userState()),
      m_undo(area.document()->isUndoRedoEnabled()),
      m_signals(area.blockSignals(true))
{
    area.document()->setUndoRedoEnabled(false);
}

TextArea::Appending::~Appending()
{
    finish(true);
}

void TextArea::Appending::add(QString piece)
{
    if (piece.isEmpty() || m_finished)
        return;
    // A CR at the end of a piece waits for the next one, which may begin
    // with the LF of a CR LF pair.
    if (m_pendingCr)
        piece.prepend(QChar(u'\r'));
    m_pendingCr = piece.endsWith(QChar(u'\r'));
    if (m_pendingCr)
        piece.chop(1);
    m_area.insertAtEnd(std::move(piece));
}

void TextArea::Appending::finish(bool keep)
{
    if (m_finished)
        return;
    m_finished = true;
    QTextDocument* doc = m_area.document();
    if (keep && m_pendingCr)
        m_area.insertAtEnd(QString(QChar(u'\r')));
    if (!keep) {
        QTextCursor added(doc);
        added.setPosition(m_start);
        added.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        added.removeSelectedText();
        doc->lastBlock().setUserState(m_lastBlockState);
    }
    doc->setUndoRedoEnabled(true);
    m_area.blockSignals(m_signals);
    if (keep)
        emit m_area.textChanged();
}

// Announced by the callers once the whole change is in, so that the change
// handler reads the finished text.
void TextArea::insertAtEnd(QString text)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const int firstBlock = cursor.blockNumber();
    // One change for the document's layout, however many insertions the
    // LFs take: else each lays out its block again.
    cursor.beginEditBlock();
    // The state of each block from the last one on; a block starts with no
    // line end of its own.
    std::vector<int> states{0};
    const QTextCharFormat plain;
    const QTextCharFormat lineFeed = lineFeedFormat();

    // The line ends become separators in place; a CR LF pair becomes one,
    // so what follows moves up by one.
    char16_t* const data = reinterpret_cast<char16_t*>(text.data());
    const qsizetype n = text.size();
    auto find = [&](qsizetype from, char16_t c) {
        const char16_t* at = std::find(data + from, data + n, c);
        return at == data + n ? qsizetype(-1) : at - data;
    };
    qsizetype read = 0;
    qsizetype written = 0;
    qsizetype runStart = 0; // the first character not handed to the document yet

    // The block the text is added to takes no more lines. The line after
    // the last CR starts a block of its own, so the last block holds the
    // line that auto-scrolling shows; and so does a line ended by CR LF, so
    // that its block's state stays with it when the user edits other lines.
    int linesInBlock = kLinesPerBlock;
    while (read < n) {
        qsizetype end = read;
        while (end < n && data[end] != u'\r' && data[end] != u'\n')
            ++end;
        if (written != read)
            std::copy(data + read, data + end, data + written);
        written += end - read;
        read = end;
        if (read == n)
            break;
        if (data[read] == u'\r') {
            const bool crLf = read + 1 < n && data[read + 1] == u'\n';
            read += crLf ? 2 : 1;
            const qsizetype nextCr = find(read, u'\r');
            const bool nextEndsWithCrLf = nextCr >= 0 && nextCr + 1 < n && data[nextCr + 1] == u'\n';
            if (!crLf && nextCr >= 0 && !nextEndsWithCrLf && linesInBlock < kLinesPerBlock) {
                data[written++] = QChar::LineSeparator;
                ++linesInBlock;
            } else {
                data[written++] = QChar::ParagraphSeparator;
                states.back() = crLf ? kEndsWithCrLf : 0;
                states.push_back(0);
                linesInBlock = 1;
            }
        } else {
            cursor.insertText(QString(reinterpret_cast<const QChar*>(data + runStart), written - runStart), plain);
            cursor.insertText(QString(QChar(QChar::LineSeparator)), lineFeed);
            ++read;
            runStart = written;
        }
    }
    if (runStart == 0) {
        text.truncate(written);
        cursor.insertText(text, plain);
    } else {
        cursor.insertText(QString(reinterpret_cast<const QChar*>(data + runStart), written - runStart), plain);
    }
    text = QString();
    cursor.endEditBlock();

    QTextBlock block = document()->findBlockByNumber(firstBlock);
    for (const int state : states) {
        if (!block.isValid())
            break;
        if (state != stateOf(block))
            block.setUserState(state);
        block = block.next();
    }
}

void TextArea::keyPressEvent(QKeyEvent* event)
{
    // Typed, the line separator is an LF like any other.
    if (!isReadOnly() && event->matches(QKeySequence::InsertLineSeparator)) {
        QTextCursor cursor = textCursor();
        cursor.insertText(QString(QChar(QChar::LineSeparator)), lineFeedFormat(cursor.charFormat()));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

int TextArea::selStart() const
{
    return textCursor().selectionStart();
}

void TextArea::setAutoScroll(bool on)
{
    if (!on)
        scrollPosition();
    m_autoScroll = on;
}

int TextArea::scrollPosition() const
{
    if (m_scrollPositionStale) {
        m_scrollPosition = crCount();
        m_scrollPositionStale = false;
    }
    return m_scrollPosition;
}

int TextArea::crCount() const
{
    int count = document()->blockCount() - 1;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        eachFragment(block, [&](const QTextFragment& fragment) {
            if (!fragment.charFormat().hasProperty(kLineFeed))
                count += static_cast<int>(fragment.text().count(QChar::LineSeparator));
        });
    return count;
}

void TextArea::applyAutoScroll()
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    m_scrollPositionStale = true;

    // The last CR line starts after the last CR of the last block (a CR the
    // user typed into it, say) or with the block.
    const QTextBlock last = document()->lastBlock();
    int lastLineStart = 0;
    eachFragment(last, [&](const QTextFragment& fragment) {
        if (fragment.charFormat().hasProperty(kLineFeed))
            return;
        const qsizetype at = fragment.text().lastIndexOf(QChar::LineSeparator);
        if (at >= 0)
            lastLineStart = fragment.position() - last.position() + static_cast<int>(at) + 1;
    });
    int line = last.isValid() ? last.firstLineNumber() : 0;
    if (lastLineStart > 0) {
        if (auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout()))
            layout->ensureBlockLayout(last);
        if (last.layout() && last.layout()->lineCount() > 0)
            line += last.layout()->lineForTextPosition(lastLineStart).lineNumber();
    }
    // The scroll bar of a plain text edit counts display lines; put the last
    // CR line's first display line at the top, as far as the range allows.
    verticalScrollBar()->setValue(line);
    if (QWidget* w = window())
        w->update();
}
