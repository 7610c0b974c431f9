// Each test starts with default settings, an own temporary folder and no
// windows left from the test before.
#include "support.h"

#include "core/ui/filedialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace concordUiTest {

// A function-local static, so the whole test program shares one TestMain, built on first call;
// ResetBetweenTests assigns a fresh value to it rather than replacing the object, so the accessor
// registered in SetUp keeps reaching the same instance.
TestMain& testMain()
{
    static TestMain main;
    return main;
}

} // namespace concordUiTest

namespace {

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavelin-concord-ui-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX of the template in place through pattern.data() and
        // returns null on failure, which fails the set-up.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        m_folder = pattern;
        // Later lookups of the temporary directory in this process that read TMPDIR land in this
        // folder, so TearDown's removal takes their files too.
        setenv("TMPDIR", m_folder.c_str(), 1);
        registerMainWindowAccessor([]() -> MainWindowAccess& { return concordUiTest::testMain(); });
    }
    void TearDown() override
    {
        registerMainWindowAccessor(nullptr);
        std::error_code ec;
        // The error_code overload keeps a folder that cannot be removed from throwing at the end
        // of the run.
        std::filesystem::remove_all(m_folder, ec);
    }

private:
    std::filesystem::path m_folder;
};

class ResetBetweenTests : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        // Assigning a default TestMain discards the settings the previous test left behind.
        concordUiTest::testMain() = concordUiTest::TestMain();
        fileDialogs::setSaveChooser(nullptr);
        fileDialogs::setOpenChooser(nullptr);
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Windows a test left open are closed, and their queued events run, before the next test
        // starts.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        QApplication::processEvents();
    }
};

// Both registrations run during static initialisation, before RUN_ALL_TESTS; googletest takes
// ownership of the environment and the listener.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);
const bool kListener = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBetweenTests);
    return true;
}();

} // namespace
