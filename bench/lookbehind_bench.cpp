// A search of a UTF-8 corpus with a look-behind, each of whose atoms of one
// character the program writes to read one whole character. Each benchmark
// runs the search script on one generated file of words in Spanish, Chinese
// and quotation marks (300 KB, for perl on characters takes minutes on 1 MB
// of it; 1 MB when TAVELIN_BENCH_BROWN is set), started by a bare
// posix_spawn loop, with the pattern as the program writes it for UTF8,
// beside perl matching the pattern as typed on the decoded characters, with
// the search script's loop. The counters give the median over the rounds
// (three by default; TAVELIN_BENCH_ROUNDS sets another number):
//
//   program_s   the pattern as written for UTF8, seconds per file;
//   chars_s     perl on the decoded characters;
//   ratio       program_s over chars_s;
//   same_rows   1 when both find as many rows.
//
// At the end a table repeats them in plain words.

#include "benchsupport.h"

#include "core/regexmodule.h"
#include "engine/embeddedscripts.h"
#include "engine/perlcommand.h"
#include "engine/threadsmodule.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using benchSupport::Clock;
using benchSupport::median;
using benchSupport::since;

const int kRounds = benchSupport::roundCount(3);

// As the user types them; "\w" is the word class of the settings.
const char* const kPatterns[] = {"\\S*(?<=[^ ]{2})x\\S*", "\\w*(?<=\\b.)x\\w*", "\\S*(?<!\\S{2})x",
                                 "[^ ]*(?<=\\p{L}{2})x"};

// Words with and without accents, Chinese, quotation marks and words that
// end in an x after one character or two.
std::string mixedText(std::size_t size)
{
    std::mt19937 rng(11);
    const char* const words[] = {"el", "ni\u00F1o", "a\u00F1o", "caf\u00E9", "dijo", "m\u00E1s", "\u00E9l",
                                 "\u4E2D\u56FD", "\u6211\u4EEC", "x", "ax", "abx", "\u00E9x", "\u4E2Dx",
                                 "\u00ABHola\u00BB", "qu\u00E9", "\u00FCber", "naci\u00F3n", "\u00ABx"};
    std::string text;
    while (text.size() < size) {
        text += words[rng() % std::size(words)];
        text += rng() % 20 == 0 ? "\n" : " ";
    }
    return text;
}

struct Files {
    fs::path root;
    std::string corpus;
    std::string script;
    std::string output;
    std::string count;
};

const Files& files()
{
    static const Files made = [] {
        Files f;
        f.root = benchSupport::scratchFolder("tavelin-lookbehind-bench");
        f.corpus = (f.root / "corpus.txt").string();
        std::ofstream(f.corpus, std::ios::binary) << mixedText(benchSupport::brownSize() ? 1'000'000 : 300'000);
        f.script = (f.root / "search_file.pl").string();
        std::ofstream(f.script, std::ios::binary)
            << threadsModule::scriptFileText(engine::scriptTemplate("search_file"));
        f.output = (f.root / "search_output.txt").string();
        f.count = (f.root / "count.txt").string();
        return f;
    }();
    return made;
}

// The first number a run printed: the rows it found.
long firstNumber(const std::string& path)
{
    std::ifstream in(path);
    long rows = -1;
    in >> rows;
    return rows;
}

struct Run {
    double seconds = 0;
    long rows = -1;
};

Run programSearch(const std::string& written)
{
    const Files& f = files();
    const auto start = Clock::now();
    const auto status = benchSupport::spawnAndWait(
        {"perl", f.script, f.corpus, f.output, paddedPattern(written), "10", "-1", "utf8"}, f.count);
    const double elapsed = since(start);
    if (!status || *status != 0)
        std::fprintf(stderr, "the search script failed on %s\n", written.c_str());
    return {elapsed, firstNumber(f.count)};
}

// The typed pattern on the decoded text, between blanks as the search
// script puts it, each search from the blank that ended the match before.
Run searchOnCharacters(const std::string& typed)
{
    static const char* const kSearch =
        "open(my $f, '<:raw', $ARGV[0]) or die; local $/; my $s = <$f>; my $p = $ARGV[1];"
        "utf8::decode($s); utf8::decode($p); $s =~ s/\\r\\n?|\\n/ /g; my $padded = ' ' . $s . ' '; my $n = 0;"
        "my $re = qr/ (?:$p) /; while ($padded =~ /$re/g) { $n++; pos($padded) = pos($padded) - 1; } print $n;";
    const Files& f = files();
    const auto start = Clock::now();
    const auto status = benchSupport::spawnAndWait({"perl", "-e", kSearch, f.corpus, typed}, f.count);
    const double elapsed = since(start);
    if (!status || *status != 0)
        std::fprintf(stderr, "perl on characters failed on %s\n", typed.c_str());
    return {elapsed, firstNumber(f.count)};
}

struct Figures {
    double program = 0;
    double characters = 0;
    long programRows = -1;
    long characterRows = -1;
};
std::map<std::string, Figures> g_figures;

void lookBehind(benchmark::State& state, const std::string& typed)
{
    // The default word class, "[^ ]+", stands for "\w" in both.
    const std::string converted = regexModule::convertCharacters(typed, "[^ ]+", Encoding::Utf8);
    const std::string written = patternForCorpus(converted, "utf8");
    const std::string meant = regexModule::replaceWordClass(typed, "[^ ]+");
    std::vector<double> program, characters;
    Figures& figures = g_figures[typed];
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const Run run = programSearch(written);
            program.push_back(run.seconds);
            figures.programRows = run.rows;
            const Run read = searchOnCharacters(meant);
            characters.push_back(read.seconds);
            figures.characterRows = read.rows;
        }
    }
    figures.program = median(program);
    figures.characters = median(characters);
    state.counters["program_s"] = figures.program;
    state.counters["chars_s"] = figures.characters;
    state.counters["ratio"] = figures.program / figures.characters;
    state.counters["same_rows"] = figures.programRows == figures.characterRows ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    for (const char* pattern : kPatterns)
        benchmark::RegisterBenchmark((std::string("LookBehind/") + pattern).c_str(),
                                     [pattern](benchmark::State& state) { lookBehind(state, pattern); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    if (!benchSupport::runBenchmarks(argc, argv))
        return 1;
    std::printf("\nA search with a look-behind of %s of UTF-8 text, median of %d rounds:\n",
                benchSupport::brownSize() ? "1 MB" : "300 KB", kRounds);
    for (const auto& [pattern, figures] : g_figures)
        std::printf("  %-24s the program %.3f s (%ld rows), perl on characters %.3f s (%ld rows): %.2f times\n",
                    pattern.c_str(), figures.program, figures.programRows, figures.characters,
                    figures.characterRows, figures.program / figures.characters);
    return 0;
}
