/*
 * Makes one temporary root per program run, lazily, and points TMPDIR at it; TmpdirEnvironment
 * forces that at set-up and deletes the whole tree at tear-down. Each ScratchFolder is a new
 * subfolder named after the running test and a process-wide counter, and write stores files in it
 * byte for byte.
 */
#pragma once

// A fresh folder per test case under a temporary root that the test
// program points TMPDIR at before the program's temporary folder is first
// used, so no test sees another's files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace typetokentest {

inline const std::filesystem::path& testRoot()
{
    static const std::filesystem::path root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavelin-typetoken-XXXXXX").string();
        // mkdtemp fills the X's in place with a unique suffix; if it fails, the program aborts
        // instead of going on without a root.
        const char* made = mkdtemp(pattern.data());
        if (!made)
            std::abort();
        setenv("TMPDIR", made, 1);
        return std::filesystem::path(made);
    }();
    return root;
}

class TmpdirEnvironment : public ::testing::Environment {
public:
    void SetUp() override { testRoot(); }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(testRoot(), ignored);
    }
};

class ScratchFolder {
public:
    ScratchFolder()
    {
        static int counter = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
        for (char& c : name)
            if (c == '/')
                c = '_';
        // The counter keeps folders made in one test apart, e.g. Suite.Case-1 and Suite.Case-2;
        // any '/' in parameterised names was replaced so the name stays one path component.
        m_path = testRoot() / (name + "-" + std::to_string(++counter));
        std::filesystem::create_directories(m_path);
    }
    const std::filesystem::path& path() const { return m_path; }

    std::filesystem::path write(const std::string& name, std::string_view bytes) const
    {
        const std::filesystem::path file = m_path / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    std::filesystem::path m_path;
};

} // namespace typetokentest
