// The per-file runs (search, type/token, concordance) over a generated
// corpus of word^tag tokens with header lines, headless. By default a tenth
// of the Brown corpus (50 files of 2,320 tokens); with TAVELIN_BENCH_BROWN=1
// in the environment the Brown size (500 files, 1.16 M tokens).
//
// Each run is measured beside three floors, in the same round, that share
// no code with the program:
//
//   read_floor_s    perl started once per file by a bare posix_spawn loop,
//                   doing nothing but read the file, one child at a time;
//   par_floor_s     the same perl read started by the same bare loop with
//                   one child per core at once (a new one as soon as one
//                   ends): what a run on every core could reach at best;
//   script_floor_s  the run's own perl script on each file, started by the
//                   serial bare loop with the arguments the run gives it.
//
// run_s is the run as the program makes it (perl for the next files on every
// core while the current one loads); run1_s the same run one file at a time.
//
// The floors and runs take turns, round after round (five by default;
// TAVELIN_BENCH_ROUNDS sets another number): on a busy machine the other
// load then weighs on all alike. Each ratio is taken within its round and
// the counters give the median over the rounds; *_lo and *_hi give the
// lowest and highest round, their spread:
//
//   ratio_read      run_s over read_floor_s;
//   ratio_par       run_s over par_floor_s (1 would be a run as fast as
//                   perl that only reads, on every core);
//   ratio1_read     run1_s over read_floor_s;
//   ratio1_par      run1_s over par_floor_s;
//   ratio_script    run_s over script_floor_s;
//   script_over_read  script_floor_s over read_floor_s: what the script
//                   itself costs beyond starting perl and reading the file;
//   par_speedup     read_floor_s over par_floor_s: what the cores give the
//                   bare loop, the most a parallel run can gain.
//
// Also: rows (of table1), files, rounds, and cores: the cores this process
// may use, which is how many perl children a run keeps going at once and
// how many the parallel floor keeps (under "taskset -c 0" one). At the end a
// table repeats the medians with their spread in plain words.

#include "benchsupport.h"

#include "concord/concordrun.h"
#include "core/database.h"
#include "core/dbmodule.h"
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
#include <map>
#include <random>
#include <sched.h>
#include <set>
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

int roundCount()
{
    const char* value = std::getenv("TAVELIN_BENCH_ROUNDS");
    const int n = value ? std::atoi(value) : 0;
    return n > 0 ? n : 5;
}
const int kRounds = roundCount();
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

std::vector<std::string> readArgs(const std::string& path)
{
    return {"perl", "-e", "open(my $f, '<', $ARGV[0]) or die; local $/; my $t = <$f>;", path};
}

double readFloorSeconds()
{
    return spawnLoopSeconds(readArgs);
}

// The cores this process may use, found as plainly as the floors start
// perl, not through the program's own count.
std::size_t floorCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<std::size_t>(online) : 1;
}

