#include "common/patience.h"
#include "e2e/harness.h"

#include "app/startup.h"
#include "core/prefs.h"
#include "core/ui/recordsetlist.h"
#include "engine/ui/wnd_samples.h"
#include "settings/ui/fielddialogs.h"
#include "settings/ui/palettes.h"
#include "typetoken/ui/wnd_typetoken.h"

#include "common/perlgate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The settings as a user changes them: the palettes shown with the main
// window's picture toggles, their controls clicked and typed into, and the
// next search, sample or KWIC read back from what it produced.
class SettingsEndToEnd : public e2e::Harness {
protected:
    void SetUp() override
    {
        e2e::Harness::SetUp();
        // A new record: the defaults leave the auto-parse flag as it was,
        // since a new record starts with it off.
        changeSettings([](class_wnd_main_prefs& record) { record = defaultPrefs(); });
        for (QWidget* palette : palettes())
            palette->hide();
        window()->activateWindow();
        // A message box would wait for a user who is not there; the test
        // says which came up.
        closeMessageBoxes();
        watchForForgottenDialogs();
    }

    void TearDown() override
    {
        closeDialogs();
        delete m_dialogWatch.data();
        EXPECT_TRUE(messageBoxTexts.isEmpty()) << messageBoxTexts.join(" | ").toStdString();
        if (wnd_samples* samples = wnd_samples::existing())
            samples->close();
        e2e::Harness::TearDown();
        for (QWidget* palette : palettes())
            palette->hide();
    }

    static QList<QWidget*> palettes()
    {
        return {wnd_search_prefs::instance(), wnd_sampling_prefs::instance(), wnd_tagged_data_prefs::instance(),
                wnd_regex_snippets::instance()};
    }

    static class_wnd_main_prefs& prefs() { return window()->self_prefs(); }

    // A click on a palette's picture toggle on the main window; returns the
    // palette once it is on screen.
    template <class Palette>
    static Palette* showWithToggle(PictureButton* toggle)
    {
        Palette* palette = Palette::instance();
        if (!palette->isVisible())
            QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(palette->isVisible());
        return palette;
    }
    static wnd_search_prefs* searchPalette() { return showWithToggle<wnd_search_prefs>(window()->cnv_searchprefs); }
    static wnd_sampling_prefs* samplingPalette()
    {
        return showWithToggle<wnd_sampling_prefs>(window()->cnv_samplingprefs);
    }
    static wnd_tagged_data_prefs* taggedPalette()
    {
        return showWithToggle<wnd_tagged_data_prefs>(window()->cnv_tagprefs);
    }

    // Replaces a palette field's text key by key, as the user does.
    static void retype(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        for (QChar c : text)
            QTest::keyClick(field, c.toLatin1());
    }

