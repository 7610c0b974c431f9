// The per-file runs (search, type/token, concordance) over a generated
// corpus of word^tag tokens with header lines, headless. By default a tenth
// of the Brown corpus (50 files of 2,320 tokens); with TAVELIN_BENCH_BROWN=1
// in the environment the Brown size (500 files, 1.16 M tokens).
//
// Each run is measured beside two floors, in the same round, that share no
// code with the program:
//
//   read_floor_s    perl started once per file by a bare posix_spawn loop,
//                   doing nothing but read the file;
//   script_floor_s  the run's own perl script on each file, started by the
//                   same bare loop with the arguments the run gives it.
//
// run_s is the run as the program makes it (perl for the next files on every
// core while the current one loads); run1_s the same run one file at a time.
// Counters: ratio_read and ratio_script (run_s over each floor), ratio1_read
// (run1_s over the read floor), script_over_read (script_floor_s over
// read_floor_s: what the script itself costs beyond starting perl and
// reading the file), rows (of table1), files, and cores: the cores this
// process may use, which is how many perl children a run keeps going at
// once (under "taskset -c 0" one, so the run and its floors share a core). The floors and runs
// take turns, three rounds by default, and the fastest of each counts: on a
// busy machine the other load then weighs on all alike.

#include "benchsupport.h"

#include "concord/concordrun.h"
#include "core/database.h"
#include "core/dbmodule.h"
#include "core/lookahead.h"
#include "engine/embeddedscripts.h"
#include "engine/searchhost.h"
#include "engine/searchrun.h"
#include "engine/threadsmodule.h"
#include "typetoken/typetokenhost.h"
#include "typetoken/typetokenrun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using benchSupport::brownSize;
using benchSupport::Clock;
using benchSupport::since;

const int kFiles = brownSize() ? 500 : 50;
constexpr int kTokensPerFile = 2320;
constexpr int kRounds = 3;
const char* kRareWord = "zymurgy";

// --- the corpus ----------------------------------------------------------------

struct Corpus {
    fs::path root;
    fs::path folder;
    std::vector<std::string> names;
    std::string header_str = ">>author: >>year: >>genre:";
};

std::string randomToken(std::mt19937& rng)
{
    static const char* common[] = {"the^at", "of^in", "and^cc", "to^to", "a^at", "in^in", "that^cs", "is^bez",
                                   "was^bedz", "he^pps", "for^in", "it^pps", "with^in", "as^cs", "his^pp$",
                                   "on^in", "be^be", "at^in", "by^in", "i^ppss"};
    static const char* tags[] = {"nn", "nns", "vb", "vbd", "jj", "rb", "np"};
    const auto r = rng() % 1000;
    if (r < 60)
        return "the^at";
    if (r < 450)
        return common[rng() % std::size(common)];
    std::string word;
    const int length = 3 + static_cast<int>(rng() % 7);
    for (int i = 0; i < length; ++i)
        word += static_cast<char>('a' + rng() % 26);
    return word + "^" + tags[rng() % std::size(tags)];
}

const Corpus& corpus()
{
    static const Corpus made = [] {
        Corpus c;
        c.root = benchSupport::scratchFolder("tavelin-runs-bench");
        c.folder = c.root / "corpus";
        fs::create_directory(c.folder);
        std::mt19937 rng(12345);
        for (int f = 0; f < kFiles; ++f) {
            std::string text = ">>author: Author " + std::to_string(f % 97) + "\n>>year: " + std::to_string(1900 + f % 120)
                + "\n>>genre: " + (f % 3 ? "press" : "fiction") + "\n";
            for (int w = 0; w < kTokensPerFile; ++w) {
                // Three rare words in the whole corpus.
                const bool rare = w == kTokensPerFile / 2 && f % std::max(1, kFiles / 3) == 1;
                text += rare ? std::string(kRareWord) + "^nn" : randomToken(rng);
                text += (w % 15 == 14) ? '\n' : ' ';
            }
            const std::string name = "c" + std::to_string(10000 + f) + ".txt";
            std::ofstream(c.folder / name, std::ios::binary) << text;
            c.names.push_back(name);
        }
        // Removed at exit; the path is kept apart from the corpus, which is
        // gone by then.
        static char root[4096];
        std::snprintf(root, sizeof root, "%s", c.root.c_str());
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(root, ec);
        });
        std::fprintf(stderr, "generated %d files of %d tokens in %s\n", kFiles, kTokensPerFile, c.folder.c_str());
        return c;
    }();
    return made;
}

