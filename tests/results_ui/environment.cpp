/*
 * Around the whole run, a global environment sets up the test process's own temporary folder and
 * points the main-window accessor at resultsUiTest::testMain(), unhooking it before teardown. A
 * listener, appended during static initialisation, gives each test a fresh TestMain and closes
 * every top-level window before the test starts.
 */
#include "results_ui/support.h"

#include <gtest/gtest.h>

namespace {

// Each window test starts from the default settings, no header tags and an
// empty message window.
class ResultsUiEnvironment : public fixture::OwnTmpDir {
public:
    void SetUp() override
    {
        fixture::OwnTmpDir::SetUp();
        registerMainWindowAccessor([]() -> MainWindowAccess& { return resultsUiTest::testMain(); });
    }
    void TearDown() override
    {
        registerMainWindowAccessor(nullptr);
        fixture::OwnTmpDir::TearDown();
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ResultsUiEnvironment);

class ResetBetweenTests : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        resultsUiTest::testMain() = resultsUiTest::TestMain();
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        // Runs pending deleteLater calls, so windows closed here are gone before the test begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

const bool kListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBetweenTests);
    return true;
}();

} // namespace