    static void click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton); }

    // A double-click as the window system delivers it: a click, then the
    // double-click event and its release.
    static void doubleClick(QWidget* target, QPoint at)
    {
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        QMouseEvent event(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    }

    // Types the search text, presses Search and waits for the run to end.
    static wnd_results* search(const QString& text)
    {
        typeSearch(text);
        wnd_results* results = pressSearchAndWait();
        EXPECT_TRUE(waitForRunsToEnd());
        EXPECT_NE(results, nullptr) << "no results window for " << text.toStdString();
        return results;
    }

    // The first column of a query over the default results database.
    static std::vector<std::string> column(const std::string& sql)
    {
        std::vector<std::string> values;
        for (const auto& row : queryResults(sql).rows)
            values.push_back(row.empty() ? std::string() : row[0]);
        return values;
    }
    static std::string single(const std::string& sql)
    {
        const std::vector<std::string> values = column(sql);
        return values.size() == 1 ? values[0] : "(" + std::to_string(values.size()) + " rows)";
    }

    // Operations > Sample; the samples window's text once the run ended.
    static QString sample(const QString& text)
    {
        if (wnd_samples* old = wnd_samples::existing())
            old->EditField1()->setText(QString());
        typeSearch(text);
        triggerMenu("OperationsSample");
        EXPECT_TRUE(QTest::qWaitFor([] { return !myModule::searchOrSampleRunning(); }, testSupport::kEventWaitMs));
        EXPECT_TRUE(waitForRunsToEnd());
        wnd_samples* samples = wnd_samples::existing();
        return samples ? samples->EditField1()->text() : QString();
    }

    // The KWIC block the results window shows for a row of its list.
    static QString kwic(wnd_results* results, int row)
    {
        results->ef_kwic->setText(QString());
        results->lb_1->setSelectedIndex(-1);
        results->lb_1->setSelectedIndex(row);
        return results->ef_kwic->text();
    }

    // Answers the next modal dialog with fill(), then presses its OK button
    // as the user does. The user meets the dialog once it is the active
    // window: before that, focus moves inside it land nowhere. A dialog that
    // never gets that far is closed, so that a fault fails the test instead
    // of waiting for ever.
    template <class Dialog>
    void answerDialog(std::function<void(Dialog*)> fill)
    {
        auto* timer = new QTimer(qApp);
        m_dialogTimers.append(timer);
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        QObject::connect(timer, &QTimer::timeout, timer, [timer, fill, clock] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (QApplication::activeWindow() != dialog) {
                if (clock->elapsed() < testSupport::kEventWaitMs) {
                    dialog->activateWindow();
                    return;
                }
                ADD_FAILURE() << "the dialog never became the active window";
                timer->stop();
                dialog->reject();
                timer->deleteLater();
                return;
            }
            timer->stop();
            fill(dialog);
            QTest::mouseClick(dialog->PushButton1, Qt::LeftButton);
            timer->deleteLater();
        });
        timer->start(20);
    }
    void closeDialogs()
    {
        for (const QPointer<QTimer>& timer : m_dialogTimers)
            delete timer.data();
        m_dialogTimers.clear();
    }

    // Chooses a row of a dialog's column popup as the user does (the popup's
    // activation, not a programmatic index change).
    static void chooseColumn(QComboBox* popup, const QString& name)
    {
        const int row = popup->findText(name);
        ASSERT_GE(row, 0) << name.toStdString();
        popup->setCurrentIndex(row);
        emit popup->activated(row);
    }

private:
    // Any other modal window (a file dialog, an input box nobody answers)
    // would wait for ever for a user who is not there: after a while it is
    // closed and named, so that the test fails instead of hanging.
    void watchForForgottenDialogs()
    {
        m_dialogWatch = new QTimer(qApp);
        auto seen = std::make_shared<QPointer<QWidget>>();
        auto since = std::make_shared<QElapsedTimer>();
        QObject::connect(m_dialogWatch, &QTimer::timeout, m_dialogWatch, [seen, since] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal != seen->data()) {
                *seen = modal;
                since->start();
                return;
            }
            if (since->elapsed() < testSupport::kEventWaitMs)
                return;
            ADD_FAILURE() << "a " << modal->metaObject()->className() << " \""
                          << modal->windowTitle().toStdString() << "\" waited for a user";
            *seen = nullptr;
            modal->close();
        });
        m_dialogWatch->start(250);
    }

    QList<QPointer<QTimer>> m_dialogTimers;
    QPointer<QTimer> m_dialogWatch;
};

TEST_F(SettingsEndToEnd, SearchPaletteSettingsChangeTheNextSearch)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "w1 w2 w3 cat w5 w6 w7\nw8 c.t w9 it's cot now\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));

    search("c.t");
    EXPECT_EQ(column("select match from table1 order by _rowid"),
              (std::vector<std::string>{" cat ", " c.t ", " cot "}));
    EXPECT_EQ(single("select pretext from table1 where match = ' cat '"), "w1 w2 w3");

    // The search text taken literally.
    wnd_search_prefs* palette = searchPalette();
    click(palette->cb_useregex);
    EXPECT_FALSE(prefs().bool_cb_useregex);
    search("c.t");
    EXPECT_FALSE(palette->isVisible()) << "Search hides the search palette";
    EXPECT_EQ(column("select match from table1"), (std::vector<std::string>{" c.t "}));

    // Fewer words of context; a count field takes digits only.
    palette = searchPalette();
    EXPECT_FALSE(palette->cb_useregex->isChecked());
    click(palette->cb_useregex);
    retype(palette->ef_contextlength, "2");
    search("cat");
    EXPECT_EQ(single("select pretext from table1"), "w2 w3");
    EXPECT_EQ(single("select posttext from table1"), "w5 w6");
    palette = searchPalette();
    retype(palette->ef_contextlength, "1.5");
    EXPECT_EQ(palette->ef_contextlength->text(), "-1");
    EXPECT_EQ(prefs().str_ef_contextlength, "-1");
    retype(palette->ef_contextlength, "1");

    // A pre-match filter keeps only the matches whose words before fit it;
    // the regular-expression box goes on for it, and the palette shows that.
    click(palette->cb_useregex);
    click(palette->cb_searchRegexPretext);
    retype(palette->ef_searchRegexPretext, "it's");
    search("c.t");
    EXPECT_EQ(column("select match from table1"), (std::vector<std::string>{"cot"}));
    EXPECT_TRUE(prefs().bool_cb_useregex);
    palette = searchPalette();
    EXPECT_TRUE(palette->cb_useregex->isChecked());

    // The same after the match.
    click(palette->cb_searchRegexPretext);
    click(palette->cb_searchRegexPosttext);
    retype(palette->ef_searchRegexPosttext, "w5");
    search("c.t");
    EXPECT_EQ(column("select match from table1"), (std::vector<std::string>{"cat"}));
}

