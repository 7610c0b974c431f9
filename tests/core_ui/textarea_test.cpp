// The auto-scrolling text area: exact CR/LF text and the scrolling rule.

#include "core/ui/textarea.h"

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

TEST(TextAreaTest, EveryChangeMovesTheCaretToTheEndAndScrollsToTheLastCrLine)
{
    TextArea area;
    struct Case {
        QString text;
        int position;
    } cases[] = {
        {"", 0},
        {"no line end", 0},
        {"a\rb", 1},
        {"ends with cr\r", 1},     // the empty line after it
        {"a\nb\nc", 0},            // LF does not count
        {"a\nb\rc\nd\re", 2},      // only the CRs count
        {"\r\n\r\n", 2},
    };
    for (const auto& c : cases) {
        area.setText(c.text);
        EXPECT_EQ(area.scrollPosition(), c.position) << c.text.toStdString();
        EXPECT_EQ(area.selStart(), c.text.size() - c.text.count("\r\n")) << c.text.toStdString();
        EXPECT_FALSE(area.textCursor().hasSelection());
    }
}

TEST(TextAreaTest, ALongLogShowsItsEnd)
{
    TextArea area;
    area.resize(300, 120);
    area.show();
    QString text;
    for (int i = 0; i < 200; ++i)
        area.appendText("\rmessage " + QString::number(i));
    QCoreApplication::processEvents();
    EXPECT_EQ(area.scrollPosition(), 200);
    EXPECT_EQ(area.verticalScrollBar()->value(), area.verticalScrollBar()->maximum());
    EXPECT_GT(area.verticalScrollBar()->maximum(), 0);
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
    area.setAutoScroll(false);
    area.setText("a\rb\rc");
    EXPECT_EQ(area.scrollPosition(), 0);
    EXPECT_EQ(area.selStart(), 0);
}
