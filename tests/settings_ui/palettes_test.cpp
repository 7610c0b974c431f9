/*
 * Tests the four preference palettes (search, sampling, tagged data, regex snippets), each a
 * singleton reached through instance(), all sharing the one preference record that testRecord()
 * returns. openPalettes places them hidden over a main window, and update_controls loads the
 * record into the controls. Each control change commits that palette's own fields back to the
 * record; update_prefs_class does the same when called directly. Instances and record outlive
 * single tests, so most tests start with resetRecordAndPalettes, and CaptionsAndPlacesAsLaidOut
 * reads whatever instances the earlier tests left. setPaletteMenuActions puts main-menu actions on
 * every palette so their shortcuts fire while a palette is active.
 */
#include "settingsuienv.h"
#include "common/titlebar.h"

#include "settings/ui/palettes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

std::string text(const QLineEdit* field)
{
    return field->text().toStdString();
}

// A failed ASSERT here returns from this helper only; the calling test goes on.
void showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Types into a field as the user does: the field is cleared first when
// asked, then each key goes through the field's own key handling.
void retype(QLineEdit* field, const QString& keys)
{
    // Focus is needed so the keys go through the field's own key handling and the palette reacts
    // as it does to typing.
    field->setFocus();
    field->selectAll();
    // Backspace on the full selection empties the field through a real edit; with no keys after it
    // the field stays empty.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, keys);
}

