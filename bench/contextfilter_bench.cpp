// The context-filter search script on one large file, with the pretext
// filter and with the posttext filter: the search for every word with a
// given tag ("[^ ]+\^nr"), filter "[^ ]+" (the word before or after it).
//
// Texts, generated here, of word^tag items:
//   latin500k   500 KB of Spanish-like text, Windows ANSI (accents as one byte);
//   latin100k   100 KB of the same kind in UTF-8;
//   chinese100k 100 KB of Chinese words of one to three characters, UTF-8;
//   hindi100k   100 KB of Devanagari words with vowel signs, UTF-8.
//
// Each text is searched with each filter by perl started from a bare
// posix_spawn loop, as the run starts it, beside a floor that shares no
// code with the program: perl that only reads the same file. Rounds take
// turns (five by default; TAVELIN_BENCH_ROUNDS sets another number) and
// the counters give the least over the rounds:
//
//   seconds          the script's run, wall-clock;
//   cpu_seconds      the processor time (user and system) of that run;
//   ratio_read       the script's run over the read floor, wall-clock;
//
// Every figure is the least over the rounds, and the closing tables take
// it over every round of every repetition (--benchmark_repetitions), in
// wall-clock and in processor time alike. A run's own cost is the same in
// every round; what else the machine does (a process that takes the core,
// caches and memory bandwidth shared with the other cores) only ever adds
// to it, and in some rounds and not others. So the least is the figure
// nearest the run's own cost, and it does not move with the share of
// disturbed rounds as a median or a mean does. The processor time leaves
// out the waits for a core as well; beside the wall-clock time, it shows
// whether a figure is the script's or the machine's.
//
// At the end a table gives the pretext run over the posttext run for every
// text (the pretext filter once cost the square of the file's length), and
// the Chinese and Hindi runs over the Latin run of the same size.
//
// Dialogue and class filters, on texts of their own:
//   dialogue1m  1 MB of Spanish-like prose with dialogue, UTF-8: every
//               eighth item opens with a guillemet, an inverted question or
//               exclamation mark or a dash stuck to its word, so that the
//               search for every word ("[^ ]+") has candidates inside items;
//   dialogue3m  that text three times over;
//   brown333k   333 KB of English word^tag items with Brown's tags.
// dialogue1m is searched with the pretext filter and with the posttext
// filter "\S+", dialogue3m with the posttext filter; brown333k for every
// noun ("[^ ]+\^nn") with the pretext filters "\p{L}+\^at" and
// "[[:alpha:]]+\^at", which keep the same rows. The closing table gives the
// pretext run over the posttext run on dialogue1m, the posttext run on
// dialogue3m over that on dialogue1m (both once grew with the square of
// the text), and the slower class filter over the faster.
//
// Filters of bounded reach that the pretext walk cannot serve everywhere,
// on the same dialogue, searched for every word: the pretext filter
// "\bque\b" over "que" (the same rows); "\bque\b", "\S++", "(?=\S)\S+"
// and the posttext filter "\bque\b" on dialogue3m over dialogue1m. Its
// "\b" reaches the script as the program writes it for UTF-8 text: look-
// behinds and look-aheads of the encoding's word characters.
// And the common case: latin500k searched for every word tagged "nr" with
// the pretext filter "[^ ]+", the shipped script over the script as it
// stood before its walk served candidates inside items
// (bench/reference/search_file_regexcontext_before_inside_walk.pl); the
// table says whether the two wrote the same rows.
//
// Quotations: quotes1m, 1 MB of the same prose in which every eighth item
// opens with a guillemet, closed three items later now and then, and one
// quotation runs 16 KB; quotes3m that text three times over, both UTF-8;
// quotes1m_ansi the 1 MB text in Windows ANSI. Each is searched for every
// word with the pretext filter "«[^»]*" (the words inside a quotation),
// which the program writes under UTF8 as the UTF-8 forms of every
// character but the closing guillemet, and whose closing guillemet bounds
// what it can reach in either encoding. The table gives quotes3m over
// quotes1m and quotes1m in Windows ANSI over UTF8. quotes32k, 32 KB of the
// same kind with a quotation of 6 KB (in both encodings), is searched the
// same way and, in one round, with the filter tested on the whole text
// before each candidate (no reach given), which the large texts would
// take hours for: the table says whether each encoding's run kept the
// rows of that test, and whether the two encodings found the same words.
//
// Novels: novel1m, 1 MB of English prose of the novels' kind in which
// quotations of a few words between guillemets alternate with narrative,
// now and then of thousands of words; novel3m that text three times over;
// each in UTF-8, Windows ANSI (_ansi) and Mac OS Roman (_mac). Each is
// searched for every word with the posttext filter "[^«]*»" (the words up
// to a closing guillemet, before the next opening one) and with the pretext
// filter "«[^»]*". Beside them, perl matching the filters as typed on the
// decoded characters of novel1m (the _characters runs: the posttext filter
// where it stands after each word, the pretext filter on the text before
// it from the last closing guillemet on). The runs of each filter take
// turns within every round (novels/posttext_to_close and
// novels/pretext_quotation, whose counters give each text's least seconds
// and processor seconds), so that the load of the machine falls on all of
// them alike. The table gives,
// for each filter, novel3m over novel1m in each encoding, and UTF8 over
// Windows ANSI and over perl on characters; novel32k, 32 KB of the same
// text in UTF-8 and in Windows ANSI, searched with the posttext filter and
// with it tested on the whole text after each candidate, says whether the
// runs kept the rows of that test and whether the encodings found the same
// words.
//
// Prose, each text at 1 MB, 3 MB (three times over) and 32 KB in UTF-8,
// Windows ANSI and Mac OS Roman: paragraphs, a novel's paragraphs in lines
// with dialogue between guillemets, long speeches and quotations of
// several paragraphs that open each paragraph and close only the last;
// signs, prose with a closing guillemet only in "a»x", every 2 KB; stops,
// the same with "a.x" and no other full stop; speeches, quotations of 6 KB
// after 200 bytes of narrative. Searched for every word with the posttext
// filters "[^«]*»" and "[^«]*(?:»|”)" (paragraphs), "[^»]*»" (signs) and
// "[^.]*\." (stops), and the pretext filter "«[^»]*" (speeches). The
// table gives each run's seconds, 3 MB over 1 MB in each encoding, UTF8
// over Windows ANSI, and whether the runs on the 32 KB texts kept the
// rows of the filter tested on the whole text beside each candidate.
//
// Every run is given its filter as the search run gives it: converted and
// written for the corpus encoding, followed by what the program reads of
// each filter's reach.

#include "benchsupport.h"

