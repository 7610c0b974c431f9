// The main window closed by the user comes back with the next message, and a
// search works on from what the user last gave it: the search field's text
// at its end, the folder it started with, whatever window comes up meanwhile.

#include "common/patience.h"
#include "e2e/harness.h"

#include "engine/ui/wnd_processing_progress.h"

#include <QLabel>

// The program's start-up (installSubsystems) runs once for the whole test
// program, in search_test.cpp.
namespace {

// Enough files that a search is still at its start when the test acts on
// its progress window; a sub-folder in their midst gets the per-file error
// message.
constexpr int kFiles = 600;
constexpr const char* kSubFolder = "f1300_sub";

void writeManyFiles(const e2e::Corpus& corpus)
{
    corpus.writeNumbered(kFiles, 1000, "a cat and a dog\n");
    std::filesystem::create_directories(corpus.file(kSubFolder));
}

class MainWindowReturn : public e2e::Harness {
protected:
    static wnd_processing_progress* progressWindow()
    {
        const QList<wnd_processing_progress*> shown = visibleWindows<wnd_processing_progress>();
        return shown.isEmpty() ? nullptr : shown.front();
    }

    // Presses Search and waits until its progress window is up; the run is
    // then at its first files.
    static bool searchUntilProgressShows()
    {
        pressSearch();
        return QTest::qWaitFor([] { return progressWindow() != nullptr; }, testSupport::kEventWaitMs);
    }

    // The last row of the search log, as "View Search Log" lists it.
    static std::string lastLogRow()
    {
        clearMessages();
        if (!triggerMenu("OperationsViewsearchlog"))
            return {};
        const QStringList log = messageLines();
        return log.isEmpty() ? std::string() : log.last().toStdString();
    }

    // A main window as a new one is: default settings, no folder, no rows.
    static void expectFreshMainWindow(wnd_main* w)
    {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->self_prefs(), defaultPrefs());
        EXPECT_TRUE(w->st_path->text().isEmpty());
        EXPECT_TRUE(w->header_str.empty());
        EXPECT_TRUE(w->ef_regex->text().isEmpty());
        EXPECT_EQ(w->lb_files->topLevelItemCount(), 0);
        EXPECT_EQ(w->lb_headers->topLevelItemCount(), 0);
    }
};

TEST_F(MainWindowReturn, AMessageAfterTheCloseBringsUpANewMainWindow)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", ">>genre: news\nthe cat said so\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    changeSettings([](class_wnd_main_prefs& prefs) { prefs.str_ef_contextlength = "3"; });
    typeSearch("said");
    wnd_results* results = pressSearchAndWait();
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(waitForRunsToEnd());

    closeMainWindow();
    ASSERT_EQ(wnd_main::existing(), nullptr);
    clearMessages();
    QTest::mouseClick(results->PushButton2, Qt::LeftButton);

    ASSERT_TRUE(messageLines().contains("Total matches:"));
    expectFreshMainWindow(wnd_main::existing());
    // The module's corpus folder outlives the window.
    EXPECT_EQ(myModule::searchFolder(), corpus.path());
}

TEST_F(MainWindowReturn, APerFileMessageAfterACloseMidRunBringsUpANewWindowThatTheRunDoesNotRead)
{
    e2e::Corpus corpus;
    writeManyFiles(corpus);
    ASSERT_TRUE(chooseFolder(corpus.path()));
    clearMessages();
    typeSearch("cat");
    const QSet<wnd_results*> before = uiTest::allWindows<wnd_results>();
    ASSERT_TRUE(searchUntilProgressShows());
    closeMainWindow();
    ASSERT_EQ(wnd_main::existing(), nullptr);

    ASSERT_TRUE(waitForRunsToEnd());
    QApplication::processEvents();
    // The sub-folder's message brought the window back, as a new one.
    expectFreshMainWindow(wnd_main::existing());
    const QStringList lines = messageLines();
    ASSERT_EQ(lines.count("Error searching file:"), 1) << lines.join("|").toStdString();
    EXPECT_TRUE(lines.contains(kSubFolder));

    // Every file before and after that message was searched in the folder
    // the run started with.
    EXPECT_NE(uiTest::newVisibleWindow(before), nullptr);
    EXPECT_EQ(queryResults("select count(*) from table2").rows.at(0).at(0), std::to_string(kFiles));
    EXPECT_EQ(queryResults("select count(*) from table1").rows.at(0).at(0), std::to_string(kFiles));
    EXPECT_EQ(queryResults("select textname from table2 order by rowid desc limit 1").rows.at(0).at(0),
              "f" + std::to_string(1000 + kFiles - 1) + ".txt");
    EXPECT_EQ(lastLogRow(), "cat     " + corpus.path() + "/     " + std::to_string(kFiles));
}

TEST_F(MainWindowReturn, TheSearchLogTakesTheSearchFieldAsItIsWhenTheRunEnds)
{
    e2e::Corpus corpus;
    corpus.writeNumbered(kFiles, 1000, "a cat and a dog\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    typeSearch("cat");
    ASSERT_TRUE(searchUntilProgressShows());
    // The user goes on typing while the files are searched.
    QLineEdit* field = window()->ef_regex;
    field->end(false);
    QTest::keyClicks(field, "ZZ");
    ASSERT_EQ(field->text(), "catZZ");

    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_EQ(queryResults("select count(*) from table1").rows.at(0).at(0), std::to_string(kFiles));
    EXPECT_EQ(lastLogRow(), "catZZ     " + corpus.path() + "/     " + std::to_string(kFiles));
}

} // namespace