// From a main window at (100, 200), the palettes sit at offsets (10, 0), (20, 20), (30, 30) and
// (40, 40) from its top-left; the next opening test confirms the offsets from (300, 50).
TEST(PaletteOpening, HiddenPlacedOverTheMainWindowAndShowingTheDefaults)
{
    resetRecordAndPalettes();
    QWidget main;
    main.setGeometry(100, 200, 700, 500);
    openPalettes(&main);

    const struct {
        QWidget* palette;
        QPoint at;
        const char* title;
    } expected[] = {
        {wnd_search_prefs::instance(), {110, 200}, "Search preferences"},
        {wnd_sampling_prefs::instance(), {120, 220}, "Sampling preferences"},
        {wnd_tagged_data_prefs::instance(), {130, 230}, "Tagged data preferences"},
        {wnd_regex_snippets::instance(), {140, 240}, "Regex snippets"},
    };
    for (const auto& e : expected) {
        EXPECT_FALSE(e.palette->isVisible()) << e.title;
        EXPECT_EQ(e.palette->geometry().topLeft(), e.at) << e.title;
        EXPECT_EQ(uiTest::titleBarText(e.palette).toStdString(), e.title);
        // A Tool window with WA_QuitOnClose off never counts toward quitting the application when
        // it closes.
        EXPECT_TRUE(e.palette->windowFlags().testFlag(Qt::Tool)) << e.title;
        EXPECT_FALSE(e.palette->testAttribute(Qt::WA_QuitOnClose)) << e.title;
    }
    // Only the search palette has a close box; what its close does is tested below.
    EXPECT_TRUE(wnd_search_prefs::instance()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(wnd_sampling_prefs::instance()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(wnd_tagged_data_prefs::instance()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(wnd_regex_snippets::instance()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(wnd_search_prefs::instance()->size(), QSize(450, 321));
    EXPECT_EQ(wnd_sampling_prefs::instance()->size(), QSize(450, 200));
    EXPECT_EQ(wnd_regex_snippets::instance()->size(), QSize(450, 417));

    auto* search = wnd_search_prefs::instance();
    EXPECT_FALSE(search->cb_promptfordbfile->isChecked());
    EXPECT_TRUE(search->cb_useregex->isChecked());
    EXPECT_EQ(text(search->ef_contextlength), "10");
    EXPECT_FALSE(search->cb_searchRegexPretext->isChecked());
    EXPECT_FALSE(search->cb_searchRegexPosttext->isChecked());
    EXPECT_EQ(text(search->ef_searchRegexPretext), "");
    EXPECT_EQ(search->pm_encoding->currentText().toStdString(), "MacRoman");
    EXPECT_EQ(search->pm_encoding->count(), 3);

    auto* sampling = wnd_sampling_prefs::instance();
    EXPECT_FALSE(sampling->cb_randomsample->isChecked());
    EXPECT_FALSE(sampling->cb_kwiksnotags->isChecked());
    EXPECT_EQ(text(sampling->ef_randomsample), "10");
    EXPECT_EQ(text(sampling->ef_randomitemsperfile), "2");

    auto* tagged = wnd_tagged_data_prefs::instance();
    EXPECT_EQ(text(tagged->ef_tagfield_separator), "\\^");
    EXPECT_EQ(text(tagged->ef_header_line_prefix), ">>");
    EXPECT_EQ(text(tagged->ef_w), "[^ ]+"); // the load replaced the designed "[^ ]"
    EXPECT_FALSE(tagged->cb_autoparse->isChecked());

    EXPECT_EQ(testRecord(), defaultPrefs()); // creating, loading and placing wrote nothing
}

// Every caption is the program's own text, and every control stands where
// the palette was laid out.
TEST(PaletteForms, CaptionsAndPlacesAsLaidOut)
{
    auto* search = wnd_search_prefs::instance();
    auto* sampling = wnd_sampling_prefs::instance();
    auto* tagged = wnd_tagged_data_prefs::instance();
    // Returns the text of a check box or label and an empty string for any other control.
    const auto caption = [](QWidget* w) -> QString {
        if (auto* box = qobject_cast<QCheckBox*>(w))
            return box->text();
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        return QString();
    };
    const struct {
        QWidget* control;
        const char* caption; // nullptr: a field or popup
        QRect place;
    } controls[] = {
        {search->StaticText3, "Search settings:", {10, 9, 217, 20}},
        {search->cb_promptfordbfile, "Save result set to an SQLite file", {10, 31, 264, 20}},
        {search->cb_useregex, "Assume search has regular expressions", {10, 52, 264, 19}},
        {search->StaticText4, "Search file encoding:", {16, 92, 107, 20}},
        {search->pm_encoding, nullptr, {16, 115, 102, 20}},
        {search->StaticText2, "Pre and post context settings:", {7, 173, 217, 20}},
        {search->StaticText1, "Number of words", {10, 198, 106, 20}},
        {search->ef_contextlength, nullptr, {135, 198, 35, 22}},
        {search->cb_searchRegexPretext, "Regular expression to filter pre-match context", {7, 224, 439, 15}},
        {search->ef_searchRegexPretext, nullptr, {7, 243, 439, 17}},
        {search->cb_searchRegexPosttext, "Regular expression to filter post-match context", {7, 266, 439, 15}},
        {search->ef_searchRegexPosttext, nullptr, {7, 284, 439, 17}},
        {sampling->cb_randomsample, "Search through a random sample", {20, 25, 211, 20}},
        {sampling->cb_kwiksnotags, "Strip tags from KWICs", {20, 55, 153, 20}},
        {sampling->StaticText4, "Number of files to sample: (-1 mean search all)", {20, 87, 251, 17}},
        {sampling->ef_randomsample, nullptr, {295, 87, 80, 22}},
        {sampling->StaticText5, "Matches per file: (-1 means find all matches)", {20, 117, 283, 17}},
        {sampling->ef_randomitemsperfile, nullptr, {295, 116, 80, 22}},
        {tagged->StaticText1, "Tag separator", {20, 15, 100, 20}},
        {tagged->ef_tagfield_separator, nullptr, {125, 14, 52, 22}},
        {tagged->StaticText3, "Header line prefix", {20, 48, 100, 20}},
        {tagged->ef_header_line_prefix, nullptr, {125, 47, 52, 22}},
        {tagged->StaticText2, "\\w =", {20, 80, 100, 20}},
        {tagged->ef_w, nullptr, {125, 80, 52, 22}},
        {tagged->cb_autoparse, "Auto parse for tags", {20, 114, 174, 20}},
    };
    for (const auto& c : controls) {
        // Failure messages name the control by its caption, or by its class for fields and popups.
        const std::string name = c.caption ? c.caption : c.control->metaObject()->className();
        EXPECT_EQ(c.control->geometry(), c.place) << name;
        if (c.caption) {
            EXPECT_EQ(caption(c.control).toStdString(), c.caption);
        }
    }
    QStringList rows;
    for (int i = 0; i < search->pm_encoding->count(); ++i)
        rows << search->pm_encoding->itemText(i);
    // The row order matters: rows 0, 1 and 2 map to the codes "macroman", "utf8" and "ansi" in the
    // encoding test.
    EXPECT_EQ(rows, QStringList({"MacRoman", "UTF8", "Windows ANSI"}));
    EXPECT_EQ(search->pm_encoding->toolTip().toStdString(),
              "Indicate the type of text encoding your documents have.  If you use UTF-8, make sure they have the "
              "BOM at the begninning of the filel. ");
    EXPECT_EQ(tagged->size(), QSize(450, 200));
}

// Transient for the main window, a palette is one the window manager keeps
// above it; a new search palette (after its close box) is one too.
TEST(PaletteOpening, PlacedRelativeToAGivenMainWindowAndKeptAboveIt)
{
    // Opening again with another main window re-places the existing palettes relative to the new
    // one.
    QWidget main;
    main.setGeometry(300, 50, 700, 500);
    openPalettes(&main);
    EXPECT_EQ(wnd_search_prefs::instance()->geometry().topLeft(), QPoint(310, 50));
    EXPECT_EQ(wnd_sampling_prefs::instance()->geometry().topLeft(), QPoint(320, 70));
    EXPECT_EQ(wnd_tagged_data_prefs::instance()->geometry().topLeft(), QPoint(330, 80));
    EXPECT_EQ(wnd_regex_snippets::instance()->geometry().topLeft(), QPoint(340, 90));
    for (QWidget* palette : {static_cast<QWidget*>(wnd_search_prefs::instance()),
                             static_cast<QWidget*>(wnd_sampling_prefs::instance()),
                             static_cast<QWidget*>(wnd_tagged_data_prefs::instance()),
                             static_cast<QWidget*>(wnd_regex_snippets::instance())}) {
        // The palettes have native windows before being shown, which transientParent needs.
        ASSERT_NE(palette->windowHandle(), nullptr) << palette->windowTitle().toStdString();
        EXPECT_EQ(palette->windowHandle()->transientParent(), main.windowHandle())
            << palette->windowTitle().toStdString();
    }

    // The close deletes the palette later; flushing DeferredDelete destroys it now, so instance()
    // must build a new one, which is again transient for the main window and placed over it.
    wnd_search_prefs::instance()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    wnd_search_prefs* fresh = wnd_search_prefs::instance();
    ASSERT_NE(fresh->windowHandle(), nullptr);
    EXPECT_EQ(fresh->windowHandle()->transientParent(), main.windowHandle());
    EXPECT_EQ(fresh->geometry().topLeft(), QPoint(310, 50));
}

// Text that is not all digits is replaced by "-1", and that is what gets committed; digits,
// leading zeros and an empty field stay as typed. Trace: "a" gives "-1"; "5" at the end gives
// "-15", which still holds a minus; Backspace leaves "-"; Delete at Home drops the minus and
// leaves "1".
TEST(SearchPalette, ContextLengthKeepsDigitsOnlyWhileTyping)
{
    resetRecordAndPalettes();
    auto* palette = wnd_search_prefs::instance();
    showActive(palette);
    QLineEdit* field = palette->ef_contextlength;

    retype(field, "a");
    EXPECT_EQ(text(field), "-1");
    EXPECT_EQ(testRecord().str_ef_contextlength, "-1");

    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, "5"); // "-15" still holds a minus sign
    EXPECT_EQ(text(field), "-1");

    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Backspace); // a lone "-"
    EXPECT_EQ(text(field), "-1");

    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Delete); // "1" stays
    EXPECT_EQ(text(field), "1");
    EXPECT_EQ(testRecord().str_ef_contextlength, "1");

    retype(field, "007");
    EXPECT_EQ(text(field), "007");
    EXPECT_EQ(testRecord().str_ef_contextlength, "007");

    retype(field, "");
    EXPECT_EQ(text(field), "");
    EXPECT_EQ(testRecord().str_ef_contextlength, "");

    // A blank, a dot, a sign, a letter or an inner blank each turns the field back into "-1".
    for (const char* bad : {" ", ".", "+", "x", "2 0"}) {
        retype(field, bad);
        EXPECT_EQ(text(field), "-1") << bad;
        EXPECT_EQ(testRecord().str_ef_contextlength, "-1") << bad;
    }

    // Pasting digits over "-1" keeps them.
    field->selectAll();
    field->insert("25");
    EXPECT_EQ(text(field), "25");
    EXPECT_EQ(testRecord().str_ef_contextlength, "25");
    // Hidden again so the palette is not left active for later tests.
    palette->hide();
}

// Each control's change commits all eight fields at once: a record changed
// behind the palette comes back equal to what the controls show.
TEST(SearchPalette, EveryChangeCommitsAllEightFields)
{
    auto* palette = wnd_search_prefs::instance();
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"save box", [&] { QTest::mouseClick(palette->cb_promptfordbfile, Qt::LeftButton); }},
        {"regex box", [&] { QTest::mouseClick(palette->cb_useregex, Qt::LeftButton); }},
        {"pre filter box", [&] { QTest::mouseClick(palette->cb_searchRegexPretext, Qt::LeftButton); }},
        {"post filter box", [&] { QTest::mouseClick(palette->cb_searchRegexPosttext, Qt::LeftButton); }},
        {"pre filter text", [&] { QTest::keyClicks(palette->ef_searchRegexPretext, "q"); }},
        {"post filter text", [&] { QTest::keyClicks(palette->ef_searchRegexPosttext, "q"); }},
        {"context length", [&] { QTest::keyClicks(palette->ef_contextlength, "3"); }},
        {"encoding", [&] { palette->pm_encoding->setCurrentIndex(2); }},
    };
    // For each change the record is set opposite to the controls or to "stale", one control is
    // changed, and then every field must equal what the controls show. The encoding is stored as a
    // code, not the row text, so it is only checked to have been rewritten.
    for (const auto& [name, change] : changes) {
        resetRecordAndPalettes();
        showActive(palette);
        class_wnd_main_prefs& r = testRecord();
        r.bool_cb_promptfordbfile = !palette->cb_promptfordbfile->isChecked();
        r.bool_cb_useregex = !palette->cb_useregex->isChecked();
        r.bool_cb_searchRegexPretext = !palette->cb_searchRegexPretext->isChecked();
        r.bool_cb_searchRegexPosttext = !palette->cb_searchRegexPosttext->isChecked();
        r.str_ef_contextlength = "stale";
        r.str_ef_searchRegexPretext = "stale";
        r.str_ef_searchRegexPosttext = "stale";
        r.str_pm_encoding = "stale";

        change();

        EXPECT_EQ(r.bool_cb_promptfordbfile, palette->cb_promptfordbfile->isChecked()) << name;
        EXPECT_EQ(r.bool_cb_useregex, palette->cb_useregex->isChecked()) << name;
        EXPECT_EQ(r.bool_cb_searchRegexPretext, palette->cb_searchRegexPretext->isChecked()) << name;
        EXPECT_EQ(r.bool_cb_searchRegexPosttext, palette->cb_searchRegexPosttext->isChecked()) << name;
        EXPECT_EQ(r.str_ef_contextlength, text(palette->ef_contextlength)) << name;
        EXPECT_EQ(r.str_ef_searchRegexPretext, text(palette->ef_searchRegexPretext)) << name;
        EXPECT_EQ(r.str_ef_searchRegexPosttext, text(palette->ef_searchRegexPosttext)) << name;
        EXPECT_NE(r.str_pm_encoding, "stale") << name;
        // The other palettes' fields are not this one's to write.
        EXPECT_EQ(r.str_ef_w, "[^ ]+") << name;
        EXPECT_EQ(r.str_ef_randomsample, "10") << name;
    }
    palette->hide();
}

