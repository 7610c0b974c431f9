#include "mainwindow/filetext.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::optional<std::ifstream> openRegular(const std::string& path, std::string* error)
{
    // A pipe or device would block or never end; a folder has no lines.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (error)
            *error = std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        if (error)
            *error = "not a plain file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = std::strerror(errno);
        return std::nullopt;
    }
    return in;
}

// UTF-8 of each byte of a single-byte encoding.
const std::array<std::string, 256>& byteTable(Encoding encoding)
{
    auto build = [](Encoding from) {
        std::array<std::string, 256> table;
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            std::optional<std::string> utf8 = convertEncoding(std::string_view(&byte, 1), from, Encoding::Utf8);
            table[static_cast<std::size_t>(b)] = utf8 && !utf8->empty() ? *utf8 : std::string(kReplacement);
        }
        return table;
    };
    static const std::array<std::string, 256> macRoman = build(Encoding::MacRoman);
    static const std::array<std::string, 256> windows = build(Encoding::WindowsAnsi);
    return encoding == Encoding::MacRoman ? macRoman : windows;
}

// Length of the valid UTF-8 sequence at s[i], 0 when there is none.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80)
        return 1;
    std::size_t len = 0;
    unsigned int min = 0;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    unsigned int cp = c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

namespace fileText {

std::optional<std::string> readFirstLines(const std::string& path, std::size_t lines, std::string* error)
{
    std::optional<std::ifstream> in = openRegular(path, error);
    if (!in)
        return std::nullopt;
    std::string out;
    std::size_t seen = 0;
    std::array<char, 65536> block{};
    while (seen < lines && *in) {
        in->read(block.data(), block.size());
        const std::streamsize got = in->gcount();
        if (got <= 0)
            break;
        for (std::streamsize i = 0; i < got; ++i) {
            const char c = block[static_cast<std::size_t>(i)];
            out += c;
            bool lineEnd = c == '\n';
            if (c == '\r') {
                // Files from old Macs end their lines with CR alone; counted
                // by LF only, such a file would be shown whole. The LF of a
                // CR LF pair ends the line itself.
                const int next = i + 1 < got ? static_cast<unsigned char>(block[static_cast<std::size_t>(i + 1)])
                                             : in->peek();
                lineEnd = next != '\n';
            }
            if (lineEnd && ++seen == lines)
                break;
        }
    }
    if (in->bad()) {
        if (error)
            *error = "read error";
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> readWholeFile(const std::string& path, std::string* error)
{
    std::optional<std::ifstream> in = openRegular(path, error);
    if (!in)
        return std::nullopt;
    std::string out((std::istreambuf_iterator<char>(*in)), std::istreambuf_iterator<char>());
    if (in->bad()) {
        if (error)
            *error = "read error";
        return std::nullopt;
    }
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    return out;
}

std::string displayText(std::string_view bytes, Encoding encoding)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    const bool utf8 = encoding == Encoding::Utf8 || encoding == Encoding::None;
    const std::array<std::string, 256>* table = utf8 ? nullptr : &byteTable(encoding);
    for (std::size_t i = 0; i < bytes.size();) {
        const char c = bytes[i];
        if (c == '\r') {
            out += '\n';
            i += (i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        if (table) {
            out += (*table)[static_cast<unsigned char>(c)];
            ++i;
            continue;
        }
        const std::size_t len = utf8SequenceLength(bytes, i);
        if (len == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

} // namespace fileText
