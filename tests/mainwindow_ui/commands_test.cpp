/*
 * Drives the main window's commands end to end through the e2e harness: Search, Sample, folder
 * loading, type/token and concordance runs, the menus, shortcuts and help pages. Every test starts
 * from a one-file corpus chosen as the folder, run threads whose pattern fields read "unset" and
 * an empty message window, so a field still "unset" afterwards proves that no run was filled. The
 * starters and openers for the other runs are swapped for lambdas that record their arguments, and
 * TearDown empties them again. Settings are changed only through applySettings, and tests that
 * change them put defaults back at the end. waitForRunsToEnd sits between commands that start
 * runs, so the next command does not meet an active run.
 */
#include "common/patience.h"
#include "e2e/harness.h"

#include "common/processes.h"
#include "core/ui/activerun.h"
#include "core/ui/wnd_about.h"
#include "settings/ui/palettes.h"

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

#include <atomic>
#include <csignal>

namespace {

// Joins with the same newline separator that itemsOf uses, so a wrong menu shows as one string
// difference rather than a list mismatch.
std::string join(const QStringList& lines)
{
    return lines.join("\n").toStdString();
}

class MainCommands : public e2e::Harness {
protected:
    void SetUp() override
    {
        Harness::SetUp();
        // The corpus needs at least one file so that chooseFolder has something to list.
        corpus.write("a.txt", "the cat sat\n");
        // ASSERT stops the test here, because every command below depends on a folder being
        // loaded.
        ASSERT_TRUE(chooseFolder(corpus.path()));
        // Search and Sample overwrite these fields when they fill a run, so a field still reading
        // "unset" means that run was never filled.
        resetRunFields();
        // Tests that expect no output compare against an empty message list, so messages left over
        // from choosing the folder must go.
        clearMessages();
    }
    void TearDown() override
    {
        // An empty starter brings back the built-in behaviour, for example the "not available in
        // this build" message checked in TypeTokenCommandsPassTheAnswers.
        otherRuns::setTypeTokenStarter({});
        otherRuns::setConcordStarter({});
        otherRuns::setViewerOpener({});
        Harness::TearDown();
    }

    static void resetRunFields()
    {
        myModule::searchThread().searchPattern = "unset";
        myModule::searchThread().f = "unset";
        myModule::searchRegexContextThread().searchPattern = "unset";
        myModule::sampleThread().searchPattern = "unset";
        myModule::searchRegexContextSampleThread().searchPattern = "unset";
    }

    // Settings as a user leaves them in the palettes: the Search command
    // commits the palettes' controls first.
    static void applySettings(const std::function<void(class_wnd_main_prefs&)>& change)
    {
        // The change edits the preferences in place. Without the two update_controls calls, Search
        // would commit the palettes' stale controls over the change.
        change(window()->self_prefs());
        wnd_search_prefs::instance()->update_controls();
        wnd_sampling_prefs::instance()->update_controls();
    }

    // Writes a small file at the default results path, so a test can tell whether a command
    // deleted the database it chose.
    static void makeOldResultsDatabase() { std::ofstream(resultsDatabasePath()) << "old"; }
    static bool oldResultsDatabaseExists() { return std::filesystem::exists(resultsDatabasePath()); }

    e2e::Corpus corpus;
};

} // namespace

// An empty search still commits and hides both palettes and removes the old database, but it fills
// no run and writes no message. Sample, tested further down, does none of this.
TEST_F(MainCommands, SearchWithoutSearchTextStopsAfterChoosingTheDatabase)
{
    wnd_main* w = window();
    w->ef_regex->clear();
    wnd_search_prefs::instance()->show();
    wnd_sampling_prefs::instance()->show();
    makeOldResultsDatabase();
    w->doSearch();
    EXPECT_FALSE(wnd_search_prefs::instance()->isVisible());
    EXPECT_FALSE(wnd_sampling_prefs::instance()->isVisible());
    EXPECT_FALSE(oldResultsDatabaseExists());
    EXPECT_EQ(myModule::searchThread().searchPattern, "unset");
    EXPECT_TRUE(messageLines().isEmpty());
}