// Commits turn rows into lowercase codes. Loads map codes back to rows, and any code not known,
// "latin1", empty or "UTF8" in capitals, selects row 2. A load that moves the popup does not write
// the record back.
TEST(SearchPalette, EncodingPopupRowsAndCodes)
{
    resetRecordAndPalettes();
    auto* palette = wnd_search_prefs::instance();
    const struct {
        int row;
        const char* code;
    } commits[] = {{1, "utf8"}, {2, "ansi"}, {0, "macroman"}};
    for (const auto& c : commits) {
        palette->pm_encoding->setCurrentIndex(c.row);
        EXPECT_EQ(testRecord().str_pm_encoding, c.code);
    }

    const struct {
        const char* code;
        int row;
    } loads[] = {{"utf8", 1}, {"macroman", 0}, {"ansi", 2}, {"latin1", 2}, {"", 2}, {"UTF8", 2}};
    for (const auto& l : loads) {
        testRecord().str_pm_encoding = l.code;
        palette->update_controls();
        EXPECT_EQ(palette->pm_encoding->currentIndex(), l.row) << l.code;
        EXPECT_EQ(testRecord().str_pm_encoding, l.code) << "a load changed the record";
    }
}

// Quotes, shell syntax and SQL text are shown exactly as stored, and the load leaves the record
// untouched; the post-filter box stays unchecked because the reset leaves it false.
TEST(SearchPalette, LoadShowsTheRecordAndWritesNothing)
{
    resetRecordAndPalettes();
    auto* palette = wnd_search_prefs::instance();
    class_wnd_main_prefs& r = testRecord();
    r.bool_cb_promptfordbfile = true;
    r.bool_cb_useregex = false;
    r.bool_cb_searchRegexPretext = true;
    r.str_ef_contextlength = "4";
    r.str_ef_searchRegexPretext = "a'b\"c [x";
    r.str_ef_searchRegexPosttext = "$(echo x); drop table t";
    r.str_pm_encoding = "utf8";
    const class_wnd_main_prefs before = r;

    palette->update_controls();

    EXPECT_EQ(r, before);
    EXPECT_TRUE(palette->cb_promptfordbfile->isChecked());
    EXPECT_FALSE(palette->cb_useregex->isChecked());
    EXPECT_TRUE(palette->cb_searchRegexPretext->isChecked());
    EXPECT_FALSE(palette->cb_searchRegexPosttext->isChecked());
    EXPECT_EQ(text(palette->ef_contextlength), "4");
    EXPECT_EQ(text(palette->ef_searchRegexPretext), "a'b\"c [x");
    EXPECT_EQ(text(palette->ef_searchRegexPosttext), "$(echo x); drop table t");
    EXPECT_EQ(palette->pm_encoding->currentIndex(), 1);

    // A commit right after the load gives the same record back.
    palette->update_prefs_class();
    EXPECT_EQ(r, before);
}

