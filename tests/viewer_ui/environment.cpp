/*
 * Gives the whole test run one temporary directory, through a global gtest environment that also
 * points the main-window accessor at testMain() until teardown; a listener then resets testMain(),
 * closes each top-level window and flushes deferred deletes before every test.
 */
#include "viewer_ui/support.h"

#include "results/fixture.h"

#include <gtest/gtest.h>

namespace {

// Each window test starts from the default settings and no open windows.
class ViewerUiEnvironment : public fixture::OwnTmpDir {
public:
    void SetUp() override
    {
        fixture::OwnTmpDir::SetUp();
        registerMainWindowAccessor([]() -> MainWindowAccess& { return viewerUiTest::testMain(); });
    }
    void TearDown() override
    {
        // The accessor is cleared before the temporary directory goes, so nothing reaches
        // testMain() through it afterwards.
        registerMainWindowAccessor(nullptr);
        fixture::OwnTmpDir::TearDown();
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ViewerUiEnvironment);

class ResetBetweenTests : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        viewerUiTest::testMain() = viewerUiTest::TestMain();
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        // Closed windows still waiting for deferred deletion are destroyed here, before the test
        // begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

const bool kListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBetweenTests);
    return true;
}();

} // namespace
