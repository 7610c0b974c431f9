// The general menu bar, the message window's menu bar and the standard Edit menu.

#include "support.h"

#include "core/ui/menubars.h"
#include "core/ui/mymodule.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace coreUiTest;

namespace {

// One row of a menu bar as compared: object name, caption, and the shortcut in portable text form.
struct Item {
    QString name;
    QString caption;
    QString shortcut;
};

// The bar's items, menu by menu, as name, caption and shortcut; a separator
// is "-" followed by the heading a style would draw on it.
std::vector<Item> itemsOf(QMenuBar* bar)
{
    // Titles and their items are flattened into one list, each title before its own items, so the
    // order is checked as well as the contents.
    std::vector<Item> items;
    for (QAction* menuAction : bar->actions()) {
        items.push_back({menuAction->objectName(), menuAction->text(), menuAction->shortcut().toString()});
        // Every action on the bar is taken to carry a menu.
        for (QAction* item : menuAction->menu()->actions())
            items.push_back({item->objectName(), item->isSeparator() ? "-" + item->text() : item->text(), item->shortcut().toString()});
    }
    return items;
}

// The Edit menu that both bars share. Separators have empty text and so read as "-"; Delete has no
// shortcut.
const std::vector<Item> kEditMenu = {
    {"EditMenu", "&Edit", ""},
    {"EditUndo", "&Undo", "Ctrl+Z"},
    {"UntitledMenu1", "-", ""},
    {"EditCut", "Cu&t", "Ctrl+X"},
    {"EditCopy", "&Copy", "Ctrl+C"},
    {"EditPaste", "&Paste", "Ctrl+V"},
    {"EditClear", "&Delete", ""},
    {"UntitledMenu0", "-", ""},
    {"EditSelectAll", "Select &All", "Ctrl+A"},
};

void expectItems(QMenuBar* bar, std::vector<Item> expected)
{
    const auto actual = itemsOf(bar);
    // The sizes are asserted first so that the loop below never reads past either list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << i;
        EXPECT_EQ(actual[i].caption, expected[i].caption) << expected[i].name.toStdString();
        EXPECT_EQ(actual[i].shortcut, expected[i].shortcut) << expected[i].name.toStdString();
    }
}

} // namespace

// Beyond the items, Quit must carry QuitRole, which on macOS moves it into the application menu,
// and every item must start enabled.
TEST(MenuBarTest, GeneralMenuBarIsQuitAndTheStandardEditMenu)
{
    QMainWindow window;
    MenuBar_gen(window.menuBar());
    std::vector<Item> expected = {{"FileMenu", "&File", ""}, {"FileQuit", "&Quit", "Ctrl+Q"}};
    expected.insert(expected.end(), kEditMenu.begin(), kEditMenu.end());
    expectItems(window.menuBar(), expected);
    EXPECT_EQ(menuItem(&window, "FileQuit")->menuRole(), QAction::QuitRole);
    for (const auto& item : itemsOf(window.menuBar()))
        EXPECT_TRUE(menuItem(&window, item.name)->isEnabled()) << item.name.toStdString();
}

TEST(MenuBarTest, MessageWindowBarSavesAndQuitsByKey)
{
    // Closed before and after, so that instance() builds the window fresh and no other test sees
    // it.
    closeMessageWindow();
    wnd_messaging* window = wnd_messaging::instance();
    std::vector<Item> expected = {
        {"FileMenu", "&File", ""},
        {"FileSaveWindowContents", "Save Window Contents", "Ctrl+S"},
        {"FileQuit", "&Quit", "Ctrl+Q"},
    };
    expected.insert(expected.end(), kEditMenu.begin(), kEditMenu.end());
    expectItems(window->menuBar(), expected);
    closeMessageWindow();
}

// The Edit items act on whichever widget has focus, first a QLineEdit and then a TextArea. The
// window is made active so that setFocus takes effect, which the ASSERTs confirm.
TEST(MenuBarTest, EditItemsActOnTheFocusedTextControl)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new QMenuBar(&window);
    MenuBar_gen(bar);
    layout->setMenuBar(bar);
    auto* field = new QLineEdit("hello world", &window);
    auto* area = new TextArea(&window);
    layout->addWidget(field);
    layout->addWidget(area);
    window.show();
    QApplication::setActiveWindow(&window);

    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    menuItem(&window, "EditSelectAll")->trigger();
    EXPECT_EQ(field->selectedText(), "hello world");
    menuItem(&window, "EditCopy")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "hello world");
    // Selects "hello " (six characters), so Delete leaves "world".
    field->setSelection(0, 6);
    menuItem(&window, "EditClear")->trigger();
    EXPECT_EQ(field->text(), "world");
    // Undo brings the deleted text back in the line edit.
    menuItem(&window, "EditUndo")->trigger();
    EXPECT_EQ(field->text(), "hello world");

    area->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), area);
    // The TextArea text uses a bare CR as its line break. Cut and then paste must give it back
    // unchanged.
    area->setText("line one\rline two");
    menuItem(&window, "EditSelectAll")->trigger();
    menuItem(&window, "EditCut")->trigger();
    EXPECT_EQ(area->text(), "");
    menuItem(&window, "EditPaste")->trigger();
    EXPECT_EQ(area->text(), "line one\rline two") << "CRs survive cut and paste";
}
