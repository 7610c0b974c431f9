#pragma once

// A gate in front of perl: while it lives, every perl the program starts
// (looked up on PATH) waits at its start until the test opens the gate, so
// a run is certainly still busy while the test looks at it. The gate opens
// when it goes, and PATH is put back. Given a script name, only perl for
// that script waits (a run's file list is then made at once), and
// scriptWaiting() tells when one is there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace testSupport {

class PerlGate {
public:
    explicit PerlGate(const std::string& onlyScript = {})
    {
        const char* path = std::getenv("PATH");
        m_oldPath = path ? path : "";
        const std::string realPerl = findOnPath("perl");
        EXPECT_FALSE(realPerl.empty()) << "no perl on PATH";
        std::string pattern = (std::filesystem::temp_directory_path() / "tavelin-perlgate-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        const std::string wrapper = (m_folder / "perl").string();
        {
            std::ofstream out(wrapper);
            const std::string wait =
                "while [ ! -e '" + (m_folder / "open").string() + "' ]; do sleep 0.02; done\n";
            out << "#!/bin/sh\n";
            if (onlyScript.empty())
                out << wait;
            else
                out << "case \"$1\" in */" << onlyScript << ")\n"
                    << ": > '" << (m_folder / "waiting").string() << "'\n"
                    << wait << ";;\nesac\n";
            out << "exec '" << realPerl << "' \"$@\"\n";
        }
        std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
        ::setenv("PATH", (m_folder.string() + ":" + m_oldPath).c_str(), 1);
    }

    ~PerlGate()
    {
        open();
        ::setenv("PATH", m_oldPath.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    PerlGate(const PerlGate&) = delete;
    PerlGate& operator=(const PerlGate&) = delete;

    void open() { std::ofstream(m_folder / "open").close(); }
    // A perl for the script given has come to the gate.
    bool scriptWaiting() const { return std::filesystem::exists(m_folder / "waiting"); }

private:
    static std::string findOnPath(const std::string& name)
    {
        const char* path = std::getenv("PATH");
        std::istringstream folders(path ? path : "");
        for (std::string folder; std::getline(folders, folder, ':');) {
            const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        return {};
    }

    std::filesystem::path m_folder;
    std::string m_oldPath;
};

} // namespace testSupport
