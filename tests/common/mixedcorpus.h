#pragma once

// A corpus of three dozen entries for comparing a run that works on several
// files at once with the same run one file at a time: files of very
// different lengths (so that children end out of order), header values,
// files without a match or without words, and entries that fail on their
// own: sub-folders, a pipe and a link to nothing. Names sort in the order
// written.

#include "common/scratchfolder.h"
#include "core/host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace testSupport {

// The entries that no run can read as a file.
inline constexpr std::size_t kMixedCorpusBrokenEntries = 4;
inline constexpr std::size_t kMixedCorpusEntries = 35;

inline void buildMixedCorpus(const std::filesystem::path& corpus)
{
    std::filesystem::create_directories(corpus);
    for (int i = 0; i < 30; ++i) {
        std::string text = ">>author: writer " + std::to_string(i % 7) + "\n>>year:" + std::to_string(1990 + i) + "\n";
        const int repeats = i % 5 == 0 ? 400 : 1 + i % 4;
        for (int k = 0; k < repeats; ++k)
            text += "the^AT man^NN saw " + std::to_string(k) + " dogs^NNS , the^AT man^NN ran\n";
        if (i % 9 == 4)
            text = ">>author: nobody\n... ; !\n";
        if (i % 11 == 3)
            text = "no match in here at all\n";
        char name[16];
        std::snprintf(name, sizeof name, "f%02d.txt", i);
        writeFile(corpus / name, text);
    }
    std::filesystem::create_directory(corpus / "f05 folder");
    std::filesystem::create_directory(corpus / "f17 folder");
    ASSERT_EQ(mkfifo((corpus / "f11 pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(corpus / "gone", corpus / "f23 dangling");
    writeFile(corpus / "f29a empty.txt", "");
}

// The main window's state for a run over the mixed corpus, with its two
// header fields.
inline MainState mixedCorpusState(const std::filesystem::path& corpus)
{
    MainState state;
    state.st_path = corpus.string() + "/";
    state.searchFolder = corpus.string();
    state.header_str = ">>author: >>year:";
    return state;
}

// What one run leaves behind: the rows of table1 in row id order, the
// host's progress events, message lines and message boxes.
struct CountedRun {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> events;
    std::vector<std::string> lines;
    std::vector<std::string> boxes;
};

// Runs keyed by the number of files counted at once: those with 3 and 8
// left exactly what the one-at-a-time run left.
inline void expectSameAsOneAtATime(const std::map<std::size_t, CountedRun>& runs)
{
    const CountedRun& one = runs.at(1);
    for (const std::size_t atOnce : {3u, 8u}) {
        const CountedRun& other = runs.at(atOnce);
        EXPECT_EQ(other.rows, one.rows) << atOnce;
        EXPECT_EQ(other.events, one.events) << atOnce;
        EXPECT_EQ(other.lines, one.lines) << atOnce;
        EXPECT_EQ(other.boxes, one.boxes) << atOnce;
    }
}

// A stand-in for perl that fails (exit 3, a message on standard error) on
// every corpus file whose name ends in "2.txt" (the script's first
// argument) and is perl otherwise.
inline std::string writePerlFailingSomeFiles(const std::filesystem::path& folder)
{
    const std::filesystem::path path = folder / "perl-failing-some";
    writeFile(path, "#!/usr/bin/perl\n"
                    "if ($ARGV[1] =~ /2\\.txt$/) { print STDERR \"refused\\n\"; exit 3 }\n"
                    "exec 'perl', @ARGV or die;\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
}

// A stand-in for perl that counts the first corpus file ("f00.txt") at
// once and on any other writes its process id to "<name>.pid" in the pid
// folder, then sleeps for half a minute.
inline std::string writePerlSleepingAfterTheFirstFile(const std::filesystem::path& folder,
                                                      const std::filesystem::path& pids)
{
    const std::filesystem::path path = folder / "perl-sleeping";
    writeFile(path, "#!/usr/bin/perl\n"
                    "my ($name) = $ARGV[1] =~ m{([^/]+)$};\n"
                    "if ($name ne 'f00.txt') {\n"
                    // Written whole under another name first, so that a
                    // pid file is never seen empty.
                    "    my $pid = '" + pids.string() + "/' . $name . '.pid';\n"
                    "    open my $f, '>', \"$pid.part\" or die; print $f $$; close $f; rename \"$pid.part\", $pid or die;\n"
                    "    sleep 30;\n"
                    "}\n"
                    "exec 'perl', @ARGV or die;\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
}

} // namespace testSupport