// The read floor with one child per core at once: a bare posix_spawn loop
// that keeps that many perl children going, starting the next file's as
// soon as any of them ends. Nothing else runs children meanwhile, so every
// child this process waits for is one of the loop's own.
double parallelReadFloorSeconds()
{
    const Corpus& c = corpus();
    const std::size_t cores = floorCores();
    const auto start = Clock::now();
    std::set<pid_t> running;
    const auto reapOne = [&] {
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        if (done < 0) {
            if (errno == EINTR)
                return;
            std::perror("parallel floor: waitpid");
            std::exit(1);
        }
        running.erase(done);
    };
    for (const std::string& name : c.names) {
        while (running.size() >= cores)
            reapOne();
        const std::vector<std::string> args = readArgs((c.folder / name).string());
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (started != 0) {
            std::fprintf(stderr, "cannot start perl: %s\n", std::strerror(started));
            std::exit(1);
        }
        running.insert(pid);
    }
    while (!running.empty())
        reapOne();
    return since(start);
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

// The median, lowest and highest of one figure over the rounds.
struct Spread {
    double median = 0, lo = 0, hi = 0;
};

Spread spreadOf(std::vector<double> values)
{
    Spread spread;
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    spread.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    spread.lo = values.front();
    spread.hi = values.back();
    return spread;
}

// One line per benchmark for the table printed at the end.
std::vector<std::string>& summaryLines()
{
    static std::vector<std::string> lines;
    return lines;
}

std::string formatSpread(const char* label, const Spread& s, const char* unit = "")
{
    char text[160];
    std::snprintf(text, sizeof text, "  %-16s %8.3f %-2s [%.3f .. %.3f]", label, s.median, unit, s.lo, s.hi);
    return text;
}

// runOnce(filesAtOnce) runs the program's run and returns its table1 rows.
void measure(benchmark::State& state, const std::string& label,
             const std::function<std::vector<std::string>(const std::string&)>& scriptArgs,
             const std::function<std::int64_t(std::size_t filesAtOnce)>& runOnce)
{
    corpus();
    for (auto _ : state) {
        // Figure name -> its value in each round.
        std::map<std::string, std::vector<double>> rounds;
        std::int64_t rows = 0;
        for (int round = 0; round < kRounds; ++round) {
            const double read = readFloorSeconds();
            const double par = parallelReadFloorSeconds();
            const double script = spawnLoopSeconds(scriptArgs);
            auto start = Clock::now();
            rows = runOnce(0);
            const double run = since(start);
            start = Clock::now();
            runOnce(1);
            const double run1 = since(start);
            rounds["read_floor_s"].push_back(read);
            rounds["par_floor_s"].push_back(par);
            rounds["script_floor_s"].push_back(script);
            rounds["run_s"].push_back(run);
            rounds["run1_s"].push_back(run1);
            rounds["ratio_read"].push_back(run / read);
            rounds["ratio_par"].push_back(run / par);
            rounds["ratio1_read"].push_back(run1 / read);
            rounds["ratio1_par"].push_back(run1 / par);
            rounds["ratio_script"].push_back(run / script);
            rounds["script_over_read"].push_back(script / read);
            rounds["par_speedup"].push_back(read / par);
        }
        std::map<std::string, Spread> spreads;
        for (const auto& [name, values] : rounds)
            spreads[name] = spreadOf(values);

        state.SetIterationTime(spreads["run_s"].median);
        for (const auto& [name, spread] : spreads)
            state.counters[name] = spread.median;
        for (const char* name : {"ratio_read", "ratio_par", "ratio1_read", "ratio1_par"}) {
            state.counters[std::string(name) + "_lo"] = spreads[name].lo;
            state.counters[std::string(name) + "_hi"] = spreads[name].hi;
        }
        state.counters["rows"] = static_cast<double>(rows);
        state.counters["files"] = kFiles;
        state.counters["rounds"] = kRounds;
        state.counters["cores"] = static_cast<double>(floorCores());

        std::string& lines = summaryLines().emplace_back(label + " (" + std::to_string(rows) + " rows)\n");
        lines += formatSpread("read floor", spreads["read_floor_s"], "s") + "\n";
        lines += formatSpread("parallel floor", spreads["par_floor_s"], "s") + "\n";
        lines += formatSpread("script floor", spreads["script_floor_s"], "s") + "\n";
        lines += formatSpread("run", spreads["run_s"], "s") + "\n";
        lines += formatSpread("run one at once", spreads["run1_s"], "s") + "\n";
        lines += formatSpread("run/read", spreads["ratio_read"]) + "\n";
        lines += formatSpread("run/parallel", spreads["ratio_par"]) + "\n";
        lines += formatSpread("run1/read", spreads["ratio1_read"]) + "\n";
        lines += formatSpread("run1/parallel", spreads["ratio1_par"]) + "\n";
        lines += formatSpread("run/script", spreads["ratio_script"]) + "\n";
        lines += formatSpread("read/parallel", spreads["par_speedup"]) + "\n";
    }
}

void searchCorpus(benchmark::State& state, const std::string& label, const std::string& pattern)
{
    const std::string script = scriptFile("search_file");
    const std::string output = (corpus().root / "floor_output.txt").string();
    measure(
        state, label,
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
void BM_SearchRareWord(benchmark::State& state)
{
    searchCorpus(state, "search, a rare word", std::string(kRareWord) + "\\^[^ ]+");
}
void BM_SearchFrequentWord(benchmark::State& state) { searchCorpus(state, "search, a frequent word", "the\\^at"); }
void BM_SearchEveryWord(benchmark::State& state) { searchCorpus(state, "search, every word", "[^ ]+"); }

void BM_TypeToken(benchmark::State& state)
{
    const std::string script = scriptFile("typetoken");
    measure(
        state, "type/token",
        [&](const std::string& path) { return std::vector<std::string>{"perl", script, path, "-1"}; },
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
        state, "concordance",
        [&](const std::string& path) { return std::vector<std::string>{"perl", script, path, output}; },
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

int main(int argc, char** argv)
{
    if (!benchSupport::runBenchmarks(argc, argv))
        return 1;
    std::printf("\nMedian over %d rounds [lowest .. highest round], %d files, %zu cores\n", kRounds, kFiles,
                floorCores());
    for (const std::string& lines : summaryLines())
        std::printf("%s", lines.c_str());
    return 0;
}