TEST(SearchPalette, FilterTextIsStoredAsTyped)
{
    resetRecordAndPalettes();
    auto* palette = wnd_search_prefs::instance();
    showActive(palette);
    retype(palette->ef_searchRegexPretext, " it's \"(a|b\" \\w' -- ");
    EXPECT_EQ(testRecord().str_ef_searchRegexPretext, " it's \"(a|b\" \\w' -- ");
    palette->hide();
}

// Closing commits every control over the record, so the "99" written behind the palette reverts to
// the control's "10". The next instance() builds a hidden palette loaded from the record as it is
// then, carrying the menu actions set beforehand.
TEST(SearchPalette, CloseBoxCommitsAndTheNextAccessBuildsANewLoadedPalette)
{
    // Set before the palette is rebuilt, so the fresh instance must pick it up too.
    QAction shortcut;
    shortcut.setShortcut(QKeySequence("Ctrl+L"));
    setPaletteMenuActions({&shortcut});

    resetRecordAndPalettes();
    QPointer<wnd_search_prefs> old = wnd_search_prefs::instance();
    showActive(old);
    old->cb_promptfordbfile->setChecked(true);
    testRecord().str_ef_contextlength = "99"; // changed behind the palette
    old->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(old.isNull());
    EXPECT_TRUE(testRecord().bool_cb_promptfordbfile);
    EXPECT_EQ(testRecord().str_ef_contextlength, "10"); // the close committed the controls

    testRecord().str_ef_searchRegexPosttext = "after";
    wnd_search_prefs* fresh = wnd_search_prefs::instance();
    EXPECT_FALSE(fresh->isVisible()) << "the toggle's next press shows it";
    EXPECT_TRUE(fresh->cb_promptfordbfile->isChecked());
    EXPECT_EQ(text(fresh->ef_searchRegexPosttext), "after");
    EXPECT_TRUE(fresh->actions().contains(&shortcut));
    fresh->hide();
    // Clears the actions so later tests find no leftover shortcut on the palettes.
    setPaletteMenuActions({});
    resetRecordAndPalettes();
}

