/*
 * Builds the per-file header columns of a run. tokens splits the header string, columnNames turns
 * those tokens into distinct column names, and values finds one value per token in a file's text.
 * The lists stay parallel, so value i belongs to column i. A file's text comes from readCorpusFile
 * and then lookupText, which converts it to UTF-8 and lowercases it with its own small decoder,
 * case table and encoder. The regexes are compiled once per thread and shared by each call on that
 * thread.
 */
#include "typetoken/corpusheaders.h"

#include "core/regex.h"
#include "core/regexmodule.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Folds only ASCII A–Z, so "Year" matches "yEAR", while bytes of 0x80 and above must be equal.
bool sameSqlName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

const Regex& leadingMarks()
{
    // compile returns either a Regex or an error string, and std::get would throw on the error
    // string.
    static thread_local const Regex regex = std::get<Regex>(Regex::compile("^>*"));
    return regex;
}

const Regex& trailingColons()
{
    static thread_local const Regex regex = std::get<Regex>(Regex::compile(":*$"));
    return regex;
}

const Regex& valueLead()
{
    // Matches leading '>' signs, then a run of bytes from 0x21 to 0xFF without blanks, then a
    // colon. This is the name part that values strips from a match.
    static thread_local const Regex regex = std::get<Regex>(Regex::compile("^>*[\\x21-\\xFF]+:"));
    return regex;
}

void appendUtf8(std::string& out, char32_t c)
{
    // Writes 1 to 4 bytes by the size of the code point. For example, 0xE9 gives 0xC3 then 0xA9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Lower case of the letters corpus text in the three encodings can hold:
// Latin, Latin-1, Latin Extended-A, Greek and Cyrillic.
char32_t lowerCase(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    // Adds 32 across 0xC0–0xDE except 0xD7, so 0xC9 gives 0xE9.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 32;
    // In these ranges the upper and lower cases sit in adjacent pairs, so 0x100 gives 0x101. The
    // middle range pairs odd with even.
    if (c >= 0x100 && c <= 0x137 && c % 2 == 0)
        return c + 1;
    if (c >= 0x139 && c <= 0x148 && c % 2 == 1)
        return c + 1;
    if (c >= 0x14A && c <= 0x177 && c % 2 == 0)
        return c + 1;
    // 0x178 is outside the pairing and maps to 0xFF.
    if (c == 0x178)
        return 0xFF;
    if (c == 0x179 || c == 0x17B || c == 0x17D)
        return c + 1;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 32;
    // Adding 80 (0x50) takes 0x400 to 0x450. Every code point not listed comes back unchanged.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    return c;
}

std::string lowercasedUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
        // 11110xxx is 4. A stray continuation byte or 0xF8 and above gives 0.
        std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // A bad or truncated sequence copies its lead byte unchanged and moves on by one byte. In
        // this way bytes that failed conversion in lookupText survive.
        if (length == 0 || i + length > text.size()) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80)
                valid = false;
            // For the bytes C3 89, c starts as 0x03 and becomes (0x03<<6)|0x09 = 0xC9. That is
            // lowercased to 0xE9 and written as C3 A9.
            c = (c << 6) | (n & 0x3F);
        }
        if (!valid) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        appendUtf8(out, lowerCase(c));
        i += length;
    }
    return out;
}

} // namespace

namespace corpusHeaders {

std::vector<std::string> tokens(std::string_view header_str)
{
    std::vector<std::string> fields;
    // With no input there is no token, rather than one empty token.
    if (header_str.empty())
        return fields;
    std::size_t from = 0;
    for (;;) {
        // Splits at every single blank, so "a  b" gives "a", "", "b" and a trailing blank gives an
        // empty last token.
        const std::size_t blank = header_str.find(' ', from);
        fields.emplace_back(header_str.substr(from, blank == std::string_view::npos ? std::string_view::npos : blank - from));
        if (blank == std::string_view::npos)
            break;
        from = blank + 1;
    }
    return fields;
}

std::vector<std::string> columnNames(const std::vector<std::string>& tokens, const std::vector<std::string>& fixedColumns)
{
    std::vector<std::string> taken = fixedColumns;
    // Names are also kept from clashing with "_rowid".
    taken.push_back("_rowid");
    std::vector<std::string> names;
    for (const std::string& token : tokens) {
        // Strips leading '>' signs first and trailing colons after, so ">>author:" gives "author".
        std::string name = trailingColons().replaceAll(leadingMarks().replaceAll(token, ""), "");
        auto isTaken = [&](const std::string& candidate) {
            if (candidate.empty())
                return true;
            for (const std::string& t : taken)
                if (sameSqlName(t, candidate))
                    return true;
            return false;
        };
        if (isTaken(name)) {
            const std::string stem = name.empty() ? "header" : name;
            std::string candidate = stem;
            // The stem itself is tried first, and then _2, _3 and so on. For the tokens "author",
            // "AUTHOR" and "", the results are "author", "AUTHOR_2" and "header".
            for (int suffix = 2; isTaken(candidate); ++suffix)
                candidate = stem + "_" + std::to_string(suffix);
            name = candidate;
        }
        // Each chosen name joins the taken list, so later tokens are checked against it as well.
        taken.push_back(name);
        names.push_back(name);
    }
    return names;
}

std::string readCorpusFile(const std::string& path)
{
    // Non-blocking, so a pipe among the corpus files cannot hang the run.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw std::runtime_error(std::string("cannot open the file: ") + std::strerror(errno));
    // Zeroed so that, if fstat fails, the S_ISDIR test reads a mode of 0 and reports a file that
    // is not regular.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error(S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file");
    }
    std::string bytes;
    // Reserves the reported size so that a regular file is read without the string growing again.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            // errno is saved before close can change it.
            const int error = errno;
            ::close(fd);
            throw std::runtime_error(std::string("cannot read the file: ") + std::strerror(error));
        }
    }
    ::close(fd);
    return bytes;
}

std::string lookupText(std::string_view bytes, Encoding encoding)
{
    // Bytes that do not convert stay as they are: the values are looked up
    // in what can be read rather than the file being given up.
    const std::optional<std::string> utf8 = convertEncoding(bytes, encoding, Encoding::Utf8);
    // When convertEncoding gives no result, the raw bytes are lowercased instead, and any bytes
    // that are not UTF-8 pass through unchanged.
    return lowercasedUtf8(utf8 ? *utf8 : std::string(bytes));
}

std::vector<std::string> values(const std::vector<std::string>& tokens, std::string_view text)
{
    std::vector<std::string> found;
    for (const std::string& token : tokens) {
        // The token is itself the pattern, so regex characters in a header name act as regex
        // syntax. The class that follows allows blanks but no newline, so a match ends at the end
        // of its line.
        auto lookup = Regex::compile(token + "[\\x21-\\xFF ]+");
        if (auto* error = std::get_if<std::string>(&lookup))
            throw std::runtime_error("the header name " + token + " is no valid regular expression: " + *error);
        const auto match = std::get<Regex>(lookup).search(text);
        if (!match) {
            // The literal text "NULL" stands for a missing value.
            found.emplace_back("NULL");
            continue;
        }
        const std::string matched(text.substr(match->start, match->end - match->start));
        // For the match "year: 1815", removing the lead leaves " 1815", with the blank kept.
        found.push_back(valueLead().replaceAll(matched, ""));
    }
    return found;
}

} // namespace corpusHeaders
