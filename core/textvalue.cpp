#define PCRE2_CODE_UNIT_WIDTH 8
#include "core/textvalue.h"

#include "core/pattern/utf8forms.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <iconv.h>
#include <locale.h>
#include <memory>
#include <pcre2.h>
#include <stdexcept>
#include <wctype.h>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Mac OS Roman's characters for the bytes 0x80 to 0xFF, by the encoding's
// published table, which the Mac, perl's Encode and Python read. glibc's
// MACINTOSH table differs from it at two bytes (0xC6 the Greek capital
// delta instead of the increment sign, 0xF0 another private-use character
// instead of the Apple logo), so a text written on a Mac would match the
// wrong classes: this table is read and written wherever the program meets
// Mac OS Roman, and iconv is not. Every byte is a character, each in the
// Basic Multilingual Plane.
constexpr std::array<char16_t, 128> kMacRomanCharacters = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7, // F8
};

// The UTF-8 form of each of those characters (two or three bytes), made
// once, and written four bytes at a time: a text of many such bytes then
// converts at the cost of a table lookup and a copy per byte.
struct Utf8Form {
    char bytes[4];
    std::uint8_t length;
};

const std::array<Utf8Form, 128>& macRomanForms()
{
    static const std::array<Utf8Form, 128> forms = [] {
        std::array<Utf8Form, 128> made{};
        for (std::size_t i = 0; i < made.size(); ++i) {
            std::string bytes;
            utf8Forms::append(bytes, kMacRomanCharacters[i]);
            std::memcpy(made[i].bytes, bytes.data(), bytes.size());
            made[i].length = static_cast<std::uint8_t>(bytes.size());
        }
        return made;
    }();
    return forms;
}

// Mac OS Roman bytes appended to out as UTF-8. No byte is ever cut or bad.
void appendMacRoman(std::string_view bytes, std::string& out)
{
    const std::array<Utf8Form, 128>& forms = macRomanForms();
    const std::size_t start = out.size();
    // Three bytes of UTF-8 at most per byte, and one to spare for the last
    // four-byte copy.
    out.resize(start + bytes.size() * 3 + 1);
    char* write = out.data() + start;
    const char* read = bytes.data();
    const char* const end = read + bytes.size();
    while (read != end) {
        // Runs of ASCII, most of a European text, eight bytes at a time.
        std::uint64_t word;
        if (end - read >= 8 && (std::memcpy(&word, read, sizeof word), (word & 0x8080808080808080ULL) == 0)) {
            std::memcpy(write, read, sizeof word);
            read += sizeof word;
            write += sizeof word;
            continue;
        }
        const auto byte = static_cast<unsigned char>(*read++);
        if (byte < 0x80) {
            *write++ = static_cast<char>(byte);
            continue;
        }
        const Utf8Form& form = forms[byte - 0x80];
        std::memcpy(write, form.bytes, sizeof form.bytes);
        write += form.length;
    }
    out.resize(static_cast<std::size_t>(write - out.data()));
}

// The Mac OS Roman byte of one character given as UTF-8, by the same table
// read backwards.
std::optional<unsigned char> macRomanByte(std::string_view utf8Character)
{
    if (utf8Character.size() == 1 && static_cast<unsigned char>(utf8Character[0]) < 0x80)
        return static_cast<unsigned char>(utf8Character[0]);
    const std::array<Utf8Form, 128>& forms = macRomanForms();
    for (std::size_t i = 0; i < forms.size(); ++i) {
        if (utf8Character == std::string_view(forms[i].bytes, forms[i].length))
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

iconv_t openConverter(const char* to, const char* from)
{
    const iconv_t cd = iconv_open(to, from);
    // glibc always has these three; without them no text could be read.
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("no conversion from ") + from + " to " + to);
    return cd;
}

// One decoder per encoding and thread: opening a converter costs far more
// than converting a line, and a run converts one line at a time.
Utf8Decoder& threadDecoder(Encoding from)
{
    thread_local std::array<std::unique_ptr<Utf8Decoder>, 4> decoders;
    auto& slot = decoders[static_cast<std::size_t>(from)];
    if (!slot)
        slot = std::make_unique<Utf8Decoder>(from);
    return *slot;
}

// Case mapping of the C.UTF-8 locale, without touching the process locale.
locale_t unicodeLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

// UTF-8 is read and checked by one rule, PCRE2's: no overlong form, no
// surrogate, nothing past U+10FFFF (so no lead byte above F4 and none of the
// old five- and six-byte forms). glibc's iconv lets some of these through,
// so UTF-8 is never read through it.
using MatchData = std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)>;

