#pragma once

#include "core/textvalue.h"

#include <optional>
#include <string>
#include <vector>

class Host;

// The corpus header rules of the runs: columns and per-file values.
namespace runServices {

// header_str split at blanks: ">>author:" and the like.
std::vector<std::string> headerTokens(const std::string& header_str);
// One table column per token, quoted later; names that collide with a
// fixed column or an earlier header column are made unique.
std::vector<std::string> headerColumnNames(const std::vector<std::string>& tokens);
// The file's value for every token ("NULL" when it has none), or nullopt when
// the file cannot be read or a token is not a valid expression (*why says which).
std::optional<std::vector<std::string>> headerValues(const std::string& path, const std::vector<std::string>& tokens,
                                                     Encoding encoding, Host& host, std::string* why);

std::string corpusFilePath(const std::string& st_path, const std::string& name);
// A regular file's bytes; false for anything else or when it cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes);

} // namespace runServices
