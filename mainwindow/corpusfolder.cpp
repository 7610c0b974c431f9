/*
 * Helpers for the corpus folder: its visible entries sorted, header tags split at blanks, a folder
 * joined with a name, and a path with blanks escaped for a shell.
 */
#include "mainwindow/corpusfolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace corpusFolder {

std::string shellPath(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == ' ')
            out += '\\';
        out += c;
    }
    return out;
}

std::optional<std::vector<std::string>> listFolder(const std::string& path, std::string* error)
{
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        if (error)
            *error = std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::string> names;
    // readdir returns null at the end and on an error alike; only errno, cleared here, tells them
    // apart.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) {
        if (error)
            *error = std::strerror(readError);
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> splitHeaderTags(std::string_view header_str)
{
    std::vector<std::string> tags;
    std::size_t from = 0;
    // Runs once past the last blank to take the final piece; empty pieces are skipped, so "a  b"
    // gives a and b.
    while (from <= header_str.size()) {
        std::size_t blank = header_str.find(' ', from);
        if (blank == std::string_view::npos)
            blank = header_str.size();
        if (blank > from)
            tags.emplace_back(header_str.substr(from, blank - from));
        from = blank + 1;
    }
    return tags;
}

std::string filePath(std::string_view folderWithSlash, std::string_view name)
{
    std::string path(folderWithSlash);
    path.append(name);
    return path;
}

} // namespace corpusFolder