// Both count fields keep the same digits-only rule as the context length: "-" typed at Home gives
// "-10", "4" typed at Home gives "4-1" and "1e3" holds a letter, so each ends as "-1". Clicking
// either box then commits all four sampling fields.
TEST(SamplingPalette, CountFieldsKeepDigitsOnlyAndEveryChangeCommitsAllFour)
{
    resetRecordAndPalettes();
    auto* palette = wnd_sampling_prefs::instance();
    showActive(palette);
    for (QLineEdit* field : {palette->ef_randomsample, palette->ef_randomitemsperfile}) {
        // A reference into the record, so each later check reads the value after the latest
        // commit.
        const std::string& stored = field == palette->ef_randomsample ? testRecord().str_ef_randomsample
                                                                      : testRecord().str_ef_randomitemsperfile;
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClicks(field, "-");
        EXPECT_EQ(text(field), "-1");
        EXPECT_EQ(stored, "-1");
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClicks(field, "4"); // "4-1"
        EXPECT_EQ(text(field), "-1");
        retype(field, "007");
        EXPECT_EQ(stored, "007");
        retype(field, "");
        EXPECT_EQ(stored, "");
        retype(field, "1e3");
        EXPECT_EQ(stored, "-1");
    }

    for (QCheckBox* box : {palette->cb_randomsample, palette->cb_kwiksnotags}) {
        // Resetting inside the loop puts the controls back to "10", "2" and both boxes unchecked
        // before each click.
        resetRecordAndPalettes();
        testRecord().str_ef_randomsample = "stale";
        testRecord().str_ef_randomitemsperfile = "stale";
        // The click checks only one box, so the other box's unchecked state must overwrite this
        // true for the record to match the controls.
        testRecord().bool_cb_randomsample = true;
        testRecord().bool_cb_kwiksnotags = true;
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(testRecord().bool_cb_randomsample, palette->cb_randomsample->isChecked());
        EXPECT_EQ(testRecord().bool_cb_kwiksnotags, palette->cb_kwiksnotags->isChecked());
        EXPECT_EQ(testRecord().str_ef_randomsample, "10");
        EXPECT_EQ(testRecord().str_ef_randomitemsperfile, "2");
    }
    palette->hide();
    resetRecordAndPalettes();
}

