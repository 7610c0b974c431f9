#pragma once

// Real files for the tests that need them: a fresh folder per test, removed
// with everything in it at the end (even what the test made unreadable),
// whole-file reads and writes, and a temporary folder of the test program's
// own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace testSupport {

// The program makes its temporary folder inside TMPDIR on first use and keeps
// that path for the whole process, so a test program points TMPDIR at a
// folder of its own before anything asks: test programs running side by side
// never share script files. Made on the first call, removed when the program
// ends; scratch folders made later land inside it.
inline const std::filesystem::path& ownTmpdir()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavelin-tests-XXXXXX").string();
        // May run before GoogleTest is set up, where a test failure has no home.
        if (!mkdtemp(pattern.data()))
            std::abort();
        setenv("TMPDIR", pattern.c_str(), 1);
        static struct Cleanup {
            std::filesystem::path path;
            ~Cleanup()
            {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        } cleanup{pattern};
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Registered by a test program (tests/common/owntmpdir.cpp) that needs its
// own TMPDIR before the first test.
class OwnTmpdirEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ownTmpdir(); }
};

inline std::filesystem::path makeScratchFolder(const std::string& tag)
{
    std::string pattern = (std::filesystem::temp_directory_path() / ("tavelin-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        ADD_FAILURE() << "mkdtemp failed for " << pattern;
    return pattern;
}

// Writes the bytes as they are, making missing parent folders; returns the path.
inline std::filesystem::path writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The whole file as bytes; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag = "test") : m_path(makeScratchFolder(tag)) {}
    ~ScratchFolder()
    {
        // Tests take permissions away to make reads and writes fail; give
        // them back first so that everything can go.
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    // The folder as a run's corpus folder text: plain path and "/".
    std::string folderText() const { return m_path.string() + "/"; }

    // Writes a file below the folder (parent folders made as needed).
    std::filesystem::path write(const std::string& name, std::string_view bytes) const
    {
        return writeFile(m_path / name, bytes);
    }

private:
    std::filesystem::path m_path;
};

} // namespace testSupport
