/*
 * Tests the regex-snippets palette: how it loads its rows from the snippets file the global
 * environment writes, and how a double-click puts a row's pattern into a registered search field.
 * The palette is one process-wide object reached through instance(). The fixture therefore
 * registers a line edit in a throwaway parent window as the insert target and fills the list with
 * its own rows. Its TearDown refills the list from regex_snippets() and clears the target, so
 * later tests see the file's rows again. Tests drive the palette either with mouse events on the
 * list viewport or by calling the double-click handler directly after making a row current.
 */
#include "settingsuienv.h"

#include "core/ui/resources.h"
#include "settings/ui/palettes.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reads one cell of the singleton palette's list. The row must exist, because topLevelItem gives
// null past the end, so callers assert the row count first.
QString cell(int row, int column)
{
    return wnd_regex_snippets::instance()->lb_regex_snippets->topLevelItem(row)->text(column);
}

TEST(SnippetsPalette, RowsComeFromTheResourcesFileAsWritten)
{
    // The test resources file has CR LF line ends: the CR stays with the
    // last field of its line, and the final LF gives an empty last row.
    QTreeWidget* list = wnd_regex_snippets::instance()->lb_regex_snippets;
    // The environment writes three lines, each ending in CR LF. Splitting only at LF gives three
    // rows, and the text after the final LF is an empty fourth row.
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(cell(0, 0), "Ends in -ing");
    EXPECT_EQ(cell(0, 1), "[^ ]+ing\r");
    // This line has no tab, so its whole text, CR included, lands in column 0 and column 1 stays
    // empty.
    EXPECT_EQ(cell(1, 0), "No tab here\r");
    EXPECT_EQ(cell(1, 1), "");
    // "Three\tp\tq" shows only its first two fields, since the list has two columns (checked
    // below).
    EXPECT_EQ(cell(2, 0), "Three");
    EXPECT_EQ(cell(2, 1), "p");
    EXPECT_EQ(cell(3, 0), "");
    EXPECT_EQ(list->columnCount(), 2);
    EXPECT_TRUE(list->isHeaderHidden());
}

// A stand-in for the main window with its search field.
class SnippetInsertion : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_main = std::make_unique<QWidget>();
        m_main->setGeometry(50, 50, 400, 100);
        m_field = new QLineEdit(m_main.get());
        m_main->show();
        wnd_regex_snippets::setInsertTarget(m_field);
        // Rows the cases index: 0 has pattern "XY", 1 has pattern "X", 2 has a label and no
        // pattern, 3 has a third field "q" that must never reach the field.
        palette()->fillList("A\tXY\nB\tX\nEmpty pattern\nL\tp\tq");
        palette()->show();
        palette()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(palette()));
    }

    // The palette lives for the whole process: give it back its rows from
    // the resources file, as it read them when it was created.
    void TearDown() override
    {
        // Gives fillList the same text the palette read when it was created, so tests outside this
        // fixture find the file's rows.
        palette()->fillList(regex_snippets().toStdString());
        palette()->hide();
        // Leaves later tests with no insert target; m_main and its field are destroyed with the
        // fixture after this.
        wnd_regex_snippets::setInsertTarget(nullptr);
    }

    static wnd_regex_snippets* palette() { return wnd_regex_snippets::instance(); }

    void select(int row)
    {
        QTreeWidget* list = palette()->lb_regex_snippets;
        list->setCurrentItem(list->topLevelItem(row));
    }

    // A double-click on the row as the window system delivers it: press and
    // release, then the double-click event and its release.
    void doubleClickRow(int row)
    {
        QTreeWidget* list = palette()->lb_regex_snippets;
        doubleClickAt(list->viewport(), list->visualItemRect(list->topLevelItem(row)).center());
    }

    // Press and release come from mouseClick; the double-click event is built by hand and sent
    // synchronously, with its global position taken from mapToGlobal, before the final release.
    static void doubleClickAt(QWidget* target, QPoint at)
    {
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(target, &dbl);
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    }

    std::unique_ptr<QWidget> m_main;
    QLineEdit* m_field = nullptr;
};

