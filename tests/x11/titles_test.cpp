// Every window's title as the window manager reads it from the X server:
// the title bar shows exactly that.
#include "x11/desktop.h"

#include "concord/ui/wnd_concord.h"
#include "concord/ui/wnd_processing_concord.h"
#include "core/ui/wnd_about.h"
#include "engine/ui/wnd_processing_progress.h"
#include "engine/ui/wnd_samples.h"
#include "mainwindow/ui/wnd_header_progress.h"
#include "typetoken/ui/wnd_processing_typetoken.h"
#include "typetoken/ui/wnd_typetoken.h"
#include "viewer/ui/wnd_results_from_file.h"

#include <functional>

namespace {

using x11::Desktop;

// Shows the window and hands it back in the same expression, for the table entries whose windows
// must be on screen before their title can be read.
template <class W>
QWidget* shown(W* window)
{
    window->show();
    return window;
}

// The viewer over an empty database file of its own.
wnd_results_from_file* openViewer()
{
    // The QFile is created and destroyed in this statement, so it leaves an empty file at the
    // path, truncating any earlier one.
    const QString file = QString::fromStdString(e2e::programTempDir()) + "/viewer.db";
    QFile(file).open(QIODevice::WriteOnly);
    // The chooser is set only while the viewer is being constructed, so it answers the viewer's
    // open request with this file, and later file requests are not answered with it.
    fileDialogs::setOpenChooser([file](const QString&) { return file; });
    auto* viewer = new wnd_results_from_file;
    fileDialogs::setOpenChooser(nullptr);
    return viewer;
}

TEST_F(Desktop, EveryWindowShowsItsOwnTitle)
{
    // Entries are opened in table order, one at a time.
    const struct {
        const char* name;
        std::function<QWidget*()> open;
        // An empty title means the expected title is blank or whitespace only.
        const char* title; // "": a title bar without text
    } windows[] = {
        {"main window", [this] { return window(); }, ""},
        {"search palette", [] { return shown(wnd_search_prefs::instance()); }, "Search preferences"},
        {"sampling palette", [] { return shown(wnd_sampling_prefs::instance()); }, "Sampling preferences"},
        {"tagged-data palette", [] { return shown(wnd_tagged_data_prefs::instance()); }, "Tagged data preferences"},
        {"snippets palette", [] { return shown(wnd_regex_snippets::instance()); }, "Regex snippets"},
        {"about box", [] { return wnd_about::instance(); }, ""},
        {"header progress window", [] { return wnd_header_progress::instance(); }, ""},
        {"file progress window", [] { return new wnd_processing_progress; }, ""},
        {"type/token progress window", [] { return new wnd_processing_typetoken; }, ""},
        {"concordance progress window", [] { return new wnd_processing_concord; }, ""},
        {"results window", [] { return shown(new wnd_results); }, ""},
        {"type/token window", [] { return shown(new wnd_typetoken); }, ""},
        {"concordance window", [] { return shown(new wnd_concord); }, ""},
        {"viewer window", [] { return shown(openViewer()); }, ""},
        {"message window", [] { return wnd_messaging::instance(); }, "Tavelin Message Window"},
        {"samples window", [] { return wnd_samples::instance(); }, "Samples"},
        {"file view", [] { return wnd_fileview::instance(); }, "File View"},
    };
    for (const auto& w : windows) {
        QWidget* opened = w.open();
        // ASSERT ends the whole test at the first window that does not settle, so later entries
        // are not checked.
        ASSERT_TRUE(waitUntilSettled(opened)) << w.name << ": " << where(opened);
        // Reads the title through xprop on the X server, not from Qt.
        const QString title = x11::windowName(x11::xid(opened));
        // A null text means neither _NET_WM_NAME nor WM_NAME is set, which is different from an
        // empty title.
        EXPECT_FALSE(title.isNull()) << w.name << " has no title property";
        // *w.title tests for a first character, meaning the expected title is not empty.
        if (*w.title)
            EXPECT_EQ(title.toStdString(), w.title) << w.name;
        else
            EXPECT_TRUE(title.trimmed().isEmpty()) << w.name << " shows \"" << title.toStdString() << "\"";
        // The main window belongs to the fixture and stays open. Every other window is closed
        // before the next entry is opened.
        if (opened != window())
            opened->close();
    }
}

} // namespace
