/*
 * Checks the main window's fixed form and its companion windows against exact numbers: size,
 * window flags, control geometry and fonts, captions and tooltips, tab order, picture-button
 * states, and where the palettes and the header progress window appear. Palettes are reached
 * through instance(), and the search palette outlives the main window. Many tests therefore call
 * closeMainWindow first to get a fresh window with hidden palettes. One test checks that reopening
 * resets prefs without reloading the palette's controls. Two pixel tests grab rendered viewports:
 * one checks the striped-row delegate's colours, the other measures how much of an accent a header
 * row shows.
 */
#include "e2e/harness.h"
#include "common/titlebar.h"

#include "mainwindow/ui/stripedrowdelegate.h"
#include "mainwindow/ui/wnd_header_progress.h"
#include "settings/ui/palettes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Adds nothing to the harness; the tests use its window(), closeMainWindow, chooseFolder and
// defaultPrefs.
class MainWindowForm : public e2e::Harness {};

} // namespace

TEST_F(MainWindowForm, SizeTitleAndFrame)
{
    wnd_main* w = window();
    // The central widget is exactly 882x714 and the minimum and maximum sizes match, so the form
    // has one size and no maximize button.
    EXPECT_EQ(w->centralWidget()->size(), QSize(882, 714));
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "the window must not resize";
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(uiTest::titleBarIsEmpty(w)) << uiTest::titleBarText(w).toStdString();
    EXPECT_TRUE(w->isVisible());
    // The central widget paints on pure white.
    EXPECT_EQ(w->centralWidget()->palette().color(QPalette::Window), QColor(255, 255, 255));
}

TEST_F(MainWindowForm, ControlsStandWhereTheyShould)
{
    wnd_main* w = window();
    // Each entry gives the geometry in central-widget coordinates and the font pixel size, with -1
    // for a control whose font is not checked.
    const struct {
        QWidget* control;
        QRect geometry;
        int pixelSize;
    } controls[] = {
        {w->ef_regex, {20, 38, 842, 30}, 12},
        {w->StaticText6, {20, 189, 73, 20}, 11},
        {w->st_path, {92, 189, 629, 20}, 11},
        {w->cnv_searchprefs, {804, 80, 36, 37}, -1},
        {w->StaticText1, {804, 120, 58, 27}, 10},
        {w->StaticText7, {804, 199, 58, 27}, 10},
        {w->cnv_samplingprefs, {804, 159, 36, 37}, -1},
        {w->StaticText8, {804, 278, 58, 27}, 10},
        {w->cnv_tagprefs, {804, 238, 36, 37}, -1},
        {w->lb_files, {19, 220, 773, 155}, 10},
        {w->ef_preview_file, {20, 387, 772, 319}, 10},
        {w->lb_headers, {20, 99, 772, 78}, 10},
        {w->cnv_search, {28, 2, 85, 31}, -1},
        {w->cnv_sample, {138, 2, 85, 31}, -1},
    };
    for (const auto& c : controls) {
        ASSERT_NE(c.control, nullptr);
        EXPECT_EQ(c.control->geometry(), c.geometry) << c.control->objectName().toStdString();
        if (c.pixelSize > 0) {
            EXPECT_EQ(c.control->font().pixelSize(), c.pixelSize) << c.control->objectName().toStdString();
        }
        // Every control is a direct child of the central widget, which is what makes the listed
        // geometries comparable.
        EXPECT_EQ(c.control->parentWidget(), w->centralWidget());
    }
    EXPECT_EQ(w->StaticText6->text(), "Search Path:");
    EXPECT_EQ(w->StaticText1->text(), "Search\nPreferences");
    EXPECT_EQ(w->StaticText7->text(), "Sampling\nPreferences");
    EXPECT_EQ(w->StaticText8->text(), "Tag\nPreferences");
    EXPECT_EQ(w->lb_files->headerItem()->text(0), "File name");
    EXPECT_EQ(w->lb_headers->headerItem()->text(0), "Headers");
    // The file list allows several selected files, the header list only one.
    EXPECT_EQ(w->lb_files->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(w->lb_headers->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(w->lb_files->columnCount(), 1);
}

TEST_F(MainWindowForm, SearchFieldTakesALongAlternation)
{
    QString words;
    for (int i = 0; i < 8000; ++i)
        words += (i ? "|w" : "(w") + QString::number(i);
    words += ")";
    ASSERT_GT(words.size(), 40000);
    window()->ef_regex->setText(words);
    EXPECT_EQ(window()->ef_regex->text(), words);
}

TEST_F(MainWindowForm, HeaderProgressWindow)
{
    wnd_header_progress* w = wnd_header_progress::instance();
    // A second call returns the same window, so there is never more than one progress window.
    EXPECT_EQ(wnd_header_progress::instance(), w) << "one at a time";
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(417, 86));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_TRUE(uiTest::titleBarIsEmpty(w)) << uiTest::titleBarText(w).toStdString();
    // No close button, only minimize, so the user cannot close it while headers are being
    // tabulated.
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w->StaticText1->text(), "Tabulating headers");
    EXPECT_EQ(w->StaticText1->geometry(), QRect(129, 27, 158, 16));
    EXPECT_EQ(w->StaticText1->font().pixelSize(), 12);
    EXPECT_EQ(w->ProgressWheel1->geometry(), QRect(68, 29, 16, 16));

    w->close();
    // Posted deferred-delete events are processed here so that the closed window is destroyed and
    // existing() can read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(wnd_header_progress::existing(), nullptr);
}

