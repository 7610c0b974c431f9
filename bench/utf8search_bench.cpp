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
//
// Runs of letter sets ("LetterRuns"), on texts of their own: chinese300k,
// 300 KB of random Chinese, items of 1 to 60 ideographs, a fifth of them
// ending in "，", "。" or "、"; chinese900k, 900 KB of it; prose1m, 1 MB
// of English-like prose with « », — and now and then a capital letter;
// prose200k, 200 KB of it; ideographs3000, 3,000 items of one to three
// random ideographs, then " ax" (21 KB); accented1m and accented3m, random
// Latin-script words with accents, a word in ten with a capital; nine1m,
// lines in nine scripts (Chinese ... accented Latin) with a quotation in
// guillemets now and then; thai1m, Thai words with vowel and tone marks.
// Each search runs three ways, the fastest run of
// the rounds (see RunFigures):
//
//   script_s    the search script with the pattern as the program writes
//               it for UTF8 (engine::patternForCorpus), as a run runs it;
//   bytes_s     perl that finds the items with that pattern on the bytes
//               and writes them, as the script's loop does, and no more;
//   chars_s     the same perl with the pattern as typed, on the decoded
//               characters;
//   script_ratio, bytes_ratio  script_s and bytes_s over chars_s;
//   script_cpu_ratio  the same as script_ratio in processor time.
//
// The closing table gives them in wall-clock and processor time, says
// whether the three found the same items, and gives the Chinese search of
// 900 KB over that of 300 KB and the accented search of 3 MB over 1 MB.
//
// Look-behinds ("LookBehinds"), whose atoms of one character the program
// writes to read one whole character, run the same three ways on mixed300k:
// 300 KB of words in Spanish, Chinese and quotation marks, and words that
// end in an x after one character or two ("\w" is the default word class,
// "[^ ]+", in both).

#include "benchsupport.h"

#include "core/pattern/regexmodule.h"
#include "core/pattern/utf8characters.h"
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

// Random Chinese: items of 1 to 60 ideographs between blanks, a fifth of
// them ending in a Chinese comma, full stop or enumeration comma; a line
// end now and then.
std::string chineseText(std::size_t size)
{
    std::mt19937 rng(11);
    const char32_t marks[] = {0xFF0C, 0x3002, 0x3001};
    std::string text;
    while (text.size() < size) {
        const int length = 1 + static_cast<int>(rng() % 60);
        for (int i = 0; i < length; ++i)
            text += utf8Of(static_cast<char32_t>(0x4E00 + rng() % 3000));
        if (rng() % 5 == 0)
            text += utf8Of(marks[rng() % std::size(marks)]);
        text += rng() % 20 == 0 ? "\n" : " ";
    }
    return text;
}

// English-like prose: words of lower-case letters, a capital now and then,
// quotations in guillemets, dashes stuck to the words they join, a stop,
// a line end and a lone "x" now and then.
std::string proseText(std::size_t size)
{
    std::mt19937 rng(13);
    const char* const words[] = {"the",  "of",    "and",  "to",     "her",  "was",   "she",   "not",   "be",
                                 "had",  "with",  "very", "much",   "said", "could", "would", "which", "upon",
                                 "such", "their", "been", "before", "there", "mother", "sister", "letter"};
    const char* const names[] = {"Elizabeth", "Darcy", "Bennet", "Jane", "Bingley", "Mr", "Mrs", "Lady"};
    std::string text;
    bool quoted = false;
    while (text.size() < size) {
        std::string word = rng() % 25 == 0 ? names[rng() % std::size(names)] : words[rng() % std::size(words)];
        if (rng() % 300 == 0)
            word = "x";
        if (!quoted && rng() % 30 == 0) {
            word.insert(0, utf8Of(0xAB));
            quoted = true;
        } else if (quoted && rng() % 8 == 0) {
            word += utf8Of(0xBB);
            quoted = false;
        }
        if (rng() % 40 == 0)
            word += utf8Of(0x2014) + words[rng() % std::size(words)];
        if (rng() % 12 == 0)
            word += ".";
        text += word + (rng() % 15 == 0 ? "\n" : " ");
    }
    return text;
}

