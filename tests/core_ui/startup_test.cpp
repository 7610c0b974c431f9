// Start-up: one running copy per user, the module set-up and its search log.

#include "support.h"

#include "core/searchlog.h"
#include "core/tempfolder.h"
#include "core/ui/app.h"
#include "core/ui/mymodule.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace coreUiTest;

TEST(StartupTest, ASecondRunningCopyIsRefusedWithAMessageBox)
{
    // A lock place of this test's own, so that a copy of the program the
    // developer runs meanwhile does not count.
    std::string runtime = (std::filesystem::temp_directory_path() / "tavelin-startup-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside the string's own buffer, so afterwards runtime holds the
    // real folder name; a null result means no folder was made, and the test stops.
    ASSERT_NE(mkdtemp(runtime.data()), nullptr);
    // The third argument 1 overwrites any value already set, so the lock taken next and the claim
    // below both look in this fresh folder.
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string error;
    // This process plays the copy that runs already.
    ASSERT_TRUE(tempFolder::lockForThisInstance(&error)) << error;

    QString shown;
    // The refusal box is modal and would block the claim, so the handler is set up first: it keeps
    // the box's text and accepts the box.
    onNextModal([&shown](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    // This process already holds the lock, so the claim has to fail and show the box.
    EXPECT_FALSE(App::claimInstance());
    EXPECT_EQ(shown, "Tavelin is already running for this user. Use the window that is open.");
}

namespace {

class SearchLogStartTest : public ::testing::Test {
protected:
    // Closing a window left by an earlier test means the check that a working start writes nothing
    // looks only at this test's start.
    void SetUp() override { closeMessageWindow(); }
    void TearDown() override
    {
        closeMessageWindow();
        // One test leaves a folder at the log path and another leaves a file, so both removals run
        // and the next test finds neither.
        QDir(logPath()).removeRecursively();
        QFile::remove(logPath());
    }
    static QString logPath() { return QString::fromStdString(tempFolder::file("db_searchlog")); }
};

} // namespace

TEST_F(SearchLogStartTest, EveryStartMakesANewEmptyLog)
{
    myModule::initializeMyModule();
    ASSERT_TRUE(myModule::db_searchlog().db);
    EXPECT_EQ(myModule::db_searchlog().db->path(), tempFolder::file("db_searchlog"));
    EXPECT_TRUE(QFile::exists(logPath()));
    EXPECT_EQ(wnd_messaging::existing(), nullptr) << "a start that works writes nothing";

    auto rows = dbModule::query(*myModule::db_searchlog().db, "select search,directory,matches from log");
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->rows.empty());
    // This row lets the second start show that it threw away the old log rather than reopening it.
    ASSERT_TRUE(myModule::db_searchlog().db->exec("insert into log values ('x','/c/',3)"));

    myModule::initializeMyModule();
    rows = dbModule::query(*myModule::db_searchlog().db, "select search,directory,matches from log");
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->rows.empty()) << "the next start holds only its own searches";
    EXPECT_TRUE(myModule::searchFolder().empty());
}

TEST_F(SearchLogStartTest, ALogThatCannotBeMadeIsReportedAndStartUpGoesOn)
{
    // Dropping the handle first means an empty db after the start can only come from the failed
    // creation.
    myModule::db_searchlog().db.reset();
    QFile::remove(logPath());
    // A folder with a subfolder in it sits at the log's path, so the log file cannot be made
    // there.
    ASSERT_TRUE(QDir().mkpath(logPath() + "/occupied"));

    myModule::initializeMyModule();
    EXPECT_FALSE(myModule::db_searchlog().db);
    EXPECT_EQ(messageWindowText(), "\rSearch log not created");
}
