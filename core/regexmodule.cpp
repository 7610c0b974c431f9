#include "core/regexmodule.h"

#include "core/casepolicy.h"
#include "core/host.h"
#include "core/regex.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>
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

// The code point of the UTF-8 character at text[at] (utf8Length bytes).
char32_t classCodePoint(std::string_view text, std::size_t at, std::size_t length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return code;
}

std::string classUtf8Of(char32_t code)
{
    std::string out;
    if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (code & 0x3F));
    return out;
}

std::string classByteEscape(unsigned byte)
{
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    return escape;
}

// One member of a class that stands for one character (a letter, "\]",
// "\n", "\x41") or for a set within ASCII ("\d", "[:alpha:]"), with the
// text that writes it in a class of its own.
struct ClassAtom {
    char32_t code = 0;
    bool set = false;
    std::string written;
};

constexpr std::string_view kPosixClassNames[] = {"alpha", "digit", "alnum", "upper", "lower", "space", "blank",
                                                 "punct", "print", "graph", "cntrl", "xdigit", "word", "ascii"};

// The member at members[at], moving at past it; nullopt for what cannot be
// told the same in a UTF-8 reading and in perl's reading of bytes: negated
// shorthands and POSIX classes (they hold every character outside ASCII),
// properties, "\h" and "\v" (they hold the no-break space), escapes of
// codes above 0x7F (a byte to perl, a letter to the reader) and bytes that
// are no UTF-8.
std::optional<ClassAtom> classAtom(std::string_view members, std::size_t& at)
{
    const char c = members[at];
    if (static_cast<unsigned char>(c) >= 0x80) {
        const std::size_t length = utf8Length(members, at);
        if (length == 0)
            return std::nullopt;
        const char32_t code = classCodePoint(members, at, length);
        at += length;
        return ClassAtom{code, false, {}};
    }
    if (c == '[' && at + 1 < members.size() && (members[at + 1] == '.' || members[at + 1] == '='))
        return std::nullopt;
    if (c == '[' && at + 1 < members.size() && members[at + 1] == ':') {
        const std::size_t close = members.find(":]", at + 2);
        if (close != std::string_view::npos) {
            const std::string_view name = members.substr(at + 2, close - at - 2);
            if (std::find(std::begin(kPosixClassNames), std::end(kPosixClassNames), name)
                == std::end(kPosixClassNames))
                return std::nullopt;
            ClassAtom atom{0, true, std::string(members.substr(at, close + 2 - at))};
            at = close + 2;
            return atom;
        }
    }
    if (c != '\\') {
        ++at;
        return ClassAtom{static_cast<unsigned char>(c), false, std::string(1, c)};
    }
    if (at + 1 >= members.size())
        return std::nullopt;
    const char n = members[at + 1];
    if (static_cast<unsigned char>(n) >= 0x80) {
        // A backslash takes nothing from a letter outside ASCII.
        ++at;
        return classAtom(members, at);
    }
    const std::size_t start = at;
    at += 2;
    const auto escape = [&](char32_t code) {
        return ClassAtom{code, false, std::string(members.substr(start, at - start))};
    };
    switch (n) {
    case 'd': case 's': case 'w':
        return ClassAtom{0, true, std::string(members.substr(start, 2))};
    case 'n': return escape(0x0A);
    case 't': return escape(0x09);
    case 'r': return escape(0x0D);
    case 'f': return escape(0x0C);
    case 'e': return escape(0x1B);
    case 'a': return escape(0x07);
    case 'b': return escape(0x08);
    case 'x': {
        char32_t code = 0;
        std::size_t digits = 0;
        while (digits < 2 && at < members.size() && std::isxdigit(static_cast<unsigned char>(members[at]))) {
            const char digit = static_cast<char>(std::tolower(static_cast<unsigned char>(members[at])));
            code = code * 16 + static_cast<char32_t>(digit <= '9' ? digit - '0' : digit - 'a' + 10);
            ++at;
            ++digits;
        }
        if (digits == 0 || code >= 0x80)
            return std::nullopt;
        // Two digits always, lest a digit that followed one join it.
        return ClassAtom{code, false, classByteEscape(code)};
    }
    default:
        if (std::isalnum(static_cast<unsigned char>(n)))
            return std::nullopt;
        return escape(static_cast<unsigned char>(n));
    }
}

