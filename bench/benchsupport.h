#pragma once

// What the benchmarks share: the switch to the Brown corpus size, wall-clock
// timing, a scratch folder, a bare posix_spawn for the floors (with the
// processor time the started program spent), and a search host with no
// windows behind it.

#include "core/prefs.h"
#include "engine/searchhost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace benchSupport {

using Clock = std::chrono::steady_clock;

// TAVELIN_BENCH_BROWN set (and not "0") asks for the Brown corpus size.
inline bool brownSize()
{
    const char* value = std::getenv("TAVELIN_BENCH_BROWN");
    return value && *value && std::strcmp(value, "0") != 0;
}

inline double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

inline double since(Clock::time_point start)
{
    return seconds(Clock::now() - start);
}

// A fresh folder of the benchmark's own under the temporary folder
// (mkdtemp); the benchmark cannot run without one.
inline std::filesystem::path scratchFolder(const std::string& name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        std::perror(("cannot make a folder " + pattern).c_str());
        std::abort();
    }
    return pattern;
}

// What a started program took: its wait status, the wall-clock seconds
// from its start to its end, and the processor seconds (user and system)
// it spent, as its parent's wait4 reports them. The processor time leaves
// out the time the program waited for a core that others held, which on a
// shared machine moves the wall-clock time by a fifth from one run to the
// next.
struct SpawnTimes {
    int status = 0;
    double wall = 0;
    double cpu = 0;
};

// Starts args[0] (looked up in PATH) with its standard output into outPath
// and waits for it, nothing else: a floor shares no code with the program.
// Nothing when the program cannot be started.
inline std::optional<SpawnTimes> spawnAndMeasure(const std::vector<std::string>& args,
                                                 const std::string& outPath = "/dev/null")
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return std::nullopt;
    SpawnTimes times;
    struct rusage usage {};
    while (wait4(pid, &times.status, 0, &usage) < 0 && errno == EINTR) {
    }
    times.wall = since(start);
    const auto secondsOf = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    times.cpu = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    return times;
}

// The same, for a caller that wants the wait status alone.
inline std::optional<int> spawnAndWait(const std::vector<std::string>& args, const std::string& outPath = "/dev/null")
{
    const std::optional<SpawnTimes> times = spawnAndMeasure(args, outPath);
    if (!times)
        return std::nullopt;
    return times->status;
}

// A search run's windows, progress and log answered by nothing, so that a
// benchmark measures the run alone. Message boxes still show on standard
// error: one means the run went wrong.
class WindowlessSearchHost : public SearchHost {
public:
    void messageBox(const std::string& text) override { std::fprintf(stderr, "message box: %s\n", text.c_str()); }
    class_wnd_main_prefs prefs() override { return defaultPrefs(); }
    void setRandomSample(bool) override {}
    void openProgress(int, const std::string&) override {}
    void updateProgress(int) override {}
    void setMatchesCaption(const std::string&) override {}
    void closeProgress() override {}
    bool cancelled() override { return false; }
    void createResultsWindow() override {}
    void attachDatabase(std::shared_ptr<Database>) override {}
    void showResults(const std::string&, const std::string&) override {}
    void appendSearchLog(const std::string&, const std::string&, std::int64_t) override {}
};

// Google Benchmark's own main, for a benchmark that prints a summary of its
// own afterwards: false when the command line holds an argument it does not
// know.
inline bool runBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

// How many rounds a benchmark of whole script runs takes: the number in
// TAVELIN_BENCH_ROUNDS, or its own default.
inline int roundCount(int fallback)
{
    const char* value = std::getenv("TAVELIN_BENCH_ROUNDS");
    const int rounds = value ? std::atoi(value) : 0;
    return rounds > 0 ? rounds : fallback;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double least(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

// The UTF-8 form of a code point below U+10000, for the texts the
// benchmarks make; the program's encoders are not under test.
inline std::string utf8Of(char32_t code)
{
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// A perl that only reads the file whole: the floor under every script run.
inline std::vector<std::string> perlReadArgs(const std::string& path)
{
    return {"perl", "-e", "open(my $f, '<', $ARGV[0]) or die; local $/; my $t = <$f>;", path};
}

} // namespace benchSupport