// Finds the items as the search script's loop does, each between blanks
// and the next from the blank that ended it, and writes each on a line;
// with "1" first, on the text and the pattern decoded.
const char* const kItemsScript = R"perl(
my ($chars, $file, $output, $p) = @ARGV;
open(my $in, '<:raw', $file) or die "$file: $!";
local $/;
my $s = <$in>;
close($in);
if ($chars) { utf8::decode($s); utf8::decode($p); }
$s =~ s/\r\n?/\n/g;
$s =~ tr/\n\t /   /s;
open(my $out, $chars ? '>:encoding(UTF-8)' : '>:raw', $output) or die "$output: $!";
my $padded = ' ' . $s . ' ';
while ($padded =~ /( (?:$p))(?= )/g) {
    print $out substr($1, 1), "\n";
}
close($out) or die;
)perl";

struct LetterText {
    const char* name;
    std::string (*make)(std::size_t);
    std::size_t size;
};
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

// Items of one to three random ideographs, then " ax": an item that ends
// in an x after a word character, so that a run before "\bx" finds
// nothing and gives back every character it took.
std::string ideographItems(std::size_t items)
{
    std::mt19937 rng(17);
    std::string text;
    for (std::size_t item = 0; item < items; ++item) {
        const int length = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < length; ++i)
            text += utf8Of(static_cast<char32_t>(0x4E00 + rng() % 3000));
        text += " ";
    }
    return text + " ax";
}

// Random words of Latin-script letters, a third of them accented, a word in
// ten with a capital, now and then a line end.
std::string accentedWords(std::size_t size)
{
    std::mt19937 rng(19);
    std::vector<std::string> lower;
    for (char c = 'a'; c <= 'z'; ++c)
        lower.emplace_back(1, c);
    for (char32_t c : {0xE0, 0xE1, 0xE2, 0xE4, 0xE7, 0xE8, 0xE9, 0xEA, 0xED, 0xF1, 0xF3, 0xF6, 0xFA, 0xFC, 0x101,
                       0x107, 0x10D, 0x119, 0x142, 0x144, 0x15B, 0x161, 0x17A, 0x17E})
        lower.push_back(utf8Of(c));
    std::vector<std::string> upper;
    for (char c = 'A'; c <= 'Z'; ++c)
        upper.emplace_back(1, c);
    for (char32_t c : {0xC0, 0xC9, 0xD6, 0xDC, 0x10C, 0x141, 0x160, 0x17D})
        upper.push_back(utf8Of(c));
    std::string text;
    while (text.size() < size) {
        const int length = 1 + static_cast<int>(rng() % 9);
        if (rng() % 10 == 0)
            text += upper[rng() % upper.size()];
        for (int i = 0; i < length; ++i)
            text += rng() % 3 == 0 ? lower[26 + rng() % (lower.size() - 26)] : lower[rng() % 26];
        text += rng() % 20 == 0 ? "\n" : " ";
    }
    return text;
}