// Simulates a sample run that changed the record behind the palette; the load shows it and writes
// nothing.
TEST(SamplingPalette, LoadShowsWhatARunSetBehindIt)
{
    resetRecordAndPalettes();
    auto* palette = wnd_sampling_prefs::instance();
    testRecord().bool_cb_randomsample = true; // a sample run's own write
    testRecord().str_ef_randomsample = "-1";
    const class_wnd_main_prefs before = testRecord();
    palette->update_controls();
    EXPECT_TRUE(palette->cb_randomsample->isChecked());
    EXPECT_EQ(text(palette->ef_randomsample), "-1");
    EXPECT_EQ(testRecord(), before);
}

// Texts are stored exactly as typed, empty and unbalanced ones included; then each of the four
// changes must commit all four tagged-data fields.
TEST(TaggedDataPalette, TextsAreStoredAsTypedAndEveryChangeCommitsAllFour)
{
    resetRecordAndPalettes();
    auto* palette = wnd_tagged_data_prefs::instance();
    showActive(palette);

    retype(palette->ef_tagfield_separator, "");
    EXPECT_EQ(testRecord().str_ef_tagfield_separator, "");
    retype(palette->ef_w, "[^ ");
    EXPECT_EQ(testRecord().str_ef_w, "[^ ");
    retype(palette->ef_tagfield_separator, "'\"; /");
    EXPECT_EQ(testRecord().str_ef_tagfield_separator, "'\"; /");
    retype(palette->ef_header_line_prefix, "##");
    EXPECT_EQ(testRecord().str_ef_header_line_prefix, "##");

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"separator", [&] { QTest::keyClicks(palette->ef_tagfield_separator, "x"); }},
        {"word class", [&] { QTest::keyClicks(palette->ef_w, "x"); }},
        {"auto parse", [&] { QTest::mouseClick(palette->cb_autoparse, Qt::LeftButton); }},
        {"header prefix", [&] { QTest::keyClicks(palette->ef_header_line_prefix, "x"); }},
    };
    for (const auto& [name, change] : changes) {
        class_wnd_main_prefs& r = testRecord();
        r.bool_cb_autoparse = !palette->cb_autoparse->isChecked();
        // The chained assignment sets all three texts to "stale".
        r.str_ef_tagfield_separator = r.str_ef_w = r.str_ef_header_line_prefix = "stale";
        change();
        EXPECT_EQ(r.bool_cb_autoparse, palette->cb_autoparse->isChecked()) << name;
        EXPECT_EQ(r.str_ef_tagfield_separator, text(palette->ef_tagfield_separator)) << name;
        EXPECT_EQ(r.str_ef_w, text(palette->ef_w)) << name;
        EXPECT_EQ(r.str_ef_header_line_prefix, text(palette->ef_header_line_prefix)) << name;
    }
    palette->hide();
    resetRecordAndPalettes();
}

