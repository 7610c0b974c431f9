#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corpusFolder {

// A path as a shell command line would carry it: a backslash before every
// blank. It is only shown (the "Search Path:" label); nothing runs it.
std::string shellPath(std::string_view path);

// The names a folder listing shows: every entry whose name does not begin
// with a dot, files and subfolders alike, in byte order of the names (the
// order the header script reads them in). Names are bytes as the file system
// holds them. nullopt, with the reason, when the folder cannot be read.
std::optional<std::vector<std::string>> listFolder(const std::string& path, std::string* error = nullptr);

// The header list's rows: the header script's output split at blanks.
std::vector<std::string> splitHeaderTags(std::string_view header_str);

// The path of a listed file: the folder path followed by "/" and the name.
std::string filePath(std::string_view folderWithSlash, std::string_view name);

} // namespace corpusFolder
