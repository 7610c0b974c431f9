// The auto-scrolling text area: exact CR/LF text and the scrolling rule.

#include "core/ui/textarea.h"

#include "common/uitestsupport.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

TEST(TextAreaTest, GivesBackExactlyTheLineEndsThatWentIn)
{
    TextArea area;
    const QString texts[] = {
        "", "one", "\r", "\rfirst\rsecond", "a\nb\nc", "a\r\nb\r\nc", "mixed\rcr\nlf\r\ncrlf\n\r", "\r\n\r\n", "tab\there\r",
    };
    for (const QString& text : texts) {
        area.setText(text);
        EXPECT_EQ(area.text(), text) << text.toStdString();
    }
    area.setText("base\r\n");
    area.appendText("\nnext\r\nend");
    EXPECT_EQ(area.text(), "base\r\n\nnext\r\nend");
}

namespace {

// Lines "<prefix>0" .. "<prefix><count - 1>", each ended by end.
QString lines(const QString& prefix, int count, const QString& end)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += prefix + QString::number(i) + end;
    return text;
}

} // namespace

// A change scrolls to the last CR line: its first line at the top of the
// view as far as the scroll range allows, the end of the text otherwise.
// LF breaks lines inside a CR line and does not move the view.
TEST(TextAreaTest, EveryChangeMovesTheCaretToTheEndAndShowsTheLastCrLine)
{
    TextArea area;
    area.resize(300, 120);
    area.show();
    struct Case {
        const char* what;
        QString text;
        QString top;        // the line at the top of the view; empty: not checked
        QString shown;      // a line in view
        QString notShown;   // a line out of view; empty: not checked
        bool atTheEnd;      // scrolled all the way down
    } cases[] = {
        {"CR lines", lines("line ", 60, "\r") + "last", "", "last", "line 0", true},
        {"LF lines only", lines("line ", 60, "\n") + "last", "line 0", "line 0", "last", false},
        {"a CR line of many LF lines", lines("cr ", 30, "\r") + "block\n" + lines("lf ", 60, "\n"), "block",
         "block", "lf 59", false},
        {"CR LF ends count once", lines("crlf ", 30, "\r\n") + "block\n" + lines("lf ", 60, "\n"), "block",
         "block", "lf 59", false},
        {"a last empty line", lines("line ", 60, "\r"), "", "line 59", "line 0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        area.setText("before\r");
        area.setText(c.text);
        QCoreApplication::processEvents();
        EXPECT_TRUE(area.textCursor().atEnd());
        EXPECT_FALSE(area.textCursor().hasSelection());
        if (!c.top.isEmpty()) {
            EXPECT_EQ(uiTest::topVisibleLine(&area).toStdString(), c.top.toStdString());
        }
        EXPECT_TRUE(uiTest::showsText(&area, c.shown)) << c.shown.toStdString();
        if (!c.notShown.isEmpty()) {
            EXPECT_FALSE(uiTest::showsText(&area, c.notShown)) << c.notShown.toStdString();
        }
        EXPECT_EQ(uiTest::scrolledToTheEnd(&area), c.atTheEnd);
    }
}

TEST(TextAreaTest, ALongLogShowsItsEnd)
{
    TextArea area;
    area.resize(300, 120);
    area.show();
    for (int i = 0; i < 200; ++i)
        area.appendText("\rmessage " + QString::number(i));
    QCoreApplication::processEvents();
    EXPECT_TRUE(uiTest::showsText(&area, "message 199"));
    EXPECT_FALSE(uiTest::showsText(&area, "message 190"));
    EXPECT_TRUE(uiTest::scrolledToTheEnd(&area));
    EXPECT_TRUE(area.textCursor().atEnd());
}

TEST(TextAreaTest, TypingInTheMiddleAlsoMovesTheCaretToTheEnd)
{
    TextArea area;
    area.show();
    area.setText("first\rsecond");
    QTextCursor middle = area.textCursor();
    middle.setPosition(2);
    area.setTextCursor(middle);
    QTest::keyClicks(&area, "X");
    EXPECT_EQ(area.text(), "fiXrst\rsecond");
    EXPECT_EQ(area.selStart(), area.text().size());
    QTest::keyClick(&area, Qt::Key_Return);
    EXPECT_EQ(area.text(), "fiXrst\rsecond\r") << "Return types a CR";
}

TEST(TextAreaTest, AutoScrollCanBeSwitchedOff)
{
    TextArea area;
    area.resize(300, 120);
    area.show();
    area.setAutoScroll(false);
    area.setText(lines("line ", 60, "\r") + "last");
    QCoreApplication::processEvents();
    EXPECT_EQ(uiTest::topVisibleLine(&area).toStdString(), "line 0");
    EXPECT_FALSE(uiTest::showsText(&area, "last"));
    EXPECT_EQ(area.selStart(), 0);
}

namespace {

// A text of many CR lines with LFs, CR LF pairs and empty lines among them.
QString manyLines(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i) {
        text += "line " + QString::number(i);
        if (i % 17 == 3)
            text += "\nsecond part";
        text += (i % 29 == 5) ? "\r\n" : (i % 31 == 7 ? "\r\r" : "\r");
    }
    return text;
}

} // namespace