// After closeMainWindow the window has no folder, so Search must stop even though search text is
// present.
TEST_F(MainCommands, SearchBeforeAnyFolderStartsNothing)
{
    closeMainWindow();
    wnd_main* w = window();
    typeSearch("cat");
    w->doSearch();
    EXPECT_EQ(myModule::searchThread().searchPattern, "unset");
    EXPECT_TRUE(messageLines().isEmpty());
}

TEST_F(MainCommands, SearchFillsThePlainRun)
{
    wnd_main* w = window();
    applySettings([](class_wnd_main_prefs& p) { p.bool_cb_useregex = false; });
    typeSearch("a.b\\w");
    makeOldResultsDatabase();
    w->doSearch();
    // With regular expressions off, the text is escaped: "a.b\w" arrives as "a\.b\\w", with a
    // backslash added before the dot and before the backslash.
    EXPECT_EQ(myModule::searchThread().searchPattern, "a\\.b\\\\w");
    EXPECT_EQ(myModule::searchThread().f, resultsDatabasePath());
    // A plain search must leave the context run untouched.
    EXPECT_EQ(myModule::searchRegexContextThread().searchPattern, "unset");
    // Waits for the run to end so that the second Search is not refused.
    waitForRunsToEnd();

    applySettings([](class_wnd_main_prefs& p) { p.bool_cb_useregex = true; });
    typeSearch("caf\u00e9 \\w");
    w->doSearch();
    // With regular expressions on, "\w" becomes the word class "[^ ]+", and the é is passed on as
    // the escape shown.
    EXPECT_EQ(myModule::searchThread().searchPattern, "caf\\x8E [^ ]+");
}

TEST_F(MainCommands, SearchWithAContextFilterFillsTheContextRunAndSetsRegex)
{
    wnd_main* w = window();
    applySettings([](class_wnd_main_prefs& p) {
        p.bool_cb_useregex = false;
        p.bool_cb_searchRegexPretext = true;
        p.str_ef_searchRegexPretext = "the";
        p.str_ef_contextlength = "10";
    });
    typeSearch("c.t");
    w->doSearch();
    // A context filter sends the search to the context run instead of the plain run.
    th_1_regex_context& run = myModule::searchRegexContextThread();
    EXPECT_EQ(run.searchPattern, "c.t");
    EXPECT_EQ(run.searchPatternPretext, "the");
    // The posttext field carries the context length "10", not a pattern.
    EXPECT_EQ(run.searchPatternPosttext, "10");
    EXPECT_EQ(run.f, resultsDatabasePath());
    // Unlike the rest of the test, this checks that Search switched the regular-expression setting
    // on, even though it was set off above.
    EXPECT_TRUE(w->self_prefs().bool_cb_useregex);
    EXPECT_EQ(myModule::searchThread().searchPattern, "unset");
    waitForRunsToEnd();
    // Defaults are restored so the context filter does not leak into later tests.
    applySettings([](class_wnd_main_prefs& p) { p = defaultPrefs(); });
}

TEST_F(MainCommands, SaveDialogChoosesTheDatabaseAndCancelMeansInMemory)
{
    wnd_main* w = window();
    applySettings([](class_wnd_main_prefs& p) { p.bool_cb_promptfordbfile = true; });
    typeSearch("cat");
    QString suggested;
    const std::string chosen = corpus.path() + "/mine.sqlite";
    fileDialogs::setSaveChooser([&](const QString& s) {
        suggested = s;
        return QString::fromStdString(chosen);
    });
    makeOldResultsDatabase();
    w->doSearch();
    // The save chooser is offered "db_" as the suggested name.
    EXPECT_EQ(suggested, "db_");
    EXPECT_EQ(myModule::searchThread().f, chosen);
    // Choosing another file leaves the default database in place instead of deleting it.
    EXPECT_TRUE(oldResultsDatabaseExists()) << "the default database is left alone";
    waitForRunsToEnd();

    // An empty QString stands for a cancelled dialog.
    fileDialogs::setSaveChooser([](const QString&) { return QString(); });
    w->doSearch();
    // Cancelling gives no file (nullopt), yet the search still runs with its pattern.
    EXPECT_EQ(myModule::searchThread().f, std::nullopt);
    EXPECT_EQ(myModule::searchThread().searchPattern, "cat");
    waitForRunsToEnd();
    applySettings([](class_wnd_main_prefs& p) { p = defaultPrefs(); });
}