// --- the floors: a bare spawn loop -----------------------------------------

// Starts the program with its standard output to /dev/null and waits for
// it; nothing else.
void spawnAndWait(const std::vector<std::string>& args)
{
    if (!benchSupport::spawnAndWait(args)) {
        std::fprintf(stderr, "cannot start %s\n", args.front().c_str());
        std::exit(1);
    }
}

double spawnLoopSeconds(const std::function<std::vector<std::string>(const std::string& path)>& argsFor)
{
    const Corpus& c = corpus();
    const auto start = Clock::now();
    for (const std::string& name : c.names)
        spawnAndWait(argsFor((c.folder / name).string()));
    return since(start);
}

double readFloorSeconds()
{
    return spawnLoopSeconds([](const std::string& path) {
        return std::vector<std::string>{"perl", "-e", "open(my $f, '<', $ARGV[0]) or die; local $/; my $t = <$f>;", path};
    });
}

// A script file of the program's own text, written once.
std::string scriptFile(const char* name)
{
    const fs::path path = corpus().root / (std::string(name) + ".pl");
    if (!fs::exists(path)) {
        std::string text(engine::scriptTemplate(name));
        std::replace(text.begin(), text.end(), '\r', '\n');
        std::ofstream(path, std::ios::binary) << text << '\n';
    }
    return path.string();
}

// --- hosts: settings and main-window state of a plain run ---------------------

MainState mainState()
{
    const Corpus& c = corpus();
    MainState state;
    state.st_path = c.folder.string() + "/";
    state.searchFolder = c.folder.string();
    state.header_str = c.header_str;
    state.ef_regex = "bench";
    return state;
}