#include "core/pattern/filterreach.h"
#include "core/pattern/patternpiece.h"
#include "core/pattern/regexmodule.h"
#include "core/textvalue.h"
#include "engine/embeddedscripts.h"
#include "engine/perlcommand.h"
#include "engine/threadsmodule.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using benchSupport::least;
using benchSupport::SpawnTimes;
using benchSupport::utf8Of;

const int kRounds = benchSupport::roundCount(5);

const char* const kTags[] = {"nc", "nr", "vm", "da", "sp", "cc", "aq", "rg", "np", "pp"};

// A word of the language, without its tag.
using WordMaker = std::string (*)(std::mt19937&, bool utf8Text);

std::string latinWord(std::mt19937& rng, bool utf8Text)
{
    static const char* words[] = {"casa", "perro", "el", "la", "de", "que", "y", "en", "un", "una", "por", "con",
                                  "para", "como", "pero", "muy", "hombre", "mujer", "tiempo", "vida", "mano", "ojos",
                                  "noche", "ciudad"};
    static const char32_t accented[] = {U'\u00E1', U'\u00E9', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1'};
    std::string word = words[rng() % std::size(words)];
    if (rng() % 8 == 0) {
        const char32_t c = accented[rng() % std::size(accented)];
        word += utf8Text ? utf8Of(c) : std::string(1, static_cast<char>(c));
    }
    return word;
}

std::string chineseWord(std::mt19937& rng, bool)
{
    std::string word;
    const int length = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < length; ++i)
        word += utf8Of(static_cast<char32_t>(0x4E00 + rng() % 3000));
    return word;
}

std::string hindiWord(std::mt19937& rng, bool)
{
    std::string word;
    const int syllables = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < syllables; ++i) {
        word += utf8Of(static_cast<char32_t>(0x0915 + rng() % 37));     // a consonant
        if (rng() % 2)
            word += utf8Of(static_cast<char32_t>(0x093E + rng() % 15)); // a vowel sign
    }
    return word;
}

std::string taggedText(std::size_t bytes, WordMaker word, bool utf8Text, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string text;
    std::size_t items = 0;
    while (text.size() < bytes) {
        text += word(rng, utf8Text);
        text += '^';
        text += kTags[rng() % std::size(kTags)];
        const auto r = rng() % 100;
        text += r < 5 ? " ,^fc " : ++items % 14 == 0 ? "\n" : " ";
    }
    return text;
}

// Prose with dialogue: words, some with an accent, every eighth item
// opening with a mark stuck to its word (and closing with its pair now and
// then), commas, a line end every fifteen items. UTF-8.
std::string dialogueText(std::size_t bytes, unsigned seed)
{
    static const char* words[] = {"casa", "perro", "el", "la", "de", "que", "y", "en", "un", "una", "por", "con",
                                  "para", "como", "pero", "muy", "hombre", "mujer", "tiempo", "vida", "mano", "ojos",
                                  "noche", "ciudad", "dijo", "nada", "todo", "siempre"};
    static const char32_t accented[] = {U'\u00E1', U'\u00E9', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1'};
    static const char32_t opens[] = {U'\u00AB', U'\u00BF', U'\u00A1', U'\u2014'};
    static const char32_t closes[] = {U'\u00BB', U'?', U'!', 0};
    std::mt19937 rng(seed);
    std::string text;
    for (std::size_t items = 0; text.size() < bytes; ++items) {
        std::string word = words[rng() % std::size(words)];
        if (rng() % 8 == 0)
            word += utf8Of(accented[rng() % std::size(accented)]);
        if (items % 8 == 0) {
            const std::size_t mark = rng() % std::size(opens);
            word = utf8Of(opens[mark]) + word;
            if (closes[mark] && rng() % 2)
                word += utf8Of(closes[mark]);
        } else if (rng() % 10 == 0) {
            word += ',';
        }
        text += word;
        text += (items + 1) % 15 == 0 ? '\n' : ' ';
    }
    return text;
}

// Prose in which every eighth item opens a quotation with a guillemet,
// which closes three items later one time in two, and in which, from
// longAt bytes on, one quotation runs longBytes before it closes. UTF-8.
std::string quotationText(std::size_t bytes, std::size_t longAt, std::size_t longBytes, unsigned seed)
{
    static const char* words[] = {"casa", "perro", "el", "la", "de", "que", "y", "en", "un", "una", "por", "con",
                                  "para", "como", "pero", "muy", "hombre", "mujer", "tiempo", "vida", "mano", "ojos",
                                  "noche", "ciudad", "dijo", "nada", "todo", "siempre"};
    static const char32_t accented[] = {U'\u00E1', U'\u00E9', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1'};
    std::mt19937 rng(seed);
    std::string text;
    enum class Long { Due, Open, Done } long_ = Long::Due;
    std::size_t longEnds = 0;
    bool closing = false;
    for (std::size_t items = 0; text.size() < bytes; ++items) {
        std::string word = words[rng() % std::size(words)];
        if (rng() % 8 == 0)
            word += utf8Of(accented[rng() % std::size(accented)]);
        if (long_ == Long::Due && text.size() >= longAt) {
            word = utf8Of(U'\u00AB') + word;
            long_ = Long::Open;
            longEnds = text.size() + longBytes;
            closing = false;
        } else if (long_ == Long::Open) {
            if (text.size() >= longEnds) {
                word += utf8Of(U'\u00BB');
                long_ = Long::Done;
            }
        } else if (items % 8 == 0) {
            word = utf8Of(U'\u00AB') + word;
            closing = rng() % 2 == 0;
        } else if (items % 8 == 3 && closing) {
            word += utf8Of(U'\u00BB');
            closing = false;
        } else if (rng() % 10 == 0) {
            word += ',';
        }
        text += word;
        text += (items + 1) % 15 == 0 ? '\n' : ' ';
    }
    return text;
}

// English prose of the novels' kind, UTF-8: quotations of 3 to 22 words
// between guillemets, one in ten followed by up to 3,000 words of
// narrative, so that the next opening guillemet may lie far ahead.
std::string novelText(std::size_t bytes, unsigned seed)
{
    static const char* words[] = {"the", "of", "and", "to", "her", "a", "was", "in", "it", "she", "that", "not",
                                  "be", "had", "he", "as", "for", "his", "with", "you", "is", "at", "by", "but",
                                  "which", "have", "so", "all", "my", "very", "could", "would", "Elizabeth",
                                  "Darcy", "sister", "mother", "said", "Mr", "Mrs", "Bennet", "much", "must"};
    std::mt19937 rng(seed);
    std::string text;
    std::size_t quoted = 0;
    std::size_t narrative = 0;
    while (text.size() < bytes) {
        std::string word = words[rng() % std::size(words)];
        if (quoted == 0 && narrative == 0 && rng() % 20 == 0) {
            word = utf8Of(U'\u00AB') + word;
            quoted = 3 + rng() % 20;
        } else if (quoted > 0) {
            if (--quoted == 0) {
                word += rng() % 2 ? ",\u00BB" : "\u00BB";
                narrative = rng() % 10 == 0 ? rng() % 3000 : 0;
            }
        } else if (narrative > 0) {
            --narrative;
        }
        if (rng() % 14 == 0)
            word += ',';
        else if (rng() % 100 == 0)
            word += ";\u2014but";
        text += word;
        text += rng() % 14 == 0 ? '\n' : ' ';
    }
    return text;
}

// Words of English prose, a comma after one in fourteen and a full stop
// after one in twenty, joined by blanks; stop: what stands for the full
// stop, "." or nothing at all.
std::string proseWords(std::mt19937& rng, std::size_t count, const std::string& stop = ".")
{
    static const char* words[] = {"the", "of", "and", "to", "her", "a", "was", "in", "it", "she", "that", "not",
                                  "be", "had", "he", "as", "for", "his", "with", "you", "is", "at", "by", "but",
                                  "which", "have", "so", "all", "my", "very", "could", "would", "Elizabeth",
                                  "Darcy", "sister", "mother", "said", "Mr", "Mrs", "Bennet", "much", "must"};
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        text += words[rng() % std::size(words)];
        const auto r = rng() % 100;
        text += r < 7 ? "," : r < 12 ? stop : "";
    }
    return text;
}

// Text cut into lines of at most seventy bytes, as a novel's lines are.
std::string inLines(const std::string& text)
{
    std::string lines;
    std::size_t lineStart = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t blank = text.find(' ', at);
        if (blank == std::string::npos)
            blank = text.size();
        if (lines.size() > lineStart && lines.size() - lineStart + blank - at > 70) {
            lines += '\n';
            lineStart = lines.size();
        } else if (lines.size() > lineStart) {
            lines += ' ';
        }
        lines += text.substr(at, blank - at);
        at = blank + 1;
    }
    return lines;
}