// A character within ASCII as it can stand anywhere in a class of the
// members left when those outside ASCII are gone.
std::string classAsciiWritten(const ClassAtom& atom, bool first)
{
    if (atom.written == "-" || atom.written == "[" || (atom.written == "^" && first))
        return "\\" + atom.written;
    return atom.written;
}

// A class split into its members within ASCII, written as a class of their
// own would hold them, and its characters outside ASCII, as ranges of code
// points in the order written; nullopt when a member cannot be split so.
struct ClassParts {
    bool negated = false;
    std::string ascii;
    std::vector<std::pair<char32_t, char32_t>> outside;
};

std::optional<ClassParts> classParts(std::string_view characterClass)
{
    ClassParts parts;
    std::string_view members = characterClass.substr(1, characterClass.size() - 2);
    if (!members.empty() && members.front() == '^') {
        parts.negated = true;
        members.remove_prefix(1);
    }
    std::size_t at = 0;
    while (at < members.size()) {
        const std::optional<ClassAtom> from = classAtom(members, at);
        if (!from)
            return std::nullopt;
        // A hyphen between two members makes a range; first or last it is one.
        if (at + 1 < members.size() && members[at] == '-') {
            std::size_t after = at + 1;
            const std::optional<ClassAtom> to = classAtom(members, after);
            if (!to || from->set || to->set || to->code < from->code)
                return std::nullopt;
            at = after;
            if (to->code < 0x80) {
                parts.ascii += classAsciiWritten(*from, parts.ascii.empty()) + "-" + classAsciiWritten(*to, false);
            } else if (from->code < 0x80) {
                parts.ascii += classAsciiWritten(*from, parts.ascii.empty()) + "-\\x7F";
                parts.outside.emplace_back(0x80, to->code);
            } else {
                parts.outside.emplace_back(from->code, to->code);
            }
            continue;
        }
        if (from->set || from->code < 0x80)
            parts.ascii += classAsciiWritten(*from, parts.ascii.empty());
        else
            parts.outside.emplace_back(from->code, from->code);
    }
    return parts;
}

