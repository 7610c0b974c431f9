#include "core/regexmodule.h"

#include "core/casepolicy.h"
#include "core/host.h"
#include "core/regex.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace {

// The accented letters of a search text that the scripts, which match the
// corpus bytes, can only meet as single bytes in the two one-byte
// encodings, in the order they are replaced: the letter's UTF-8 form and the
// escapes of its Mac OS Roman and Windows-1252 bytes. The integral sign has
// no Windows-1252 byte and stays as it is there. Under UTF-8 the corpus
// holds the letters as the search text does, so none is replaced.
struct AccentEscape {
    std::string_view letter;
    std::string_view macRoman;
    std::string_view windows;
};
constexpr std::array<AccentEscape, 57> kAccentEscapes = {{
    {"\u222B", "\\xBA", {}},      {"\u00E1", "\\x87", "\\xE1"}, {"\u00C1", "\\xE7", "\\xC1"},
    {"\u00E0", "\\x88", "\\xE0"}, {"\u00C0", "\\xCB", "\\xC0"}, {"\u00E2", "\\x89", "\\xE2"},
    {"\u00C2", "\\xE5", "\\xC2"}, {"\u00C4", "\\x80", "\\xC4"}, {"\u00E4", "\\x8A", "\\xE4"},
    {"\u00E3", "\\x8B", "\\xE3"}, {"\u00C3", "\\xCC", "\\xC3"}, {"\u00C5", "\\x81", "\\xC5"},
    {"\u00E5", "\\x8C", "\\xE5"}, {"\u00C6", "\\xAE", "\\xC6"}, {"\u00C7", "\\x82", "\\xC7"},
    {"\u00E7", "\\x8D", "\\xE7"}, {"\u00C9", "\\x83", "\\xC9"}, {"\u00E9", "\\x8E", "\\xE9"},
    {"\u00E8", "\\x8F", "\\xE8"}, {"\u00C8", "\\xE9", "\\xC8"}, {"\u00EA", "\\x90", "\\xEA"},
    {"\u00CA", "\\xE6", "\\xCA"}, {"\u00EB", "\\x91", "\\xEB"}, {"\u00CB", "\\xE8", "\\xCB"},
    {"\u00ED", "\\x92", "\\xED"}, {"\u00CD", "\\xEA", "\\xCD"}, {"\u00EC", "\\x93", "\\xEC"},
    {"\u00CC", "\\xED", "\\xCC"}, {"\u00EE", "\\x94", "\\xEE"}, {"\u00CE", "\\xEB", "\\xCE"},
    {"\u00EF", "\\x95", "\\xEF"}, {"\u00CF", "\\xEC", "\\xCF"}, {"\u00D1", "\\x84", "\\xD1"},
    {"\u00F1", "\\x96", "\\xF1"}, {"\u00F3", "\\x97", "\\xF3"}, {"\u00D3", "\\xEE", "\\xD3"},
    {"\u00F2", "\\x98", "\\xF2"}, {"\u00D2", "\\xF1", "\\xD2"}, {"\u00F4", "\\x99", "\\xF4"},
    {"\u00D4", "\\xEF", "\\xD4"}, {"\u00D6", "\\x85", "\\xD6"}, {"\u00F6", "\\x9A", "\\xF6"},
    {"\u00F5", "\\x9B", "\\xF5"}, {"\u00D5", "\\xCD", "\\xD5"}, {"\u00D8", "\\xAF", "\\xD8"},
    {"\u0152", "\\xCE", "\\x8C"}, {"\u0153", "\\xCF", "\\x9C"}, {"\u00FA", "\\x9C", "\\xFA"},
    {"\u00DA", "\\xF2", "\\xDA"}, {"\u00F9", "\\x9D", "\\xF9"}, {"\u00D9", "\\xF4", "\\xD9"},
    {"\u00FB", "\\x9E", "\\xFB"}, {"\u00DB", "\\xF3", "\\xDB"}, {"\u00DC", "\\x86", "\\xDC"},
    {"\u00FC", "\\x9F", "\\xFC"}, {"\u00FF", "\\xD8", "\\xFF"}, {"\u0178", "\\xD9", "\\x9F"},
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

std::string escapeAccents(std::string text, Encoding corpus)
{
    if (corpus == Encoding::Utf8 || corpus == Encoding::None)
        return text;
    for (const AccentEscape& entry : kAccentEscapes) {
        const std::string_view escape = corpus == Encoding::MacRoman ? entry.macRoman : entry.windows;
        if (!escape.empty())
            text = replaceAllBytes(text, entry.letter, escape);
    }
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
    try {
        return std::get<Regex>(compiled).replaceAll(source, replacement);
    } catch (const RegexLimit& limit) {
        host.messageBox(limit.what());
        return {};
    }
}

std::string convertCharacters(std::string_view text, std::string_view wordClass, Encoding corpus)
{
    return escapeAccents(replaceAllText(text, "\\w", wordClass), corpus);
}

std::string convertCharactersNoRegex(std::string_view text, Encoding corpus)
{
    std::string escaped(text);
    for (char c : kMetacharacters) {
        const char single[] = {c, '\0'};
        const char doubled[] = {'\\', c, '\0'};
        escaped = replaceAllBytes(escaped, single, doubled);
    }
    return escapeAccents(std::move(escaped), corpus);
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
