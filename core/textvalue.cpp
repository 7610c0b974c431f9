#include "core/textvalue.h"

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
#include <stdexcept>
#include <wctype.h>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

const char* iconvName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::MacRoman:
        return "MACINTOSH";
    case Encoding::WindowsAnsi:
        return "CP1252";
    case Encoding::Utf8:
    case Encoding::None:
        break;
    }
    return "UTF-8";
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

// UTF-8 as Unicode defines it, one rule for reading and for checking: no
// overlong form, no surrogate, nothing past U+10FFFF (so no lead byte above
// F4 and none of the old five- and six-byte forms). glibc's iconv lets some
// of these through, so UTF-8 is never read through it. The length of the
// character at p when it is whole and well formed; 0 when its first bytes
// already break the rule (the first byte then stands for itself, one
// U+FFFD); -1 when the bytes end before the character does but follow the
// rule so far (a block cut inside a character).
int utf8Sequence(const unsigned char* p, std::size_t left)
{
    const unsigned lead = p[0];
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong below
        else if (lead == 0xED)
            high = 0x9F; // surrogates above
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong below
        else if (lead == 0xF4)
            high = 0x8F; // past U+10FFFF above
    } else {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        if (static_cast<std::size_t>(k) >= left)
            return -1;
        const unsigned next = p[k];
        if (next < low || next > high)
            return 0;
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

// Skips the bytes below 0x80 from i on, eight at a time where it can.
std::size_t skipAscii(const unsigned char* p, std::size_t i, std::size_t size)
{
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        if ((word & 0x8080808080808080ULL) != 0)
            break;
    }
    while (i < size && p[i] < 0x80)
        ++i;
    return i;
}

// UTF-8 bytes checked by the rule above and appended to out; every byte
// that starts no well-formed character becomes one U+FFFD. Returns the
// start of a character cut by the end of the bytes, which waits for the
// next piece unless this is the last one.
std::string_view appendStrictUtf8(std::string_view bytes, std::string& out, bool last)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t kept = 0;
    std::size_t i = 0;
    while ((i = skipAscii(p, i, size)) < size) {
        const int length = utf8Sequence(p + i, size - i);
        if (length > 0) {
            i += static_cast<std::size_t>(length);
            continue;
        }
        out.append(bytes.substr(kept, i - kept));
        if (length < 0 && !last)
            return bytes.substr(i);
        out += kReplacement;
        kept = ++i;
    }
    out.append(bytes.substr(kept));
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
      m_cd(m_from == Encoding::Utf8 ? nullptr : openConverter("UTF-8", iconvName(from)))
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
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while ((i = skipAscii(p, i, size)) < size) {
        const int length = utf8Sequence(p + i, size - i);
        if (length <= 0)
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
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
            // Longer characters; a byte that starts none is U+FFFD, as
            // when the text was read.
            const int length = utf8Sequence(reinterpret_cast<const unsigned char*>(utf8.data()) + i, utf8.size() - i);
            if (length <= 0) {
                out += kReplacement;
                ++i;
            } else {
                out += lowercaseThroughWide(utf8.substr(i, static_cast<std::size_t>(length)));
                i += static_cast<std::size_t>(length);
            }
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
