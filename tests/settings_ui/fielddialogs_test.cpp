/*
 * Drives the clone-field and add-field dialogs with QTest as a user would, and checks the string
 * getInput returns: the chosen column and the typed values joined by TABs. The answer helper
 * queues the user's part to run inside getInput's modal loop and arms a watchdog so a dialog left
 * open cannot hang the run. Small helpers fill the column popup, pick a row and press OK. Other
 * tests fix the laid-out geometry, menus and defaults, and check that closing without OK throws
 * std::runtime_error.
 */
#include "settings/ui/fielddialogs.h"
#include "common/titlebar.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// The prompt passed to every getInput call; the first clone test checks that it shows in
// ST_prompt.
const std::string kPrompt = "Select the field to clone";

// Runs getInput with the user's part played by interact once the dialog is
// up; a dialog still open after a while is closed so a fault cannot hang.
template <typename Dialog>
std::string answer(Dialog& dialog, const std::function<void(Dialog&)>& interact)
{
    // The QPointer turns null if the dialog is destroyed, so the watchdog never touches a freed
    // dialog.
    QPointer<Dialog> guard(&dialog);
    // A 0 ms timer fires only once an event loop runs, which here is the modal loop inside
    // getInput, because getInput blocks until the dialog closes.
    QTimer::singleShot(0, &dialog, [&dialog, interact] {
        // The dialog must be active before key clicks reach it; the interaction still runs if it
        // never becomes active, so the test can still end.
        if (!QTest::qWaitForWindowActive(&dialog))
            ADD_FAILURE() << "the dialog did not come up";
        interact(dialog);
    });
    // After 10 seconds a dialog still shown is rejected, which ends the modal loop so getInput
    // returns or throws.
    QTimer::singleShot(10000, &dialog, [guard] {
        if (guard && guard->isVisible()) {
            ADD_FAILURE() << "the dialog was still open";
            guard->reject();
        }
    });
    return dialog.getInput(kPrompt);
}

// Writes headings straight into the popup so each test sets its own columns.
template <typename Dialog>
void addColumns(Dialog& dialog, const QStringList& headings)
{
    for (const QString& heading : headings)
        dialog.pm_columns->addItem(heading);
}

// The user picks a row of the popup.
template <typename Dialog>
void choose(Dialog& dialog, const QString& heading)
{
    // An unknown heading gives -1, and setCurrentIndex(-1) leaves no row chosen.
    const int row = dialog.pm_columns->findText(heading);
    dialog.pm_columns->setCurrentIndex(row);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice;
    // emitting it runs the dialog's reaction to a pick.
    emit dialog.pm_columns->activated(row);
}

template <typename Dialog>
void clickOk(Dialog& dialog)
{
    // A real mouse click goes through the button's own clicked handling.
    QTest::mouseClick(dialog.PushButton1, Qt::LeftButton);
}

TEST(CloneFieldDialog, ChosenColumnAndTypedNameJoinedByTab)
{
    wnd_clone_field dialog;
    addColumns(dialog, {"_rowid", "match", "words"});
    std::string prompt;
    const std::string result = answer<wnd_clone_field>(dialog, [&](wnd_clone_field& d) {
        prompt = d.ST_prompt->text().toStdString();
        choose(d, "match");
        // Picking a column moves the focus to the name field, so typing right after a pick lands
        // there.
        EXPECT_EQ(QApplication::focusWidget(), d.ef_columnname);
        QTest::keyClicks(d.ef_columnname, "match_copy");
        clickOk(d);
    });
    EXPECT_EQ(result, "match\tmatch_copy");
    EXPECT_EQ(prompt, kPrompt);
    EXPECT_TRUE(dialog.isinitialized);
    EXPECT_FALSE(dialog.isVisible());
}