TEST_F(SnippetInsertion, PatternGoesInAtTheCaretWhichStaysInFrontOfIt)
{
    // Worked case "selection kept behind the pattern": "ABCD" with "BC" selected from 1, row 1
    // inserts "X" at 1, giving "AXBCD". The selection is not replaced but dropped, and the caret
    // stays at 1 in front of "X".
    const struct {
        const char* name;
        QString text;
        int selectionStart;
        int selectionLength; // 0: the caret at selectionStart
        int row;
        QString result;
        int caret;
    } cases[] = {
        {"caret inside", "ABCD", 2, 0, 0, "ABXYCD", 2},
        {"selection kept behind the pattern", "ABCD", 1, 2, 1, "AXBCD", 1},
        {"caret at the end", "ABCD", 4, 0, 0, "ABCDXY", 4},
        {"empty field", "", 0, 0, 0, "XY", 0},
        {"characters, not bytes", QString::fromUtf8("añb"), 2, 0, 0, QString::fromUtf8("añXYb"), 2},
        {"third field never inserted", "ab", 1, 0, 3, "apb", 1},
        {"label never inserted", "ab", 0, 0, 2, "ab", 0},
    };
    for (const auto& c : cases) {
        m_field->setText(c.text);
        if (c.selectionLength > 0)
            m_field->setSelection(c.selectionStart, c.selectionLength);
        else
            m_field->setCursorPosition(c.selectionStart);
        // Each insertion moves focus back to the field's window (checked below), so the palette
        // must be made active again before the next double-click.
        palette()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(palette()));

        doubleClickRow(c.row);

        EXPECT_EQ(m_field->text(), c.result) << c.name;
        EXPECT_EQ(m_field->cursorPosition(), c.caret) << c.name;
        EXPECT_FALSE(m_field->hasSelectedText()) << c.name;
        EXPECT_EQ(m_main->focusWidget(), m_field) << c.name;
        // Window activation comes back from the window system asynchronously, so this waits, while
        // the window's own focus widget above is checked at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == m_field; })) << c.name;
        EXPECT_TRUE(palette()->isVisible()) << c.name;
        EXPECT_EQ(palette()->lb_regex_snippets->currentItem(), palette()->lb_regex_snippets->topLevelItem(c.row))
            << c.name;
    }
}

// Calls the handler directly, with no mouse events or activation. Worked: "ABCD" with the caret at
// 2 becomes "ABXYCD" and the caret stays at 2, so the second "XY" also goes in at 2, giving
// "ABXYXYCD".
TEST_F(SnippetInsertion, TheSameRowTwiceInsertsTwiceInFrontOfTheFirstCopy)
{
    m_field->setText("ABCD");
    m_field->setCursorPosition(2);
    select(0);
    palette()->lb_regex_snippets_DoubleClick();
    palette()->lb_regex_snippets_DoubleClick();
    EXPECT_EQ(m_field->text(), "ABXYXYCD");
    EXPECT_EQ(m_field->cursorPosition(), 2);
}

TEST_F(SnippetInsertion, NothingHappensWithoutARowOrWithoutASearchField)
{
    m_field->setText("ABCD");
    m_field->setCursorPosition(1);

    palette()->lb_regex_snippets->clearSelection();
    palette()->lb_regex_snippets_DoubleClick();
    EXPECT_EQ(m_field->text(), "ABCD");

    // A double-click in an empty list.
    palette()->fillList("");
    EXPECT_EQ(palette()->lb_regex_snippets->topLevelItemCount(), 0);
    // In an empty list any point in the viewport, here (30, 30), hits no row.
    doubleClickAt(palette()->lb_regex_snippets->viewport(), QPoint(30, 30));
    EXPECT_EQ(m_field->text(), "ABCD");
    EXPECT_EQ(m_field->cursorPosition(), 1);

    // The search field gone with its window: the palette lets it go.
    palette()->fillList("A\tXY");
    select(0);
    // Destroying the parent also destroys the field. insertTarget() reads null afterwards, and the
    // handler call below must then leave the field alone.
    m_main.reset();
    EXPECT_EQ(wnd_regex_snippets::insertTarget(), nullptr);
    palette()->lb_regex_snippets_DoubleClick();
}

// The trailing newline gives a third, empty row, as the file's final LF does. The fixture's four
// rows are gone, not added to.
TEST_F(SnippetInsertion, FillingReplacesTheRows)
{
    palette()->fillList("A\tx+\nB\ty*\n");
    QTreeWidget* list = palette()->lb_regex_snippets;
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(cell(1, 0), "B");
    EXPECT_EQ(cell(1, 1), "y*");
    EXPECT_EQ(cell(2, 1), "");
}

} // namespace