// A filter may be a long pasted word list: every text field keeps the whole
// text, when the user pastes it and when a load brings it from the record.
TEST(PaletteFields, LongTextsAreKeptWhole)
{
    resetRecordAndPalettes();
    auto* search = wnd_search_prefs::instance();
    auto* sampling = wnd_sampling_prefs::instance();
    auto* tagged = wnd_tagged_data_prefs::instance();
    const struct {
        QLineEdit* field;
        // A pointer to member lets one loop reach the record string behind each field.
        std::string class_wnd_main_prefs::*stored;
        char unit;
    } fields[] = {
        {search->ef_contextlength, &class_wnd_main_prefs::str_ef_contextlength, '7'},
        {search->ef_searchRegexPretext, &class_wnd_main_prefs::str_ef_searchRegexPretext, 'a'},
        {search->ef_searchRegexPosttext, &class_wnd_main_prefs::str_ef_searchRegexPosttext, 'b'},
        {sampling->ef_randomsample, &class_wnd_main_prefs::str_ef_randomsample, '3'},
        {sampling->ef_randomitemsperfile, &class_wnd_main_prefs::str_ef_randomitemsperfile, '4'},
        {tagged->ef_tagfield_separator, &class_wnd_main_prefs::str_ef_tagfield_separator, 's'},
        {tagged->ef_w, &class_wnd_main_prefs::str_ef_w, 'w'},
        {tagged->ef_header_line_prefix, &class_wnd_main_prefs::str_ef_header_line_prefix, 'h'},
    };
    // 40000 exceeds QLineEdit's default maxLength of 32767, so a cut to that limit would show. The
    // digit fields use digit units so their digits-only rule keeps the text.
    const std::size_t length = 40000;
    for (const auto& f : fields) {
        const std::string name = f.field->metaObject()->className() + std::string(" ") + f.unit;
        const std::string pasted(length, f.unit);
        f.field->selectAll();
        f.field->insert(QString::fromStdString(pasted));
        EXPECT_EQ((testRecord().*f.stored).size(), length) << name;

        // One unit longer than the paste, so the field's text can only come from the load; all
        // three palettes reload because the fields belong to different ones.
        const std::string loaded(length + 1, f.unit);
        testRecord().*f.stored = loaded;
        search->update_controls();
        sampling->update_controls();
        tagged->update_controls();
        EXPECT_EQ(f.field->text().size(), static_cast<qsizetype>(length + 1)) << name;
    }
    resetRecordAndPalettes();
}

// Each palette must carry the installed actions, so Ctrl+R typed in a palette's field triggers the
// action instead of reaching the field. Installing a new list takes the old actions off every
// palette.
TEST(PaletteMenuActions, MainMenuShortcutsWorkWhileAPaletteIsActive)
{
    int regexSnippets = 0;
    int search = 0;
    QAction first;
    first.setShortcut(QKeySequence("Ctrl+R"));
    QObject::connect(&first, &QAction::triggered, [&] { ++regexSnippets; });
    QAction second;
    second.setShortcut(QKeySequence("Ctrl+S"));
    QObject::connect(&second, &QAction::triggered, [&] { ++search; });

    setPaletteMenuActions({&first});
    const QList<QWidget*> palettes = {wnd_search_prefs::instance(), wnd_sampling_prefs::instance(),
                                      wnd_tagged_data_prefs::instance(), wnd_regex_snippets::instance()};
    for (QWidget* palette : palettes)
        EXPECT_TRUE(palette->actions().contains(&first)) << palette->windowTitle().toStdString();

    auto* tagged = wnd_tagged_data_prefs::instance();
    showActive(tagged);
    tagged->ef_w->setFocus();
    QTest::keyClick(tagged->ef_w, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(regexSnippets, 1);
    EXPECT_EQ(text(tagged->ef_w), "[^ ]+"); // the shortcut did not reach the field

    // Replacing the list removes the first action from every palette and adds the second.
    setPaletteMenuActions({&second});
    for (QWidget* palette : palettes) {
        EXPECT_FALSE(palette->actions().contains(&first));
        EXPECT_TRUE(palette->actions().contains(&second));
    }
    QTest::keyClick(tagged->ef_w, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(search, 1);
    tagged->hide();
    setPaletteMenuActions({});
}

} // namespace
