// Files saved for the user: what stood at the target survives every
// failure, links are written through, and a target that is no writable
// regular file is refused with the reason.

#include "core/safesave.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned modeOf(const fs::path& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
}

class SafeSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tavelin-safesave-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    std::size_t entries() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()));
    }
    fs::path m_folder;
};

} // namespace

TEST_F(SafeSaveTest, NewAndExistingFilesGetTheContentAndKeepTheirMode)
{
    const fs::path fresh = m_folder / "fresh.txt";
    const mode_t mask = umask(022);
    std::string error;
    ASSERT_TRUE(safeSave::saveBytes(fresh.string(), "new\n", &error)) << error;
    umask(mask);
    EXPECT_EQ(readAll(fresh), "new\n");
    EXPECT_EQ(modeOf(fresh), 0644u);

    const fs::path kept = m_folder / "kept.txt";
    std::ofstream(kept) << "old content that is longer";
    chmod(kept.c_str(), 0640);
    ASSERT_TRUE(safeSave::saveBytes(kept.string(), "short", &error)) << error;
    EXPECT_EQ(readAll(kept), "short");
    EXPECT_EQ(modeOf(kept), 0640u);
    EXPECT_EQ(entries(), 2u) << "no file is left beside the target";
}

TEST_F(SafeSaveTest, ALinkIsWrittenThroughToItsTarget)
{
    fs::create_directory(m_folder / "real");
    const fs::path target = m_folder / "real" / "data.txt";
    std::ofstream(target) << "old";
    chmod(target.c_str(), 0600);
    const fs::path link = m_folder / "link.txt";
    fs::create_symlink("real/data.txt", link);
    const fs::path chain = m_folder / "chain.txt";
    fs::create_symlink(link, chain);
    const fs::path dangling = m_folder / "dangling.txt";
    fs::create_symlink(m_folder / "real" / "later.txt", dangling);

    std::string error;
    ASSERT_TRUE(safeSave::saveBytes(chain.string(), "through two links", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(chain));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readAll(target), "through two links");
    EXPECT_EQ(modeOf(target), 0600u);
    ASSERT_TRUE(safeSave::saveBytes(dangling.string(), "made", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(readAll(m_folder / "real" / "later.txt"), "made");

    const fs::path loop = m_folder / "loop.txt";
    fs::create_symlink("loop.txt", loop);
    EXPECT_FALSE(safeSave::saveBytes(loop.string(), "x", &error));
    EXPECT_NE(error.find(std::strerror(ELOOP)), std::string::npos) << error;
}

TEST_F(SafeSaveTest, WhatIsNoWritableRegularFileIsRefusedAndLeftAsItWas)
{
    const fs::path readOnly = m_folder / "readonly.txt";
    std::ofstream(readOnly) << "precious";
    chmod(readOnly.c_str(), 0444);
    const fs::path folder = m_folder / "a folder";
    fs::create_directory(folder);
    // A pipe of the test's own stands for a device: a save that went wrong
    // on a real device such as /dev/full would replace it for everyone.
    const fs::path pipe = m_folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {readOnly.string(), readOnly.string() + " is read-only"},
        {pipe.string(), pipe.string() + " is not a regular file"},
        {folder.string(), folder.string() + " is not a regular file"},
        {(m_folder / "no such folder" / "x.txt").string(), "Cannot create a file beside "},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(safeSave::saveBytes(c.path, "replacement", &error)) << c.path;
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.path << ": " << error;
    }
    EXPECT_EQ(readAll(readOnly), "precious");
    EXPECT_EQ(modeOf(readOnly), 0444u);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(entries(), 3u);
}

TEST_F(SafeSaveTest, AWriterThatFailsHalfWayLeavesTheOldFile)
{
    const fs::path target = m_folder / "results.txt";
    std::ofstream(target) << "yesterday's results";
    std::string error;
    const bool saved = safeSave::save(target.string(), [](std::FILE* file, std::string* why) {
        std::fputs("half of today's", file);
        *why = "the rows of the list could not be read";
        return false;
    }, &error);
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, "the rows of the list could not be read");
    EXPECT_EQ(readAll(target), "yesterday's results");
    EXPECT_EQ(entries(), 1u);
}