TEST_F(MainCommands, SampleIsAlwaysARegularExpressionAndChangesNoSetting)
{
    wnd_main* w = window();
    applySettings([](class_wnd_main_prefs& p) { p.bool_cb_useregex = false; });
    const class_wnd_main_prefs before = w->self_prefs();
    typeSearch("a.b");
    w->doSample();
    // Sample passes "a.b" unescaped even with regular expressions off.
    EXPECT_EQ(myModule::sampleThread().searchPattern, "a.b");
    waitForRunsToEnd();
    applySettings([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPosttext = true;
        p.str_ef_searchRegexPosttext = "s\\w";
    });
    const class_wnd_main_prefs withFilter = w->self_prefs();
    w->doSample();
    // A posttext filter moves the sample to the context sample run, and its "s\w" is rewritten to
    // "s[^ ]+".
    EXPECT_EQ(myModule::searchRegexContextSampleThread().searchPattern, "a.b");
    EXPECT_EQ(myModule::searchRegexContextSampleThread().searchPatternPosttext, "s[^ ]+");
    // Sample leaves the regular-expression setting as it was, whereas Search switches it on.
    EXPECT_EQ(w->self_prefs().bool_cb_useregex, withFilter.bool_cb_useregex);
    waitForRunsToEnd();
    applySettings([](class_wnd_main_prefs& p) { p = defaultPrefs(); });
    (void)before;
}

TEST_F(MainCommands, SampleWithoutSearchTextDoesNothingAtAll)
{
    wnd_main* w = window();
    w->ef_regex->clear();
    wnd_search_prefs::instance()->show();
    makeOldResultsDatabase();
    w->doSample();
    // Unlike Search, Sample with no text commits no palette and deletes nothing.
    EXPECT_TRUE(wnd_search_prefs::instance()->isVisible());
    EXPECT_TRUE(oldResultsDatabaseExists());
    EXPECT_EQ(myModule::sampleThread().searchPattern, "unset");
    wnd_search_prefs::instance()->hide();
}

TEST_F(MainCommands, NewRunsAreRefusedWhileARunIsActive)
{
    wnd_main* w = window();
    typeSearch("cat");
    wnd_search_prefs::instance()->show();
    makeOldResultsDatabase();
    bool started = false;
    otherRuns::setTypeTokenStarter([&](const std::string&, const std::string&) { started = true; });
    otherRuns::setConcordStarter([&](const std::vector<std::string>&) { started = true; });
    // Marks a concordance run as active, so that every command below meets it.
    ASSERT_TRUE(activeRun::controller().begin(RunKind::Concordance));

    const std::string folderBefore = w->mainState().st_path;
    e2e::Corpus other;
    // If getFilesFolder were not refused, this chooser would switch the folder to the other
    // corpus.
    fileDialogs::setFolderChooser([&](const QString&) { return QString::fromStdString(other.path()); });
    // Each is refused before its dialog, prompt or any change.
    const std::vector<std::function<void()>> commands = {
        [&] { w->doSearch(); },
        [&] { w->doSample(); },
        [&] { w->getFilesFolder(); },
        [&] { w->loadFolder(other.path()); },
        [&] { w->_OperationsGetTypeToken_Action(); },
        [&] { w->_OperationsGetTypeTokenFiltered_Action(); },
        [&] { w->_OperationsConcordanceCountsselectedfiles_Action(); },
    };
    for (const auto& command : commands)
        command();
    // No folder load may have started, not even in the background.
    EXPECT_FALSE(wnd_main::folderLoadRunning());
    // The run is ended before the checks, so an assertion failure cannot leave it active for later
    // tests.
    activeRun::controller().end();

    const QString refusal = QString::fromUtf8(RunController::kRefusal.data(), RunController::kRefusal.size());
    // Each of the seven commands writes exactly one refusal line.
    EXPECT_EQ(messageLines(), QStringList(QList<QString>(commands.size(), refusal)));
    EXPECT_FALSE(started);
    EXPECT_TRUE(wnd_search_prefs::instance()->isVisible());
    EXPECT_TRUE(oldResultsDatabaseExists());
    EXPECT_EQ(myModule::searchThread().searchPattern, "unset");
    EXPECT_EQ(myModule::sampleThread().searchPattern, "unset");
    EXPECT_EQ(w->mainState().st_path, folderBefore);
    wnd_search_prefs::instance()->hide();
}