pcre2_match_data* threadMatchData()
{
    // Compiled patterns are shared between threads; match data is not.
    thread_local const MatchData match(pcre2_match_data_create(1, nullptr), pcre2_match_data_free);
    return match.get();
}

pcre2_code* compileOnce(const char* pattern, std::uint32_t options)
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, options, &error, &offset, nullptr);
    if (!code)
        throw std::runtime_error(std::string("PCRE2 cannot compile ") + pattern);
    return code;
}

// A run of valid characters. With PCRE2_MATCH_INVALID_UTF a match never
// spans a byte that starts no character, so the bytes between two runs are
// exactly the broken ones, and a match resumes past them at once instead of
// checking the rest of the text again. Without JIT the interpreter matches
// alike, only slower.
struct ValidRun {
    pcre2_code* code;
    bool jit;
};

const ValidRun& validRun()
{
    static const ValidRun run = [] {
        pcre2_code* code = compileOnce(".+", PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DOTALL);
        return ValidRun{code, pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0};
    }();
    return run;
}

void appendReplacements(std::string& out, std::size_t count)
{
    std::size_t at = out.size();
    out.resize(at + count * kReplacement.size());
    for (; count > 0; --count, at += kReplacement.size())
        std::memcpy(out.data() + at, kReplacement.data(), kReplacement.size());
}

// UTF-8 bytes appended to out by PCRE2's rule; every byte that starts no
// well-formed character becomes one U+FFFD. Unless this is the last piece,
// broken bytes that reach its end may be the start of a character cut by
// it: the last three of them at most (a character has four bytes at most)
// are returned to be judged again with the next piece, so the output does
// not depend on where the text was cut.
std::string_view appendStrictUtf8(std::string_view bytes, std::string& out, bool last)
{
    if (isUtf8(bytes)) {
        out.append(bytes);
        return {};
    }
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(bytes.data());
    pcre2_match_data* const match = threadMatchData();
    const PCRE2_SIZE* const ovector = pcre2_get_ovector_pointer(match);
    const std::size_t size = bytes.size();
    // Room for the worst case, every byte a U+FFFD, as iconv is given: a
    // text of many bad bytes then costs no copies of what was written.
    out.reserve(out.size() + size * kReplacement.size());
    const ValidRun& run = validRun();
    // A text of short runs (an accent in every few letters) makes a match
    // per run: the JIT's own entry skips pcre2_match's checks of each call.
    const auto matchFrom = run.jit ? pcre2_jit_match : pcre2_match;
    std::size_t at = 0;
    while (at < size) {
        std::size_t runStart = size;
        std::size_t runEnd = size;
        const int rc = matchFrom(run.code, subject, size, at, 0, match, nullptr);
        if (rc >= 0) {
            runStart = ovector[0];
            runEnd = ovector[1];
        } else if (rc != PCRE2_ERROR_NOMATCH) {
            throw std::runtime_error("PCRE2 failed to read UTF-8 (error " + std::to_string(rc) + ")");
        }
        const std::size_t broken = runStart - at;
        if (runStart == size && !last) {
            const std::size_t held = std::min<std::size_t>(broken, 3);
            appendReplacements(out, broken - held);
            return bytes.substr(size - held);
        }
        appendReplacements(out, broken);
        out.append(bytes.substr(runStart, runEnd - runStart));
        at = runEnd;
    }
    return {};
}

// Runs iconv over the whole input into out; a byte that does not convert
// is skipped and its replacement (onBad's bytes) written in its place.
// Returns the unconverted tail when the input ends inside a character.
// The buffer is sized for the whole input at once and grows only when
// iconv finds it full: a text with many bad bytes costs no more than one
// without.
std::string_view iconvAll(iconv_t cd, std::string_view in, std::string& out, std::size_t perByte,
                          std::string_view onBad)
{
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    std::size_t written = out.size();
    out.resize(written + inLeft * perByte + onBad.size() + 16);
    std::string_view cut;
    while (inLeft > 0) {
        char* outPtr = out.data() + written;
        std::size_t outLeft = out.size() - written;
        const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        written = static_cast<std::size_t>(outPtr - out.data());
        if (result != static_cast<std::size_t>(-1))
            break;
        if (error == EINVAL) {
            cut = std::string_view(inPtr, inLeft);
            break;
        }
        if (error != E2BIG) {
            ++inPtr;
            --inLeft;
        }
        const std::size_t room = out.size() - written;
        if (error == E2BIG || room < onBad.size())
            out.resize(out.size() + std::max(out.size() / 2, inLeft * perByte + onBad.size() + 16));
        if (error != E2BIG) {
            std::memcpy(out.data() + written, onBad.data(), onBad.size());
            written += onBad.size();
        }
    }
    out.resize(written);
    return cut;
}

} // namespace

