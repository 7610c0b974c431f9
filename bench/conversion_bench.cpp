// Reading corpus bytes into UTF-8 (toUtf8: the file view, every cell of an
// older database, every line a run reads back) when many bytes are bad for
// the encoding, against valid text of the same size and encoding:
//
//   latin1_as_utf8    a Latin-1 French text read under UTF8 (an accent in
//                     every few bytes stands alone);
//   bad_utf8          bytes that start no UTF-8 character at all;
//   alternating_utf8  a bad byte after every letter (the most valid runs
//                     between bad bytes that a text can have);
//   undefined_cp1252  the five bytes that Windows-1252 leaves undefined.
//
// Each iteration converts the bad text, the valid text of its encoding (a
// French text in UTF-8 or in Windows-1252) and the floor: one bare iconv
// call from Windows-1252 to UTF-8 over a valid text of the same size into a
// buffer made large enough beforehand.
//
// Counters: MB (each text), bad_s, valid_s, floor_s, bad_over_valid (1
// means bad bytes cost what valid text does), bad_over_floor.
//
// BM_MacRomanAgainstWindowsAnsi reads one text in Mac OS Roman and in
// Windows-1252 (each through toUtf8, whole): the French text above, and
// every byte from 0x80 to 0xFF in turn, the most characters outside ASCII a
// text can have. Counters: mac_s, ansi_s, mac_over_ansi.

#include "benchsupport.h"

#include "core/textvalue.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <string>

namespace {

enum Kind { kLatin1AsUtf8, kBadUtf8, kAlternatingUtf8, kUndefinedCp1252 };

const char* const kKindNames[] = {"latin1_as_utf8", "bad_utf8", "alternating_utf8", "undefined_cp1252"};

std::string repeatedTo(const std::string& piece, std::size_t size)
{
    std::string text;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    text.resize(size);
    return text;
}

// "le café noir à côté de l'église, où ..." in Latin-1 (= Windows-1252 here).
const std::string kFrenchCp1252 = "le caf\xE9 noir \xE0 c\xF4t\xE9 de l'\xE9glise, o\xF9 l'on a servi du th\xE9.\n";
const std::string kFrenchUtf8 =
    "le caf\xC3\xA9 noir \xC3\xA0 c\xC3\xB4t\xC3\xA9 de l'\xC3\xA9glise, o\xC3\xB9 l'on a servi du th\xC3\xA9.\n";

double floorSeconds(const std::string& cp1252, std::string& buffer)
{
    const auto start = benchSupport::Clock::now();
    iconv_t cd = iconv_open("UTF-8", "CP1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::perror("floor: iconv_open");
        std::abort();
    }
    buffer.resize(cp1252.size() * 3);
    char* in = const_cast<char*>(cp1252.data());
    std::size_t inLeft = cp1252.size();
    char* out = buffer.data();
    std::size_t outLeft = buffer.size();
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        std::perror("floor: iconv");
        std::abort();
    }
    iconv_close(cd);
    buffer.resize(static_cast<std::size_t>(out - buffer.data()));
    return benchSupport::since(start);
}

void BM_BadBytesAgainstValidText(benchmark::State& state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    const auto size = static_cast<std::size_t>(state.range(1));
    state.SetLabel(kKindNames[kind]);

    std::string bad;
    Encoding encoding = Encoding::Utf8;
    switch (kind) {
    case kLatin1AsUtf8:
        bad = repeatedTo(kFrenchCp1252, size);
        break;
    case kBadUtf8:
        bad = repeatedTo("\xFF\xFE\xC0\xF8\x80\xBF", size);
        break;
    case kAlternatingUtf8:
        bad = repeatedTo("a\xFF", size);
        break;
    case kUndefinedCp1252:
        bad = repeatedTo("\x81\x8D\x8F\x90\x9D", size);
        encoding = Encoding::WindowsAnsi;
        break;
    }
    const std::string valid = repeatedTo(encoding == Encoding::Utf8 ? kFrenchUtf8 : kFrenchCp1252, size);
    const std::string floorText = repeatedTo(kFrenchCp1252, size);
    std::string floorOut;

    double badSeconds = 0;
    double validSeconds = 0;
    double floor = 0;
    for (auto _ : state) {
        auto start = benchSupport::Clock::now();
        std::string fromBad = toUtf8(bad, encoding);
        badSeconds += benchSupport::since(start);
        benchmark::DoNotOptimize(fromBad.data());

        start = benchSupport::Clock::now();
        std::string fromValid = toUtf8(valid, encoding);
        validSeconds += benchSupport::since(start);
        benchmark::DoNotOptimize(fromValid.data());

        floor += floorSeconds(floorText, floorOut);
        benchmark::DoNotOptimize(floorOut.data());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(size) / 1e6;
    state.counters["bad_s"] = badSeconds / n;
    state.counters["valid_s"] = validSeconds / n;
    state.counters["floor_s"] = floor / n;
    state.counters["bad_over_valid"] = badSeconds / validSeconds;
    state.counters["bad_over_floor"] = badSeconds / floor;
}

// 64 KB, 256 KB and 1 MB show how the cost grows with the size; 10 MB is the
// file of a user's corpus.
BENCHMARK(BM_BadBytesAgainstValidText)
    ->ArgsProduct({{kLatin1AsUtf8, kBadUtf8, kAlternatingUtf8, kUndefinedCp1252}, {64 << 10, 256 << 10, 1 << 20, 10 << 20}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The French text and every high byte, in Mac OS Roman and in Windows-1252
// (whose five undefined bytes, which become U+FFFD, are left out).
const std::string kFrenchMacRoman = "le caf\x8E noir \x88 c\x99t\x8E de l'\x8Eglise, o\x9D l'on a servi du th\x8E.\n";

std::string highBytes(bool cp1252)
{
    std::string bytes;
    for (unsigned b = 0x80; b <= 0xFF; ++b)
        if (!cp1252 || (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D))
            bytes += static_cast<char>(b);
    return bytes;
}

void BM_MacRomanAgainstWindowsAnsi(benchmark::State& state)
{
    const bool french = state.range(0) == 0;
    const auto size = static_cast<std::size_t>(state.range(1));
    state.SetLabel(french ? "french" : "high_bytes");
    const std::string mac = repeatedTo(french ? kFrenchMacRoman : highBytes(false), size);
    const std::string ansi = repeatedTo(french ? kFrenchCp1252 : highBytes(true), size);
    double macSeconds = 0;
    double ansiSeconds = 0;
    for (auto _ : state) {
        auto start = benchSupport::Clock::now();
        std::string fromMac = toUtf8(mac, Encoding::MacRoman);
        macSeconds += benchSupport::since(start);
        benchmark::DoNotOptimize(fromMac.data());

        start = benchSupport::Clock::now();
        std::string fromAnsi = toUtf8(ansi, Encoding::WindowsAnsi);
        ansiSeconds += benchSupport::since(start);
        benchmark::DoNotOptimize(fromAnsi.data());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(size) / 1e6;
    state.counters["mac_s"] = macSeconds / n;
    state.counters["ansi_s"] = ansiSeconds / n;
    state.counters["mac_over_ansi"] = macSeconds / ansiSeconds;
}

BENCHMARK(BM_MacRomanAgainstWindowsAnsi)
    ->ArgsProduct({{0, 1}, {1 << 20, 10 << 20}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