TEST_F(MainWindowForm, HelpTagsOnlyOnTheCaptions)
{
    wnd_main* w = window();
    EXPECT_EQ(w->StaticText1->toolTip(),
              "Set features such as saving \nresults to a database and \nwhether you want to use \nregular expressions");
    EXPECT_EQ(w->StaticText7->toolTip(), "When just sampling,\nset features like number\nof files to search");
    EXPECT_EQ(w->StaticText8->toolTip(), "For tagged data, set\nfeatures such as token/tag\nseparator");
    // The picture buttons carry no tooltip; the help text sits on the captions beside them.
    for (QWidget* canvas : {static_cast<QWidget*>(w->cnv_searchprefs), static_cast<QWidget*>(w->cnv_samplingprefs),
                            static_cast<QWidget*>(w->cnv_tagprefs), static_cast<QWidget*>(w->cnv_search),
                            static_cast<QWidget*>(w->cnv_sample)})
        EXPECT_TRUE(canvas->toolTip().isEmpty());
}

TEST_F(MainWindowForm, KeyboardFocusGoesThroughFourControls)
{
    wnd_main* w = window();
    w->activateWindow();
    // Tab only moves focus in an active window, so the test waits for activation before pressing
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->ef_regex->setFocus();
    // Tab from ef_regex visits files, preview and headers and wraps back to ef_regex: four stops,
    // skipping the captions and picture buttons.
    const QList<QWidget*> order = {w->lb_files, w->ef_preview_file, w->lb_headers, w->ef_regex};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    for (QWidget* canvas : {static_cast<QWidget*>(w->cnv_search), static_cast<QWidget*>(w->cnv_searchprefs)})
        EXPECT_EQ(canvas->focusPolicy(), Qt::NoFocus);
}

TEST_F(MainWindowForm, OpeningGivesDefaultsAndPlacesHiddenPalettes)
{
    closeMainWindow();
    wnd_main* w = window();
    EXPECT_EQ(w->self_prefs(), defaultPrefs());
    EXPECT_EQ(w->self_prefs().str_ef_tagfield_separator.size(), 2u);
    // geometry() gives the client-area corner, so each palette's offset, from (10,0) up to
    // (40,40), is measured inside the frame.
    const QPoint corner = w->geometry().topLeft();
    const struct {
        QWidget* palette;
        QPoint offset;
    } palettes[] = {
        {wnd_search_prefs::instance(), {10, 0}},
        {wnd_sampling_prefs::instance(), {20, 20}},
        {wnd_tagged_data_prefs::instance(), {30, 30}},
        {wnd_regex_snippets::instance(), {40, 40}},
    };
    for (const auto& p : palettes) {
        EXPECT_FALSE(p.palette->isVisible());
        EXPECT_EQ(p.palette->geometry().topLeft(), corner + p.offset);
    }
    // The combo is checked only when it exists; if it does, the default is its first entry.
    if (QComboBox* encoding = wnd_search_prefs::instance()->pm_encoding) {
        EXPECT_EQ(encoding->currentIndex(), 0);
    }
    // Before any folder: nothing listed, nothing shown.
    EXPECT_TRUE(w->st_path->text().isEmpty());
    EXPECT_TRUE(w->header_str.empty());
    EXPECT_EQ(w->lb_files->topLevelItemCount(), 0);
    EXPECT_EQ(w->lb_headers->topLevelItemCount(), 0);
    EXPECT_TRUE(w->ef_preview_file->toPlainText().isEmpty());
    EXPECT_TRUE(w->mainState().st_path.empty());
}