// What the hosts of every run here say and answer alike: messages on
// standard error, the default settings, the generated corpus's state, no
// progress window.
template <class HostInterface>
class QuietHost : public HostInterface {
public:
    void output(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
    void messageBox(const std::string& text) override { std::fprintf(stderr, "message box: %s\n", text.c_str()); }
    class_wnd_main_prefs prefs() override { return defaultPrefs(); }
    void setRandomSample(bool) override {}
    MainState mainState() override { return ::mainState(); }
    void openProgress(int, const std::string&) override {}
    void updateProgress(int) override {}
    void closeProgress() override {}
};

class QuietSearchHost : public QuietHost<benchSupport::WindowlessSearchHost> {
public:
    void put(const std::string&) override {}
};

class QuietTypeTokenHost : public QuietHost<TypeTokenHost> {
public:
    bool cancelled() override { return false; }
    void createResultsWindow() override {}
    void showResults(std::shared_ptr<Database> database, const std::string&) override { db = std::move(database); }
    void discardResultsWindow() override {}
    std::shared_ptr<Database> db;
};

class QuietConcordHost : public QuietHost<concord::ConcordHost> {
public:
    void showResults(std::shared_ptr<class_db> holder, const std::string&) override { mydb = std::move(holder); }
    std::shared_ptr<class_db> mydb;
};

std::int64_t table1Rows(Database* db)
{
    if (!db)
        return -1;
    Statement count(*db, "select count(*) from table1");
    return count.ok() && count.step() == Statement::Step::Row ? count.integer(0) : -1;
}

// --- the benchmarks ----------------------------------------------------------

struct Best {
    double read = 1e9, script = 1e9, run = 1e9, run1 = 1e9;
    std::int64_t rows = 0;
};

// runOnce(filesAtOnce) runs the program's run and returns its table1 rows.
void measure(benchmark::State& state, const std::function<std::vector<std::string>(const std::string&)>& scriptArgs,
             const std::function<std::int64_t(std::size_t filesAtOnce)>& runOnce)
{
    corpus();
    for (auto _ : state) {
        Best best;
        for (int round = 0; round < kRounds; ++round) {
            best.read = std::min(best.read, readFloorSeconds());
            best.script = std::min(best.script, spawnLoopSeconds(scriptArgs));
            auto start = Clock::now();
            best.rows = runOnce(0);
            best.run = std::min(best.run, since(start));
            start = Clock::now();
            runOnce(1);
            best.run1 = std::min(best.run1, since(start));
        }
        state.SetIterationTime(best.run);
        state.counters["read_floor_s"] = best.read;
        state.counters["script_floor_s"] = best.script;
        state.counters["run_s"] = best.run;
        state.counters["run1_s"] = best.run1;
        state.counters["ratio_read"] = best.run / best.read;
        state.counters["ratio_script"] = best.run / best.script;
        state.counters["ratio1_read"] = best.run1 / best.read;
        state.counters["script_over_read"] = best.script / best.read;
        state.counters["rows"] = static_cast<double>(best.rows);
        state.counters["files"] = kFiles;
        state.counters["cores"] = static_cast<double>(LookAhead::coreCount());
    }
}

void searchCorpus(benchmark::State& state, const std::string& pattern)
{
    const std::string script = scriptFile("search_file");
    const std::string output = (corpus().root / "floor_output.txt").string();
    measure(
        state,
        [&](const std::string& path) {
            return std::vector<std::string>{"perl", script, path, output, " " + pattern + " ", "10", "-1"};
        },
        [&](std::size_t filesAtOnce) {
            const std::string dbPath = (corpus().root / "results.db").string();
            fs::remove(dbPath);
            QuietSearchHost host;
            SearchInputs inputs;
            inputs.searchPattern = pattern;
            inputs.f = dbPath;
            inputs.filesAtOnce = filesAtOnce;
            SearchRun run(inputs);
            run.run(host);
            auto db = Database::open(dbPath);
            return table1Rows(db.get());
        });
}

// Rare first, so that the frequent and every-word runs show whether time
// grows with the number of rows.
void BM_SearchRareWord(benchmark::State& state) { searchCorpus(state, std::string(kRareWord) + "\\^[^ ]+"); }
void BM_SearchFrequentWord(benchmark::State& state) { searchCorpus(state, "the\\^at"); }
void BM_SearchEveryWord(benchmark::State& state) { searchCorpus(state, "[^ ]+"); }

void BM_TypeToken(benchmark::State& state)
{
    const std::string script = scriptFile("typetoken");
    measure(
        state, [&](const std::string& path) { return std::vector<std::string>{"perl", script, path, "-1"}; },
        [&](std::size_t filesAtOnce) {
            QuietTypeTokenHost host;
            TypeTokenInput input;
            input.words_to_process_s = "-1";
            TypeTokenOptions options;
            options.filesAtOnce = filesAtOnce;
            runTypeToken(input, host, options);
            return table1Rows(host.db.get());
        });
}

void BM_Concordance(benchmark::State& state)
{
    const std::string script = scriptFile("concord");
    const std::string output = (corpus().root / "floor_output.txt").string();
    measure(
        state, [&](const std::string& path) { return std::vector<std::string>{"perl", script, path, output}; },
        [&](std::size_t filesAtOnce) {
            QuietConcordHost host;
            concord::ConcordInputs inputs;
            inputs.a_fileNames = corpus().names;
            inputs.scriptTemplate = engine::scriptTemplate("concord");
            inputs.filesAtOnce = filesAtOnce;
            std::atomic<bool> cancel{false};
            concord::run(inputs, host, cancel);
            return table1Rows(host.mydb ? host.mydb->db.get() : nullptr);
        });
}

BENCHMARK(BM_SearchRareWord)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SearchFrequentWord)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SearchEveryWord)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TypeToken)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Concordance)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
