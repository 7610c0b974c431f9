#include "core/regexmodule.h"

#include "core/casepolicy.h"
#include "core/host.h"
#include "core/regex.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace {

// The accented letters that the scripts can only meet as single Mac OS Roman
// bytes, in the order they are replaced: UTF-8 form and the escape of its byte.
constexpr std::array<std::pair<std::string_view, std::string_view>, 57> kAccentEscapes = {{
    {"\u222B", "\\xBA"}, {"\u00E1", "\\x87"}, {"\u00C1", "\\xE7"}, {"\u00E0", "\\x88"}, {"\u00C0", "\\xCB"},
    {"\u00E2", "\\x89"}, {"\u00C2", "\\xE5"}, {"\u00C4", "\\x80"}, {"\u00E4", "\\x8A"}, {"\u00E3", "\\x8B"},
    {"\u00C3", "\\xCC"}, {"\u00C5", "\\x81"}, {"\u00E5", "\\x8C"}, {"\u00C6", "\\xAE"}, {"\u00C7", "\\x82"},
    {"\u00E7", "\\x8D"}, {"\u00C9", "\\x83"}, {"\u00E9", "\\x8E"}, {"\u00E8", "\\x8F"}, {"\u00C8", "\\xE9"},
    {"\u00EA", "\\x90"}, {"\u00CA", "\\xE6"}, {"\u00EB", "\\x91"}, {"\u00CB", "\\xE8"}, {"\u00ED", "\\x92"},
    {"\u00CD", "\\xEA"}, {"\u00EC", "\\x93"}, {"\u00CC", "\\xED"}, {"\u00EE", "\\x94"}, {"\u00CE", "\\xEB"},
    {"\u00EF", "\\x95"}, {"\u00CF", "\\xEC"}, {"\u00D1", "\\x84"}, {"\u00F1", "\\x96"}, {"\u00F3", "\\x97"},
    {"\u00D3", "\\xEE"}, {"\u00F2", "\\x98"}, {"\u00D2", "\\xF1"}, {"\u00F4", "\\x99"}, {"\u00D4", "\\xEF"},
    {"\u00D6", "\\x85"}, {"\u00F6", "\\x9A"}, {"\u00F5", "\\x9B"}, {"\u00D5", "\\xCD"}, {"\u00D8", "\\xAF"},
    {"\u0152", "\\xCE"}, {"\u0153", "\\xCF"}, {"\u00FA", "\\x9C"}, {"\u00DA", "\\xF2"}, {"\u00F9", "\\x9D"},
    {"\u00D9", "\\xF4"}, {"\u00FB", "\\x9E"}, {"\u00DB", "\\xF3"}, {"\u00DC", "\\x86"}, {"\u00FC", "\\x9F"},
    {"\u00FF", "\\xD8"}, {"\u0178", "\\xD9"},
}};

// Escaped for a literal search, backslash first so later escapes are not doubled.
constexpr std::string_view kMetacharacters = "\\^_-:!?.()[]{}@*/&#%+=|~$";

std::string replaceAllBytes(std::string_view text, std::string_view what, std::string_view with)
{
    if (what.empty())
        return std::string(text);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, from)) {
        out.append(text.substr(from, at - from));
        out.append(with);
        from = at + what.size();
    }
    out.append(text.substr(from));
    return out;
}

char lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string escapeAccents(std::string text)
{
    for (const auto& [letter, escape] : kAccentEscapes)
        text = replaceAllBytes(text, letter, escape);
    return text;
}

} // namespace

namespace regexModule {

std::string regexSubstitute(std::string_view pattern, std::string_view replacement, std::string_view source, Host& host)
{
    auto compiled = Regex::compile(pattern);
    if (auto* error = std::get_if<std::string>(&compiled)) {
        host.messageBox(*error);
        return {};
    }
    return std::get<Regex>(compiled).replaceAll(source, replacement);
}

std::string convertCharacters(std::string_view text, std::string_view wordClass)
{
    return escapeAccents(replaceAllText(text, "\\w", wordClass));
}

std::string convertCharactersNoRegex(std::string_view text)
{
    std::string escaped(text);
    for (char c : kMetacharacters) {
        const char single[] = {c, '\0'};
        const char doubled[] = {'\\', c, '\0'};
        escaped = replaceAllBytes(escaped, single, doubled);
    }
    return escapeAccents(std::move(escaped));
}

std::string replaceAllText(std::string_view text, std::string_view what, std::string_view with)
{
    if constexpr (!casePolicy::kTextIgnoresCase) {
        return replaceAllBytes(text, what, with);
    } else {
        if (what.empty())
            return std::string(text);
        std::string out;
        std::size_t i = 0;
        while (i < text.size()) {
            const bool hit = text.size() - i >= what.size()
                && std::equal(what.begin(), what.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                              [](char a, char b) { return lower(a) == lower(b); });
            if (hit) {
                out.append(with);
                i += what.size();
            } else {
                out += text[i++];
            }
        }
        return out;
    }
}

bool textEquals(std::string_view a, std::string_view b)
{
    if constexpr (!casePolicy::kTextIgnoresCase)
        return a == b;
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

} // namespace regexModule
