// Files saved for the user: what stood at the target survives every
// failure, links are written through, and a target that is no writable
// regular file is refused with the reason.

#include "common/scratchfolder.h"
#include "core/safesave.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using testSupport::readFile;

namespace {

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

// The umask of the test, restored when it ends.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_saved(umask(mask)) {}
    ~ScopedUmask() { umask(m_saved); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_saved;
};

TEST_F(SafeSaveTest, ANewFileGetsWhatTheUmaskGivesAnExistingOneKeepsItsMode)
{
    struct Case {
        mode_t umask;
        unsigned fresh;  // the mode of a file saved under a new name
    };
    const Case cases[] = {{022, 0644}, {077, 0600}, {002, 0664}, {0, 0666}, {0277, 0400}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("umask " + std::to_string(c.umask));
        const ScopedUmask mask(c.umask);
        const fs::path fresh = m_folder / ("fresh" + std::to_string(n++) + ".txt");
        std::string error;
        ASSERT_TRUE(safeSave::saveBytes(fresh.string(), "new\n", &error)) << error;
        EXPECT_EQ(readFile(fresh), "new\n");
        EXPECT_EQ(modeOf(fresh), c.fresh);
        // Saved again: it is an existing file now, and keeps that mode
        // even where the umask would give a different one.
        chmod(fresh.c_str(), 0640);
        ASSERT_TRUE(safeSave::saveBytes(fresh.string(), "again", &error)) << error;
        EXPECT_EQ(readFile(fresh), "again");
        EXPECT_EQ(modeOf(fresh), 0640u);
    }
    EXPECT_EQ(entries(), std::size(cases)) << "no file is left beside the targets";
}

// A private file's new content is private while it is being written too,
// whatever the umask would allow.
TEST_F(SafeSaveTest, TheNewContentOfAPrivateFileIsNeverOpenToOthers)
{
    const ScopedUmask mask(0);
    const fs::path target = m_folder / "diary.txt";
    std::ofstream(target) << "old secrets";
    chmod(target.c_str(), 0600);
    unsigned partialMode = 07777;
    std::string error;
    const bool saved = safeSave::save(target.string(), [&](std::FILE* file, std::string*) {
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder))
            if (entry.path() != target)
                partialMode = modeOf(entry.path());
        return std::fputs("new secrets", file) >= 0;
    }, &error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(partialMode & 077, 0u) << "mode while written: " << std::oct << partialMode;
    EXPECT_EQ(readFile(target), "new secrets");
    EXPECT_EQ(modeOf(target), 0600u);
}

// The umask belongs to the whole process: a save that changed it even for
// a moment could hand a file that another thread creates just then to
// everyone.
TEST_F(SafeSaveTest, SavesLeaveTheFilesOfOtherThreadsToTheUmask)
{
    const ScopedUmask mask(077);
    const fs::path others = m_folder / "others";
    const fs::path ours = m_folder / "ours";
    ASSERT_TRUE(fs::create_directory(others));
    ASSERT_TRUE(fs::create_directory(ours));
    std::atomic<bool> stop{false};
    std::atomic<int> created{0};
    std::atomic<unsigned> looseMode{0};
    std::thread creator([&] {
        const std::string path = (others / "file").string();
        while (!stop && looseMode == 0) {
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0)
                break;
            struct stat st {};
            if (fstat(fd, &st) == 0 && (st.st_mode & 077) != 0)
                looseMode = st.st_mode & 07777;
            close(fd);
            unlink(path.c_str());
            ++created;
        }
    });
    // New names only: a save to a new name is the one that needs the
    // umask. Bounded; stops at the first file that got loose.
    std::string error;
    bool saved = true;
    for (int i = 0; i < 150 && saved && looseMode == 0; ++i) {
        const fs::path target = ours / ("saved" + std::to_string(i % 8) + ".txt");
        fs::remove(target);
        saved = safeSave::saveBytes(target.string(), "x", &error);
        if (saved && modeOf(target) != 0600)
            ADD_FAILURE() << target << " got mode " << std::oct << modeOf(target);
    }
    stop = true;
    creator.join();
    EXPECT_TRUE(saved) << error;
    EXPECT_GT(created.load(), 0) << "the other thread created no file";
    EXPECT_EQ(looseMode.load(), 0u) << "a file of another thread got mode " << std::oct << looseMode.load();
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
    EXPECT_EQ(readFile(target), "through two links");
    EXPECT_EQ(modeOf(target), 0600u);
    ASSERT_TRUE(safeSave::saveBytes(dangling.string(), "made", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(readFile(m_folder / "real" / "later.txt"), "made");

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
    EXPECT_EQ(readFile(readOnly), "precious");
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
    EXPECT_EQ(readFile(target), "yesterday's results");
    EXPECT_EQ(entries(), 1u);
}
