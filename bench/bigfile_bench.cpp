// A search over one corpus file of about 100 MB (Mac OS Roman, accented
// words, header lines at the top and one header field that occurs nowhere,
// so its lookup reads the file to the end), headless, through the real
// search run and perl.
//
// Counters: file_MB (the corpus file), peak_MB (this process's peak memory
// over the run; the file is written in pieces, so little of it is before),
// peak_over_file (peak_MB / file_MB: far below 1 when the header lookup
// does not hold the converted file), header_s (time spent finding header
// values), run_s, rows.

#include "benchsupport.h"

#include "core/database.h"
#include "core/dbmodule.h"
#include "engine/searchhost.h"
#include "engine/searchrun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kTargetBytes = 100u * 1000u * 1000u;

class BenchHost : public benchSupport::WindowlessSearchHost {
public:
    explicit BenchHost(const std::string& folder)
    {
        m_state.st_path = folder + "/";
        m_state.searchFolder = folder;
        m_state.header_str = ">>author: >>year: >>nowhere:";
        m_state.ef_regex = "bench";
    }
    void output(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void put(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    MainState mainState() override { return m_state; }

private:
    MainState m_state;
};

struct BigCorpus {
    fs::path root;
    fs::path folder;
    std::size_t bytes = 0;
};

const BigCorpus& bigCorpus()
{
    static const BigCorpus made = [] {
        BigCorpus c;
        c.root = benchSupport::scratchFolder("tavelin-bigfile-bench");
        setenv("TMPDIR", (c.root / "tmp").c_str(), 1);
        fs::create_directory(c.root / "tmp");
        c.folder = c.root / "corpus";
        fs::create_directory(c.folder);
        std::ofstream out(c.folder / "big.txt", std::ios::binary);
        const std::string header = ">>author: \x83mile Zola\n>>year: 1885\n";
        out << header;
        c.bytes = header.size();
        // "le café de la rue Saint-Honoré ..." in Mac OS Roman; one line in
        // a thousand holds the rare word the search looks for.
        const std::string line = "le caf\x8E de la rue Saint-Honor\x8E o\x9D le gar\x8D on a servi du th\x8E noir\n";
        for (std::size_t n = 0; c.bytes < kTargetBytes; ++n) {
            const std::string& text = n % 1000 == 0 ? std::string("un zymurgy ") + line : line;
            out << text;
            c.bytes += text.size();
        }
        return c;
    }();
    return made;
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_SearchOfOneBigFile(benchmark::State& state)
{
    const BigCorpus& c = bigCorpus();
    const std::string db = (c.root / "results.db").string();
    std::int64_t rows = 0;
    double headerSeconds = 0;
    double runSeconds = 0;
    for (auto _ : state) {
        fs::remove(db);
        BenchHost host(c.folder.string());
        SearchInputs inputs;
        inputs.searchPattern = "zymurgy";
        inputs.f = db;
        SearchRun run(inputs);
        const auto start = std::chrono::steady_clock::now();
        run.run(host);
        runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rows = run.totalMatches();
        headerSeconds = run.stats().headerSeconds;
    }
    // The values must be those of the whole text: the accented author,
    // lowercased, and NULL for the field that occurs nowhere.
    auto results = Database::open(db);
    const auto values = results ? dbModule::query(*results, "select author, year, nowhere from table2") : std::nullopt;
    const bool valuesRight = values && values->rows.size() == 1 &&
                             values->rows[0] == std::vector<std::string>{" \xC3\xA9mile zola", " 1885", "NULL"};
    state.counters["values_ok"] = valuesRight ? 1 : 0;
    const double fileMb = static_cast<double>(c.bytes) / (1024.0 * 1024.0);
    state.counters["file_MB"] = fileMb;
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["peak_over_file"] = peakMegabytes() / fileMb;
    state.counters["header_s"] = headerSeconds;
    state.counters["run_s"] = runSeconds;
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SearchOfOneBigFile)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
