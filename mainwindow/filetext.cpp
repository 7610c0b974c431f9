#include "mainwindow/filetext.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {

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
    bool fileStart = true;
    while (seen < lines && *in) {
        in->read(block.data(), block.size());
        const std::streamsize got = in->gcount();
        if (got <= 0)
            break;
        // A file holds at least a block or reads whole, so a mark at its
        // start is in the first block.
        std::streamsize from = 0;
        if (fileStart) {
            const std::string_view start(block.data(), static_cast<std::size_t>(got));
            from = static_cast<std::streamsize>(start.size() - withoutByteOrderMark(start).size());
            fileStart = false;
        }
        for (std::streamsize i = from; i < got; ++i) {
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
    out.erase(0, out.size() - withoutByteOrderMark(out).size());
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    return out;
}

std::string displayText(std::string_view bytes, Encoding encoding)
{
    const std::string utf8 = toUtf8(bytes, encoding);
    // CR is one byte in every encoding and in UTF-8, so line ends can be
    // mended after the conversion.
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '\r') {
            out += utf8[i];
            continue;
        }
        out += '\n';
        if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
            ++i;
    }
    return out;
}

} // namespace fileText