TEST_F(MainWindowForm, AReopenedWindowStartsWithTheDefaultsWhateverThePalettesShow)
{
    // The search palette outlives the window, its controls as the user left them.
    wnd_search_prefs* search = wnd_search_prefs::instance();
    search->cb_useregex->setChecked(false);
    search->pm_encoding->setCurrentIndex(1);
    ASSERT_FALSE(window()->self_prefs().bool_cb_useregex);
    // The palette's controls write straight into the open window's prefs: unchecking regex clears
    // the flag and index 1 gives "utf8".
    ASSERT_EQ(window()->self_prefs().str_pm_encoding, "utf8");
    closeMainWindow();

    wnd_main* w = window();
    EXPECT_EQ(w->self_prefs(), defaultPrefs());
    EXPECT_EQ(search->pm_encoding->currentIndex(), 0);
    // The new window resets the encoding combo to index 0 but leaves the checkbox unchecked, so
    // the palette and the prefs can differ after a reopen.
    EXPECT_FALSE(search->cb_useregex->isChecked()) << "the palette is not reloaded";
    search->update_controls();
}

TEST_F(MainWindowForm, PalettesFollowTheWindowSystemsFirstPlacementOnly)
{
    closeMainWindow();
    wnd_main* w = window();
    QWidget* search = wnd_search_prefs::instance();
    QWidget* snippets = wnd_regex_snippets::instance();
    // The window manager puts the new window somewhere after it is shown.
    w->move(w->pos() + QPoint(150, 90));
    EXPECT_EQ(search->geometry().topLeft(), w->geometry().topLeft() + QPoint(10, 0));
    EXPECT_EQ(snippets->geometry().topLeft(), w->geometry().topLeft() + QPoint(40, 40));

    // Once the user has opened a palette, moving the window moves none.
    w->cnv_searchprefs_MouseDown();
    // Two presses open and then close the search palette; after that, moving the window leaves
    // every palette where it is.
    w->cnv_searchprefs_MouseDown();
    const QPoint searchAt = search->geometry().topLeft();
    const QPoint snippetsAt = snippets->geometry().topLeft();
    w->move(w->pos() + QPoint(-60, 40));
    EXPECT_EQ(search->geometry().topLeft(), searchAt);
    EXPECT_EQ(snippets->geometry().topLeft(), snippetsAt);
}

TEST_F(MainWindowForm, TitleBarShowsNoTitle)
{
    closeMainWindow();
    wnd_main* w = window();
    EXPECT_TRUE(uiTest::titleBarIsEmpty(w)) << uiTest::titleBarText(w).toStdString();
}

TEST_F(MainWindowForm, PictureButtonsStartWithTheirPictures)
{
    closeMainWindow();
    wnd_main* w = window();
    const struct {
        PictureButton* canvas;
        const char* picture;
    } buttons[] = {
        {w->cnv_search, "button_search"},     {w->cnv_sample, "button_sample"},
        {w->cnv_searchprefs, "button_close"}, {w->cnv_samplingprefs, "button_open"},
        {w->cnv_tagprefs, "button_open"},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(b.canvas->backdropName(), b.picture);
        // A null backdrop means the named picture is missing from the resources.
        EXPECT_FALSE(b.canvas->backdrop().isNull()) << b.picture << " not found in the resources";
    }
}

TEST_F(MainWindowForm, SearchButtonPicturesFollowThePointer)
{
    wnd_main* w = window();
    // Enter and Leave are sent directly to the button, so no real pointer movement is needed.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(w->cnv_search, &enter);
    EXPECT_EQ(w->cnv_search->backdropName(), "button_search_over");
    QTest::mousePress(w->cnv_search, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w->cnv_search->backdropName(), "button_search_down");
    QTest::mouseRelease(w->cnv_search, Qt::LeftButton, {}, QPoint(5, 5));
    // Release keeps the down picture; only leaving restores the plain one, and entering again
    // shows the hover picture.
    EXPECT_EQ(w->cnv_search->backdropName(), "button_search_down");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w->cnv_search, &leave);
    EXPECT_EQ(w->cnv_search->backdropName(), "button_search");
    QApplication::sendEvent(w->cnv_search, &enter);
    EXPECT_EQ(w->cnv_search->backdropName(), "button_search_over");
    // The final leave puts the button back to its plain picture before the sample button is
    // tested.
    QApplication::sendEvent(w->cnv_search, &leave);

    // The sample button never changes.
    QTest::mouseClick(w->cnv_sample, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w->cnv_sample->backdropName(), "button_sample");
}