// The pre-match filter box unticked in the palette while a search works:
// that search filters every file as it started, and the next one goes
// without the filter. Perl waits at its start until the box is unticked, so
// every file but the first is still to be searched when it is.
TEST_F(SettingsEndToEnd, AFilterBoxUntickedDuringASearchLeavesEveryFileOfItFiltered)
{
    e2e::Corpus corpus;
    const int files = 12;
    corpus.writeNumbered(files, 10, "the big man left . a small man came\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    wnd_search_prefs* palette = searchPalette();
    retype(palette->ef_contextlength, "2");
    click(palette->cb_searchRegexPretext);
    retype(palette->ef_searchRegexPretext, "big");
    typeSearch("man");

    // Open, the gate lets every later perl pass; it stays until the run
    // has ended, so that none comes to it after it has gone.
    testSupport::PerlGate gate("search_file.pl");
    clearMessages();
    wnd_results* results = waitForNewWindow<wnd_results>([&] {
        pressSearch();
        const bool waiting = QTest::qWaitFor([&] { return gate.scriptWaiting(); }, testSupport::kEventWaitMs);
        click(searchPalette()->cb_searchRegexPretext);
        gate.open();
        ASSERT_TRUE(waiting) << "no file was searched";
        ASSERT_FALSE(prefs().bool_cb_searchRegexPretext);
    });
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(waitForRunsToEnd());
    EXPECT_EQ(messageLines(), QStringList{});
    const RecordSet rows = queryResults("select pretext, match, posttext, count(*) from table1 group by 1, 2, 3");
    EXPECT_EQ(rows.rows, (std::vector<std::vector<std::string>>{{"big", "man", " left", std::to_string(files)}}));
    EXPECT_EQ(column("select count(*) from table2"), std::vector<std::string>{std::to_string(files)});

    // The next search goes without the filter.
    search("man");
    EXPECT_EQ(column("select count(*) from table1"), std::vector<std::string>{std::to_string(2 * files)});
}

// The close box ends the search palette after committing it; the toggle's
// next press builds a new palette and shows it, loaded from the record.
TEST_F(SettingsEndToEnd, TheSearchPaletteCloseBoxCommitsAndTheToggleBuildsANewOne)
{
    QPointer<wnd_search_prefs> palette = searchPalette();
    retype(palette->ef_contextlength, "3");
    palette->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(palette.isNull());
    EXPECT_EQ(prefs().str_ef_contextlength, "3");

    prefs().str_ef_searchRegexPretext = "set behind the palette";
    QTest::mouseClick(window()->cnv_searchprefs, Qt::LeftButton, {}, QPoint(5, 5));
    palette = wnd_search_prefs::instance();
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->ef_contextlength->text(), "3");
    EXPECT_EQ(palette->ef_searchRegexPretext->text(), "set behind the palette");
    EXPECT_TRUE(palette->actions().contains(menuBarMain::item("OperationsSearch")))
        << "the new palette carries the main menu's keys";
}