TEST_F(MainCommands, MenuBarHoldsEveryItemInOrder)
{
    QMenuBar* bar = window()->menuBar();
    QStringList menus;
    for (QAction* a : bar->actions())
        menus << a->objectName();
    // Top-level menus are compared by object name, which keeps the order check independent of menu
    // text.
    EXPECT_EQ(menus, (QStringList{"FileMenu", "EditMenu", "OperationsMenu", "helpMenu"}));

    // Each item is written as "objectName|text|shortcut". An item without a shortcut ends in "|",
    // for example "About|About Tavelin|".
    auto itemsOf = [&](const char* menuName) {
        QStringList items;
        for (QAction* a : bar->findChild<QMenu*>(menuName)->actions())
            // A separator is drawn as a line, with its text (if any) as a heading.
            items << a->objectName() + "|" + (a->isSeparator() ? "(line)" + a->text() : a->text()) + "|"
                         + a->shortcut().toString(QKeySequence::PortableText);
        return items.join("\n").toStdString();
    };
    EXPECT_EQ(itemsOf("FileMenu"),
              join(QStringList{"FileChooseadirectorytosearch|Choose a Directory to Search ...|",
                           "FileOpenaSQLitedatabase|Open an SQLite Database ...|", "About|About Tavelin|",
                           "FileQuit|&Quit|Ctrl+Q"}));
    EXPECT_EQ(itemsOf("OperationsMenu"),
              join(QStringList{"OperationsSearch|Search|Ctrl+S", "OperationsSample|Sample|Ctrl+Shift+S",
                           "OperationsViewsearchlog|View Search Log|Ctrl+L",
                           "OperationsRegexSnippets|Regex Snippets|Ctrl+R", "OperationsGetTypeToken|Get Type/Token|",
                           "OperationsGetTypeTokenFiltered|Get Type/Token Regex Filtered|",
                           "OperationsConcordanceCountsselectedfiles|Concordance Counts (selected files)|"}));
    EXPECT_EQ(itemsOf("helpMenu"),
              join(QStringList{"HelpTavelinHelp|Tavelin Help|Ctrl+?",
                           "HelpRegularexpressionstutorial|Regular Expressions Tutorial|", "UntitledSeparator|(line)|",
                           "HelpTavelinsite|Tavelin Site|"}));
    // With no run active, every command item must be enabled.
    for (QAction* item : menuBarMain::commandItems())
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
}

TEST_F(MainCommands, ShortcutsRunTheirCommands)
{
    wnd_main* w = window();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->ef_regex->setFocus();

    // Ctrl+L opens the search log, which writes its heading into the message window.
    QTest::keyClick(w->ef_regex, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(messageLines().contains("Search     Directory     Matches"));
    // The main window is made active again before each following key, so the key reaches it.
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));

    QWidget* snippets = wnd_regex_snippets::instance();
    const bool shown = snippets->isVisible();
    // Ctrl+R toggles the snippets window. The check compares against the earlier visibility, and
    // the next line puts it back.
    QTest::keyClick(w->ef_regex, Qt::Key_R, Qt::ControlModifier);
    EXPECT_NE(snippets->isVisible(), shown);
    snippets->setVisible(shown);
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));

    // Ctrl+? opens the main help page, which is recorded in openedUrls.
    QTest::keyClick(w->ef_regex, '?', Qt::ControlModifier);
    ASSERT_FALSE(openedUrls.isEmpty());
    EXPECT_TRUE(openedUrls.last().path().endsWith("/corpus/regexmovies/index.html"));

    typeSearch("sat");
    QTest::keyClick(w->ef_regex, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(myModule::sampleThread().searchPattern, "sat");
    // The sample run must end first, otherwise Ctrl+S would be refused.
    waitForRunsToEnd();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w->ef_regex, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(myModule::searchThread().searchPattern, "sat");
}

