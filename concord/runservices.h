#pragma once

#include "core/textvalue.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class Host;

// The file, header and command rules the concordance run shares with the
// other runs.
namespace runServices {

// A header token that is not a valid regular expression.
struct RegexFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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
// The script and output files of the temporary folder; throw when they cannot be written.
std::string createSearchFile(const std::string& scriptTemplate);
std::string createOutputFile();
bool emptyFile(const std::string& path);
bool readWholeFile(const std::string& path, std::string& bytes);
std::vector<std::string> perlArgv(const std::string& perl, const std::string& script, const std::string& file,
                                  const std::string& output);
// Whether a random sample of the given size is complete before position i.
bool sampleComplete(const std::string& size, int i);

} // namespace runServices