// Paragraphs of a novel in lines, UTF-8, with the quotation marks « and »:
// narrative; dialogue of a few words between guillemets on either side of
// "said he"; now and then a speech of hundreds of words; and quotations of
// several paragraphs, each paragraph opening with «, only the last
// closing. The cost of a filter to the closing mark comes with the long
// speeches, where the match of every word runs to the speech's end.
std::string novelParagraphs(std::size_t bytes, unsigned seed)
{
    std::mt19937 rng(seed);
    const std::string open = utf8Of(U'\u00AB');
    const std::string close = utf8Of(U'\u00BB');
    std::string text;
    while (text.size() < bytes) {
        const auto r = rng() % 100;
        std::string paragraph;
        if (r < 35) {
            paragraph = inLines(proseWords(rng, 20 + rng() % 150));
        } else if (r < 85) {
            paragraph = inLines(open + proseWords(rng, 3 + rng() % 30) + close + " said " + proseWords(rng, 2 + rng() % 4)
                                + ", " + open + proseWords(rng, 3 + rng() % 25) + close);
        } else if (r < 88) {
            paragraph = inLines(open + proseWords(rng, 100 + rng() % 600) + close);
        } else {
            const std::size_t count = 2 + rng() % 4;
            for (std::size_t i = 0; i < count; ++i) {
                if (i > 0)
                    paragraph += "\n\n";
                paragraph += inLines(open + proseWords(rng, 80 + rng() % 300) + (i + 1 == count ? close : ""));
            }
        }
        text += paragraph + "\n\n";
    }
    return text;
}

// Prose in which the sign never stands before a blank (no full stop or
// closing guillemet before a word): "a" sign "x" every 2 KB, UTF-8.
std::string signEvery2k(std::size_t bytes, const std::string& sign, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string text;
    std::size_t last = 0;
    while (text.size() < bytes) {
        text += proseWords(rng, 1, "");
        if (text.size() - last >= 2048) {
            text += " a" + sign + "x";
            last = text.size();
        }
        text += rng() % 14 == 0 ? '\n' : ' ';
    }
    return text;
}

// Quotations of 6 KB between guillemets, each after 200 bytes of
// narrative, UTF-8.
std::string longSpeeches(std::size_t bytes, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string text;
    while (text.size() < bytes) {
        std::string narrative;
        while (narrative.size() < 200)
            narrative += proseWords(rng, 1) + ' ';
        std::string speech = utf8Of(U'\u00AB');
        while (speech.size() < 6 * 1024)
            speech += proseWords(rng, 1) + (rng() % 14 == 0 ? '\n' : ' ');
        speech.back() = ' ';
        speech.insert(speech.size() - 1, utf8Of(U'\u00BB'));
        text += narrative + speech;
    }
    return text;
}

// UTF-8 text in a one-byte encoding, each character its byte there.
std::string inOneByteEncoding(const std::string& utf8, Encoding encoding)
{
    std::string bytes;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto character = utf8CharacterAt(utf8, at);
        if (!character) {
            bytes += utf8[at++];
            continue;
        }
        const auto byte = byteInEncoding(utf8.substr(at, character->length), encoding);
        bytes += byte ? static_cast<char>(*byte) : '?';
        at += character->length;
    }
    return bytes;
}

// English word^tag items with Brown's tags, an article ("at") before about
// one noun in three.
std::string brownText(std::size_t bytes, unsigned seed)
{
    static const char* nouns[] = {"man", "house", "time", "day", "hand", "city", "night", "life", "eye", "world"};
    static const char* others[][2] = {{"said", "vbd"}, {"of", "in"}, {"and", "cc"}, {"to", "to"}, {"he", "pps"},
                                      {"old", "jj"},   {"very", "ql"}, {"it", "ppo"}, {"was", "bedz"}};
    std::mt19937 rng(seed);
    std::string text;
    for (std::size_t items = 0; text.size() < bytes; ++items) {
        const auto r = rng() % 6;
        if (r == 0)
            text += std::string(rng() % 2 ? "the" : "a") + "^at " + nouns[rng() % std::size(nouns)] + "^nn";
        else if (r == 1)
            text += std::string(nouns[rng() % std::size(nouns)]) + "^nn";
        else if (r == 2)
            text += ",^,";
        else {
            const auto& other = others[rng() % std::size(others)];
            text += std::string(other[0]) + "^" + other[1];
        }
        text += (items + 1) % 14 == 0 ? '\n' : ' ';
    }
    return text;
}

struct Text {
    std::string name;
    fs::path path;
    std::string encoding;
};