TEST_F(SettingsEndToEnd, SavingTheResultSetAsksForTheFileAndLeavesTheDefaultAlone)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "one cat two three\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    search("cat"); // the default database now holds one match

    const std::string chosen = e2e::programTempDir() + "/chosen results.sqlite";
    std::filesystem::remove(chosen);
    QStringList suggested;
    fileDialogs::setSaveChooser([&](const QString& name) {
        suggested.append(name);
        return QFile::decodeName(chosen.c_str());
    });
    click(searchPalette()->cb_promptfordbfile);
    EXPECT_TRUE(prefs().bool_cb_promptfordbfile);
    search("two");
    fileDialogs::setSaveChooser({});

    EXPECT_EQ(suggested, QStringList{"db_"});
    EXPECT_EQ(column("select match from table1"), (std::vector<std::string>{" cat "}));
    const RecordSet saved = queryDatabase(chosen, "select match from table1");
    ASSERT_EQ(saved.rows.size(), 1u);
    EXPECT_EQ(saved.rows[0][0], " two ");
}

TEST_F(SettingsEndToEnd, TheEncodingChoiceChangesHowResultsRead)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "un caf\xC3\xA9 noir\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    const int match = 2; // _rowid, textname, match

    wnd_results* results = search("caf.+");
    ASSERT_TRUE(results);
    ASSERT_EQ(results->lb_1->headings().value(match), "match");
    EXPECT_NE(results->lb_1->cell(0, match), QString::fromUtf8(" caf\xC3\xA9 "))
        << "UTF-8 bytes read as Mac OS Roman";

    wnd_search_prefs* palette = searchPalette();
    palette->pm_encoding->setFocus();
    QTest::keyClick(palette->pm_encoding, Qt::Key_Down);
    ASSERT_EQ(palette->pm_encoding->currentText(), "UTF8");
    EXPECT_EQ(prefs().str_pm_encoding, "utf8");
    results = search("caf.+");
    ASSERT_TRUE(results);
    // ".+" reaches over blanks, and the end of the text counts as one.
    EXPECT_EQ(results->lb_1->cell(0, match), QString::fromUtf8(" caf\xC3\xA9 noir "));
}

TEST_F(SettingsEndToEnd, SamplingPaletteSettingsChangeTheNextSearch)
{
    e2e::Corpus corpus;
    corpus.writeNumbered(5, 1, "a cat b cat c cat d\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));

    search("cat");
    EXPECT_EQ(single("select count(*) from table2"), "5");
    EXPECT_EQ(single("select count(*) from table1"), "15");

    wnd_sampling_prefs* palette = samplingPalette();
    click(palette->cb_randomsample);
    retype(palette->ef_randomsample, "2");
    retype(palette->ef_randomitemsperfile, "1");
    search("cat");
    EXPECT_FALSE(palette->isVisible()) << "Search hides the sampling palette";
    const std::string files = single("select count(*) from table2");
    EXPECT_TRUE(files == "2" || files == "3") << files; // about the sample size, one rule for every run
    EXPECT_EQ(single("select count(*) from table1"), files); // one match from each file
    EXPECT_EQ(single("select max(n) from (select count(*) as n from table1 group by textname)"), "1");

    // "-1": every match of each sampled file.
    palette = samplingPalette();
    retype(palette->ef_randomitemsperfile, "-");
    EXPECT_EQ(palette->ef_randomitemsperfile->text(), "-1");
    search("cat");
    EXPECT_EQ(single("select min(n) from (select count(*) as n from table1 group by textname)"), "3");

    // "-1" files: the whole corpus, in a shuffled order.
    palette = samplingPalette();
    retype(palette->ef_randomsample, "-1");
    search("cat");
    EXPECT_EQ(single("select count(*) from table2"), "5");
}

// Sample neither commits nor hides a palette: what is typed there counts at
// once, and the palettes stay where the user has them.
TEST_F(SettingsEndToEnd, PaletteEditsChangeTheNextSampleWhichLeavesThePalettesOpen)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "x1 x2 cat y1 y2 cat z1 z2 cat w\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));

    const QString before = sample("cat");
    EXPECT_EQ(before.count("<  cat  >"), 2) << before.toStdString(); // two matches per file by default
    EXPECT_TRUE(before.contains("x1 x2 \n<  cat  >")) << before.toStdString();

    wnd_sampling_prefs* sampling = samplingPalette();
    retype(sampling->ef_randomitemsperfile, "1");
    wnd_search_prefs* search = searchPalette();
    retype(search->ef_contextlength, "1");
    const QString after = sample("cat");
    EXPECT_EQ(after.count("<  cat  >"), 1) << after.toStdString();
    EXPECT_TRUE(after.contains("x2 \n<  cat  >\ny1 \n")) << after.toStdString();
    EXPECT_FALSE(after.contains("x1")) << after.toStdString();
    EXPECT_TRUE(sampling->isVisible());
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(sampling->ef_randomitemsperfile->text(), "1");
}

