#include "mainwindow/ui/menubar_main.h"

#include "core/ui/menubars.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

struct ItemSpec {
    const char* menu;
    const char* name;
    const char* caption;
    QKeySequence shortcut;
};

const QList<ItemSpec>& itemSpecs()
{
    static const QList<ItemSpec> specs = {
        {"FileMenu", "FileChooseadirectorytosearch", "Choose a Directory to Search ...", {}},
        {"FileMenu", "FileOpenaSQLitedatabase", "Open an SQLite Database ...", {}},
        {"FileMenu", "About", "About Tavelin", {}},
        {"OperationsMenu", "OperationsSearch", "Search", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"OperationsMenu", "OperationsSample", "Sample", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"OperationsMenu", "OperationsViewsearchlog", "View Search Log", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {"OperationsMenu", "OperationsRegexSnippets", "Regex Snippets", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"OperationsMenu", "OperationsGetTypeToken", "Get Type/Token", {}},
        {"OperationsMenu", "OperationsGetTypeTokenFiltered", "Get Type/Token Regex Filtered", {}},
        {"OperationsMenu", "OperationsConcordanceCountsselectedfiles", "Concordance Counts (selected files)", {}},
        {"helpMenu", "HelpTavelinHelp", "Tavelin Help", QKeySequence(Qt::CTRL | Qt::Key_Question)},
        {"helpMenu", "HelpRegularexpressionstutorial", "Regular Expressions Tutorial", {}},
        {"helpMenu", "UntitledSeparator", "-", {}},
        {"helpMenu", "HelpTavelinsite", "Tavelin Site", {}},
    };
    return specs;
}

// The shared actions live as long as the application.
QList<QAction*>& actions()
{
    static QList<QAction*> made = [] {
        QList<QAction*> list;
        for (const ItemSpec& spec : itemSpecs()) {
            const QString caption = QString::fromUtf8(spec.caption);
            auto* action = new QAction(QCoreApplication::instance());
            action->setObjectName(QString::fromUtf8(spec.name));
            // The caption "-" means a separator; a style draws a separator's
            // text as a heading, so it gets none.
            if (caption == "-") {
                action->setSeparator(true);
            } else {
                action->setText(caption);
                action->setShortcut(spec.shortcut);
            }
            // "About" stays in the File menu where the bar puts it.
            action->setMenuRole(QAction::NoRole);
            list.append(action);
        }
        return list;
    }();
    return made;
}

// The Quit item of the main window's bar: each main window's bar has its
// own, as it has its own Edit menu; the palettes take the one of the window
// that is open.
QPointer<QAction>& currentQuitItem()
{
    static QPointer<QAction> quit;
    return quit;
}

void addItems(QMenu* menu, const char* menuName)
{
    for (int i = 0; i < itemSpecs().size(); ++i)
        if (qstrcmp(itemSpecs()[i].menu, menuName) == 0)
            menu->addAction(actions()[i]);
}

} // namespace

void MenuBar_main(QMenuBar* bar)
{
    QMenu* file = menuBars::addMenu(bar, "FileMenu", "&File");
    addItems(file, "FileMenu");
    currentQuitItem() = menuBars::addQuitItem(file);
    addStandardEditMenu(bar);
    QMenu* operations = menuBars::addMenu(bar, "OperationsMenu", "Operations");
    addItems(operations, "OperationsMenu");
    QMenu* help = menuBars::addMenu(bar, "helpMenu", "Help");
    addItems(help, "helpMenu");
}

namespace menuBarMain {

QAction* item(const QString& name)
{
    if (name == QLatin1String("FileQuit"))
        return currentQuitItem();
    for (QAction* action : actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

QList<QAction*> commandItems()
{
    QList<QAction*> list;
    for (QAction* action : actions()) {
        if (!action->isSeparator())
            list.append(action);
        if (action->objectName() == QLatin1String("About") && currentQuitItem())
            list.append(currentQuitItem());
    }
    return list;
}

} // namespace menuBarMain