// Key_Down on the focused popup moves to the next row as a user's pick, so focus moves on. The
// clone dialog keeps a typed name, blanks included, where the add dialog replaces it with the
// chosen heading.
TEST(CloneFieldDialog, PickingWithTheKeyboardMovesTheFocusAndKeepsATypedName)
{
    wnd_clone_field dialog;
    addColumns(dialog, {"textname", "match"});
    const std::string result = answer<wnd_clone_field>(dialog, [](wnd_clone_field& d) {
        QTest::keyClicks(d.ef_columnname, " typed first ");
        d.pm_columns->setFocus();
        QTest::keyClick(d.pm_columns, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), d.ef_columnname);
        EXPECT_EQ(d.ef_columnname->text(), " typed first ");
        // Return in the name field presses the default OK button.
        QTest::keyClick(d.ef_columnname, Qt::Key_Return); // Return is OK
    });
    EXPECT_EQ(result, "match\t typed first ");
}

// With no columns and nothing typed, both fields are empty, so the answer is the lone TAB.
TEST(CloneFieldDialog, NoColumnsAndNothingTypedGiveTwoEmptyFields)
{
    wnd_clone_field dialog;
    EXPECT_EQ(answer<wnd_clone_field>(dialog, [](wnd_clone_field& d) { clickOk(d); }), "\t");
}

// The first heading counts as chosen even though activated never fired.
TEST(CloneFieldDialog, FirstHeadingShowsAsChosenUntilTheUserPicks)
{
    wnd_clone_field dialog;
    addColumns(dialog, {"textname", "match"});
    EXPECT_EQ(answer<wnd_clone_field>(dialog, [](wnd_clone_field& d) { clickOk(d); }), "textname\t");
}

// The add dialog answers four TAB-joined fields: column, new name, search pattern and replacement,
// with "(.*)" and "$1" kept when left untouched.
TEST(AddFieldDialog, ChoosingAColumnProposesItAsTheNewNameAndMovesToThePattern)
{
    wnd_add_field dialog;
    addColumns(dialog, {"_rowid", "textname", "match"});
    const std::string result = answer<wnd_add_field>(dialog, [](wnd_add_field& d) {
        QTest::keyClicks(d.ef_columnname, "replaced");
        choose(d, "textname");
        EXPECT_EQ(d.ef_columnname->text(), "textname");
        EXPECT_EQ(QApplication::focusWidget(), d.ef_target);
        clickOk(d);
    });
    EXPECT_EQ(result, "textname\ttextname\t(.*)\t$1");
}

// Typed text is appended to the proposed name, and no field is trimmed, quoted or escaped.
TEST(AddFieldDialog, EveryValueComesBackAsTyped)
{
    wnd_add_field dialog;
    addColumns(dialog, {"match"});
    const std::string result = answer<wnd_add_field>(dialog, [](wnd_add_field& d) {
        choose(d, "match");
        QTest::keyClicks(d.ef_columnname, "_x ");
        d.ef_target->setText("^(\\w+)'s$");
        d.ef_replacement->setText("\\1 \"owner\"; ");
        QTest::keyClick(d.ef_replacement, Qt::Key_Return);
    });
    EXPECT_EQ(result, "match\tmatch_x \t^(\\w+)'s$\t\\1 \"owner\"; ");
}

// A pattern made of a long list of alternatives comes back whole.
TEST(AddFieldDialog, LongValuesAreNotCut)
{
    // The alternation grows past 40000 characters; the first alternative is "word1|" because the
    // string is 1 long then, the next "word7|".
    std::string pattern = "(";
    while (pattern.size() < 40000)
        pattern += "word" + std::to_string(pattern.size()) + "|";
    pattern += "x)";
    const std::string name(33000, 'n');
    wnd_add_field dialog;
    addColumns(dialog, {"match"});
    const std::string result = answer<wnd_add_field>(dialog, [&](wnd_add_field& d) {
        // Both lengths exceed QLineEdit's default maxLength of 32767, so the whole text comes back
        // only if the dialog raises that limit; insert avoids tens of thousands of key events.
        d.ef_columnname->insert(QString::fromStdString(name));
        // Selecting first makes insert replace the default "(.*)" rather than add to it.
        d.ef_target->selectAll();
        d.ef_target->insert(QString::fromStdString(pattern));
        d.ef_replacement->selectAll();
        d.ef_replacement->insert(QString::fromStdString(pattern));
        clickOk(d);
    });
    EXPECT_EQ(result, "match\t" + name + "\t" + pattern + "\t" + pattern);
}

