// Each test starts with default settings, an own temporary folder and no
// windows left from the test before.
#include "support.h"

#include "core/ui/filedialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace typetokenUiTest {

TestMain& testMain()
{
    // Built on first use and shared by every test; the listener below resets it by assigning a
    // default-constructed TestMain.
    static TestMain main;
    return main;
}

std::string writeFile(const std::string& path, const std::string& bytes)
{
    // Parent folders are made first so nested paths work; the path is returned for use in the
    // calling expression.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads all bytes unchanged; a file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace typetokenUiTest

namespace {

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavelin-typetoken-ui-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        m_folder = pattern;
        // Set before any test runs, so the program's temporary folder lands inside this per-run
        // folder, which tear-down removes.
        setenv("TMPDIR", m_folder.c_str(), 1);
        registerMainWindowAccessor([]() -> MainWindowAccess& { return typetokenUiTest::testMain(); });
    }
    void TearDown() override
    {
        registerMainWindowAccessor(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

private:
    std::filesystem::path m_folder;
};

class ResetBetweenTests : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        typetokenUiTest::testMain() = typetokenUiTest::TestMain();
        fileDialogs::setSaveChooser(nullptr);
        fileDialogs::setOpenChooser(nullptr);
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Windows a test left open are closed, and pending events are processed so the next test
        // starts with none.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        QApplication::processEvents();
    }
};

// Both registrations run during static initialisation, before the tests run; googletest takes
// ownership of the environment and the listener.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);
const bool kListener = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBetweenTests);
    return true;
}();

} // namespace
