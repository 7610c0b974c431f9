// The environment of the result-window test binaries: a temporary folder of
// their own (the program caches its temporary path, so TMPDIR points there
// before anything asks), the stand-in main window, and every test starting
// from the default settings, no file-dialog answers and no windows left by
// the test before.
#include "common/scratchfolder.h"
#include "common/uitestsupport.h"

#include "core/ui/filedialogs.h"

#include <gtest/gtest.h>

namespace uiTest {

TestMain& testMain()
{
    static TestMain main;
    return main;
}

} // namespace uiTest

namespace {

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        testSupport::ownTmpdir();
        registerMainWindowAccessor([]() -> MainWindowAccess& { return uiTest::testMain(); });
    }
    void TearDown() override { registerMainWindowAccessor(nullptr); }
};

class ResetBetweenTests : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        uiTest::testMain() = uiTest::TestMain();
        fileDialogs::setSaveChooser(nullptr);
        fileDialogs::setOpenChooser(nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        QApplication::processEvents();
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);
const bool kListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBetweenTests);
    return true;
}();

} // namespace
