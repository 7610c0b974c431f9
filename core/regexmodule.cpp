#include "core/regexmodule.h"

#include "core/casepolicy.h"
#include "core/host.h"
#include "core/regex.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

namespace {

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

// Length of the character outside ASCII whose UTF-8 bytes start at
// text[at], or 0 when the byte there is ASCII or begins no whole character.
std::size_t utf8Length(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4                                 ? 4
                                                                                              : 0;
    if (length == 0 || at + length > text.size() || !isUtf8(text.substr(at, length)))
        return 0;
    return length;
}

// The scripts match the corpus bytes, so in a one-byte encoding every
// character that the encoding can hold must reach them as its one byte:
// it becomes "\xHH". A character the encoding cannot hold, and every
// character under UTF-8, where the corpus holds the same bytes as the
// text, stays as it is.
std::string escapeToCorpusBytes(std::string_view text, Encoding corpus)
{
    if (corpus != Encoding::MacRoman && corpus != Encoding::WindowsAnsi)
        return std::string(text);
    std::string out;
    out.reserve(text.size() * 2);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = utf8Length(text, at);
        if (length == 0) {
            out += text[at++];
            continue;
        }
        const std::string_view character = text.substr(at, length);
        if (const auto byte = byteInEncoding(character, corpus)) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", *byte);
            out += escape;
        } else {
            out += character;
        }
        at += length;
    }
    return out;
}

// One past the "]" that ends the character class starting at regex[open],
// by Perl's rules: a "]" right after "[" or "[^" is a member, a backslash
// takes the next byte with it, and "[:name:]" is one member; npos when the
// class never ends (perl then refuses the pattern itself).
std::size_t classEnd(std::string_view regex, std::size_t open)
{
    std::size_t at = open + 1;
    if (at < regex.size() && regex[at] == '^')
        ++at;
    if (at < regex.size() && regex[at] == ']')
        ++at;
    while (at < regex.size()) {
        if (regex[at] == ']')
            return at + 1;
        if (regex[at] == '\\') {
            at += 2;
        } else if (regex[at] == '[' && at + 1 < regex.size() && regex[at + 1] == ':') {
            const std::size_t close = regex.find(":]", at + 2);
            at = close == std::string_view::npos ? at + 1 : close + 2;
        } else {
            ++at;
        }
    }
    return std::string_view::npos;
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
    return escapeToCorpusBytes(replaceAllText(text, "\\w", wordClass), corpus);
}

std::string convertCharactersNoRegex(std::string_view text, Encoding corpus)
{
    std::string escaped(text);
    for (char c : kMetacharacters) {
        const char single[] = {c, '\0'};
        const char doubled[] = {'\\', c, '\0'};
        escaped = replaceAllBytes(escaped, single, doubled);
    }
    return escapeToCorpusBytes(escaped, corpus);
}

std::string firstClassOutsideAscii(std::string_view regex)
{
    std::size_t at = 0;
    while (at < regex.size()) {
        if (regex[at] == '\\') {
            at += 2;
            continue;
        }
        if (regex[at] != '[') {
            ++at;
            continue;
        }
        const std::size_t end = classEnd(regex, at);
        if (end == std::string_view::npos)
            return {};
        const std::string_view characterClass = regex.substr(at, end - at);
        if (!isAscii(characterClass))
            return std::string(characterClass);
        at = end;
    }
    return {};
}

std::string classAsAlternatives(std::string_view characterClass)
{
    std::string_view members = characterClass.substr(1, characterClass.size() - 2);
    if (!members.empty() && members.front() == '^')
        members.remove_prefix(1);
    std::string rest;
    std::string alternatives;
    std::size_t at = 0;
    while (at < members.size()) {
        const std::size_t length = utf8Length(members, at);
        if (length == 0) {
            rest += members[at++];
            continue;
        }
        alternatives += '|';
        alternatives.append(members.substr(at, length));
        at += length;
    }
    if (!rest.empty())
        alternatives.insert(0, "|[" + rest + "]");
    return "(" + alternatives.substr(1) + ")";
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
