// A plain search of a UTF-8 corpus, whose one-character atoms the program
// writes so that each matches a whole character (".", "[^ ]", "\S" ...).
// Each benchmark runs the search script on one generated file of tagged
// Spanish-like text (1 MB; the Brown size when TAVELIN_BENCH_BROWN is set),
// started by a bare posix_spawn loop, with the pattern as typed (each atom
// one byte) and as the program writes it for UTF8, beside perl that only
// reads the file (the floor). The counters give the median over the rounds
// (five by default; TAVELIN_BENCH_ROUNDS sets another number):
//
//   bytes_s     the pattern as typed, seconds per file;
//   whole_s     the pattern as written for UTF8;
//   ratio       whole_s over bytes_s (1: reading characters costs nothing);
//   over_read   whole_s over the floor.
//
// At the end a table repeats them in plain words.

#include "benchsupport.h"

#include "core/regexmodule.h"
#include "engine/embeddedscripts.h"
#include "engine/threadsmodule.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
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

// Typed as the user types them after "\w" became the word class.
const char* const kPatterns[] = {"[^ ]+\\^nn", "[^ ]+ci\u00F3n\\^[^ ]+", "[^ ]{2,4}\\^[^ ]+", "ni.o\\^[^ ]+",
                                 "\\S+\\^jj"};

// Words of Spanish letters, accents among them, each with a tag; a line end
// now and then.
std::string taggedText(std::size_t size)
{
    std::mt19937 rng(7);
    const std::vector<std::string> letters = [] {
        std::vector<std::string> all;
        for (char c = 'a'; c <= 'z'; ++c)
            all.emplace_back(1, c);
        for (char32_t c : {0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xF1, 0xFC})
            all.push_back(utf8Of(c));
        return all;
    }();
    const char* const tags[] = {"nn", "nn", "vb", "jj", "at", "in", "cc"};
    const char* const words[] = {"canci\u00F3n", "ni\u00F1o", "naci\u00F3n", "a\u00F1os", "\u00E9l"};
    std::string text;
    while (text.size() < size) {
        if (rng() % 10 == 0) {
            text += words[rng() % std::size(words)];
        } else {
            const int length = 1 + static_cast<int>(rng() % 9);
            for (int i = 0; i < length; ++i)
                text += letters[rng() % letters.size()];
        }
        text += "^";
        text += tags[rng() % std::size(tags)];
        text += rng() % 20 == 0 ? "\n" : " ";
    }
    return text;
}

struct Files {
    fs::path root;
    std::string corpus;
    std::string script;
    std::string output;
};

const Files& files()
{
    static const Files made = [] {
        Files f;
        f.root = benchSupport::scratchFolder("tavelin-utf8search-bench");
        f.corpus = (f.root / "corpus.txt").string();
        std::ofstream(f.corpus, std::ios::binary) << taggedText(benchSupport::brownSize() ? 6'000'000 : 1'000'000);
        f.script = (f.root / "search_file.pl").string();
        std::ofstream(f.script, std::ios::binary)
            << threadsModule::scriptFileText(engine::scriptTemplate("search_file"));
        f.output = (f.root / "search_output.txt").string();
        return f;
    }();
    return made;
}

double searchSeconds(const std::string& pattern)
{
    const Files& f = files();
    const auto start = Clock::now();
    const auto status =
        benchSupport::spawnAndWait({"perl", f.script, f.corpus, f.output, " " + pattern + " ", "10", "-1", "utf8"});
    const double elapsed = since(start);
    if (!status || *status != 0)
        std::fprintf(stderr, "the search script failed on %s\n", pattern.c_str());
    return elapsed;
}

struct Figures {
    double bytes = 0;
    double whole = 0;
    double read = 0;
};
std::map<std::string, Figures> g_figures;

void utf8Search(benchmark::State& state, const std::string& pattern)
{
    const std::string whole = regexModule::wholeUtf8Characters(pattern);
    std::vector<double> bytes, written, reads;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            bytes.push_back(searchSeconds(pattern));
            written.push_back(searchSeconds(whole));
            const auto start = Clock::now();
            benchSupport::spawnAndWait(benchSupport::perlReadArgs(files().corpus));
            reads.push_back(since(start));
        }
    }
    Figures& figures = g_figures[pattern];
    figures = {median(bytes), median(written), median(reads)};
    state.counters["bytes_s"] = figures.bytes;
    state.counters["whole_s"] = figures.whole;
    state.counters["ratio"] = figures.whole / figures.bytes;
    state.counters["over_read"] = figures.whole / figures.read;
}

} // namespace

int main(int argc, char** argv)
{
    for (const char* pattern : kPatterns)
        benchmark::RegisterBenchmark((std::string("Utf8Search/") + pattern).c_str(),
                                     [pattern](benchmark::State& state) { utf8Search(state, pattern); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    if (!benchSupport::runBenchmarks(argc, argv))
        return 1;
    std::printf("\nA plain search of %s of tagged UTF-8 text, median of %d rounds:\n",
                benchSupport::brownSize() ? "6 MB" : "1 MB", kRounds);
    for (const auto& [pattern, figures] : g_figures)
        std::printf("  %-24s one byte per atom %.3f s, one character per atom %.3f s: %.2f times\n",
                    pattern.c_str(), figures.bytes, figures.whole, figures.whole / figures.bytes);
    return 0;
}
