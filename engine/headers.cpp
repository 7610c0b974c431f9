#include "engine/headers.h"

#include "core/textsplit.h"
#include "engine/runerrors.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

namespace {

constexpr std::string_view kFixedColumns[] = {"_rowid", "textname", "match", "posttext", "pretext", "words"};

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

Regex compiled(std::string_view pattern)
{
    auto result = Regex::compile(pattern);
    return std::move(std::get<Regex>(result));
}

// One code point of UTF-8 at text[i]; 0 bytes when the sequence is not valid.
std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t& cp)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    std::size_t length = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

void encodeUtf8(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Case mapping of the C.UTF-8 locale, without touching the process locale.
locale_t unicodeLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

namespace headerRules {

std::vector<std::string> tokens(std::string_view header_str)
{
    while (!header_str.empty() && (header_str.back() == '\n' || header_str.back() == '\r'))
        header_str.remove_suffix(1);
    if (header_str.empty())
        return {};
    const auto result = textSplit::splitAt(header_str, ' ');
    return {result.begin(), result.end()};
}

std::string columnName(std::string_view token)
{
    while (!token.empty() && token.front() == '>')
        token.remove_prefix(1);
    while (!token.empty() && token.back() == ':')
        token.remove_suffix(1);
    return std::string(token);
}

std::vector<std::string> columnNames(const std::vector<std::string>& tokenList)
{
    std::vector<std::string> names;
    const auto taken = [&](std::string_view name) {
        for (std::string_view fixed : kFixedColumns)
            if (equalIgnoringAsciiCase(name, fixed))
                return true;
        for (const std::string& earlier : names)
            if (equalIgnoringAsciiCase(name, earlier))
                return true;
        return false;
    };
    for (const std::string& token : tokenList) {
        std::string base = columnName(token);
        if (base.empty())
            base = "header";
        std::string name = base;
        for (int n = 2; taken(name); ++n)
            name = base + "_" + std::to_string(n);
        names.push_back(std::move(name));
    }
    return names;
}

ValueLookup::ValueLookup(const std::vector<std::string>& tokenList)
    : m_prefix(compiled("^>*[\\x21-\\xFF]+:"))
{
    for (const std::string& token : tokenList) {
        auto result = Regex::compile(token + "[\\x21-\\xFF ]+");
        Lookup lookup;
        if (auto* regex = std::get_if<Regex>(&result))
            lookup.regex = std::move(*regex);
        else
            lookup.error = std::get<std::string>(result);
        m_lookups.push_back(std::move(lookup));
    }
}

std::vector<std::string> ValueLookup::valuesUtf8(std::string_view fileBytes, Encoding corpus) const
{
    std::vector<std::string> values;
    if (m_lookups.empty())
        return values;
    // Text that does not convert is searched as it stands: a stray byte in
    // a corpus file must not cost the file its header values.
    std::string text = convertEncoding(fileBytes, corpus, Encoding::Utf8).value_or(std::string(fileBytes));
    text = lowercaseUtf8(text);
    for (const Lookup& lookup : m_lookups) {
        if (!lookup.regex)
            throw FileFailure("Header field is not a valid regular expression: " + lookup.error);
        const auto match = lookup.regex->search(text);
        if (!match) {
            values.emplace_back("NULL");
            continue;
        }
        values.push_back(m_prefix.replaceAll(std::string_view(text).substr(match->start, match->end - match->start), ""));
    }
    return values;
}

std::vector<std::string> ValueLookup::values(std::string_view fileBytes, Encoding corpus) const
{
    std::vector<std::string> values = valuesUtf8(fileBytes, corpus);
    if (corpus == Encoding::Utf8 || corpus == Encoding::None)
        return values;
    for (std::string& value : values)
        if (auto converted = convertEncoding(value, Encoding::Utf8, corpus))
            value = std::move(*converted);
    return values;
}

std::string readCorpusFile(const std::string& path)
{
    // Opened without waiting: a pipe among the corpus files would otherwise
    // wait for a writer that never comes, and a device may never end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw FileFailure(path + ": " + std::strerror(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileFailure(path + ": not a file");
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            const int error = errno;
            ::close(fd);
            throw FileFailure(path + ": " + std::strerror(error));
        }
    }
    ::close(fd);
    return bytes;
}

std::string lowercaseUtf8(std::string_view text)
{
    const locale_t locale = unicodeLocale();
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += (b >= 'A' && b <= 'Z') ? static_cast<char>(b - 'A' + 'a') : static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = decodeUtf8(text, i, cp);
        if (length == 0) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t lower = cp;
        if (locale != static_cast<locale_t>(nullptr))
            lower = static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), locale));
        encodeUtf8(lower, out);
        i += length;
    }
    return out;
}

} // namespace headerRules
