// The context-filter scripts on UTF-8 text in several scripts: the word
// boundary they build for each file depends on the letters the file holds,
// and a filtered search should cost about the same per file whether the text
// is Latin, Chinese, Hindi, Thai or Korean. Each benchmark runs one script
// on one generated file of word^tag tokens, a small one (3 KB) or a large
// one (100 KB), started by a bare posix_spawn loop, beside two figures
// measured in the same round:
//
//   read_s     perl started by the same loop, doing nothing but read the
//              file (the floor: what any per-file script costs at least);
//   latin_s    the same script on the Latin file of the same size.
//
// The counters give the median over the rounds (five by default;
// TAVELIN_BENCH_ROUNDS sets another number) of:
//
//   script_s      the script, seconds per file;
//   over_read     script_s over read_s;
//   over_latin    script_s over latin_s (1: the script costs no more on
//                 this text than on Latin text of its size).
//
// At the end a table repeats them in plain words.

#include "benchsupport.h"

#include "engine/embeddedscripts.h"
#include "engine/threadsmodule.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using benchSupport::Clock;
using benchSupport::median;
using benchSupport::since;
using benchSupport::utf8Of;

const int kRounds = benchSupport::roundCount(5);

struct Writing {
    const char* name;
    std::vector<std::pair<char32_t, char32_t>> ranges; // the letters words are made of
    int lettersPerWord;                                // at most
};

const Writing kWritings[] = {
    {"Latin", {{U'a', U'z'}}, 8},
    {"Chinese", {{0x4E00, 0x9FA5}}, 3},
    {"Hindi", {{0x0905, 0x0939}, {0x093E, 0x094D}}, 5},
    {"Thai", {{0x0E01, 0x0E30}, {0x0E31, 0x0E3A}, {0x0E40, 0x0E4E}}, 6},
    {"Korean", {{0xAC00, 0xD7A3}}, 3},
};

const std::size_t kSizes[] = {3'000, 100'000};

// The runs per file and round: enough for a small file to outlast the
// clock's noise.
int runsFor(std::size_t size)
{
    return size < 10'000 ? 10 : 3;
}

// Tagged tokens, a line end now and then. The tag FW is rare, so that the
// pattern below has few candidates and the time is the boundary's and the
// scan's rather than the filter's.
std::string tokens(const Writing& writing, std::size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    const char* const tags[] = {"NN", "NN", "NN", "NN", "VB", "VB", "JJ", "AD", "PU"};
    std::string text;
    while (text.size() < size) {
        const int letters = 1 + static_cast<int>(rng() % writing.lettersPerWord);
        for (int i = 0; i < letters; ++i) {
            const auto& [first, last] = writing.ranges[rng() % writing.ranges.size()];
            text += utf8Of(first + static_cast<char32_t>(rng() % (last - first + 1)));
        }
        text += "^";
        text += rng() % 100 == 0 ? "FW" : tags[rng() % std::size(tags)];
        text += rng() % 20 == 0 ? "\n" : " ";
    }
    return text;
}

struct Files {
    fs::path root;
    std::map<std::string, std::string> paths; // "<writing> <size>" -> file
    std::map<std::string, std::string> scripts;
};

std::string key(const std::string& writing, std::size_t size)
{
    return writing + " " + std::to_string(size);
}

const Files& files()
{
    static const Files made = [] {
        Files f;
        f.root = benchSupport::scratchFolder("tavelin-wordboundary-bench");
        unsigned seed = 1;
        for (const Writing& writing : kWritings) {
            for (const std::size_t size : kSizes) {
                const fs::path path = f.root / (std::string(writing.name) + "-" + std::to_string(size) + ".txt");
                std::ofstream(path, std::ios::binary) << tokens(writing, size, seed++);
                f.paths[key(writing.name, size)] = path.string();
            }
        }
        for (const char* name : {"search_file_regexcontext", "sample_search_file_regexcontext"}) {
            const fs::path path = f.root / (std::string(name) + ".pl");
            std::ofstream(path, std::ios::binary) << threadsModule::scriptFileText(engine::scriptTemplate(name));
            f.scripts[name] = path.string();
        }
        return f;
    }();
    return made;
}

// The arguments each script gets from its run: a rare tag as the pattern,
// the posttext filter on, the pretext taken by count.
std::vector<std::string> scriptArgs(const std::string& script, const std::string& corpus)
{
    const std::string out = (files().root / "output.txt").string();
    const bool sample = script == "sample_search_file_regexcontext";
    return {"perl",         files().scripts.at(script), corpus, out, " [^ ]+\\^FW ", "0", "1", sample ? " 10" : "10",
            "[^ ]+\\^NN", "-1", "utf8"};
}

// Seconds per run of the program, started runs times by the bare loop.
double perRun(const std::vector<std::string>& args, int runs)
{
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) {
        const std::optional<int> status = benchSupport::spawnAndWait(args);
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
            std::fprintf(stderr, "%s failed\n", args[1].c_str());
            std::exit(1);
        }
    }
    return since(start) / runs;
}

std::vector<std::string>& summaryLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void measure(benchmark::State& state, const std::string& script, const std::string& writing, std::size_t size)
{
    const std::string corpus = files().paths.at(key(writing, size));
    const std::string latin = files().paths.at(key("Latin", size));
    const int runs = runsFor(size);
    for (auto _ : state) {
        std::vector<double> read, latinScript, own, overRead, overLatin;
        for (int round = 0; round < kRounds; ++round) {
            read.push_back(perRun(benchSupport::perlReadArgs(corpus), runs));
            latinScript.push_back(perRun(scriptArgs(script, latin), runs));
            own.push_back(perRun(scriptArgs(script, corpus), runs));
            overRead.push_back(own.back() / read.back());
            overLatin.push_back(own.back() / latinScript.back());
        }
        state.SetIterationTime(median(own));
        state.counters["script_s"] = median(own);
        state.counters["read_s"] = median(read);
        state.counters["latin_s"] = median(latinScript);
        state.counters["over_read"] = median(overRead);
        state.counters["over_latin"] = median(overLatin);
        char line[200];
        std::snprintf(line, sizeof line, "  %-32s %-8s %6zu B  %7.3f s  read %7.3f s  x%5.2f read  x%5.2f Latin\n",
                      script.c_str(), writing.c_str(), size, median(own), median(read), median(overRead),
                      median(overLatin));
        summaryLines().push_back(line);
    }
}

void registerAll()
{
    for (const char* script : {"search_file_regexcontext", "sample_search_file_regexcontext"}) {
        for (const Writing& writing : kWritings) {
            for (const std::size_t size : kSizes) {
                const std::string name = std::string("BM_ContextFilter/") + script + "/" + writing.name + "/" +
                                         std::to_string(size);
                benchmark::RegisterBenchmark(name.c_str(),
                                             [script, writing = std::string(writing.name), size](benchmark::State& s) {
                                                 measure(s, script, writing, size);
                                             })
                    ->UseManualTime()
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    if (!benchSupport::runBenchmarks(argc, argv))
        return 1;
    std::printf("\nSeconds per file, median over %d rounds; the script beside perl that only reads the file and\n"
                "beside the same script on Latin text of the same size\n",
                kRounds);
    for (const std::string& line : summaryLines())
        std::printf("%s", line.c_str());
    return 0;
}