bool isAscii(std::string_view bytes)
{
    // The high bits of every byte gathered eight bytes at a time, without a
    // branch per byte: the check runs over all corpus text that is read and
    // over every line that an export of a database of unknown age writes.
    const char* p = bytes.data();
    const std::size_t size = bytes.size();
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        high |= word;
    }
    for (; i < size; ++i)
        high |= static_cast<unsigned char>(p[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

std::optional<unsigned char> byteInEncoding(std::string_view utf8Character, Encoding encoding)
{
    if (encoding == Encoding::MacRoman)
        return macRomanByte(utf8Character);
    if (encoding != Encoding::WindowsAnsi)
        return std::nullopt;
    thread_local const std::unique_ptr<void, int (*)(iconv_t)> toWindows(openConverter("CP1252", "UTF-8"), iconv_close);
    const auto cd = static_cast<iconv_t>(toWindows.get());
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(utf8Character.data());
    std::size_t inLeft = utf8Character.size();
    // Room for two bytes shows a character that does not become exactly one.
    char out[2];
    char* outPtr = out;
    std::size_t outLeft = sizeof out;
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0
        || outPtr - out != 1)
        return std::nullopt;
    return static_cast<unsigned char>(out[0]);
}

Encoding encodingFromCode(std::string_view code)
{
    if (code == "macroman")
        return Encoding::MacRoman;
    if (code == "utf8")
        return Encoding::Utf8;
    return Encoding::WindowsAnsi;
}

Utf8Decoder::Utf8Decoder(Encoding from)
    : m_from(from == Encoding::None ? Encoding::Utf8 : from),
      m_cd(m_from == Encoding::WindowsAnsi ? openConverter("UTF-8", "CP1252") : nullptr)
{
}

Utf8Decoder::~Utf8Decoder()
{
    if (m_cd)
        iconv_close(static_cast<iconv_t>(m_cd));
}

void Utf8Decoder::convert(std::string_view bytes, std::string& out, bool last)
{
    if (m_from == Encoding::Utf8) {
        m_pending.assign(appendStrictUtf8(bytes, out, last));
        return;
    }
    if (m_from == Encoding::MacRoman) {
        appendMacRoman(bytes, out);
        return;
    }
    const auto cd = static_cast<iconv_t>(m_cd);
    // Every byte gives at most three bytes of UTF-8 (U+FFFD included).
    std::string_view cut = iconvAll(cd, bytes, out, 3, kReplacement);
    if (last) {
        for (std::size_t i = 0; i < cut.size(); ++i)
            out += kReplacement;
        cut = {};
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    m_pending.assign(cut);
}

void Utf8Decoder::append(std::string_view bytes, std::string& out)
{
    if (m_pending.empty()) {
        if (m_from == Encoding::Utf8 || m_from == Encoding::MacRoman || m_from == Encoding::WindowsAnsi) {
            if (isAscii(bytes)) {
                out.append(bytes);
                return;
            }
        }
        convert(bytes, out, false);
        return;
    }
    std::string joined = std::move(m_pending);
    joined.append(bytes);
    m_pending.clear();
    convert(joined, out, false);
}

void Utf8Decoder::finish(std::string& out)
{
    std::string rest = std::move(m_pending);
    m_pending.clear();
    convert(rest, out, true);
}

std::string toUtf8(std::string_view bytes, Encoding from)
{
    std::string out;
    if (isAscii(bytes)) {
        out.assign(bytes);
        return out;
    }
    Utf8Decoder& decoder = threadDecoder(from);
    decoder.append(bytes, out);
    decoder.finish(out);
    return out;
}

bool isUtf8(std::string_view bytes)
{
    if (isAscii(bytes))
        return true;
    // PCRE2 checks a subject strictly before it matches in UTF mode; the
    // empty pattern then matches at once.
    static pcre2_code* const anything = compileOnce("", PCRE2_UTF);
    return pcre2_match(anything, reinterpret_cast<PCRE2_SPTR>(bytes.data()), bytes.size(), 0, 0, threadMatchData(),
                       nullptr) >= 0;
}

std::string_view storedTextUtf8(std::string_view bytes, Encoding older, std::string& scratch)
{
    if (isUtf8(bytes))
        return bytes;
    scratch = toUtf8(bytes, older);
    return scratch;
}

std::string storedTextUtf8(std::string_view bytes, Encoding older)
{
    if (isUtf8(bytes))
        return std::string(bytes);
    return toUtf8(bytes, older);
}

std::string nameToUtf8(std::string_view bytes, Encoding corpus)
{
    return storedTextUtf8(bytes, corpus);
}

namespace {

// Lowercase of UTF-8 text through iconv and the C.UTF-8 case mapping.
std::string lowercaseThroughWide(std::string_view utf8)
{
    thread_local const std::unique_ptr<void, int (*)(iconv_t)> toWide(openConverter("WCHAR_T", "UTF-8"), iconv_close);
    thread_local const std::unique_ptr<void, int (*)(iconv_t)> fromWide(openConverter("UTF-8", "WCHAR_T"), iconv_close);
    const auto wideCd = static_cast<iconv_t>(toWide.get());
    const auto utf8Cd = static_cast<iconv_t>(fromWide.get());

    std::string wideBytes;
    const wchar_t replacement = 0xFFFD;
    const std::string_view wideReplacement(reinterpret_cast<const char*>(&replacement), sizeof replacement);
    const std::string_view cut = iconvAll(wideCd, utf8, wideBytes, sizeof(wchar_t), wideReplacement);
    for (std::size_t i = 0; i < cut.size(); ++i)
        wideBytes += wideReplacement;
    iconv(wideCd, nullptr, nullptr, nullptr, nullptr);

    const locale_t locale = unicodeLocale();
    const std::size_t count = wideBytes.size() / sizeof(wchar_t);
    auto* wide = reinterpret_cast<wchar_t*>(wideBytes.data());
    for (std::size_t i = 0; i < count; ++i)
        if (locale != static_cast<locale_t>(nullptr))
            wide[i] = static_cast<wchar_t>(towlower_l(static_cast<wint_t>(wide[i]), locale));

    std::string out;
    out.reserve(utf8.size());
    iconvAll(utf8Cd, wideBytes, out, 4, kReplacement);
    iconv(utf8Cd, nullptr, nullptr, nullptr, nullptr);
    return out;
}

// The lowercase of every two-byte character (U+0080 to U+07FF, the accented
// Latin letters among them), worked out once: a corpus of accented text
// then lowercases at the speed of a table lookup.
const std::array<std::string, 32 * 64>& twoByteLowercase()
{
    static const std::array<std::string, 32 * 64> table = [] {
        std::array<std::string, 32 * 64> made;
        for (int lead = 0; lead < 32; ++lead)
            for (int trail = 0; trail < 64; ++trail) {
                const char pair[2] = {static_cast<char>(0xC0 | lead), static_cast<char>(0x80 | trail)};
                made[static_cast<std::size_t>(lead * 64 + trail)] = lowercaseThroughWide(std::string_view(pair, 2));
            }
        return made;
    }();
    return table;
}

} // namespace

std::string lowercaseUtf8(std::string_view utf8)
{
    const auto& pairs = twoByteLowercase();
    // Text that is not UTF-8 from some point on is read again from there
    // first: a byte that starts no character is U+FFFD, as when the text
    // was read, and what follows is then whole characters.
    std::string readAgain;
    bool checked = false;
    const auto isTrail = [&](std::size_t k) {
        return k < utf8.size() && (static_cast<unsigned char>(utf8[k]) & 0xC0) == 0x80;
    };
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
            ++i;
        } else if ((c & 0xE0) == 0xC0 && isTrail(i + 1)) {
            const auto trail = static_cast<unsigned char>(utf8[i + 1]);
            out += pairs[static_cast<std::size_t>((c & 0x1F) * 64 + (trail & 0x3F))];
            i += 2;
        } else {
            // Longer characters, or the first byte that starts none.
            if (!checked) {
                checked = true;
                const std::string_view rest = utf8.substr(i);
                if (!isUtf8(rest)) {
                    readAgain = toUtf8(rest, Encoding::Utf8);
                    utf8 = readAgain;
                    i = 0;
                    continue;
                }
            }
            const std::size_t length = c >= 0xF0 ? 4 : 3;
            out += lowercaseThroughWide(utf8.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::size_t characterCount(std::string_view bytes, Encoding encoding)
{
    if (encoding != Encoding::Utf8)
        return bytes.size();
    std::size_t count = 0;
    for (char c : bytes)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}
