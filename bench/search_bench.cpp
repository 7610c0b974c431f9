// The search run over a generated corpus of 2,000 files (about a million
// words, header lines, word^tag tokens), headless, against the floor of
// starting the same script on the same files with the same launcher and
// nothing else. Also the search script alone on one 4 MB file with 2,000
// matches.
//
// Counters: floor_s and run_s (seconds, the fastest of three turns each),
// ratio (run / floor), rows, own_ms_per_file (the run's time besides
// waiting for perl, per file), header_s (reading files for header values),
// load_rows_per_s (rows over the time the run spends reading output files
// and inserting rows; load_rows_per_cpu_s the same over processor time), peak_MB (this process's peak memory during the run)
// and child_rss_MB (the largest perl).

#include "core/database.h"
#include "core/tempfolder.h"
#include "engine/embeddedscripts.h"
#include "engine/perlcommand.h"
#include "engine/searchhost.h"
#include "engine/searchrun.h"
#include "engine/threadsmodule.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 2000;
constexpr int kWordsPerFile = 500;
const char* kRareWord = "zymurgy";

// Settings and main-window state of a plain search; every window call is
// a no-op.
class BenchHost : public SearchHost {
public:
    explicit BenchHost(std::string folder) : m_prefs(defaultPrefs())
    {
        m_state.st_path = folder + "/";
        m_state.searchFolder = folder;
        m_state.header_str = ">>author: >>year: >>genre:";
        m_state.ef_regex = "bench";
    }
    void output(const std::string&) override {}
    void put(const std::string&) override {}
    void messageBox(const std::string& text) override { std::fprintf(stderr, "message box: %s\n", text.c_str()); }
    class_wnd_main_prefs prefs() override { return m_prefs; }
    void setRandomSample(bool) override {}
    MainState mainState() override { return m_state; }
    void openProgress(int, const std::string&) override {}
    void updateProgress(int) override {}
    void setMatchesCaption(const std::string&) override {}
    void closeProgress() override {}
    bool cancelled() override { return false; }
    void createResultsWindow() override {}
    void attachDatabase(std::shared_ptr<Database>) override {}
    void showResults(const std::string&, const std::string&) override {}
    void appendSearchLog(const std::string&, const std::string&, std::int64_t) override {}

private:
    class_wnd_main_prefs m_prefs;
    MainState m_state;
};

const char* kTags[] = {"DT", "NN", "VB", "JJ", "IN", "RB", "PR", "CC"};

std::string randomWord(std::mt19937& rng)
{
    static const char* common[] = {"of", "and", "to", "a", "in", "was", "he", "that", "it", "his", "her", "with",
                                   "as", "had", "for", "she", "not", "at", "on", "but", "be", "is", "you", "by"};
    const int r = static_cast<int>(rng() % 1000);
    if (r < 60)
        return "the";
    if (r < 500)
        return common[rng() % std::size(common)];
    std::string word;
    const int length = 3 + static_cast<int>(rng() % 7);
    for (int i = 0; i < length; ++i)
        word += static_cast<char>('a' + rng() % 26);
    return word;
}

struct Corpus {
    fs::path root;
    fs::path folder;
    fs::path bigFile;
    std::string script;
};