TEST(TextAreaTest, LongTextsComeBackExactlyWhateverWayTheyWentIn)
{
    const QString texts[] = {manyLines(1000), "\r" + manyLines(300) + "tail", "\n\r\n" + manyLines(200) + "\r\n",
                             QString(500, QChar(u'\r')), QString(300, QChar(u'\n')) + QString(300, QChar(u'\r'))};
    for (const QString& text : texts) {
        TextArea set;
        set.setText(text);
        EXPECT_EQ(set.text(), text);
        EXPECT_EQ(set.scrollPosition(), text.count(QChar(u'\r')));

        TextArea appended;
        appended.setText("before");
        appended.appendText(text);
        EXPECT_EQ(appended.text(), "before" + text);
        EXPECT_EQ(appended.scrollPosition(), text.count(QChar(u'\r')));

        // In pieces cut anywhere, a CR LF pair included.
        for (const int cut : {1, 7, 64, 333}) {
            TextArea pieces;
            pieces.setText("x\r");
            int changes = 0;
            QObject::connect(&pieces, &QPlainTextEdit::textChanged, [&] { ++changes; });
            {
                TextArea::Appending appending(pieces);
                for (qsizetype at = 0; at < text.size(); at += cut)
                    appending.add(text.mid(at, cut));
            }
            EXPECT_EQ(pieces.text(), "x\r" + text) << "pieces of " << cut;
            EXPECT_EQ(changes, 1) << "one change for all the pieces";
            EXPECT_EQ(pieces.scrollPosition(), 1 + text.count(QChar(u'\r')));
            EXPECT_EQ(pieces.selStart(), pieces.document()->characterCount() - 1);
        }
    }
}

TEST(TextAreaTest, CrLinesShareDocumentBlocks)
{
    // A block per line costs hundreds of bytes and a slow insertion each;
    // a KWIC list of a million rows has five million lines.
    TextArea area;
    area.setText(QString("kwic line\r").repeated(10000));
    EXPECT_LT(area.document()->blockCount(), 500);
    EXPECT_EQ(area.scrollPosition(), 10000);
}

TEST(TextAreaTest, AppendedPiecesCanBeTakenOutAgain)
{
    TextArea area;
    area.setText("kept\r\n");
    int changes = 0;
    QObject::connect(&area, &QPlainTextEdit::textChanged, [&] { ++changes; });
    {
        TextArea::Appending appending(area);
        appending.add("\nnew\r");
        appending.add(manyLines(200));
        appending.finish(false);
    }
    EXPECT_EQ(area.text(), "kept\r\n");
    EXPECT_EQ(changes, 0);
    area.appendText("\rnext");
    EXPECT_EQ(area.text(), "kept\r\n\rnext");
}

TEST(TextAreaTest, TypingInsideALongTextKeepsEveryLineEnd)
{
    TextArea area;
    area.show();
    const QString text = manyLines(300);
    area.setText(text);
    // A CR LF pair is one character of the document.
    auto at = [&](int index) {
        QTextCursor cursor = area.textCursor();
        cursor.setPosition(index - static_cast<int>(area.text().left(index).count("\r\n")));
        area.setTextCursor(cursor);
    };
    // Inside the shared blocks: an LF, a CR, and a CR taken out again (away
    // from the CR LF pairs, which a typed line end can move as before).
    const int middle = static_cast<int>(text.indexOf("line 160"));
    at(middle);
    QTest::keyClick(&area, Qt::Key_Return, Qt::ShiftModifier);
    at(middle + 1);
    QTest::keyClick(&area, Qt::Key_Return);
    at(middle + 2);
    QTest::keyClick(&area, Qt::Key_Backspace);
    QString expected = text;
    expected.insert(middle, "\n");
    EXPECT_EQ(area.text(), expected);

    const int lineEnd = static_cast<int>(expected.indexOf("line 101")) - 1; // the CR before it
    at(lineEnd + 1);
    QTest::keyClick(&area, Qt::Key_Backspace);
    expected.remove(lineEnd, 1);
    EXPECT_EQ(area.text(), expected);
    EXPECT_EQ(area.scrollPosition(), expected.count(QChar(u'\r')));
}