// Lines in nine scripts, each line of one: Chinese, Japanese, Korean,
// Hindi, Thai, Arabic, Russian, Greek and accented Latin, words of the
// script's letters, a quotation in guillemets now and then.
std::string nineScripts(std::size_t size)
{
    std::mt19937 rng(23);
    struct Script {
        std::vector<std::pair<char32_t, char32_t>> ranges;
        int lettersPerWord;
    };
    const Script scripts[] = {
        {{{0x4E00, 0x9FA5}}, 3},
        {{{0x3041, 0x3093}, {0x30A1, 0x30F3}, {0x4E00, 0x9FA5}}, 4},
        {{{0xAC00, 0xD7A3}}, 3},
        {{{0x0905, 0x0939}, {0x093E, 0x094D}}, 5},
        {{{0x0E01, 0x0E30}, {0x0E31, 0x0E3A}, {0x0E40, 0x0E4E}}, 6},
        {{{0x0627, 0x064A}}, 6},
        {{{0x0430, 0x044F}, {0x0410, 0x042F}}, 8},
        {{{0x03B1, 0x03C9}, {0x03AC, 0x03AF}}, 8},
        {{{U'a', U'z'}, {0xE0, 0xFC}}, 8},
    };
    std::string text;
    bool quoted = false;
    while (text.size() < size) {
        const Script& script = scripts[rng() % std::size(scripts)];
        const int words = 5 + static_cast<int>(rng() % 15);
        for (int w = 0; w < words; ++w) {
            std::string word;
            const int letters = 1 + static_cast<int>(rng() % script.lettersPerWord);
            for (int i = 0; i < letters; ++i) {
                const auto& [first, last] = script.ranges[rng() % script.ranges.size()];
                word += utf8Of(first + static_cast<char32_t>(rng() % (last - first + 1)));
            }
            if (!quoted && rng() % 400 == 0) {
                word.insert(0, utf8Of(0xAB));
                quoted = true;
            } else if (quoted && rng() % 6 == 0) {
                word += utf8Of(0xBB);
                quoted = false;
            }
            text += word + (w + 1 < words ? " " : "");
        }
        text += "\n";
    }
    return text;
}

// Thai words of consonants with vowel and tone marks above and below them
// and vowels before them, between blanks (as in tokenised Thai).
std::string thaiWords(std::size_t size)
{
    std::mt19937 rng(29);
    const char32_t marks[] = {0x0E31, 0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E38, 0x0E39, 0x0E47, 0x0E48, 0x0E49, 0x0E4A,
                              0x0E4B, 0x0E4C};
    const char32_t before[] = {0x0E40, 0x0E41, 0x0E42, 0x0E43, 0x0E44};
    const char32_t after[] = {0x0E30, 0x0E32, 0x0E33, 0x0E45};
    std::string text;
    while (text.size() < size) {
        const int syllables = 1 + static_cast<int>(rng() % 3);
        for (int s = 0; s < syllables; ++s) {
            if (rng() % 4 == 0)
                text += utf8Of(before[rng() % std::size(before)]);
            text += utf8Of(static_cast<char32_t>(0x0E01 + rng() % 0x2E));
            if (rng() % 2 == 0)
                text += utf8Of(marks[rng() % std::size(marks)]);
            if (rng() % 3 == 0)
                text += utf8Of(after[rng() % std::size(after)]);
        }
        text += rng() % 20 == 0 ? "\n" : " ";
    }
    return text;
}