// The first dialog is destroyed at the end of the block, so the second one's defaults show that
// values typed earlier are not carried over.
TEST(AddFieldDialog, EachNewDialogStartsFromTheDefaults)
{
    {
        wnd_add_field first;
        answer<wnd_add_field>(first, [](wnd_add_field& d) {
            d.ef_target->setText("x");
            d.ef_replacement->setText("y");
            clickOk(d);
        });
    }
    wnd_add_field second;
    EXPECT_EQ(second.ef_target->text(), "(.*)");
    EXPECT_EQ(second.ef_replacement->text(), "$1");
    EXPECT_EQ(second.ST_prompt->text(), "Label:");
    // No columns and no name give two empty leading fields before the default patterns.
    EXPECT_EQ(answer<wnd_add_field>(second, [](wnd_add_field& d) { clickOk(d); }), "\t\t(.*)\t$1");
}

TEST(FieldDialogs, WindowsAsLaidOut)
{
    wnd_clone_field clone;
    wnd_add_field add;
    EXPECT_EQ(uiTest::titleBarText(&clone), "Clone a field");
    EXPECT_EQ(uiTest::titleBarText(&add), "Clone a field");
    // The content below the menu bar keeps the laid-out size.
    EXPECT_EQ(clone.ST_prompt->parentWidget()->size(), QSize(675, 192));
    EXPECT_EQ(add.ST_prompt->parentWidget()->size(), QSize(675, 308));
    EXPECT_EQ(clone.ef_columnname->geometry(), QRect(428, 101, 226, 22));
    EXPECT_EQ(add.PushButton1->geometry(), QRect(324, 274, 69, 20));
    // Both dialogs carry a menu bar with exactly File and Edit.
    for (QDialog* dialog : std::initializer_list<QDialog*>{&clone, &add}) {
        auto* bar = dialog->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        QStringList menus;
        for (QAction* menu : bar->actions())
            menus << menu->text();
        EXPECT_EQ(menus, QStringList({"&File", "&Edit"}));
    }
    EXPECT_EQ(clone.PushButton1->text(), "OK");
    EXPECT_TRUE(clone.PushButton1->isDefault());
    EXPECT_EQ(add.ST_prompt11->text(), "Search pattern (regex):");
    EXPECT_EQ(add.ST_prompt112->text(), "Replacement pattern (regex):");
    EXPECT_EQ(add.ST_prompt1->text(), "New field:");
    EXPECT_EQ(add.pm_columns->count(), 0);
    // isinitialized is false before getInput; the first clone test shows it true afterwards.
    EXPECT_FALSE(clone.isinitialized);
}

// Closing the window and pressing Escape both end without OK, and getInput then throws
// std::runtime_error rather than returning a string.
TEST(FieldDialogs, ClosingWithoutOkAnswersNothing)
{
    wnd_clone_field clone;
    addColumns(clone, {"match"});
    EXPECT_THROW(answer<wnd_clone_field>(clone,
                                         [](wnd_clone_field& d) {
                                             QTest::keyClicks(d.ef_columnname, "x");
                                             d.close();
                                         }),
                 std::runtime_error);
    EXPECT_FALSE(clone.isVisible());

    wnd_add_field add;
    EXPECT_THROW(answer<wnd_add_field>(add, [](wnd_add_field& d) { QTest::keyClick(d.ef_target, Qt::Key_Escape); }),
                 std::runtime_error);
}

// A dialog shown without getInput closes as soon as it is activated; qWaitFor polls until it is
// hidden or its timeout runs out.
TEST(FieldDialogs, ADialogNeverAskedClosesWhenActivated)
{
    wnd_clone_field clone;
    clone.show();
    clone.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !clone.isVisible(); }));

    wnd_add_field add;
    add.show();
    add.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !add.isVisible(); }));
}

} // namespace