struct Files {
    fs::path root;
    std::string script;
    std::vector<Text> texts;
    std::vector<Text> prose;
};

const Files& files()
{
    static const Files made = [] {
        Files f;
        f.root = benchSupport::scratchFolder("tavelin-contextfilter-bench");
        f.script = (f.root / "search_file.pl").string();
        std::ofstream(f.script, std::ios::binary)
            << threadsModule::scriptFileText(engine::scriptTemplate("search_file_regexcontext"));
        const struct {
            const char* name;
            std::size_t bytes;
            WordMaker word;
            bool utf8Text;
        } kinds[] = {
            {"latin500k", 500'000, latinWord, false},
            {"latin100k", 100'000, latinWord, true},
            {"chinese100k", 100'000, chineseWord, true},
            {"hindi100k", 100'000, hindiWord, true},
        };
        unsigned seed = 2024;
        for (const auto& kind : kinds) {
            const fs::path path = f.root / (std::string(kind.name) + ".txt");
            std::ofstream(path, std::ios::binary) << taggedText(kind.bytes, kind.word, kind.utf8Text, seed++);
            f.texts.push_back({kind.name, path, kind.utf8Text ? "utf8" : "ansi"});
        }
        const std::string dialogue = dialogueText(1'000'000, seed++);
        const std::string quotes = quotationText(1'000'000, 400'000, 16 * 1024, seed++);
        // Past the farthest reach of the script's walk (4 KB), as the long
        // quotation of the large texts is.
        const std::string quotesSmall = quotationText(32 * 1024, 8 * 1024, 6 * 1024, seed - 1);
        // A text of its own, written as it stands.
        struct Written {
            const char* name;
            std::string bytes;
            const char* encoding;
        };
        const auto write = [&f](const Written& text) {
            const fs::path path = f.root / (std::string(text.name) + ".txt");
            std::ofstream(path, std::ios::binary) << text.bytes;
            f.texts.push_back({text.name, path, text.encoding});
        };
        const Written others[] = {
            {"dialogue1m", dialogue, "utf8"},
            {"dialogue3m", dialogue + '\n' + dialogue + '\n' + dialogue, "utf8"},
            {"brown333k", brownText(333'000, seed++), "ansi"},
            {"quotes1m", quotes, "utf8"},
            {"quotes3m", quotes + '\n' + quotes + '\n' + quotes, "utf8"},
            {"quotes1m_ansi", inOneByteEncoding(quotes, Encoding::WindowsAnsi), "ansi"},
            {"quotes32k", quotesSmall, "utf8"},
            {"quotes32k_ansi", inOneByteEncoding(quotesSmall, Encoding::WindowsAnsi), "ansi"},
        };
        const std::string novel = novelText(1'000'000, seed++);
        const std::string novel3 = novel + '\n' + novel + '\n' + novel;
        const Written novels[] = {
            {"novel1m", novel, "utf8"},
            {"novel3m", novel3, "utf8"},
            {"novel1m_ansi", inOneByteEncoding(novel, Encoding::WindowsAnsi), "ansi"},
            {"novel3m_ansi", inOneByteEncoding(novel3, Encoding::WindowsAnsi), "ansi"},
            {"novel1m_mac", inOneByteEncoding(novel, Encoding::MacRoman), "macroman"},
            {"novel3m_mac", inOneByteEncoding(novel3, Encoding::MacRoman), "macroman"},
            {"novel32k", novel.substr(0, 32 * 1024), "utf8"},
            {"novel32k_ansi", inOneByteEncoding(novel.substr(0, 32 * 1024), Encoding::WindowsAnsi), "ansi"},
        };
        for (const Written& novel : novels)
            write(novel);
        // The prose texts, each at 1 MB, 3 MB and 32 KB in UTF-8, Windows
        // ANSI and Mac OS Roman.
        const struct {
            const char* name;
            std::string text;
        } prose[] = {
            {"paragraphs", novelParagraphs(1'000'000, seed++)},
            {"signs", signEvery2k(1'000'000, utf8Of(U'\u00BB'), seed++)},
            {"stops", signEvery2k(1'000'000, ".", seed++)},
            {"speeches", longSpeeches(1'000'000, seed++)},
        };
        for (const auto& [name, one] : prose) {
            const std::string sizes[][2] = {
                {"1m", one}, {"3m", one + '\n' + one + '\n' + one}, {"32k", one.substr(0, one.rfind(' ', 32 * 1024))}};
            for (const auto& [size, utf8] : sizes) {
                const std::string base = name + size;
                f.prose.push_back({base, f.root / (base + ".txt"), "utf8"});
                std::ofstream(f.root / (base + ".txt"), std::ios::binary) << utf8;
                f.prose.push_back({base + "_ansi", f.root / (base + "_ansi.txt"), "ansi"});
                std::ofstream(f.root / (base + "_ansi.txt"), std::ios::binary)
                    << inOneByteEncoding(utf8, Encoding::WindowsAnsi);
                f.prose.push_back({base + "_mac", f.root / (base + "_mac.txt"), "macroman"});
                std::ofstream(f.root / (base + "_mac.txt"), std::ios::binary)
                    << inOneByteEncoding(utf8, Encoding::MacRoman);
            }
        }
        for (const Text& text : f.prose)
            f.texts.push_back(text);
        for (const Written& other : others)
            write(other);
        static char root[4096];
        std::snprintf(root, sizeof root, "%s", f.root.c_str());
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(root, ec);
        });
        return f;
    }();
    return made;
}

SpawnTimes timed(const std::vector<std::string>& args)
{
    const auto times = benchSupport::spawnAndMeasure(args);
    if (!times || times->status != 0) {
        std::fprintf(stderr, "%s failed\n", args[1].c_str());
        std::exit(1);
    }
    return *times;
}

SpawnTimes readFloor(const Text& text)
{
    return timed(benchSupport::perlReadArgs(text.path.string()));
}

// The script as it stood before its walk served candidates inside items.
std::string referenceScript()
{
    return (fs::path(__FILE__).parent_path() / "reference" / "search_file_regexcontext_before_inside_walk.pl").string();
}

// The reach of a filter that is not known: the script tests it on the whole
// text before each candidate.
const char* const kUnknownReach = "walk=0 place=0 blanks=- behind=- ahead=- start=0 end=0 stop=";

// One run of a script on a text, with the filter as typed; the script gets
// it as the program converts it and writes it for the corpus, with its
// reach as the program reads it, or with no reach when wholeText is set.
SpawnTimes scriptRun(const Text& text, bool pretext, const std::string& pattern = " [^ ]+\\^nr ",
                     const std::string& typed = " [^ ]+",
                     const std::string& script = {}, const std::string& output = "out.txt", bool wholeText = false)
{
    const Files& f = files();
    const Encoding corpus = encodingFromCode(text.encoding);
    const std::string filter = regexModule::convertCharacters(typed, "\\w", corpus);
    const std::string given = patternForCorpus(filter, text.encoding, PatternUse::ContextFilter);
    const std::string reach = wholeText ? kUnknownReach : filterReachArgument(readFilterReach(filter, corpus));
    const std::string counted = filterReachArgument(readFilterReach("5", corpus));
    return timed({"perl", script.empty() ? f.script : script, text.path.string(), (f.root / output).string(), pattern,
                  pretext ? "1" : "0", pretext ? "0" : "1", pretext ? given : "5", pretext ? "5" : given, "-1",
                  text.encoding, pretext ? reach : counted, pretext ? counted : reach});
}

// perl matching the filter as typed on the decoded characters of a UTF-8
// text, for every word between blanks, on the stretch the script tests:
// the pretext filter on the text before the word from the last stop
// character on (which no match holds), the posttext filter on the text
// after it up to the last sign every match ends with and a blank, before
// the next stop character (matched where it stands, it runs on through
// the narrative to the next stop and back for every word, and one round
// on novel1m takes more than a quarter of an hour). Each stretch is cut
// from the bytes and decoded: offsets of characters in the whole decoded
// text cost perl a count from a cached place for every word.
const char* const kOnCharacters = R"perl(
my ($file, $filter, $pretext, $stop, $last) = @ARGV;
utf8::decode($filter);
open(my $in, '<:raw', $file) or die;
local $/;
my $s = <$in>;
$s =~ tr/\n\t /   /s;
$s =~ s/\A //;
$s =~ s/ \z//;
my $padded = ' ' . $s . ' ';
my $after = qr/\A($filter) /;
my $before = qr/ ($filter) \z/;
# The stretches are found in the bytes, each decoded before it is matched.
sub matches {
    my ($from, $length, $regex) = @_;
    my $stretch = substr($padded, $from, $length);
    utf8::decode($stretch) or die;
    return $stretch =~ $regex;
}
my ($kept, $lastStop, $nextStop) = (0, 0, index($padded, $stop));
my ($lastEnd, $nextEnd) = (-1, index($padded, "$last "));
while ($s =~ /[^ ]+/g) {
    my ($start, $end) = ($-[0], $+[0]);
    if ($pretext) {
        while ($nextStop >= 0 && $nextStop <= $start) {
            $lastStop = $nextStop;
            $nextStop = index($padded, $stop, $nextStop + 1);
        }
        ++$kept if matches($lastStop, $start + 1 - $lastStop, $before);
    } else {
        my $first = $end + 2;
        $nextStop = index($padded, $stop, $nextStop + 1) while $nextStop >= 0 && $nextStop < $first;
        my $limit = $nextStop < 0 ? length($padded) : $nextStop;
        while ($nextEnd >= 0 && $nextEnd < $limit) {
            $lastEnd = $nextEnd;
            $nextEnd = index($padded, "$last ", $nextEnd + 1);
        }
        ++$kept if $lastEnd >= $first && matches($first, $lastEnd + length($last) + 1 - $first, $after);
    }
}
print $kept;
)perl";

SpawnTimes charactersRun(const Text& text, bool pretext, const std::string& typed, const std::string& stop,
                         const std::string& last)
{
    return timed({"perl", "-e", kOnCharacters, text.path.string(), typed, pretext ? "1" : "0", stop, last});
}

const Text& textNamed(const std::string& name)
{
    for (const Text& text : files().texts)
        if (text.name == name)
            return text;
    std::fprintf(stderr, "no text %s\n", name.c_str());
    std::exit(1);
}

// The seconds of a run in each of its rounds, wall-clock and processor.
struct Rounds {
    std::vector<double> wall;
    std::vector<double> cpu;

    void add(const SpawnTimes& times)
    {
        wall.push_back(times.wall);
        cpu.push_back(times.cpu);
    }
};

// The counters of a benchmark's rounds and the read floors beside them
// (Google Benchmark gathers those of the repetitions on its own).
void setCounters(benchmark::State& state, const Rounds& runs, const Rounds& floors)
{
    state.counters["seconds"] = least(runs.wall);
    state.counters["cpu_seconds"] = least(runs.cpu);
    state.counters["ratio_read"] = least(runs.wall) / least(floors.wall);
}

// Every round of every repetition by text and side, for the closing table.
std::map<std::string, std::map<std::string, Rounds>> g_seconds;

void BM_ContextFilter(benchmark::State& state, std::size_t textIndex, bool pretext)
{
    const Text& text = files().texts.at(textIndex);
    Rounds& all = g_seconds[text.name][pretext ? "pretext" : "posttext"];
    Rounds runs;
    Rounds floors;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            floors.add(readFloor(text));
            const SpawnTimes run = scriptRun(text, pretext);
            runs.add(run);
            all.add(run);
        }
        state.SetIterationTime(least(runs.wall));
    }
    setCounters(state, runs, floors);
}

// Every round of every repetition of the dialogue, class-filter, quotation
// and novel runs, by name.
std::map<std::string, Rounds> g_named;

// Every round of the prose filters' runs, by filter and text ("1m_ansi"),
// and whether the run on each 32 KB text kept the rows of the test of the
// whole text.
std::map<std::string, std::map<std::string, Rounds>> g_prose;
std::map<std::string, std::map<std::string, std::string>> g_proseSameRows;

// One run of the script on a text of its own (see the top of the file).
struct NamedRun {
    const char* name;
    const char* text;
    bool pretext;
    const char* pattern;
    const char* filter;
    bool reference = false; // the script before its walk served items
    bool wholeText = false; // the filter tested on the whole text, no reach given
};

const NamedRun kNamedRuns[] = {
    {"dialogue1m/pretext", "dialogue1m", true, " [^ ]+ ", " \\S+"},
    {"dialogue1m/posttext", "dialogue1m", false, " [^ ]+ ", " \\S+"},
    {"dialogue3m/posttext", "dialogue3m", false, " [^ ]+ ", " \\S+"},
    {"brown333k/unicode_class", "brown333k", true, " [^ ]+\\^nn ", " \\p{L}+\\^at"},
    {"brown333k/posix_class", "brown333k", true, " [^ ]+\\^nn ", " [[:alpha:]]+\\^at"},
    {"dialogue1m/pretext_que", "dialogue1m", true, " [^ ]+ ", " que"},
    {"dialogue1m/pretext_boundary_que", "dialogue1m", true, " [^ ]+ ", " \\bque\\b"},
    {"dialogue3m/pretext_boundary_que", "dialogue3m", true, " [^ ]+ ", " \\bque\\b"},
    {"dialogue1m/pretext_possessive", "dialogue1m", true, " [^ ]+ ", " \\S++"},
    {"dialogue3m/pretext_possessive", "dialogue3m", true, " [^ ]+ ", " \\S++"},
    {"dialogue1m/pretext_lookahead", "dialogue1m", true, " [^ ]+ ", " (?=\\S)\\S+"},
    {"dialogue3m/pretext_lookahead", "dialogue3m", true, " [^ ]+ ", " (?=\\S)\\S+"},
    {"dialogue1m/posttext_boundary_que", "dialogue1m", false, " [^ ]+ ", " \\bque\\b"},
    {"dialogue3m/posttext_boundary_que", "dialogue3m", false, " [^ ]+ ", " \\bque\\b"},
    {"latin500k/pretext_shipped", "latin500k", true, " [^ ]+\\^nr ", " [^ ]+"},
    {"latin500k/pretext_before_inside_walk", "latin500k", true, " [^ ]+\\^nr ", " [^ ]+", true},
    {"quotes1m/pretext_quotation", "quotes1m", true, " [^ ]+ ", " \u00AB[^\u00BB]*"},
    {"quotes3m/pretext_quotation", "quotes3m", true, " [^ ]+ ", " \u00AB[^\u00BB]*"},
    {"quotes1m_ansi/pretext_quotation", "quotes1m_ansi", true, " [^ ]+ ", " \u00AB[^\u00BB]*"},
    {"quotes32k/pretext_quotation", "quotes32k", true, " [^ ]+ ", " \u00AB[^\u00BB]*"},
    {"quotes32k/pretext_quotation_whole_text", "quotes32k", true, " [^ ]+ ", " \u00AB[^\u00BB]*", false, true},
    {"quotes32k_ansi/pretext_quotation", "quotes32k_ansi", true, " [^ ]+ ", " \u00AB[^\u00BB]*"},
    {"quotes32k_ansi/pretext_quotation_whole_text", "quotes32k_ansi", true, " [^ ]+ ", " \u00AB[^\u00BB]*", false,
     true},
    {"novel32k/posttext_to_close", "novel32k", false, " [^ ]+ ", " [^\u00AB]*\u00BB"},
    {"novel32k/posttext_to_close_whole_text", "novel32k", false, " [^ ]+ ", " [^\u00AB]*\u00BB", false, true},
    {"novel32k_ansi/posttext_to_close", "novel32k_ansi", false, " [^ ]+ ", " [^\u00AB]*\u00BB"},
    {"novel32k_ansi/posttext_to_close_whole_text", "novel32k_ansi", false, " [^ ]+ ", " [^\u00AB]*\u00BB", false,
     true},
};

// The output file of a named run, kept for the comparison of rows.
std::string outputName(const NamedRun& named)
{
    std::string name = named.name;
    std::replace(name.begin(), name.end(), '/', '_');
    return name + ".out";
}

void BM_NamedRun(benchmark::State& state, const NamedRun* named)
{
    const Text& text = textNamed(named->text);
    Rounds& all = g_named[named->name];
    Rounds runs;
    Rounds floors;
    // The test of the whole text only gives the rows to compare with: one
    // round of it.
    const int rounds = named->wholeText ? 1 : kRounds;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            floors.add(readFloor(text));
            const SpawnTimes run = scriptRun(text, named->pretext, named->pattern, named->filter,
                                             named->reference ? referenceScript() : std::string(), outputName(*named),
                                             named->wholeText);
            runs.add(run);
            all.add(run);
        }
        state.SetIterationTime(least(runs.wall));
    }
    setCounters(state, runs, floors);
}