TEST_F(SettingsEndToEnd, TaggedDataSettingsChangeTheNextSearch)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", ">>author: ann\nthe^DT cat^NN sat^VBD on^IN the^DT mat^NN .^.\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));

    search("cat");
    EXPECT_EQ(single("select count(*) from table1"), "0") << "items carry their tags";

    // Auto parsing rewrites a plain word into word and any tag.
    wnd_tagged_data_prefs* palette = taggedPalette();
    click(palette->cb_autoparse);
    EXPECT_TRUE(prefs().bool_cb_autoparse);
    search("cat");
    EXPECT_EQ(column("select match from table1"), (std::vector<std::string>{" cat^NN "}));
    EXPECT_TRUE(palette->isVisible()) << "Search leaves the tagged-data palette alone";
    click(palette->cb_autoparse);

    // "\w" stands for what the palette says.
    search("\\w\\^NN");
    EXPECT_EQ(column("select match from table1 order by _rowid"),
              (std::vector<std::string>{" cat^NN ", " mat^NN "}));
    retype(palette->ef_w, "c[^ ]+");
    EXPECT_EQ(prefs().str_ef_w, "c[^ ]+");
    search("\\w\\^NN");
    EXPECT_EQ(column("select match from table1"), (std::vector<std::string>{" cat^NN "}));

    // Header lines are ">>" lines whatever the prefix field says.
    retype(palette->ef_header_line_prefix, "##");
    EXPECT_EQ(prefs().str_ef_header_line_prefix, "##");
    search("mat\\^NN");
    EXPECT_EQ(single("select author from table1"), " ann");
}

TEST_F(SettingsEndToEnd, TagStrippingAndTheSeparatorChangeTheNextKwicAndSample)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "the/DT cat/NN sat/VBD on/IN the/DT mat/NN\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));

    wnd_tagged_data_prefs* tagged = taggedPalette();
    retype(tagged->ef_tagfield_separator, "/");
    EXPECT_EQ(prefs().str_ef_tagfield_separator, "/");
    click(tagged->cb_autoparse); // "cat" becomes cat with any tag after "/"

    wnd_results* results = search("cat");
    ASSERT_TRUE(results);
    EXPECT_EQ(column("select match from table1"), (std::vector<std::string>{" cat/NN "}));
    EXPECT_EQ(results->ef_tagfield_separator->text(), "/") << "the run hands its separator to the window";
    const QString tagged1 = kwic(results, 0);
    EXPECT_TRUE(tagged1.contains("the/DT")) << tagged1.toStdString();

    wnd_sampling_prefs* sampling = samplingPalette();
    click(sampling->cb_kwiksnotags);
    EXPECT_TRUE(prefs().bool_cb_kwiksnotags);
    const QString stripped = kwic(results, 0);
    EXPECT_FALSE(stripped.contains("/DT")) << stripped.toStdString();
    EXPECT_TRUE(stripped.contains("the")) << stripped.toStdString();

    // The sample text loses its tags the same way.
    const QString sampleText = sample("cat");
    EXPECT_TRUE(sampleText.contains("cat")) << sampleText.toStdString();
    EXPECT_FALSE(sampleText.contains("/NN")) << sampleText.toStdString();
    sampling = samplingPalette();
    click(sampling->cb_kwiksnotags);
    const QString tagged2 = sample("cat");
    EXPECT_TRUE(tagged2.contains("cat/NN")) << tagged2.toStdString();
}