// The ranges sorted, joined where they meet, without the surrogates, which
// UTF-8 text never holds.
std::vector<std::pair<char32_t, char32_t>> classMerged(std::vector<std::pair<char32_t, char32_t>> ranges)
{
    std::vector<std::pair<char32_t, char32_t>> cut;
    for (const auto& [lo, hi] : ranges) {
        if (lo < 0xD800 && hi > 0xDFFF) {
            cut.emplace_back(lo, 0xD7FF);
            cut.emplace_back(0xE000, hi);
        } else if (hi < 0xD800 || lo > 0xDFFF) {
            cut.emplace_back(lo, hi);
        } else if (lo < 0xD800) {
            cut.emplace_back(lo, 0xD7FF);
        } else if (hi > 0xDFFF) {
            cut.emplace_back(0xE000, hi);
        }
    }
    std::sort(cut.begin(), cut.end());
    std::vector<std::pair<char32_t, char32_t>> merged;
    for (const auto& range : cut) {
        if (!merged.empty() && range.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    return merged;
}

// The UTF-8 forms of the characters lo to hi (outside ASCII) as sequences
// of byte ranges: the range is cut where the length of the form changes and
// wherever a byte before the last would otherwise span more than its own
// share, so that each sequence matches exactly the characters it stands for.
void classByteSequences(char32_t lo, char32_t hi, std::vector<std::string>& out)
{
    for (const char32_t limit : {char32_t(0x7FF), char32_t(0xFFFF)}) {
        if (lo <= limit && limit < hi) {
            classByteSequences(lo, limit, out);
            classByteSequences(limit + 1, hi, out);
            return;
        }
    }
    const std::size_t length = lo < 0x800 ? 2 : lo < 0x10000 ? 3 : 4;
    for (std::size_t i = 1; i < length; ++i) {
        const char32_t mask = (char32_t(1) << (6 * i)) - 1;
        if ((lo & ~mask) != (hi & ~mask)) {
            if ((lo & mask) != 0) {
                classByteSequences(lo, lo | mask, out);
                classByteSequences((lo | mask) + 1, hi, out);
                return;
            }
            if ((hi & mask) != mask) {
                classByteSequences(lo, (hi & ~mask) - 1, out);
                classByteSequences(hi & ~mask, hi, out);
                return;
            }
        }
    }
    const std::string first = classUtf8Of(lo);
    const std::string last = classUtf8Of(hi);
    std::string sequence;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const auto a = static_cast<unsigned char>(first[i]);
        const auto b = static_cast<unsigned char>(last[i]);
        sequence += a == b ? classByteEscape(a) : "[" + classByteEscape(a) + "-" + classByteEscape(b) + "]";
    }
    out.push_back(sequence);
}

// Length of the quantifier that starts at regex[at], with the "?" or "+"
// that makes it lazy or possessive; 0 when none starts there. Braces count
// as the scripts' perl reads them: "{2}", "{2,}", "{2,5}", "{,5}", blanks
// allowed inside; other braces are literal ones.
std::size_t quantifierLength(std::string_view regex, std::size_t at)
{
    if (at >= regex.size())
        return 0;
    std::size_t end = at + 1;
    if (regex[at] == '{') {
        std::size_t i = at + 1;
        const auto blanks = [&] {
            while (i < regex.size() && (regex[i] == ' ' || regex[i] == '\t'))
                ++i;
        };
        const auto digits = [&] {
            const std::size_t from = i;
            while (i < regex.size() && std::isdigit(static_cast<unsigned char>(regex[i])))
                ++i;
            return i - from;
        };
        blanks();
        std::size_t counted = digits();
        blanks();
        if (i < regex.size() && regex[i] == ',') {
            ++i;
            blanks();
            counted += digits();
            blanks();
        }
        if (counted == 0 || i >= regex.size() || regex[i] != '}')
            return 0;
        end = i + 1;
    } else if (regex[at] != '+' && regex[at] != '*' && regex[at] != '?') {
        return 0;
    }
    if (end < regex.size() && (regex[end] == '?' || regex[end] == '+'))
        ++end;
    return end - at;
}

// A "\w" as perl reads one: where it starts and the length of the
// quantifier after it (0 for none).
struct WordAt {
    std::size_t at;
    std::size_t quantifier;
};

// Every "\w" that perl reads as one. An escaped backslash before a w, a
// "\w" in a class and one in a comment are none; "\Q" is no quote, as the
// scripts put the pattern into theirs from a variable.
std::vector<WordAt> wordsRead(std::string_view regex)
{
    std::vector<WordAt> words;
    std::size_t at = 0;
    while (at < regex.size()) {
        if (regex[at] == '\\') {
            if (at + 1 < regex.size() && regexModule::textEquals(regex.substr(at, 2), "\\w"))
                words.push_back({at, quantifierLength(regex, at + 2)});
            at += 2;
        } else if (regex[at] == '[') {
            at = classEnd(regex, at);
            if (at == std::string_view::npos)
                break;
        } else if (regex.substr(at, 3) == "(?#") {
            at = regex.find(')', at + 3);
            if (at == std::string_view::npos)
                break;
            ++at;
        } else {
            ++at;
        }
    }
    return words;
}

// Length of the escape at regex[at] when it stands for one character or a
// set of them, so that a quantifier may follow it; 0 for an assertion, a
// back reference or what else no quantifier can count.
std::size_t escapeAtomLength(std::string_view regex, std::size_t at)
{
    if (at + 1 >= regex.size())
        return 0;
    const auto n = static_cast<unsigned char>(regex[at + 1]);
    if (n >= 0x80)
        return 0;
    if (!std::isalnum(n))
        return 2;
    const std::size_t end = at + 2;
    const bool braced = end < regex.size() && regex[end] == '{';
    const auto throughBrace = [&]() -> std::size_t {
        const std::size_t close = regex.find('}', end);
        return close == std::string_view::npos ? 0 : close + 1 - at;
    };
    switch (n) {
    case 'd': case 'D': case 's': case 'S': case 'w': case 'W': case 'h': case 'H': case 'v': case 'V':
    case 'R': case 'X': case 'n': case 't': case 'r': case 'f': case 'e': case 'a':
        return 2;
    case 'N': // "\N{3}" is "\N" three times, "\N{name}" one character
        return braced && quantifierLength(regex, end) == 0 ? throughBrace() : 2;
    case 'o':
        return braced ? throughBrace() : 0;
    case 'p': case 'P':
        if (braced)
            return throughBrace();
        return end < regex.size() && std::isalpha(static_cast<unsigned char>(regex[end])) ? 3 : 0;
    case 'x': {
        if (braced)
            return throughBrace();
        std::size_t length = 2;
        while (length < 4 && at + length < regex.size()
               && std::isxdigit(static_cast<unsigned char>(regex[at + length])))
            ++length;
        return length;
    }
    case 'c':
        return end < regex.size() ? 3 : 0;
    default:
        return 0;
    }
}

// Length of the atom at regex[at] that a quantifier may follow: a class,
// an escape of one character or a set, or one ASCII character that is no
// metacharacter ("." among them); 0 for anything else. A character outside
// ASCII is none: under UTF8 it is bytes, and a quantifier would count the
// last of them.
std::size_t atomLength(std::string_view regex, std::size_t at)
{
    const char c = regex[at];
    if (c == '[') {
        const std::size_t end = classEnd(regex, at);
        return end == std::string_view::npos ? 0 : end - at;
    }
    if (c == '\\')
        return escapeAtomLength(regex, at);
    if (static_cast<unsigned char>(c) >= 0x80 || std::string_view("^$|()*+?{").find(c) != std::string_view::npos)
        return 0;
    return 1;
}

// Beyond this many letters a list of alternatives is longer than a reader
// can check, and their bytes say it shorter.
constexpr std::size_t kMostLettersListed = 32;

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
    return escapeToCorpusBytes(replaceWordClass(text, wordClass), corpus);
}