// One filter on the novels (see the top of the file), as typed, with the
// stop character and the final sign perl on characters is given.
struct NovelFilter {
    const char* side;
    bool pretext;
    const char* filter;
    const char* stop;
    const char* last;
};

const NovelFilter kNovelFilters[] = {
    {"posttext_to_close", false, "[^\u00AB]*\u00BB", "\u00AB", "\u00BB"},
    {"pretext_quotation", true, "\u00AB[^\u00BB]*", "\u00BB", ""},
};

// The runs of one filter on the novels, taken in turns within every round:
// 1 MB beside 3 MB in each encoding, then perl on the characters of
// novel1m. The closing table divides one of these runs by another, and the
// load of the machine comes and goes in spells of a minute or more that
// slow even the processor time of a run by a third; a run whose rounds all
// fell in such a spell while the other's did not would move a figure by as
// much. In turns, the runs of every figure share the spells.
void BM_NovelFilter(benchmark::State& state, const NovelFilter* novel)
{
    const std::string side = std::string("/") + novel->side;
    std::vector<std::string> texts;
    for (const char* encoding : {"", "_ansi", "_mac"})
        for (const char* size : {"novel1m", "novel3m"})
            texts.push_back(size + std::string(encoding));
    std::map<std::string, Rounds> runs;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            for (const std::string& name : texts) {
                const SpawnTimes run = scriptRun(textNamed(name), novel->pretext, " [^ ]+ ",
                                                 " " + std::string(novel->filter), {}, name + "_" + novel->side + ".out");
                runs[name].add(run);
                g_named[name + side].add(run);
            }
            const SpawnTimes characters =
                charactersRun(textNamed("novel1m"), novel->pretext, novel->filter, novel->stop, novel->last);
            runs["novel1m_characters"].add(characters);
            g_named["novel1m" + side + "_characters"].add(characters);
        }
        double round = 0;
        for (const auto& [name, rounds] : runs)
            round += least(rounds.wall);
        state.SetIterationTime(round);
    }
    for (const auto& [name, rounds] : runs) {
        state.counters[name + "_s"] = least(rounds.wall);
        state.counters[name + "_cpu"] = least(rounds.cpu);
    }
}

