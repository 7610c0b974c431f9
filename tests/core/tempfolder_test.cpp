// The private temporary folder: only a real folder of this user, mode 0700,
// is ever used to write and run scripts.

#include "core/tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class PrivateFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path()
            / ("tavelin-private-" + std::to_string(getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    std::string expectedFolder() const { return (m_root / ("tavelin-" + std::to_string(getuid()))).string(); }
    static unsigned modeOf(const std::string& path)
    {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
    }

    fs::path m_root;
};

TEST_F(PrivateFolderTest, MadeOrRepairedAsAPrivateFolder)
{
    struct Case {
        const char* what;
        std::function<void(const std::string&)> prepare;
    } cases[] = {
        {"missing", [](const std::string&) {}},
        {"open to everyone", [](const std::string& f) { fs::create_directory(f); chmod(f.c_str(), 0777); }},
        {"sticky and group-writable", [](const std::string& f) { fs::create_directory(f); chmod(f.c_str(), 01770); }},
        {"already private", [](const std::string& f) { fs::create_directory(f); chmod(f.c_str(), 0700); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(expectedFolder());
        c.prepare(expectedFolder());
        std::string error = "stale";
        // A trailing slash on the root is the same root.
        const std::string folder = tempFolder::privateFolderIn(m_root.string() + "/", &error);
        EXPECT_EQ(folder, expectedFolder()) << c.what << ": " << error;
        EXPECT_EQ(modeOf(folder), 0700u) << c.what;
    }
}

TEST_F(PrivateFolderTest, AnythingButAFolderOfThisUserIsRefused)
{
    const fs::path elsewhere = m_root / "elsewhere";
    fs::create_directory(elsewhere);
    chmod(elsewhere.c_str(), 0700);

    struct Case {
        const char* what;
        std::function<bool(const std::string&)> prepare; // false: cannot be set up here
    } cases[] = {
        {"a link to a folder", [&](const std::string& f) { fs::create_directory_symlink(elsewhere, f); return true; }},
        {"a dangling link", [&](const std::string& f) { fs::create_symlink(m_root / "nowhere", f); return true; }},
        {"a file", [](const std::string& f) { std::ofstream(f) << "x"; return true; }},
        {"another user's folder",
         [](const std::string& f) {
             fs::create_directory(f);
             chmod(f.c_str(), 0700);
             // Needs the right to give a folder away (root, as in CI containers).
             return chown(f.c_str(), getuid() + 4242, getgid()) == 0;
         }},
    };
    for (const auto& c : cases) {
        fs::remove_all(expectedFolder());
        if (!c.prepare(expectedFolder())) {
            std::cout << "[ skipped ] " << c.what << ": cannot be prepared by this user\n";
            continue;
        }
        std::string error;
        EXPECT_EQ(tempFolder::privateFolderIn(m_root.string(), &error), "") << c.what;
        EXPECT_EQ(error, "The temporary folder " + expectedFolder() + " is not a folder of this user.") << c.what;
    }
    EXPECT_EQ(modeOf(elsewhere.string()), 0700u) << "the link's target is left alone";
}

TEST_F(PrivateFolderTest, ARootThatCannotHoldTheFolderIsReported)
{
    std::string error;
    const std::string root = (m_root / "no such root").string();
    EXPECT_EQ(tempFolder::privateFolderIn(root, &error), "");
    EXPECT_EQ(error.rfind("Cannot create the temporary folder " + root + "/tavelin-", 0), 0u) << error;
}

} // namespace