TEST_F(MainCommands, ShortcutsWorkWhileAPaletteIsActive)
{
    QWidget* palette = wnd_sampling_prefs::instance();
    palette->show();
    palette->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(palette));
    // The key goes to the palette, yet the main window's command still runs.
    QTest::keyClick(palette, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(messageLines().contains("Search     Directory     Matches"));

    QWidget* snippets = wnd_regex_snippets::instance();
    snippets->hide();
    palette->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(palette));
    QTest::keyClick(palette, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(snippets->isVisible());
    snippets->hide();
    palette->hide();
}

TEST_F(MainCommands, HelpPagesAreShippedAndOpened)
{
    wnd_main* w = window();
    EXPECT_TRUE(w->_HelpTavelinHelp_Action());
    EXPECT_TRUE(w->_HelpRegularexpressionstutorial_Action());
    EXPECT_TRUE(w->_HelpTavelinsite_Action());
    ASSERT_EQ(openedUrls.size(), 3);
    // The pages of one version share one folder of their own.
    const QStringList paths = {"/corpus/regexmovies/index.html", "/corpus/learningregularexpressions/index.html",
                               "/corpus/index.html"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(openedUrls[i].isLocalFile());
        EXPECT_TRUE(openedUrls[i].path().endsWith(paths[i])) << openedUrls[i].toString().toStdString();
        // Removing the page's relative path leaves the folder that holds the shipped pages.
        const QString folder = openedUrls[i].path().chopped(paths[i].size());
        EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("help-")) << folder.toStdString();
        // All three pages must come from the folder of the first page.
        EXPECT_EQ(folder, openedUrls[0].path().chopped(paths[0].size()));
        EXPECT_TRUE(QFile::exists(openedUrls[i].toLocalFile())) << openedUrls[i].toString().toStdString();
    }
}

TEST_F(MainCommands, SearchLogListsTheHeadingFirst)
{
    // The search-log action returns false, and its first line is the column heading.
    EXPECT_FALSE(window()->_OperationsViewsearchlog_Action());
    const QStringList lines = messageLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "Search     Directory     Matches");
}

TEST_F(MainCommands, TypeTokenCommandsPassTheAnswers)
{
    wnd_main* w = window();
    std::vector<std::pair<std::string, std::string>> started;
    otherRuns::setTypeTokenStarter(
        [&](const std::string& words, const std::string& filter) { started.emplace_back(words, filter); });

    // The word count is passed as given, "-1" included. The unfiltered command passes an empty
    // filter.
    answerInputBoxes({"-1"});
    EXPECT_TRUE(w->_OperationsGetTypeToken_Action());
    answerInputBoxes({"500", "\\w+\\d"});
    EXPECT_TRUE(w->_OperationsGetTypeTokenFiltered_Action());
    answerInputBoxes({"7", ""});
    EXPECT_TRUE(w->_OperationsGetTypeTokenFiltered_Action());
    // The filter "\w+\d" arrives as "[^ ]+\\d": "\w+" becomes the word class, and the backslash of
    // "\d" is doubled.
    EXPECT_EQ(started, (std::vector<std::pair<std::string, std::string>>{
                           {"-1", ""}, {"500", "[^ ]+\\\\d"}, {"7", ""}}));

    // Under a word class with no character to count, a quantified "\w" is
    // refused with what to write instead, and no run starts.
    const std::string wordClass = w->self_prefs().str_ef_w;
    // This word class holds no character to count, so a quantified "\w" in the filter cannot be
    // rewritten.
    w->self_prefs().str_ef_w = "[^ ]+\\^[^ ]+";
    answerInputBoxes({"500", "\\w+ing"});
    EXPECT_TRUE(w->_OperationsGetTypeTokenFiltered_Action());
    // The word class is restored before the ASSERT below, which could otherwise end the test early
    // with the class still changed.
    w->self_prefs().str_ef_w = wordClass;
    // The refused filter started no fourth run.
    EXPECT_EQ(started.size(), 3u);
    ASSERT_FALSE(messageLines().isEmpty());
    EXPECT_TRUE(messageLines().last().startsWith("\\w+ in the filter cannot be searched: \\w stands for the word class [^ ]+\\^[^ ]+"))
        << messageLines().last().toStdString();

    // With no starter set, the command reports that type/token statistics are missing instead of
    // starting a run.
    otherRuns::setTypeTokenStarter({});
    answerInputBoxes({"1"});
    w->_OperationsGetTypeToken_Action();
    EXPECT_TRUE(messageLines().contains("Type/token statistics are not available in this build."));
}

