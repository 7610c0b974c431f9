// The Quit key in every window that shows a menu bar, with a window of
// every such kind open at once: Ctrl+Q reaches exactly one Quit item, the
// one of the bar that window shows (the main window's for the palettes),
// and no two bars claim the key at once. The key is the platform's Quit
// key, shown beside "&Quit".
#include "common/patience.h"
#include "e2e/harness.h"

#include "concord/ui/wnd_concord.h"
#include "core/ui/menubars.h"
#include "engine/ui/wnd_samples.h"
#include "typetoken/ui/wnd_typetoken.h"
#include "viewer/ui/wnd_results_from_file.h"

#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QShortcutEvent>

#include <functional>
#include <string>
#include <vector>

namespace {

// Takes the shortcut events that reach the Quit items, so that none of
// them ends the test program, and records which item got each.
class QuitItemWatch : public QObject {
public:
    struct Reached {
        QAction* item;
        bool ambiguous;
    };

    void watch(QAction* item)
    {
        if (item && !m_watched.contains(item)) {
            item->installEventFilter(this);
            m_watched.append(item);
        }
    }
    // Every Quit item of every window open now.
    void watchAll()
    {
        watch(menuBarMain::item("FileQuit"));
        for (QWidget* w : QApplication::topLevelWidgets())
            for (QAction* item : w->findChildren<QAction*>("FileQuit"))
                watch(item);
    }

    std::vector<Reached> reached;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        reached.push_back({qobject_cast<QAction*>(watched), static_cast<QShortcutEvent*>(event)->isAmbiguous()});
        return true;
    }

private:
    QList<QPointer<QAction>> m_watched;
};

// The class of the window whose menu holds the item.
std::string windowOf(const QAction* item)
{
    const auto* owner = item ? qobject_cast<const QWidget*>(item->parent()) : nullptr;
    // A menu is a window of its own; the window is the one of its bar.
    while (qobject_cast<const QMenu*>(owner))
        owner = owner->parentWidget();
    return owner ? owner->window()->metaObject()->className() : "no window";
}

// The viewer over an empty database file of its own.
wnd_results_from_file* openViewer()
{
    const QString file = QString::fromStdString(e2e::programTempDir()) + "/quitkey.db";
    QFile(file).open(QIODevice::WriteOnly);
    fileDialogs::setOpenChooser([file](const QString&) { return file; });
    auto* viewer = new wnd_results_from_file;
    fileDialogs::setOpenChooser({});
    return viewer;
}

template <class W>
W* shown(W* window)
{
    window->show();
    return window;
}

// A field dialog as a clone command shows it (which asks it first: one
// never asked goes away when it comes to the front).
template <class Dialog>
Dialog* askedDialog(QWidget* owner)
{
    auto* dialog = new Dialog(owner);
    dialog->isinitialized = true;
    return shown(dialog);
}

class QuitKey : public e2e::Harness {};

TEST_F(QuitKey, CtrlQReachesTheQuitItemOfTheBarEachWindowShows)
{
    wnd_main* main = window();
    auto* results = shown(new wnd_results);
    const struct {
        const char* name;
        QWidget* window;
        QAction* quit; // the Quit item the key must reach
    } windows[] = {
        {"main window", main, menuItem(main, "FileQuit")},
        {"search palette", shown(wnd_search_prefs::instance()), menuItem(main, "FileQuit")},
        {"sampling palette", shown(wnd_sampling_prefs::instance()), menuItem(main, "FileQuit")},
        {"tagged-data palette", shown(wnd_tagged_data_prefs::instance()), menuItem(main, "FileQuit")},
        {"snippets palette", shown(wnd_regex_snippets::instance()), menuItem(main, "FileQuit")},
        {"results window", results, results->menuItem("FileQuit")},
        {"type/token window", shown(new wnd_typetoken), nullptr},
        {"concordance window", shown(new wnd_concord), nullptr},
        {"viewer window", openViewer(), nullptr},
        {"message window", wnd_messaging::instance(), nullptr},
        {"samples window", wnd_samples::instance(), nullptr},
        {"file view", wnd_fileview::instance(), nullptr},
        {"clone-field dialog", askedDialog<wnd_clone_field>(results), nullptr},
        {"add-field dialog", askedDialog<wnd_add_field>(results), nullptr},
    };
    ASSERT_NE(menuItem(main, "FileQuit"), nullptr);
    EXPECT_EQ(menuBarMain::item("FileQuit"), menuItem(main, "FileQuit"));

    QuitItemWatch watch;
    watch.watchAll();
    for (const auto& w : windows) {
        ASSERT_NE(w.window, nullptr) << w.name;
        QAction* quit = w.quit ? w.quit : menuItem(w.window, "FileQuit");
        ASSERT_NE(quit, nullptr) << w.name << " has no Quit item";
        EXPECT_EQ(quit->shortcut().toString(QKeySequence::PortableText).toStdString(), "Ctrl+Q")
            << "beside Quit in the " << w.name;
        EXPECT_TRUE(quit->isVisible() && quit->isEnabled()) << w.name;

        w.window->activateWindow();
        // A dialog counts as active with its owner already: wait for the
        // dialog itself.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QApplication::activeWindow() == w.window; }, testSupport::kEventWaitMs))
            << w.name;
        watch.reached.clear();
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == w.window ? focus : w.window, Qt::Key_Q, Qt::ControlModifier);
        ASSERT_EQ(watch.reached.size(), 1u) << "Ctrl+Q in the " << w.name << " reached "
                                            << watch.reached.size() << " Quit items";
        EXPECT_FALSE(watch.reached[0].ambiguous) << "in the " << w.name << " two Quit items claim Ctrl+Q";
        EXPECT_EQ(watch.reached[0].item, quit)
            << "Ctrl+Q in the " << w.name << " reached the Quit item of " << windowOf(watch.reached[0].item);
    }

    for (const auto& w : windows)
        if (w.window != main)
            w.window->close();
}

} // namespace
