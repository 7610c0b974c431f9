/*
 * Turns a corpus header setting into table columns and per-file values. headerTokens splits the
 * setting at single blanks, and headerColumnNames turns those tokens into column names.
 * headerValues reads one corpus file whole through readWholeFile, converts it to UTF-8 and
 * lowercases it. It then searches the file once per token, so its values line up one for one with
 * the tokens and the column names.
 */
#include "concord/runservices.h"

#include "core/regex.h"
#include "core/regexmodule.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <variant>

namespace runServices {

namespace {

// Lowercases UTF-8 text: ASCII and the Latin-1 capitals, which is every
// capital that the three corpus encodings can bring.
std::string lowercaseUtf8(std::string text)
{
    // Works byte by byte: a capital in UTF-8 is either one ASCII byte or 0xC3 followed by a
    // continuation byte.
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            text[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < text.size()) {
            auto next = static_cast<unsigned char>(text[i + 1]);
            // É is C3 89 and becomes C3 A9 (é); 0x97 is the multiplication sign, which has no
            // lowercase form.
            if (next >= 0x80 && next <= 0x9E && next != 0x97)
                text[i + 1] = static_cast<char>(next + 32);
            // Steps over the continuation byte so that it is not read again as a lead byte.
            ++i;
        }
    }
    return text;
}

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

std::vector<std::string> headerTokens(const std::string& header_str)
{
    std::vector<std::string> tokens;
    if (header_str.empty())
        return tokens;
    // Each blank ends a token, so runs of blanks give empty tokens: "a  b" gives "a", "", "b".
    std::size_t from = 0;
    for (;;) {
        const std::size_t blank = header_str.find(' ', from);
        tokens.push_back(header_str.substr(from, blank == std::string::npos ? std::string::npos : blank - from));
        if (blank == std::string::npos)
            break;
        from = blank + 1;
    }
    return tokens;
}

std::vector<std::string> headerColumnNames(const std::vector<std::string>& tokens)
{
    // SQLite takes column names without regard to ASCII case.
    std::vector<std::string> taken = {"_rowid", "textname", "token", "n"};
    std::vector<std::string> names;
    for (const std::string& token : tokens) {
        std::size_t first = token.find_first_not_of('>');
        std::string name = first == std::string::npos ? std::string() : token.substr(first);
        while (!name.empty() && name.back() == ':')
            name.pop_back();
        std::string unique = name;
        // Checks against every fixed column and every earlier name, ignoring ASCII case:
        // ">>Token:" becomes "Token", which matches "token", and so becomes "Token_2".
        for (int k = 2;; ++k) {
            bool clash = false;
            for (const std::string& t : taken)
                clash = clash || lowerAscii(t) == lowerAscii(unique);
            if (!clash)
                break;
            unique = name + "_" + std::to_string(k);
        }
        taken.push_back(unique);
        names.push_back(unique);
    }
    return names;
}

std::optional<std::vector<std::string>> headerValues(const std::string& path, const std::vector<std::string>& tokens,
                                                     Encoding encoding, Host& host, std::string* why)
{
    std::string bytes;
    if (!readWholeFile(path, bytes)) {
        if (why)
            *why = "cannot read " + path;
        return std::nullopt;
    }
    const std::optional<std::string> utf8 = convertEncoding(bytes, encoding, Encoding::Utf8);
    // When conversion fails, the raw bytes are searched as they are.
    const std::string text = lowercaseUtf8(utf8 ? *utf8 : bytes);

    std::vector<std::string> values;
    for (const std::string& token : tokens) {
        // The value runs on from the token until the first tab, line end or other control byte,
        // none of which the class takes.
        auto compiled = Regex::compile(token + "[\\x21-\\xFF ]+");
        if (auto* error = std::get_if<std::string>(&compiled)) {
            if (why)
                *why = *error;
            return std::nullopt;
        }
        const auto match = std::get<Regex>(compiled).search(text);
        if (!match) {
            values.push_back("NULL");
            continue;
        }
        const std::string found = text.substr(match->start, match->end - match->start);
        // Removes the label: ">>author: smith jones" leaves " smith jones", with its leading
        // blank.
        values.push_back(regexModule::regexSubstitute("^>*[\\x21-\\xFF]+:", "", found, host));
    }
    return values;
}

std::string corpusFilePath(const std::string& st_path, const std::string& name)
{
    // Plain concatenation, so st_path must already end with a separator.
    return st_path + name;
}

bool readWholeFile(const std::string& path, std::string& bytes)
{
    std::error_code ec;
    // The error_code form reports a missing path or a folder as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reading to the end sets eof and fail, so only bad marks a failed read.
    return !in.bad();
}

} // namespace runServices