std::string replaceWordClass(std::string_view text, std::string_view wordClass)
{
    std::string replaced;
    std::size_t from = 0;
    if (const std::optional<std::string> atom = wordClassAtom(wordClass)) {
        for (const WordAt& word : wordsRead(text)) {
            if (word.quantifier == 0)
                continue;
            replaced += replaceAllText(text.substr(from, word.at - from), "\\w", wordClass);
            replaced += *atom;
            from = word.at + 2;
        }
    }
    replaced += replaceAllText(text.substr(from), "\\w", wordClass);
    return replaced;
}

std::string firstQuantifiedWord(std::string_view regex)
{
    for (const WordAt& word : wordsRead(regex)) {
        if (word.quantifier > 0)
            return std::string(regex.substr(word.at, 2 + word.quantifier));
    }
    return {};
}

std::optional<std::string> wordClassAtom(std::string_view wordClass)
{
    if (wordClass.empty())
        return std::nullopt;
    const std::size_t length = atomLength(wordClass, 0);
    if (length == 0 || (length < wordClass.size() && wordClass.substr(length) != "+"))
        return std::nullopt;
    return std::string(wordClass.substr(0, length));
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

ClassRewrite rewriteClassForUtf8(std::string_view characterClass)
{
    ClassRewrite rewrite;
    rewrite.negated = characterClass.size() > 2 && characterClass[1] == '^';
    const std::optional<ClassParts> parts = classParts(characterClass);
    if (!parts)
        return rewrite;
    const auto merged = classMerged(parts->outside);
    std::size_t letters = 0;
    for (const auto& [lo, hi] : merged)
        letters += hi - lo + 1;
    std::vector<std::string> alternatives;
    if (letters <= kMostLettersListed) {
        rewrite.form = ClassRewrite::Form::Alternatives;
        for (const auto& [lo, hi] : parts->outside) {
            for (char32_t code = lo; code <= hi; ++code) {
                std::string letter = classUtf8Of(code);
                if ((code < 0xD800 || code > 0xDFFF)
                    && std::find(alternatives.begin(), alternatives.end(), letter) == alternatives.end())
                    alternatives.push_back(std::move(letter));
            }
        }
    } else {
        rewrite.form = ClassRewrite::Form::ByteSequences;
        for (const auto& [lo, hi] : merged)
            classByteSequences(lo, hi, alternatives);
    }
    if (alternatives.empty()) {
        rewrite.form = ClassRewrite::Form::None;
        return rewrite;
    }
    std::string joined;
    for (const std::string& alternative : alternatives)
        joined += "|" + alternative;
    if (parts->negated) {
        // One character: within ASCII one the class leaves out, beyond it
        // a lead byte and all that continue it, when they are none of the
        // letters; taken whole, so that nothing after starts inside it.
        rewrite.form = ClassRewrite::Form::LookAhead;
        const std::string ascii = parts->ascii.empty() ? "[\\x00-\\x7F]" : "[^" + parts->ascii + "\\x80-\\xFF]";
        rewrite.pattern = "(" + ascii + "|(?!" + joined.substr(1) + ")[\\xC0-\\xFF][\\x80-\\xBF]*+)";
        return rewrite;
    }
    if (!parts->ascii.empty())
        joined.insert(0, "|[" + parts->ascii + "]");
    rewrite.pattern = "(" + joined.substr(1) + ")";
    return rewrite;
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