const LetterText kLetterTexts[] = {{"chinese300k", chineseText, 300'000},
                                   {"ideographs3000", ideographItems, 3'000},
                                   {"accented1m", accentedWords, 1'000'000},
                                   {"accented3m", accentedWords, 3'000'000},
                                   {"nine1m", nineScripts, 1'000'000},
                                   {"thai1m", thaiWords, 1'000'000},
                                   {"chinese900k", chineseText, 900'000},
                                   {"prose1m", proseText, 1'000'000},
                                   {"prose200k", proseText, 200'000},
                                   {"mixed300k", mixedText, 300'000}};

struct LetterSearch {
    const char* pattern;
    const char* text;
    double most; // the most script_s may be over chars_s; 0: no bound set
};
const LetterSearch kLetterSearches[] = {
    {"\\p{L}+", "chinese300k", 4},      {"\\p{L}+", "chinese900k", 4},   {"\\p{Han}+", "chinese300k", 4},
    {"\\p{L}+\\b", "prose1m", 4},       {"\\P{Lu}+\\bx", "prose200k", 12}, {"[^\u00AB]*\u00BB", "prose200k", 12},
    // The same run without the boundary: what the boundary adds to it.
    {"\\p{L}+", "prose1m", 4},
    // A negated run that gives back every character before "\\bx", on
    // ideographs and on accented Latin words, whose 3 MB may cost at most
    // 3.5 times its 1 MB; a run up to a closing guillemet on nine scripts;
    // words between boundaries in Thai, whose marks are word characters.
    {"\\P{Lu}+\\bx", "ideographs3000", 12},
    {"[^\u00AB]+\\bx", "ideographs3000", 12},
    {"\\P{Lu}+\\bx", "accented1m", 12},
    {"\\P{Lu}+\\bx", "accented3m", 12},
    {"[^\u00AB]*\u00BB", "nine1m", 4},
    {"\\b\\p{L}+\\b", "thai1m", 4},
};

const LetterSearch kLookBehinds[] = {{"\\S*(?<=[^ ]{2})x\\S*", "mixed300k", 0},
                                     {"\\w*(?<=\\b.)x\\w*", "mixed300k", 0},
                                     {"\\S*(?<!\\S{2})x", "mixed300k", 0},
                                     {"[^ ]*(?<=\\p{L}{2})x", "mixed300k", 0}};

std::string letterTextPath(const std::string& name)
{
    static std::map<std::string, std::string> made;
    if (const auto found = made.find(name); found != made.end())
        return found->second;
    for (const LetterText& text : kLetterTexts) {
        if (name == text.name) {
            const std::string path = (files().root / (name + ".txt")).string();
            std::ofstream(path, std::ios::binary) << text.make(text.size);
            return made[name] = path;
        }
    }
    return {};
}

std::vector<std::string> linesOf(const std::string& path, int column)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (column > 0) {
            std::istringstream fields(line);
            std::string field;
            for (int i = 0; i <= column && std::getline(fields, field, '\t'); ++i) {
            }
            line = field;
            while (!line.empty() && line.front() == ' ')
                line.erase(line.begin());
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// The fastest run of each way over the rounds, in wall-clock and in
// processor seconds: load from other work on the machine only ever adds
// time, so the fastest run is the one it disturbed least, where a median
// moves with how many runs it disturbed.
struct RunFigures {
    double script = 0;
    double bytes = 0;
    double chars = 0;
    double scriptCpu = 0;
    double bytesCpu = 0;
    double charsCpu = 0;
    std::size_t items = 0;
    bool same = false;
    double most = 0;
};
std::map<std::string, RunFigures> g_runs;

// One run's wall-clock and processor seconds, added to the runs of its way.
void timedSpawn(const std::vector<std::string>& args, std::vector<double>& wall, std::vector<double>& cpu)
{
    const std::optional<benchSupport::SpawnTimes> times = benchSupport::spawnAndMeasure(args);
    if (!times || times->status != 0)
        std::fprintf(stderr, "%s failed\n", args.size() > 1 ? args[1].c_str() : args[0].c_str());
    wall.push_back(times ? times->wall : 0);
    cpu.push_back(times ? times->cpu : 0);
}

void letterRun(benchmark::State& state, const LetterSearch& search)
{
    const Files& f = files();
    const std::string text = letterTextPath(search.text);
    // The default word class, "[^ ]+", stands for "\\w" in both.
    const std::string meant = regexModule::replaceWordClass(search.pattern, "[^ ]+");
    const std::string written =
        patternForCorpus(regexModule::convertCharacters(search.pattern, "[^ ]+", Encoding::Utf8), "utf8");
    const std::string scriptOut = (f.root / "letters_script.txt").string();
    const std::string bytesOut = (f.root / "letters_bytes.txt").string();
    const std::string charsOut = (f.root / "letters_chars.txt").string();
    std::vector<double> script, bytes, chars, scriptCpu, bytesCpu, charsCpu;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            timedSpawn({"perl", f.script, text, scriptOut, paddedPattern(written), "10", "-1", "utf8"}, script,
                       scriptCpu);
            timedSpawn({"perl", "-e", kItemsScript, "0", text, bytesOut, written}, bytes, bytesCpu);
            timedSpawn({"perl", "-e", kItemsScript, "1", text, charsOut, meant}, chars, charsCpu);
        }
    }
    const std::vector<std::string> items = linesOf(charsOut, 0);
    RunFigures& figures = g_runs[std::string(search.pattern) + " on " + search.text];
    using benchSupport::least;
    figures = {least(script),    least(bytes),    least(chars),
               least(scriptCpu), least(bytesCpu), least(charsCpu),
               items.size(),     linesOf(scriptOut, 1) == items && linesOf(bytesOut, 0) == items,
               search.most};
    state.counters["script_s"] = figures.script;
    state.counters["bytes_s"] = figures.bytes;
    state.counters["chars_s"] = figures.chars;
    state.counters["script_ratio"] = figures.script / figures.chars;
    state.counters["bytes_ratio"] = figures.bytes / figures.chars;
    state.counters["script_cpu_ratio"] = figures.scriptCpu / figures.charsCpu;
    state.counters["items"] = static_cast<double>(figures.items);
}

} // namespace

int main(int argc, char** argv)
{
    for (const char* pattern : kPatterns)
        benchmark::RegisterBenchmark((std::string("Utf8Search/") + pattern).c_str(),
                                     [pattern](benchmark::State& state) { utf8Search(state, pattern); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    for (const LetterSearch& search : kLetterSearches)
        benchmark::RegisterBenchmark((std::string("LetterRuns/") + search.pattern + "/" + search.text).c_str(),
                                     [&search](benchmark::State& state) { letterRun(state, search); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    for (const LetterSearch& search : kLookBehinds)
        benchmark::RegisterBenchmark((std::string("LookBehinds/") + search.pattern).c_str(),
                                     [&search](benchmark::State& state) { letterRun(state, search); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    if (!benchSupport::runBenchmarks(argc, argv))
        return 1;
    std::printf("\nA plain search of %s of tagged UTF-8 text, median of %d rounds:\n",
                benchSupport::brownSize() ? "6 MB" : "1 MB", kRounds);
    for (const auto& [pattern, figures] : g_figures)
        std::printf("  %-24s one byte per atom %.3f s, one character per atom %.3f s: %.2f times\n",
                    pattern.c_str(), figures.bytes, figures.whole, figures.whole / figures.bytes);
    if (!g_runs.empty()) {
        std::printf("\nRuns of letter sets and look-behinds under UTF8, the fastest of %d rounds (script, bytes: the "
                    "pattern as written; chars: as typed, on characters), wall-clock and processor time:\n",
                    kRounds);
        for (const auto& [search, figures] : g_runs) {
            const std::string bound = figures.most > 0 ? " (at most " + std::to_string(figures.most).substr(0, 4) + ")" : "";
            std::printf("  %-28s script %.3f s, bytes %.3f s, chars %.3f s: script %.2f times chars%s, "
                        "bytes %.2f times; processor time: script %.2f times chars, bytes %.2f times; "
                        "%zu items, the same in all three: %s\n",
                        search.c_str(), figures.script, figures.bytes, figures.chars, figures.script / figures.chars,
                        bound.c_str(), figures.bytes / figures.chars, figures.scriptCpu / figures.charsCpu,
                        figures.bytesCpu / figures.charsCpu, figures.items, figures.same ? "yes" : "NO");
        }
        const auto small = g_runs.find("\\p{L}+ on chinese300k");
        const auto large = g_runs.find("\\p{L}+ on chinese900k");
        if (small != g_runs.end() && large != g_runs.end())
            std::printf("  \\p{L}+ on 900 KB of Chinese over 300 KB: script %.2f times (at most 3.5), bytes %.2f "
                        "times; processor time: script %.2f times, bytes %.2f times\n",
                        large->second.script / small->second.script, large->second.bytes / small->second.bytes,
                        large->second.scriptCpu / small->second.scriptCpu,
                        large->second.bytesCpu / small->second.bytesCpu);
        const auto accented = g_runs.find("\\P{Lu}+\\bx on accented1m");
        const auto accented3 = g_runs.find("\\P{Lu}+\\bx on accented3m");
        if (accented != g_runs.end() && accented3 != g_runs.end())
            std::printf("  \\P{Lu}+\\bx on 3 MB of accented Latin words over 1 MB: script %.2f times (at most "
                        "3.5), chars %.2f times; processor time: script %.2f times, chars %.2f times\n",
                        accented3->second.script / accented->second.script,
                        accented3->second.chars / accented->second.chars,
                        accented3->second.scriptCpu / accented->second.scriptCpu,
                        accented3->second.charsCpu / accented->second.charsCpu);
    }
    return 0;
}