const Corpus& corpus()
{
    static const Corpus made = [] {
        Corpus c;
        std::string pattern = (fs::temp_directory_path() / "tavelin-search-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        c.root = pattern;
        setenv("TMPDIR", (c.root / "tmp").c_str(), 1);
        fs::create_directory(c.root / "tmp");
        c.folder = c.root / "corpus";
        fs::create_directory(c.folder);
        std::mt19937 rng(12345);
        for (int f = 0; f < kFiles; ++f) {
            std::string text = ">>author: Author " + std::to_string(f % 97) + "\n>>year: " +
                               std::to_string(1900 + f % 120) + "\n>>genre: " + (f % 3 ? "novel" : "short story") + "\n";
            for (int w = 0; w < kWordsPerFile; ++w) {
                text += (f % 100 == 0 && w == 250) ? std::string(kRareWord) : randomWord(rng);
                text += '^';
                text += kTags[rng() % std::size(kTags)];
                text += (w % 15 == 14) ? '\n' : ' ';
            }
            std::ofstream(c.folder / ("text" + std::to_string(10000 + f) + ".txt"), std::ios::binary) << text;
        }

        // One 4 MB file holding the rare word 2,000 times.
        // Two occurrences side by side would share a blank and count once,
        // and the first item of a text is never matched: neither happens.
        std::string big = "start ";
        int placed = 0;
        bool previousRare = false;
        while (big.size() < 4u * 1024 * 1024) {
            const bool rare = !previousRare && placed < 2000 && rng() % 350 == 0;
            big += rare ? std::string(kRareWord) : randomWord(rng);
            placed += rare;
            previousRare = rare;
            big += (rng() % 15 == 0) ? '\n' : ' ';
        }
        while (placed < 2000) {
            big += std::string(kRareWord) + " x ";
            ++placed;
        }
        c.bigFile = c.root / "big.txt";
        std::ofstream(c.bigFile, std::ios::binary) << big;

        c.script = threadsModule::createSearchFile(engine::scriptTemplate("search_file"));
        return c;
    }();
    return made;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The process's peak resident memory since the last resetPeakMemory(), in
// MB (Linux keeps the high-water mark in VmHWM and resets it on request).
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMemoryMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

double peakChildRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The floor: the same script on the same files with the same launcher.
double floorSeconds(const Corpus& c, const std::string& pattern)
{
    const std::string output = tempFolder::file("floor_output.txt");
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFiles; ++f) {
        const std::string file = (c.folder / ("text" + std::to_string(10000 + f) + ".txt")).string();
        runPerl(PerlCommand{c.script, {file, output, paddedPattern(pattern), "10", "-1"}});
    }
    return seconds(start);
}

// The floor and the run take turns, kRounds times each, and the fastest of
// each counts: on a busy machine the other load then weighs on both alike.
constexpr int kRounds = 3;

void searchCorpus(benchmark::State& state, const std::string& pattern)
{
    const Corpus& c = corpus();
    for (auto _ : state) {
        double floor = 1e9;
        double best = 1e9;
        SearchStats stats;
        double peak = 0;
        for (int round = 0; round < kRounds; ++round) {
            floor = std::min(floor, floorSeconds(c, pattern));

            const std::string dbPath = (c.root / "results.db").string();
            std::filesystem::remove(dbPath);
            BenchHost host(c.folder.string());
            SearchInputs inputs;
            inputs.searchPattern = pattern;
            inputs.f = dbPath;
            SearchRun run(inputs);
            resetPeakMemory();
            const auto start = std::chrono::steady_clock::now();
            run.run(host);
            const double runTime = seconds(start);
            peak = std::max(peak, peakMemoryMB());
            if (runTime < best) {
                best = runTime;
                stats = run.stats();
            }
        }

        state.SetIterationTime(best);
        state.counters["floor_s"] = floor;
        state.counters["run_s"] = best;
        state.counters["ratio"] = best / floor;
        state.counters["rows"] = static_cast<double>(stats.rows);
        state.counters["files"] = static_cast<double>(stats.files);
        // What the run adds to each file besides waiting for perl.
        state.counters["own_ms_per_file"] = (best - stats.perlSeconds) * 1000.0 / kFiles;
        state.counters["header_s"] = stats.headerSeconds;
        state.counters["load_s"] = stats.loadSeconds;
        state.counters["load_rows_per_s"] = stats.loadSeconds > 0 ? static_cast<double>(stats.rows) / stats.loadSeconds : 0;
        state.counters["load_rows_per_cpu_s"] =
            stats.loadCpuSeconds > 0 ? static_cast<double>(stats.rows) / stats.loadCpuSeconds : 0;
        state.counters["peak_MB"] = peak;
        state.counters["child_rss_MB"] = peakChildRssMB();
    }
}

// Rare first, so that the frequent and every-word runs show whether peak
// memory grows with the number of rows.
void BM_SearchRareWord(benchmark::State& state) { searchCorpus(state, std::string(kRareWord) + "\\^[^ ]+"); }
void BM_SearchFrequentWord(benchmark::State& state) { searchCorpus(state, "the\\^[^ ]+"); }
void BM_SearchEveryWord(benchmark::State& state) { searchCorpus(state, "[^ ]+"); }

void BM_ScriptOn4MBFile(benchmark::State& state)
{
    const Corpus& c = corpus();
    const std::string output = tempFolder::file("big_output.txt");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult result = runPerl(PerlCommand{c.script, {c.bigFile.string(), output, paddedPattern(kRareWord), "10", "-1"}});
        state.SetIterationTime(seconds(start));
        state.counters["matches"] = std::atof(result.out.c_str());
        state.counters["file_MB"] = static_cast<double>(fs::file_size(c.bigFile)) / (1024.0 * 1024.0);
    }
}

BENCHMARK(BM_SearchRareWord)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SearchFrequentWord)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SearchEveryWord)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ScriptOn4MBFile)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