// Quotes, shell syntax and SQL in a palette field are only ever text for
// the scripts and the database: no command runs and no statement changes.
TEST_F(SettingsEndToEnd, PaletteValuesAreDataNeverCommands)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", ">>author: o'brien\nit's a cat'NN here\nsome cat'VB there\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    const std::string marker = e2e::programTempDir() + "/marker";
    std::filesystem::remove(marker);

    wnd_tagged_data_prefs* tagged = taggedPalette();
    retype(tagged->ef_tagfield_separator, "'");
    click(tagged->cb_autoparse);
    wnd_search_prefs* palette = searchPalette();
    click(palette->cb_searchRegexPretext);
    retype(palette->ef_searchRegexPretext, "it's [^ ]+");
    click(palette->cb_searchRegexPosttext);
    const QString hostile = QString("$(touch %1)|`touch %1`|'; drop table table1; --|here")
                                .arg(QString::fromStdString(marker));
    retype(palette->ef_searchRegexPosttext, hostile);
    EXPECT_EQ(prefs().str_ef_searchRegexPosttext, hostile.toStdString());

    search("cat");
    EXPECT_EQ(column("select match from table1"), (std::vector<std::string>{"cat'NN"}));
    EXPECT_EQ(single("select author from table1"), " o'brien");
    EXPECT_FALSE(std::filesystem::exists(marker));

    // The sample run with filters gets the same texts (it does no auto
    // parsing, so the tag is part of its pattern).
    const QString sampleText = sample("cat'NN");
    EXPECT_TRUE(sampleText.contains("cat'NN")) << sampleText.toStdString();
    EXPECT_FALSE(std::filesystem::exists(marker));

    // SQL in the word class is a pattern like any other.
    palette = searchPalette();
    click(palette->cb_searchRegexPretext);
    click(palette->cb_searchRegexPosttext);
    click(tagged->cb_autoparse);
    retype(tagged->ef_w, "[^ ]+'VB|x'; drop table table2; --");
    search("\\w");
    EXPECT_EQ(column("select match from table1"), (std::vector<std::string>{" cat'VB "}));
    EXPECT_EQ(single("select count(*) from table2"), "1");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