namespace {

// Pairs a toggle with the palette it controls, so one loop can test all three alike.
struct PaletteToggle {
    PictureButton* toggle;
    QWidget* palette;
};

// The main window's three settings toggles with the palette each opens.
std::array<PaletteToggle, 3> paletteToggles(wnd_main* w)
{
    return {{
        {w->cnv_searchprefs, wnd_search_prefs::instance()},
        {w->cnv_samplingprefs, wnd_sampling_prefs::instance()},
        {w->cnv_tagprefs, wnd_tagged_data_prefs::instance()},
    }};
}

} // namespace

TEST_F(MainWindowForm, TogglesShowAndHideTheirPalettes)
{
    closeMainWindow();
    wnd_main* w = window();
    const auto toggles = paletteToggles(w);
    for (const auto& t : toggles) {
        // Each press flips both visibility and the picture: showing sets button_close, hiding sets
        // button_open.
        ASSERT_FALSE(t.palette->isVisible());
        QTest::mousePress(t.toggle, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(t.palette->isVisible());
        EXPECT_EQ(t.toggle->backdropName(), "button_close");
        QTest::mousePress(t.toggle, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(t.palette->isVisible());
        EXPECT_EQ(t.toggle->backdropName(), "button_open");
    }
    // Opening and closing palettes leaves the prefs at their defaults.
    EXPECT_EQ(w->self_prefs(), defaultPrefs());

    // Regex Snippets shows and hides its palette and touches nothing else.
    QWidget* snippets = wnd_regex_snippets::instance();
    ASSERT_FALSE(snippets->isVisible());
    // The snippets action returns true on each call, while the search toggle's MouseDown returns
    // false; the test checks both return values.
    EXPECT_TRUE(w->_OperationsRegexSnippets_Action());
    EXPECT_TRUE(snippets->isVisible());
    EXPECT_TRUE(w->_OperationsRegexSnippets_Action());
    EXPECT_FALSE(snippets->isVisible());
    EXPECT_FALSE(w->cnv_searchprefs_MouseDown());
    EXPECT_FALSE(w->cnv_searchprefs_MouseDown());
}

// A minimized palette is out of the user's sight: its toggle brings it back
// instead of hiding it unseen (and a second press would be needed to see it).
TEST_F(MainWindowForm, ToggleBringsBackAMinimizedPalette)
{
    closeMainWindow();
    wnd_main* w = window();
    const auto toggles = paletteToggles(w);
    for (const auto& t : toggles) {
        QTest::mousePress(t.toggle, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(t.palette->isVisible());
        t.palette->showMinimized();
        QTest::mousePress(t.toggle, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(t.palette->isVisible());
        // isVisible stays true for a minimized window in Qt, so the toggle must look at the
        // minimized state as well to bring the palette back instead of hiding it.
        EXPECT_FALSE(t.palette->isMinimized());
        EXPECT_EQ(t.toggle->backdropName(), "button_close");
        QTest::mousePress(t.toggle, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(t.palette->isVisible());
    }
    QWidget* snippets = wnd_regex_snippets::instance();
    EXPECT_TRUE(w->_OperationsRegexSnippets_Action());
    snippets->showMinimized();
    EXPECT_TRUE(w->_OperationsRegexSnippets_Action());
    EXPECT_TRUE(snippets->isVisible());
    EXPECT_FALSE(snippets->isMinimized());
    EXPECT_TRUE(w->_OperationsRegexSnippets_Action());
    EXPECT_FALSE(snippets->isVisible());
}

TEST(StripedRows, EvenRowsStripedSelectedRowsInTheSelectionColour)
{
    // The same checks run once for each selection colour, on a fresh list each time.
    for (const QColor& selection : {StripedRowDelegate::kFileSelection, StripedRowDelegate::kHeaderSelection}) {
        QTreeWidget list;
        list.setRootIsDecorated(false);
        list.setIndentation(0);
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The delegate is parented to the list and is deleted along with it.
        list.setItemDelegate(new StripedRowDelegate(selection, &list));
        QPalette p = list.palette();
        // A white Base colour makes the unstriped rows white, so they can be compared exactly.
        p.setColor(QPalette::Base, Qt::white);
        list.setPalette(p);
        list.resize(300, 200);
        for (int i = 0; i < 4; ++i)
            list.addTopLevelItem(new QTreeWidgetItem(QStringList{"row"}));
        list.topLevelItem(0)->setSelected(true);
        list.topLevelItem(3)->setSelected(true);
        list.show();
        const QImage image = list.viewport()->grab().toImage();
        auto colourOf = [&](int row) {
            const QRect r = list.visualItemRect(list.topLevelItem(row));
            // Samples 5 px in from the right edge at mid-height, clear of the left-aligned "row"
            // text.
            return QColor(image.pixel(r.right() - 5, r.center().y()));
        };
        EXPECT_EQ(colourOf(0), selection) << "a selected even row shows the selection, not the stripe";
        EXPECT_EQ(colourOf(1), QColor(Qt::white));
        // Rows count from 0: row 2 is even and unselected, so it shows the stripe; row 1 is odd
        // and stays white; selected rows 0 and 3 show the selection colour whatever their parity.
        EXPECT_EQ(colourOf(2), StripedRowDelegate::kStripe);
        EXPECT_EQ(colourOf(3), selection);
    }
}

namespace {

// The pixel rows, counted from the top of the rect, in which the image has
// ink: a pixel clearly darker than the background colour given.
std::vector<int> inkRows(const QImage& image, const QRect& rect, const QColor& background)
{
    // Each scan line stops at its first dark pixel, so every y appears at most once and in
    // ascending order, and front() is the topmost ink row. Ink means a grey level more than 60
    // below the background's: background grey 255 and pixel grey 180 differ by 75 and count.
    std::vector<int> rows;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(background.rgb()) - qGray(image.pixel(x, y)) > 60) {
                rows.push_back(y - rect.top());
                break;
            }
    return rows;
}

// How many pixel rows of ink an accented capital has above the plain
// capital's top: the accent's height as drawn.
int accentRows(const std::vector<int>& accented, const std::vector<int>& plain)
{
    // -1 when either text left no ink; the caller then fails against a positive whole.
    if (accented.empty() || plain.empty())
        return -1;
    // Counts accented ink rows above the plain text's top row: if the plain ink starts at y=12 and
    // the accented at y=9, rows 9, 10 and 11 give 3.
    return static_cast<int>(std::count_if(accented.begin(), accented.end(), [&](int y) { return y < plain.front(); }));
}

} // namespace

// The row of a header such as ">>Época:" holds the accent of its capital
// whole, as the font draws it with nothing around to cut it: a row only as
// tall as the font's line cut the accent's top pixels, and "Época" read
// "Epoca".
TEST_F(MainWindowForm, AccentedCapitalsInTheHeadersListAreDrawnWhole)
{
    e2e::Corpus corpus;
    // Mac OS Roman, the corpus encoding the program starts with: É is 0x83.
    corpus.write("a.txt", ">>\x83poca: 1990\n>>Epoca: 1991\ntext\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    QTreeWidget* list = window()->lb_headers;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    QTreeWidgetItem* accented = nullptr;
    QTreeWidgetItem* plain = nullptr;
    for (int i = 0; i < 2; ++i)
        (list->topLevelItem(i)->text(0) == ">>Epoca:" ? plain : accented) = list->topLevelItem(i);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(accented, nullptr);
    EXPECT_EQ(accented->text(0), QString::fromUtf8(">>Época:"));
    EXPECT_EQ(list->geometry(), QRect(20, 99, 772, 78)) << "the list keeps its size";

    // Converting to RGB32 makes pixel() return plain colours for the grey comparisons.
    const QImage shown = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Both rows are compared on the accented one's background, striped or
    // not, so that the edge pixels of the glyphs blend alike everywhere.
    const QRect accentedRow = list->visualItemRect(accented);
    const QColor background(shown.pixel(accentedRow.right() - 2, accentedRow.center().y()));
    // Each list row is measured against the colour sampled near its own right edge, where the text
    // does not reach.
    const auto rowInk = [&](QTreeWidgetItem* item) {
        const QRect row = list->visualItemRect(item);
        return inkRows(shown, row, QColor(shown.pixel(row.right() - 2, row.center().y())));
    };
    const int drawn = accentRows(rowInk(accented), rowInk(plain));

    // The same texts drawn by the same font on that background with room
    // to spare.
    const auto pageInk = [&](const QString& text) {
        QImage page(400, 80, QImage::Format_RGB32);
        page.fill(background);
        QPainter painter(&page);
        painter.setFont(list->font());
        painter.setPen(Qt::black);
        // The baseline at y=50 on an 80-px page leaves room above for the accent, so nothing cuts
        // it.
        painter.drawText(QPoint(10, 50), text);
        painter.end();
        return inkRows(page, page.rect(), background);
    };
    const int whole = accentRows(pageInk(QString::fromUtf8(">>Época:")), pageInk(">>Epoca:"));
    ASSERT_GT(whole, 0) << "the font draws an accent above É";
    // Equal counts mean the list row cut none of the accent's pixel rows.
    EXPECT_EQ(drawn, whole) << "pixel rows of the accent in the list: " << drawn << " of " << whole;
}