TEST_F(MainCommands, ConcordanceTakesTheSelectedFilesInListOrder)
{
    e2e::Corpus many;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        many.write(name, "x\n");
    ASSERT_TRUE(chooseFolder(many.path()));
    wnd_main* w = window();
    std::vector<std::vector<std::string>> runs;
    otherRuns::setConcordStarter([&](const std::vector<std::string>& names) { runs.push_back(names); });

    w->lb_files->clearSelection();
    // An empty selection still starts a concordance, with an empty file list.
    EXPECT_TRUE(w->_OperationsConcordanceCountsselectedfiles_Action());
    // Items are selected in the order 3, then 1. The run below still receives them in list order,
    // b.txt before d.txt.
    w->lb_files->topLevelItem(3)->setSelected(true);
    w->lb_files->topLevelItem(1)->setSelected(true);
    w->_OperationsConcordanceCountsselectedfiles_Action();
    w->lb_files->selectAll();
    w->_OperationsConcordanceCountsselectedfiles_Action();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[0].empty());
    EXPECT_EQ(runs[1], (std::vector<std::string>{"b.txt", "d.txt"}));
    EXPECT_EQ(runs[2], (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
}

TEST_F(MainCommands, OpenDatabaseMakesAViewerEachTimeAndAboutShowsTheAboutBox)
{
    wnd_main* w = window();
    int viewers = 0;
    otherRuns::setViewerOpener([&] { ++viewers; });
    EXPECT_FALSE(w->_FileOpenaSQLitedatabase_Action());
    EXPECT_FALSE(w->_FileOpenaSQLitedatabase_Action());
    // Each call opens its own viewer and returns false.
    EXPECT_EQ(viewers, 2);

    EXPECT_FALSE(w->_About_Action());
    EXPECT_TRUE(wnd_about::instance()->isVisible());
    wnd_about::instance()->close();
}

// The opener is started and let be: a browser it runs itself is neither
// waited for nor killed. Without an opener the user reads why in the
// message window instead of seeing nothing happen.
TEST_F(MainCommands, HelpPageOpenerIsLetBeAndAFailureToStartSaysWhy)
{
    wnd_main* w = window();
    // With no URL opener set, the help actions run the help opener command set below.
    wnd_main::setUrlOpener({});
    const e2e::Corpus scratch;
    const std::string note = scratch.file("opened");
    const QString page = wnd_main::helpPage("corpus/index.html");

    // The page's path comes last, after the note's.
    wnd_main::setHelpOpener({"sh", "-c", "cp \"$2\" \"$1.page\"; echo $$ > \"$1\"; exec sleep 300", "opener", note});
    clearMessages();
    EXPECT_TRUE(w->_HelpTavelinsite_Action());
    std::string pid;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pid = testSupport::readFile(note);
            // The trailing newline from echo shows that the pid has been written completely.
            return !pid.empty() && pid.back() == '\n';
        },
        testSupport::kEventWaitMs));
    // The opener is still alive, which shows the action neither waited for it nor killed it. The
    // test then kills it itself.
    EXPECT_TRUE(testSupport::processRuns(static_cast<pid_t>(std::stol(pid))));
    ::kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
    // The opener received the path of the shipped page, because its copy matches that file.
    EXPECT_EQ(testSupport::readFile(note + ".page"), testSupport::readFile(page.toStdString()));
    EXPECT_TRUE(messageLines().join("").isEmpty()) << messageLines().join("|").toStdString();

    wnd_main::setHelpOpener({"/nonexistent/opener"});
    clearMessages();
    // An opener that cannot start still returns true, and the reason, with the page's location,
    // goes to the message window.
    EXPECT_TRUE(w->_HelpTavelinsite_Action());
    EXPECT_EQ(messageLines(), QStringList{"Could not open the help page: /nonexistent/opener is not available on this "
                                          "system. The page is in " + page});
    // The opener is set back to xdg-open for later tests.
    wnd_main::setHelpOpener({"xdg-open"});
}
