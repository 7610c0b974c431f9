// The palettes under a window manager: where they open, that they stay above
// the main window, and that their toggles act on what the user sees.
#include "common/patience.h"
#include "x11/desktop.h"

#include <QTreeWidget>

namespace {

using x11::Desktop;

// A palette under test, its name for failure messages, and where it should open, as an offset from
// the main window's top-left corner as the X server reports it.
struct PaletteCase {
    const char* name;
    QWidget* palette;
    QPoint offset;
};

// Each call asks every palette's instance() again; the tests call it only after the palettes have
// been opened by hand.
std::vector<PaletteCase> palettes()
{
    // With the main window's corner at 100,50, for example, the sampling palette is expected at
    // 120,70 and the snippets palette at 140,90.
    return {
        {"search", wnd_search_prefs::instance(), {10, 0}},
        {"sampling", wnd_sampling_prefs::instance(), {20, 20}},
        {"tagged data", wnd_tagged_data_prefs::instance(), {30, 30}},
        {"snippets", wnd_regex_snippets::instance(), {40, 40}},
    };
}

// Opens the four palettes as a user does: the three toggles clicked, then
// Control+R for the snippets.
void openEveryPaletteByHand(wnd_main* w)
{
    // Each click goes through the X server to the toggle's centre on screen, so the window manager
    // sees a user's press.
    for (PictureButton* toggle : {w->cnv_searchprefs, w->cnv_samplingprefs, w->cnv_tagprefs})
        x11::click(Desktop::onScreen(toggle));
    // Only the last toggle's palette is awaited here; each test then waits for every palette to
    // settle.
    ASSERT_TRUE(
        QTest::qWaitFor([] { return wnd_tagged_data_prefs::instance()->isVisible(); }, testSupport::kEventWaitMs));
    // Control+R goes to whichever window is active, and after the clicks that may be a palette, so
    // the main window is made active first and awaited.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }, testSupport::kEventWaitMs));
    x11::pressKeys("ctrl+r");
    ASSERT_TRUE(QTest::qWaitFor([] { return wnd_regex_snippets::instance()->isVisible(); }, testSupport::kEventWaitMs));
}

TEST_F(Desktop, PalettesOpenOverTheMainWindowsCorner)
{
    wnd_main* w = window();
    openEveryPaletteByHand(w);
    for (const PaletteCase& p : palettes())
        ASSERT_TRUE(waitUntilSettled(p.palette)) << p.name << ": " << where(p.palette);
    // What the X server reports, not what Qt was asked for.
    const QPoint corner = x11::rootGeometry(x11::xid(w)).topLeft();
    // Position and size are compared with the X server's geometry, so a palette the window manager
    // moved or resized fails here.
    for (const PaletteCase& p : palettes()) {
        const QRect at = x11::rootGeometry(x11::xid(p.palette));
        EXPECT_EQ(at.topLeft(), corner + p.offset) << p.name;
        EXPECT_EQ(at.size(), p.palette->size()) << p.name;
    }
}

TEST_F(Desktop, PalettesStayAboveTheMainWindowAfterAClickIntoIt)
{
    wnd_main* w = window();
    openEveryPaletteByHand(w);
    for (const PaletteCase& p : palettes()) {
        ASSERT_TRUE(waitUntilSettled(p.palette)) << p.name << ": " << where(p.palette);
        // The transient-for property ties each palette to the main window on the X server.
        EXPECT_EQ(x11::transientFor(x11::xid(p.palette)), x11::xid(w)) << p.name;
    }

    // Right of the palettes, so that the click lands in the search field.
    x11::click(onScreen(w->ef_regex, QPoint(w->ef_regex->width() - 40, w->ef_regex->height() / 2)));
    // The stacking is read only after the main window is active and the field has the focus, so
    // the window manager has handled the click.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return x11::activeWindow() == x11::xid(w) && w->ef_regex->hasFocus(); }, testSupport::kEventWaitMs));
    // Indices count from the bottom, so a palette above the main window has the higher one.
    const int mainAt = stackingIndex(w);
    ASSERT_GE(mainAt, 0);
    for (const PaletteCase& p : palettes())
        EXPECT_GT(stackingIndex(p.palette), mainAt) << p.name << " palette went under the main window";

    // One press of a toggle hides the palette the user sees.
    x11::click(onScreen(w->cnv_searchprefs));
    // The palette must be hidden on the X server and in Qt, and the toggle's backdrop must be
    // button_open.
    EXPECT_TRUE(waitUntilHidden(wnd_search_prefs::instance()));
    EXPECT_FALSE(wnd_search_prefs::instance()->isVisible());
    EXPECT_EQ(w->cnv_searchprefs->backdropName(), "button_open");
}

TEST_F(Desktop, SnippetDoubleClickLeavesTheSnippetsPaletteInSight)
{
    wnd_main* w = window();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }, testSupport::kEventWaitMs));
    x11::pressKeys("ctrl+r");
    wnd_regex_snippets* snippets = wnd_regex_snippets::instance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return snippets->isVisible(); }, testSupport::kEventWaitMs));
    ASSERT_TRUE(waitUntilSettled(snippets)) << where(snippets);

    // One snippet, its name and pattern split by a tab; the double click should put the pattern
    // into the search field.
    snippets->fillList("any word\t\\w+\n");
    QTreeWidget* list = snippets->lb_regex_snippets;
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    // visualItemRect gives viewport coordinates, so the row's centre is mapped from the viewport.
    x11::doubleClick(list->viewport()->mapToGlobal(row.center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->ef_regex->text() == "\\w+"; }, testSupport::kEventWaitMs));
    // The main window must take the keyboard while the snippets palette stays viewable and above
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return x11::activeWindow() == x11::xid(w); }, testSupport::kEventWaitMs))
        << "the search field's window takes the keyboard; active " << x11::activeWindow() << " main " << x11::xid(w)
        << " snippets " << x11::xid(snippets) << " Qt active "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    EXPECT_TRUE(x11::isViewable(x11::xid(snippets)));
    EXPECT_GT(stackingIndex(snippets), stackingIndex(w)) << "the snippets palette went under the main window";
}

} // namespace