// The filtered type/token command puts the word class of the tagged-data
// palette in place of "\w"; quotes and shell syntax in it stay pattern text.
TEST_F(SettingsEndToEnd, TheWordClassChangesTheNextFilteredTypeToken)
{
    installSubsystems();
    e2e::Corpus corpus;
    corpus.write("a.txt", "the cat sat on the mat\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    const std::string marker = e2e::programTempDir() + "/typetoken-marker";
    std::filesystem::remove(marker);

    auto countedWords = [&] {
        answerInputBoxes({"-1", "\\w"});
        wnd_typetoken* result =
            waitForNewWindow<wnd_typetoken>([] { triggerMenu("OperationsGetTypeTokenFiltered"); });
        EXPECT_TRUE(QTest::qWaitFor([] { return !activeRun::running(); }, testSupport::kEventWaitMs));
        if (!result)
            return QString("no window");
        const int total = static_cast<int>(result->lb_1->headings().indexOf("total_words"));
        const QString value = result->lb_1->rowCount() == 1 && total >= 0 ? result->lb_1->cell(0, total) : "?";
        // Gone before the next command, so that a new window cannot take
        // the address of this one while the harness still counts it.
        result->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return value;
    };

    EXPECT_EQ(countedWords(), "6");
    wnd_tagged_data_prefs* tagged = taggedPalette();
    retype(tagged->ef_w, "[cm]at");
    EXPECT_EQ(countedWords(), "2");
    retype(tagged->ef_w, QString("[cm]at|it's|$(touch %1)|`touch %1`").arg(QString::fromStdString(marker)));
    EXPECT_EQ(countedWords(), "2");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(SettingsEndToEnd, ASnippetGoesInAtTheCaretOfTheSearchField)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "we were singing and walking and talked\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));

    triggerMenu("OperationsRegexSnippets");
    wnd_regex_snippets* snippets = wnd_regex_snippets::instance();
    ASSERT_TRUE(snippets->isVisible());
    QTreeWidget* list = snippets->lb_regex_snippets;
    QTreeWidgetItem* ing = nullptr;
    for (int row = 0; row < list->topLevelItemCount() && !ing; ++row)
        if (list->topLevelItem(row)->text(1) == "[^ ]+ing")
            ing = list->topLevelItem(row);
    ASSERT_TRUE(ing) << "the supplied snippets have a word ending in -ing";

    QLineEdit* field = window()->ef_regex;
    field->setText("and");
    field->setCursorPosition(0);
    const QPoint at = list->visualItemRect(ing).center();
    doubleClick(list->viewport(), at);
    EXPECT_EQ(field->text(), "[^ ]+ingand");
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_TRUE(snippets->isVisible());

    // The pattern as it went in is what the next search looks for.
    field->setText(" and ");
    field->setCursorPosition(5);
    doubleClick(list->viewport(), at);
    field->setCursorPosition(0);
    doubleClick(list->viewport(), at);
    EXPECT_EQ(field->text(), "[^ ]+ing and [^ ]+ing");
    pressSearchAndWait();
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_EQ(column("select match from table1"), (std::vector<std::string>{" singing and walking "}));

    triggerMenu("OperationsRegexSnippets");
    EXPECT_FALSE(snippets->isVisible());
}

// The palettes show no menu bar of their own: the main menu's keys work
// while one of them is the active window.
TEST_F(SettingsEndToEnd, MainMenuShortcutsWorkWhileAPaletteHasTheFocus)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "one cat two\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    typeSearch("cat");

    wnd_tagged_data_prefs* tagged = taggedPalette();
    tagged->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tagged));
    tagged->ef_w->setFocus();
    const QString before = tagged->ef_w->text();

    QTest::keyClick(tagged->ef_w, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(wnd_regex_snippets::instance()->isVisible()) << "Ctrl+R: Regex Snippets";
    EXPECT_EQ(tagged->ef_w->text(), before);
    EXPECT_EQ(prefs().str_ef_w, before.toStdString());

    wnd_search_prefs* palette = searchPalette();
    palette->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(palette));
    click(palette->cb_useregex);
    palette->ef_contextlength->setFocus();
    wnd_results* results = waitForNewWindow<wnd_results>(
        [&] { QTest::keyClick(palette->ef_contextlength, Qt::Key_S, Qt::ControlModifier); });
    ASSERT_TRUE(results) << "Ctrl+S: Search";
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(column("select match from table1"), (std::vector<std::string>{" cat "}));

    // Ctrl+R again from the snippets palette itself hides it.
    wnd_regex_snippets* snippets = wnd_regex_snippets::instance();
    snippets->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(snippets));
    QTest::keyClick(snippets->lb_regex_snippets, Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(snippets->isVisible());
}

// The results window's two clone buttons, through the real dialogs.
TEST_F(SettingsEndToEnd, CloneButtonsOfTheResultsWindowWorkThroughTheDialogs)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", ">>author: ann\none cat two cot end\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    wnd_results* results = search("c.t");
    ASSERT_TRUE(results);

    answerDialog<wnd_clone_field>([](wnd_clone_field* dialog) {
        EXPECT_EQ(dialog->ST_prompt->text(), "Select the field to clone");
        EXPECT_EQ(dialog->windowTitle(), "Clone a field");
        chooseColumn(dialog->pm_columns, "author");
        EXPECT_EQ(QApplication::focusWidget(), dialog->ef_columnname);
        QTest::keyClicks(dialog->ef_columnname, "writer");
    });
    QTest::mouseClick(results->pb_wnd_clone_field, Qt::LeftButton);
    EXPECT_EQ(column("select writer from table1"), (std::vector<std::string>{" ann", " ann"}));
    EXPECT_TRUE(results->lb_1->headings().contains("writer"));

    answerDialog<wnd_add_field>([](wnd_add_field* dialog) {
        chooseColumn(dialog->pm_columns, "match");
        EXPECT_EQ(dialog->ef_columnname->text(), "match");
        EXPECT_EQ(QApplication::focusWidget(), dialog->ef_target);
        dialog->ef_columnname->setText("stem");
        dialog->ef_target->setText(" c(.)t ");
        dialog->ef_replacement->setText("$1");
    });
    QTest::mouseClick(results->pb_wnd_clone_field1, Qt::LeftButton);
    EXPECT_EQ(column("select stem from table1 order by _rowid"), (std::vector<std::string>{"a", "o"}));
    EXPECT_EQ(column("select match from table1 order by _rowid"), (std::vector<std::string>{" cat ", " cot "}));
}

} // namespace