// A filter on the prose texts (see the top of the file), as typed.
struct ProseFilter {
    const char* name;
    const char* text;
    bool pretext;
    const char* filter;
};

const ProseFilter kProseFilters[] = {
    {"paragraphs/posttext_to_close", "paragraphs", false, "[^\u00AB]*\u00BB"},
    {"paragraphs/posttext_to_either_close", "paragraphs", false, "[^\u00AB]*(?:\u00BB|\u201D)"},
    {"signs/posttext_to_close", "signs", false, "[^\u00BB]*\u00BB"},
    {"stops/posttext_to_stop", "stops", false, "[^.]*\\."},
    {"speeches/pretext_quotation", "speeches", true, "\u00AB[^\u00BB]*"},
};

const char* const kProseEncodings[] = {"", "_ansi", "_mac"};

// The runs of one filter on its text, 1 MB and 3 MB in each encoding, taken
// in turns within every round (as the novels' runs are), and once, on the
// 32 KB text in each encoding, with the filter tested on the whole text
// beside the candidate, whose rows the run must keep.
void BM_ProseFilter(benchmark::State& state, const ProseFilter* prose)
{
    const std::string side = std::string("/") + prose->name;
    std::map<std::string, Rounds> runs;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            for (const char* encoding : kProseEncodings) {
                for (const char* size : {"1m", "3m"}) {
                    const std::string name = prose->text + std::string(size) + encoding;
                    const SpawnTimes run = scriptRun(textNamed(name), prose->pretext, " [^ ]+ ",
                                                     " " + std::string(prose->filter), {}, name + ".out");
                    runs[name].add(run);
                    g_prose[prose->name][std::string(size) + encoding].add(run);
                }
            }
        }
        double round = 0;
        for (const auto& [name, rounds] : runs)
            round += least(rounds.wall);
        state.SetIterationTime(round);
    }
    for (const char* encoding : kProseEncodings) {
        const std::string name = prose->text + std::string("32k") + encoding;
        scriptRun(textNamed(name), prose->pretext, " [^ ]+ ", " " + std::string(prose->filter), {}, "reach.out");
        scriptRun(textNamed(name), prose->pretext, " [^ ]+ ", " " + std::string(prose->filter), {}, "whole.out", true);
        const auto read = [](const char* output) {
            std::ifstream in(files().root / output, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        const std::string rows = read("reach.out");
        g_proseSameRows[prose->name][std::string("32k") + encoding] =
            rows == read("whole.out") ? "yes (" + std::to_string(std::count(rows.begin(), rows.end(), '\n')) + " rows)"
                                      : std::string("NO");
    }
    for (const auto& [name, rounds] : runs) {
        state.counters[name + "_s"] = least(rounds.wall);
        state.counters[name + "_cpu"] = least(rounds.cpu);
    }
}

void printProseTable()
{
    if (g_prose.empty())
        return;
    std::printf("\n%-60s %8s %8s %8s %8s\n", "prose filters, least of every round", "wall", "cpu", "rounds", "at most");
    const auto print = [](const std::string& what, const Rounds& over, const Rounds& under, double most) {
        std::printf("%-60s %8.2f %8.2f %8zu %8.2f\n", what.c_str(), least(over.wall) / least(under.wall),
                    least(over.cpu) / least(under.cpu), std::min(over.wall.size(), under.wall.size()), most);
    };
    for (const ProseFilter& prose : kProseFilters) {
        const auto found = g_prose.find(prose.name);
        if (found == g_prose.end())
            continue;
        auto& runs = found->second;
        for (const auto& [name, rounds] : runs)
            std::printf("%-60s %8.3f %8.3f %8zu %8s\n", (std::string(prose.name) + " " + name + " seconds").c_str(),
                        least(rounds.wall), least(rounds.cpu), rounds.wall.size(), "-");
        for (const char* encoding : kProseEncodings)
            print(std::string(prose.name) + " 3m over 1m" + encoding, runs["3m" + std::string(encoding)],
                  runs["1m" + std::string(encoding)], 3.5);
        for (const char* size : {"1m", "3m"})
            print(std::string(prose.name) + " " + size + " UTF8 over Windows ANSI", runs[size],
                  runs[std::string(size) + "_ansi"], 1.5);
        for (const auto& [text, same] : g_proseSameRows[prose.name])
            std::printf("same rows as the whole-text test, %s %s: %s\n", prose.name, text.c_str(), same.c_str());
    }
}

void registerAll()
{
    const char* names[] = {"latin500k", "latin100k", "chinese100k", "hindi100k"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        for (const bool pretext : {true, false}) {
            benchmark::RegisterBenchmark((std::string("BM_ContextFilter/") + names[i] + (pretext ? "/pretext" : "/posttext"))
                                             .c_str(),
                                         BM_ContextFilter, i, pretext)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
        }
    }
    for (const NamedRun& named : kNamedRuns) {
        benchmark::RegisterBenchmark((std::string("BM_ContextFilter/") + named.name).c_str(), BM_NamedRun, &named)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    }
    for (const ProseFilter& prose : kProseFilters) {
        benchmark::RegisterBenchmark((std::string("BM_ContextFilter/prose/") + prose.name).c_str(), BM_ProseFilter,
                                     &prose)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    }
    for (const NovelFilter& novel : kNovelFilters) {
        benchmark::RegisterBenchmark((std::string("BM_ContextFilter/novels/") + novel.side).c_str(), BM_NovelFilter,
                                     &novel)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    }
}

// A run's least seconds over all its rounds, wall-clock and processor, and
// how many rounds that least was taken over.
struct Least {
    double wall;
    double cpu;
    std::size_t rounds;
};

Least leastOf(const Rounds& rounds)
{
    return {least(rounds.wall), least(rounds.cpu), rounds.wall.size()};
}

void printTable()
{
    std::printf("\nleast of every round, wall-clock and processor seconds\n%-12s %10s %10s %10s %10s %8s %10s %10s\n",
                "text", "pretext_s", "cpu", "posttext_s", "cpu", "rounds", "pre/post", "cpu");
    for (const char* name : {"latin500k", "latin100k", "chinese100k", "hindi100k"}) {
        const auto found = g_seconds.find(name);
        if (found == g_seconds.end() || found->second.size() < 2)
            continue;
        const Least pre = leastOf(found->second["pretext"]);
        const Least post = leastOf(found->second["posttext"]);
        std::printf("%-12s %10.3f %10.3f %10.3f %10.3f %8zu %10.2f %10.2f\n", name, pre.wall, pre.cpu, post.wall,
                    post.cpu, std::min(pre.rounds, post.rounds), pre.wall / post.wall, pre.cpu / post.cpu);
    }
    const auto latin = g_seconds.find("latin100k");
    if (latin == g_seconds.end())
        return;
    for (const char* name : {"chinese100k", "hindi100k"}) {
        const auto other = g_seconds.find(name);
        if (other == g_seconds.end())
            continue;
        for (const char* side : {"pretext", "posttext"}) {
            if (other->second.count(side) && latin->second.count(side)) {
                const Least over = leastOf(other->second[side]);
                const Least under = leastOf(latin->second[side]);
                std::printf("%s over latin100k, %s: %.2f (cpu %.2f)\n", name, side, over.wall / under.wall,
                            over.cpu / under.cpu);
            }
        }
    }
}

void printNamedTable()
{
    // One run's least over another's, in wall-clock and in processor time,
    // with the fewer of their rounds; nothing when either did not run.
    const auto ratio = [](const std::string& over, const std::string& under) -> std::optional<Least> {
        const auto a = g_named.find(over);
        const auto b = g_named.find(under);
        if (a == g_named.end() || b == g_named.end())
            return std::nullopt;
        const Least top = leastOf(a->second);
        const Least bottom = leastOf(b->second);
        return Least{top.wall / bottom.wall, top.cpu / bottom.cpu, std::min(top.rounds, bottom.rounds)};
    };
    // A figure and its bound (none: 0).
    const auto print = [](const std::string& what, const Least& figure, double most) {
        std::printf("%-72s %8.2f %8.2f %8zu", what.c_str(), figure.wall, figure.cpu, figure.rounds);
        if (most > 0)
            std::printf(" %8.2f\n", most);
        else
            std::printf(" %8s\n", "-");
    };
    std::printf("\n%-72s %8s %8s %8s %8s\n", "ratio of the least of every round", "wall", "cpu", "rounds", "at most");
    if (const auto sides = ratio("dialogue1m/pretext", "dialogue1m/posttext"))
        print("dialogue1m: pretext \\S+ over posttext \\S+", *sides, 3.0);
    if (const auto tripled = ratio("dialogue3m/posttext", "dialogue1m/posttext"))
        print("posttext \\S+: dialogue3m over dialogue1m", *tripled, 4.5);
    if (auto classes = ratio("brown333k/unicode_class", "brown333k/posix_class")) {
        classes->wall = std::max(classes->wall, 1.0 / classes->wall);
        classes->cpu = std::max(classes->cpu, 1.0 / classes->cpu);
        print("brown333k: slower over faster of \\p{L}+\\^at, [[:alpha:]]+\\^at", *classes, 2.0);
    }
    const struct {
        const char* what;
        const char* over;
        const char* under;
        double most;
    } bounded[] = {
        {"dialogue1m: pretext \\bque\\b over pretext que", "dialogue1m/pretext_boundary_que",
         "dialogue1m/pretext_que", 3.0},
        {"pretext \\bque\\b: dialogue3m over dialogue1m", "dialogue3m/pretext_boundary_que",
         "dialogue1m/pretext_boundary_que", 4.0},
        {"pretext \\S++: dialogue3m over dialogue1m", "dialogue3m/pretext_possessive", "dialogue1m/pretext_possessive",
         4.0},
        {"pretext (?=\\S)\\S+: dialogue3m over dialogue1m", "dialogue3m/pretext_lookahead",
         "dialogue1m/pretext_lookahead", 4.0},
        {"posttext \\bque\\b: dialogue3m over dialogue1m", "dialogue3m/posttext_boundary_que",
         "dialogue1m/posttext_boundary_que", 4.0},
        {"latin500k: pretext [^ ]+ shipped over before the inside walk", "latin500k/pretext_shipped",
         "latin500k/pretext_before_inside_walk", 1.3},
        {"pretext \u00AB[^\u00BB]* under UTF8: quotes3m over quotes1m", "quotes3m/pretext_quotation",
         "quotes1m/pretext_quotation", 4.0},
        {"quotes1m: pretext \u00AB[^\u00BB]* in Windows ANSI over UTF8", "quotes1m_ansi/pretext_quotation",
         "quotes1m/pretext_quotation", 1.5},
    };
    // The filters on the novels: 3 MB over 1 MB in each encoding, UTF8 over
    // Windows ANSI, and UTF8 over perl on the decoded characters.
    for (const char* filter : {"posttext_to_close", "pretext_quotation"}) {
        const std::string side = std::string("/") + filter;
        for (const char* encoding : {"", "_ansi", "_mac"}) {
            const std::string one = "novel1m" + std::string(encoding) + side;
            const std::string three = "novel3m" + std::string(encoding) + side;
            if (const auto figure = ratio(three, one))
                print(three + " over " + one, *figure, 3.5);
        }
        for (const char* size : {"novel1m", "novel3m"}) {
            const std::string utf8 = size + side;
            const std::string ansi = std::string(size) + "_ansi" + side;
            const std::string characters = utf8 + "_characters";
            if (const auto overAnsi = ratio(utf8, ansi))
                print(utf8 + " over Windows ANSI", *overAnsi, 1.5);
            if (const auto overCharacters = ratio(utf8, characters))
                print(utf8 + " over perl on characters", *overCharacters, 0);
        }
    }
    for (const auto& row : bounded) {
        if (const auto figure = ratio(row.over, row.under))
            print(row.what, *figure, row.most);
    }
    // The rows of the runs that must keep the same ones.
    const auto rows = [](const char* name) {
        for (const NamedRun& named : kNamedRuns)
            if (std::string(named.name) == name) {
                std::ifstream in(files().root / outputName(named), std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), {});
            }
        return std::string();
    };
    const char* const same[][2] = {
        {"dialogue1m/pretext_boundary_que", "dialogue1m/pretext_que"},
        {"latin500k/pretext_shipped", "latin500k/pretext_before_inside_walk"},
        {"quotes32k/pretext_quotation", "quotes32k/pretext_quotation_whole_text"},
        {"quotes32k_ansi/pretext_quotation", "quotes32k_ansi/pretext_quotation_whole_text"},
        {"novel32k/posttext_to_close", "novel32k/posttext_to_close_whole_text"},
        {"novel32k_ansi/posttext_to_close", "novel32k_ansi/posttext_to_close_whole_text"},
    };
    for (const auto& pair : same) {
        if (g_named.count(pair[0]) && g_named.count(pair[1]))
            std::printf("same rows, %s and %s: %s\n", pair[0], pair[1], rows(pair[0]) == rows(pair[1]) ? "yes" : "NO");
    }
    // The words each encoding's run kept, read as characters.
    const auto words = [&](const char* name, Encoding corpus) {
        const std::string found = rows(name);
        return corpus == Encoding::Utf8 ? found : toUtf8(found, corpus);
    };
    for (const auto& pair : {std::pair{"quotes1m/pretext_quotation", "quotes1m_ansi/pretext_quotation"},
                             std::pair{"quotes32k/pretext_quotation", "quotes32k_ansi/pretext_quotation"},
                             std::pair{"novel32k/posttext_to_close", "novel32k_ansi/posttext_to_close"}}) {
        if (g_named.count(pair.first) && g_named.count(pair.second)) {
            const std::string utf8 = words(pair.first, Encoding::Utf8);
            std::printf("same words, %s and %s: %s (%zu bytes)\n", pair.first, pair.second,
                        utf8 == words(pair.second, Encoding::WindowsAnsi) ? "yes" : "NO", utf8.size());
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    if (!benchSupport::runBenchmarks(argc, argv))
        return 1;
    printTable();
    printNamedTable();
    printProseTable();
    return 0;
}
