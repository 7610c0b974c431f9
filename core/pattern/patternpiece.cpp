#include "core/pattern/patternpiece.h"

#include "core/casepolicy.h"
#include "core/pattern/codepoints.h"
#include "core/pattern/utf8forms.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>

namespace {

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool isAlnum(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool isHigh(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}

char32_t hexValue(char digit)
{
    const int lower = std::tolower(static_cast<unsigned char>(digit));
    return static_cast<char32_t>(lower <= '9' ? lower - '0' : lower - 'a' + 10);
}

// One past the "}" that closes the brace at pattern[open], or the end of
// the pattern when none does (perl then refuses the pattern itself).
std::size_t throughBrace(std::string_view pattern, std::size_t open)
{
    const std::size_t close = pattern.find('}', open);
    return close == std::string_view::npos ? pattern.size() : close + 1;
}

// One past the "]" that ends the class starting at pattern[open], by perl's
// rules: a "]" right after "[" or "[^" is a member, a backslash takes the
// next byte with it, "[:name:]" is one member; npos when the class never
// ends.
std::size_t classEnd(std::string_view pattern, std::size_t open)
{
    std::size_t at = open + 1;
    if (at < pattern.size() && pattern[at] == '^')
        ++at;
    if (at < pattern.size() && pattern[at] == ']')
        ++at;
    while (at < pattern.size()) {
        if (pattern[at] == ']')
            return at + 1;
        if (pattern[at] == '\\') {
            at += 2;
        } else if (pattern[at] == '[' && at + 1 < pattern.size() && pattern[at + 1] == ':') {
            const std::size_t close = pattern.find(":]", at + 2);
            at = close == std::string_view::npos ? at + 1 : close + 2;
        } else {
            ++at;
        }
    }
    return std::string_view::npos;
}

// Length of the escape at pattern[at] (a backslash), everything perl takes
// as part of it.
std::size_t escapeLength(std::string_view pattern, std::size_t at)
{
    if (at + 1 >= pattern.size())
        return 1;
    const char n = pattern[at + 1];
    if (isHigh(n)) {
        // An escaped character outside ASCII is that character.
        const auto character = utf8CharacterAt(pattern, at + 1);
        return 1 + (character ? character->length : 1);
    }
    const std::size_t end = at + 2;
    const bool braced = end < pattern.size() && pattern[end] == '{';
    const auto digitsFrom = [&](std::size_t from, auto test, std::size_t most) {
        std::size_t i = from;
        while (i < pattern.size() && i - from < most && test(pattern[i]))
            ++i;
        return i - at;
    };
    switch (n) {
    case 'x':
        if (braced)
            return throughBrace(pattern, end) - at;
        return digitsFrom(end, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }, 2);
    case 'o':
        return braced ? throughBrace(pattern, end) - at : 2;
    case 'N': // "\N{3}" is "\N" three times, "\N{name}" one character
        return braced && quantifierLength(pattern, end) == 0 ? throughBrace(pattern, end) - at : 2;
    case 'p': case 'P':
        if (braced)
            return throughBrace(pattern, end) - at;
        return end < pattern.size() ? 3 : 2;
    case 'b': case 'B':
        return braced ? throughBrace(pattern, end) - at : 2;
    case 'c':
        return end < pattern.size() ? 3 : 2;
    case 'g':
        if (braced)
            return throughBrace(pattern, end) - at;
        if (end < pattern.size() && pattern[end] == '-')
            return digitsFrom(end + 1, isDigit, std::string_view::npos);
        return digitsFrom(end, isDigit, std::string_view::npos);
    case 'k':
        if (end < pattern.size() && (pattern[end] == '<' || pattern[end] == '\'' || pattern[end] == '{')) {
            const char close = pattern[end] == '<' ? '>' : pattern[end] == '{' ? '}' : '\'';
            const std::size_t found = pattern.find(close, end + 1);
            return (found == std::string_view::npos ? pattern.size() : found + 1) - at;
        }
        return 2;
    case '0':
        return digitsFrom(end, [](char c) { return c >= '0' && c <= '7'; }, 2);
    default:
        if (n >= '1' && n <= '9')
            return digitsFrom(end, isDigit, std::string_view::npos);
        return 2;
    }
}

// Length of what starts with "(" at pattern[at], and its kind: a group's
// opening up to where its contents begin, or a whole directive.
PatternPiece::Kind parenthesis(std::string_view pattern, std::size_t at, std::size_t& length)
{
    const auto through = [&](std::string_view close) {
        const std::size_t found = pattern.find(close, at);
        length = (found == std::string_view::npos ? pattern.size() : found + close.size()) - at;
    };
    const std::string_view rest = pattern.substr(at);
    if (rest.substr(0, 3) == "(?#") {
        through(")");
        return PatternPiece::Kind::Directive;
    }
    if (rest.substr(0, 3) == "(?{" || rest.substr(0, 4) == "(??{" || rest.substr(0, 4) == "(*{") {
        through("})");
        return PatternPiece::Kind::Directive;
    }
    if (rest.substr(0, 2) == "(*") {
        // "(*pla:" and its kin open a group; "(*FAIL)" and other verbs do not.
        std::size_t i = 2;
        while (i < rest.size() && (std::isalpha(static_cast<unsigned char>(rest[i])) || rest[i] == '_'))
            ++i;
        if (i < rest.size() && rest[i] == ':' && i > 2 && std::islower(static_cast<unsigned char>(rest[2]))) {
            length = i + 1;
            return PatternPiece::Kind::GroupOpen;
        }
        through(")");
        return PatternPiece::Kind::Directive;
    }
    if (rest.substr(0, 2) != "(?") {
        length = 1;
        return PatternPiece::Kind::GroupOpen;
    }
    const std::string_view after = rest.substr(2);
    for (const std::string_view opener : {":", "=", "!", "<=", "<!", ">", "|"}) {
        if (after.substr(0, opener.size()) == opener) {
            length = 2 + opener.size();
            return PatternPiece::Kind::GroupOpen;
        }
    }
    if (!after.empty() && (after[0] == '<' || after[0] == '\'' || after.substr(0, 2) == "P<")) {
        // A named group: "(?<name>", "(?'name'", "(?P<name>".
        const char close = after[0] == '\'' ? '\'' : '>';
        const std::size_t found = after.find(close, after[0] == 'P' ? 2 : 1);
        length = found == std::string_view::npos ? rest.size() : 2 + found + 1;
        return PatternPiece::Kind::GroupOpen;
    }
    if (after.substr(0, 2) == "P=" || after.substr(0, 2) == "P>" || after.substr(0, 1) == "&"
        || after.substr(0, 1) == "R" || isDigit(after.empty() ? ' ' : after[0])
        || after.substr(0, 1) == "+" || after.substr(0, 1) == "-" || after.substr(0, 1) == "(") {
        // A recursion or back reference by name, "(?R)", "(?1)", "(?-1)",
        // or a condition "(?(1)..." — read to its ")" unless flags follow.
        if (after.substr(0, 1) == "(") {
            length = 2;
            return PatternPiece::Kind::GroupOpen;
        }
        if (after[0] != '-' || (after.size() > 1 && isDigit(after[1]))) {
            through(")");
            return PatternPiece::Kind::Escape;
        }
    }
    // Flags: "(?i)" changes the rest of the group, "(?i:" opens one.
    std::size_t i = 0;
    while (i < after.size() && (std::isalpha(static_cast<unsigned char>(after[i])) || after[i] == '-'
                                || after[i] == '^'))
        ++i;
    if (i < after.size() && after[i] == ':') {
        length = 2 + i + 1;
        return PatternPiece::Kind::GroupOpen;
    }
    length = (i < after.size() && after[i] == ')' ? 2 + i + 1 : 2 + i);
    return PatternPiece::Kind::Directive;
}

// What the opening of a group or a directive (as parenthesis read it)
// opens, and the flags it sets.
void readOpening(PatternPiece& piece, std::string_view text)
{
    using Opens = PatternPiece::Opens;
    const auto readFlags = [&](std::string_view flags) {
        for (const char c : flags)
            if (c != '^' && c != '-' && std::isalpha(static_cast<unsigned char>(c)) == 0)
                return false;
        piece.setsFlags = true;
        bool on = true;
        for (const char c : flags) {
            if (c == '^')
                piece.flagsReset = true;
            else if (c == '-')
                on = false;
            else
                (on ? piece.flagsOn : piece.flagsOff) += c;
        }
        return true;
    };
    if (piece.kind == PatternPiece::Kind::Directive) {
        if (text.size() >= 3 && text.substr(0, 2) == "(?" && text.back() == ')')
            readFlags(text.substr(2, text.size() - 3));
        return;
    }
    if (piece.kind != PatternPiece::Kind::GroupOpen)
        return;
    static constexpr std::pair<std::string_view, Opens> kOpenings[] = {
        {"(", Opens::Capture},
        {"(?:", Opens::NonCapture},
        {"(?>", Opens::Atomic},
        {"(?|", Opens::BranchReset},
        {"(?=", Opens::LookAhead},
        {"(?!", Opens::NegativeLookAhead},
        {"(?<=", Opens::LookBehind},
        {"(?<!", Opens::NegativeLookBehind},
        {"(?", Opens::Condition},
        {"(*atomic:", Opens::Atomic},
        {"(*pla:", Opens::LookAhead},
        {"(*positive_lookahead:", Opens::LookAhead},
        {"(*nla:", Opens::NegativeLookAhead},
        {"(*negative_lookahead:", Opens::NegativeLookAhead},
        {"(*plb:", Opens::LookBehind},
        {"(*positive_lookbehind:", Opens::LookBehind},
        {"(*nlb:", Opens::NegativeLookBehind},
        {"(*negative_lookbehind:", Opens::NegativeLookBehind},
    };
    for (const auto& [opening, opens] : kOpenings) {
        if (text == opening) {
            piece.opens = opens;
            return;
        }
    }
    if (text.substr(0, 3) == "(?<" || text.substr(0, 3) == "(?'" || text.substr(0, 4) == "(?P<")
        piece.opens = Opens::NamedCapture;
    else if (text.size() > 3 && text.substr(0, 2) == "(?" && text.back() == ':'
             && readFlags(text.substr(2, text.size() - 3)))
        piece.opens = Opens::FlagsGroup;
    else
        piece.opens = Opens::Other;
}

// Pairs each "(" with its ")" and gives every piece its group and its
// alternative there. A ")" that closes nothing stands in the group around
// it, as a "(" that is never closed holds the rest of the pattern.
void placeInGroups(std::vector<PatternPiece>& pieces)
{
    using Kind = PatternPiece::Kind;
    struct Open {
        std::size_t index;
        std::size_t alternative; // the alternative around the group
    };
    std::vector<Open> open;
    std::size_t alternative = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        PatternPiece& piece = pieces[i];
        piece.group = open.empty() ? PatternPiece::npos : open.back().index;
        piece.alternative = alternative;
        switch (piece.kind) {
        case Kind::GroupOpen:
            open.push_back({i, alternative});
            alternative = 0;
            break;
        case Kind::GroupClose:
            if (!open.empty()) {
                piece.partner = open.back().index;
                pieces[piece.partner].partner = i;
                alternative = open.back().alternative;
                open.pop_back();
                piece.group = open.empty() ? PatternPiece::npos : open.back().index;
                piece.alternative = alternative;
            }
            break;
        case Kind::Alternation:
            ++alternative;
            break;
        default:
            break;
        }
    }
}

// Reads the "\Q" or "\E" at pattern[at] and, after a "\Q", the quoted
// text: each of its characters a literal one, up to the "\E" that ends it
// or the pattern's end. A backslash in it quotes the character after it
// too, as perl reads "\Q\\E" (both backslashes, then an E, all quoted);
// a "\Q" in it quotes nothing more. An "\E" that ends no quoted text is
// no character, as in perl. Both are directives. Gives where the reading
// goes on.
std::size_t readQuoted(std::string_view pattern, std::size_t at, std::vector<PatternPiece>& pieces)
{
    using Kind = PatternPiece::Kind;
    const bool quotes = pattern[at + 1] == 'Q';
    pieces.push_back({Kind::Directive, at, 2});
    at += 2;
    if (!quotes)
        return at;
    const auto character = [&](std::size_t from) {
        const auto letter = isHigh(pattern[from]) ? utf8CharacterAt(pattern, from) : std::nullopt;
        const std::size_t length = letter ? letter->length : 1;
        pieces.push_back({Kind::Character, from, length});
        return from + length;
    };
    while (at < pattern.size()) {
        if (pattern[at] == '\\' && at + 1 < pattern.size()) {
            const char next = pattern[at + 1];
            if (next == 'E' || next == 'Q') {
                pieces.push_back({Kind::Directive, at, 2});
                at += 2;
                if (next == 'E')
                    return at;
                continue;
            }
            at = character(character(at));
            continue;
        }
        at = character(at);
    }
    return at;
}

} // namespace

std::vector<bool> flagAtEachPiece(const std::vector<PatternPiece>& pieces, char flag)
{
    std::vector<bool> at;
    at.reserve(pieces.size());
    std::vector<bool> outer;
    bool on = false;
    for (const PatternPiece& piece : pieces) {
        if (piece.kind == PatternPiece::Kind::GroupOpen) {
            outer.push_back(on);
            on = piece.flagAfter(flag, on);
        } else if (piece.kind == PatternPiece::Kind::GroupClose && !outer.empty()) {
            on = outer.back();
            outer.pop_back();
        } else if (piece.kind == PatternPiece::Kind::Directive) {
            on = piece.flagAfter(flag, on);
        }
        at.push_back(on);
    }
    return at;
}

std::optional<char32_t> codeInBraces(std::string_view escape)
{
    std::string_view digits;
    const bool octal = escape.starts_with("\\o{");
    if (escape.starts_with("\\x{") || octal)
        digits = escape.substr(3);
    else if (escape.starts_with("\\N{U+"))
        digits = escape.substr(5);
    else
        return std::nullopt;
    if (digits.size() < 2 || digits.back() != '}')
        return std::nullopt;
    digits.remove_suffix(1);
    char32_t code = 0;
    for (const char c : digits) {
        if (octal ? (c < '0' || c > '7') : std::isxdigit(static_cast<unsigned char>(c)) == 0)
            return std::nullopt;
        code = code * (octal ? 8 : 16) + hexValue(c);
        if (code > 0x10FFFF)
            return std::nullopt;
    }
    if (code >= 0xD800 && code <= 0xDFFF)
        return std::nullopt;
    return code;
}

std::optional<Utf8Character> utf8CharacterAt(std::string_view text, std::size_t at)
{
    const std::optional<utf8Forms::Character> read = utf8Forms::characterAt(text, at);
    if (!read)
        return std::nullopt;
    return Utf8Character{read->code, read->length};
}

std::size_t quantifierLength(std::string_view pattern, std::size_t at)
{
    if (at >= pattern.size())
        return 0;
    std::size_t end = at + 1;
    if (pattern[at] == '{') {
        std::size_t i = at + 1;
        const auto blanks = [&] {
            while (i < pattern.size() && (pattern[i] == ' ' || pattern[i] == '\t'))
                ++i;
        };
        const auto digits = [&] {
            const std::size_t from = i;
            while (i < pattern.size() && isDigit(pattern[i]))
                ++i;
            return i - from;
        };
        blanks();
        std::size_t counted = digits();
        blanks();
        if (i < pattern.size() && pattern[i] == ',') {
            ++i;
            blanks();
            counted += digits();
            blanks();
        }
        if (counted == 0 || i >= pattern.size() || pattern[i] != '}')
            return 0;
        end = i + 1;
    } else if (pattern[at] != '+' && pattern[at] != '*' && pattern[at] != '?') {
        return 0;
    }
    if (end < pattern.size() && (pattern[end] == '?' || pattern[end] == '+'))
        ++end;
    return end - at;
}

namespace {

// The bounds of a quantifier whose text quantifierLength gave.
void readBounds(PatternPiece& piece, std::string_view quantifier)
{
    const char last = quantifier.back();
    if (quantifier.size() > 1 && (last == '?' || last == '+')) {
        piece.mode = last == '?' ? PatternPiece::Mode::Lazy : PatternPiece::Mode::Possessive;
        quantifier.remove_suffix(1);
    }
    if (quantifier.front() != '{') {
        piece.least = quantifier == "+" ? 1 : 0;
        piece.most = quantifier == "?" ? 1 : PatternPiece::npos;
        return;
    }
    // "{2}", "{2,}", "{2,5}", "{,5}", blanks allowed inside.
    std::size_t at = 1;
    const auto count = [&] {
        while (at < quantifier.size() && (quantifier[at] == ' ' || quantifier[at] == '\t'))
            ++at;
        std::optional<std::size_t> read;
        for (; at < quantifier.size() && isDigit(quantifier[at]); ++at)
            read = std::min<std::size_t>(read.value_or(0) * 10 + static_cast<std::size_t>(quantifier[at] - '0'),
                                         PatternPiece::kMostRepeats + 1);
        while (at < quantifier.size() && (quantifier[at] == ' ' || quantifier[at] == '\t'))
            ++at;
        return read;
    };
    piece.least = count().value_or(0);
    if (quantifier[at] != ',') {
        piece.most = piece.least;
        return;
    }
    ++at;
    piece.most = count().value_or(PatternPiece::npos);
}

} // namespace

std::vector<PatternPiece> readPattern(std::string_view pattern)
{
    using Kind = PatternPiece::Kind;
    std::vector<PatternPiece> pieces;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const char c = pattern[at];
        Kind kind = Kind::Character;
        std::size_t length = 1;
        switch (c) {
        case '\\':
            if (at + 1 < pattern.size() && (pattern[at + 1] == 'Q' || pattern[at + 1] == 'E')) {
                at = readQuoted(pattern, at, pieces);
                continue;
            }
            kind = Kind::Escape;
            length = escapeLength(pattern, at);
            break;
        case '[': {
            kind = Kind::Class;
            const std::size_t end = classEnd(pattern, at);
            length = (end == std::string_view::npos ? pattern.size() : end) - at;
            if (end == std::string_view::npos) {
                pieces.push_back({kind, at, length, false});
                at += length;
                continue;
            }
            break;
        }
        case '(':
            kind = parenthesis(pattern, at, length);
            break;
        case ')':
            kind = Kind::GroupClose;
            break;
        case '|':
            kind = Kind::Alternation;
            break;
        case '.':
            kind = Kind::Dot;
            break;
        case '^': case '$':
            kind = Kind::Anchor;
            break;
        case '*': case '+': case '?': case '{':
            if (const std::size_t quantifier = quantifierLength(pattern, at); quantifier > 0) {
                kind = Kind::Quantifier;
                length = quantifier;
            }
            break;
        default:
            if (isHigh(c)) {
                const auto character = utf8CharacterAt(pattern, at);
                length = character ? character->length : 1;
            }
            break;
        }
        pieces.push_back({kind, at, length});
        if (c == '(')
            readOpening(pieces.back(), pattern.substr(at, length));
        if (kind == Kind::Quantifier)
            readBounds(pieces.back(), pattern.substr(at, length));
        at += length;
    }
    placeInGroups(pieces);
    // What each class holds, and the one member a character or an escape
    // reads as, is read here once: the writers walk it.
    for (PatternPiece& piece : pieces) {
        if (piece.kind == Kind::Class)
            piece.members = readClass(piece.text(pattern));
        else if (piece.kind == Kind::Character || piece.kind == Kind::Escape)
            piece.member = readMember(piece.text(pattern));
    }
    return pieces;
}

char escapeLetter(std::string_view pattern, const PatternPiece& piece)
{
    if (piece.kind != PatternPiece::Kind::Escape || piece.length < 2 || pattern[piece.at] != '\\')
        return 0;
    const char n = pattern[piece.at + 1];
    return isAlnum(n) ? n : 0;
}

bool isQuantifiable(std::string_view pattern, const PatternPiece& piece)
{
    using Kind = PatternPiece::Kind;
    switch (piece.kind) {
    case Kind::Character: case Kind::Class: case Kind::Dot: case Kind::GroupClose:
        return true;
    case Kind::Escape: {
        const char letter = escapeLetter(pattern, piece);
        // Assertions and the switches of a quoted or cased stretch count nothing.
        return piece.length > 1 && std::string_view("bBAzZGKQEluLU").find(letter) == std::string_view::npos;
    }
    default:
        return false;
    }
}

namespace {

// A member that is one character.
ClassMember oneCharacter(char32_t code, std::string written)
{
    ClassMember member{ClassMember::Kind::Character, code, code, std::move(written)};
    member.lowEnd = member.highEnd = ClassMember::End::Character;
    return member;
}

// A code written as a number ("\x41", "\101", "\o{101}"): below 0x80 the
// ASCII character, written "\xHH" lest a digit that followed it join it;
// above, a byte to perl and a letter to the reader.
ClassMember numberedCode(char32_t code, std::string written)
{
    ClassMember member{ClassMember::Kind::Unsure, code, code, std::move(written)};
    member.lowEnd = member.highEnd = ClassMember::End::Byte;
    if (code >= 0x80)
        return member;
    member.kind = ClassMember::Kind::Character;
    member.written = codePoints::byteEscape(static_cast<unsigned char>(code));
    return member;
}

// The member at members[at], moving at past it. Outside a class ("\1" as
// a piece of its own) a digit after a backslash is a back reference.
ClassMember classMember(std::string_view members, std::size_t& at, bool inClass = true)
{
    using Kind = ClassMember::Kind;
    const std::size_t start = at;
    const auto written = [&] { return std::string(members.substr(start, at - start)); };
    const char c = members[at];
    if (isHigh(c)) {
        const auto character = utf8CharacterAt(members, at);
        if (!character) {
            ++at;
            return {Kind::Unsure, 0, 0, written()};
        }
        at += character->length;
        return oneCharacter(character->code, written());
    }
    if (c == '[' && at + 1 < members.size() && (members[at + 1] == ':' || members[at + 1] == '.'
                                                  || members[at + 1] == '=')) {
        const std::string close = std::string(1, members[at + 1]) + "]";
        const std::size_t found = members.find(close, at + 2);
        if (found != std::string_view::npos) {
            const std::string_view name = members.substr(at + 2, found - at - 2);
            at = found + 2;
            const bool posix = members[start + 1] == ':';
            const bool known = posix && codePoints::isPosixClassName(name);
            ClassMember member{known ? Kind::Set : Kind::Unsure, 0, 0, written()};
            member.isSet = posix;
            return member;
        }
    }
    if (c != '\\') {
        ++at;
        return oneCharacter(static_cast<unsigned char>(c), written());
    }
    if (at + 1 >= members.size()) {
        ++at;
        return {Kind::Unsure, 0, 0, written()};
    }
    const char n = members[at + 1];
    if (isHigh(n)) {
        // A backslash takes nothing from a letter outside ASCII.
        ++at;
        ClassMember member = classMember(members, at, inClass);
        member.written = written();
        return member;
    }
    at = start + escapeLength(members, start);
    const auto character = [&](char32_t code) { return oneCharacter(code, written()); };
    const auto set = [&](Kind kind) {
        ClassMember member{kind, 0, 0, written()};
        member.isSet = true;
        return member;
    };
    switch (n) {
    case 'd': case 's':
        return set(Kind::Set);
    case 'D': case 'S': case 'h': case 'H': case 'v': case 'V': case 'p': case 'P':
        return set(Kind::Unsure);
    case 'w': case 'W': {
        ClassMember member = set(n == 'w' ? Kind::Set : Kind::Unsure);
        member.isWordEscape = n == 'w' || casePolicy::kTextIgnoresCase;
        return member;
    }
    case 'n': return character(0x0A);
    case 't': return character(0x09);
    case 'r': return character(0x0D);
    case 'f': return character(0x0C);
    case 'e': return character(0x1B);
    case 'a': return character(0x07);
    case 'b': return character(0x08);
    case 'x': {
        // "\x41" or "\x{41}"; a code above 0x7F is a byte to perl and a
        // letter to the reader.
        const bool braced = at > start + 2 && members[start + 2] == '{';
        const std::size_t from = start + 2 + (braced ? 1 : 0);
        char32_t code = 0;
        std::size_t digits = 0;
        for (std::size_t i = from; i < at && std::isxdigit(static_cast<unsigned char>(members[i])); ++i, ++digits)
            code = code * 16 + hexValue(members[i]);
        if (braced && (digits == 0 || members[at - 1] != '}'))
            return {Kind::Unsure, 0, 0, written()};
        if (digits == 0) {
            ClassMember member{Kind::Unsure, 0, 0, written()};
            member.lowEnd = member.highEnd = ClassMember::End::Byte;
            return member;
        }
        return numberedCode(code, written());
    }
    case 'o': {
        // "\o{351}" is the code as "\x{e9}" is.
        const std::optional<char32_t> code = codeInBraces(members.substr(start, at - start));
        if (!code)
            return {Kind::Unsure, 0, 0, written()};
        return numberedCode(*code, written());
    }
    case 'N': {
        // "\N{U+41}" is that ASCII character in every encoding, written as
        // its byte: perl reads a pattern with "\N{...}" by Unicode's rules,
        // which would make bytes of the corpus other characters. A code
        // beyond ASCII is left to the conversion, as "\x{e9}" is.
        const std::optional<char32_t> code = codeInBraces(members.substr(start, at - start));
        if (!code || *code >= 0x80)
            return {Kind::Unsure, 0, 0, written()};
        ClassMember member = character(*code);
        member.written = codePoints::byteEscape(static_cast<unsigned char>(*code));
        return member;
    }
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
        // In a class a backslash and up to three octal digits are a byte,
        // as "\xHH" is; "\0" and its digits are one outside a class too.
        if (!inClass && n != '0')
            return {Kind::Unsure, 0, 0, written()};
        char32_t code = 0;
        at = start + 1;
        for (std::size_t digits = 0; digits < 3 && at < members.size() && members[at] >= '0' && members[at] <= '7';
             ++digits, ++at)
            code = code * 8 + static_cast<char32_t>(members[at] - '0');
        if (code > 0xFF)
            return {Kind::Unsure, 0, 0, written()};
        return numberedCode(code, written());
    }
    default:
        if (isAlnum(n))
            return {Kind::Unsure, 0, 0, written()};
        return character(static_cast<unsigned char>(n));
    }
}

} // namespace

ClassMembers readClass(std::string_view classText)
{
    ClassMembers read;
    if (classText.size() < 2 || classText.front() != '[')
        return read;
    std::string_view members = classText.substr(1, classText.back() == ']' ? classText.size() - 2 : classText.size() - 1);
    if (!members.empty() && members.front() == '^') {
        read.negated = true;
        members.remove_prefix(1);
    }
    std::size_t at = 0;
    while (at < members.size()) {
        ClassMember from = classMember(members, at);
        // A hyphen between two members makes a range; first or last it is one.
        if (at + 1 < members.size() && members[at] == '-') {
            std::size_t after = at + 1;
            const ClassMember to = classMember(members, after);
            // Beside a set it is one too ("[\d-z]", "[a-\d]"), as perl
            // reads it; the member after it is read anew, and may begin a
            // range of its own.
            if (from.isSet || to.isSet) {
                read.members.push_back(std::move(from));
                read.members.push_back(oneCharacter('-', "-"));
                ++at;
                continue;
            }
            const bool characters = from.kind == ClassMember::Kind::Character && to.kind == ClassMember::Kind::Character;
            from.kind = !characters || to.low < from.low ? ClassMember::Kind::Unsure : ClassMember::Kind::Range;
            from.high = to.low;
            from.isRange = true;
            from.highEnd = to.lowEnd;
            from.written += "-" + to.written;
            at = after;
        }
        read.members.push_back(std::move(from));
    }
    return read;
}

std::optional<ClassMember> readMember(std::string_view text)
{
    std::size_t at = 0;
    if (text.empty())
        return std::nullopt;
    ClassMember member = classMember(text, at, false);
    if (at != text.size())
        return std::nullopt;
    return member;
}

std::string writtenInClass(const std::vector<ClassMember>& members)
{
    std::string written;
    for (const ClassMember& member : members) {
        const bool special = member.written == "-" || member.written == "[" || member.written == "]"
                             || member.written == "^";
        written += special ? "\\" + member.written : member.written;
    }
    return written;
}

namespace {

// The most bytes one atom matches: an atom that may stand for a character
// beyond ASCII four, the most a UTF-8 character takes; one that matches a
// byte, or a character within ASCII, one.
std::size_t atomBytes(std::string_view pattern, const PatternPiece& piece)
{
    const std::string_view text = piece.text(pattern);
    switch (piece.kind) {
    case PatternPiece::Kind::Character:
        return piece.length;
    case PatternPiece::Kind::Class: {
        const ClassMembers& read = piece.members;
        const bool bytes = std::all_of(read.members.begin(), read.members.end(), [](const ClassMember& member) {
            const auto oneByte = [](ClassMember::End end, char32_t code) {
                return (end == ClassMember::End::Byte && code <= 0xFF)
                       || (end == ClassMember::End::Character && code < 0x80);
            };
            if (member.isSet)
                return member.kind == ClassMember::Kind::Set;
            return oneByte(member.lowEnd, member.low) && oneByte(member.highEnd, member.high);
        });
        return piece.closed && !read.negated && bytes ? 1 : kMostCharacterBytes;
    }
    default:
        break;
    }
    if (const std::optional<char32_t> code = codeInBraces(text))
        return *code < 0x80 ? 1 : *code < 0x800 ? 2 : *code < 0x10000 ? 3 : 4;
    if (text.size() > 1 && static_cast<unsigned char>(text[1]) >= 0x80)
        return text.size() - 1;
    const char letter = escapeLetter(pattern, piece);
    if (letter != 0 && std::string_view("DSWHVNpPox").find(letter) != std::string_view::npos)
        return letter == 'x' && text.find('{') == std::string_view::npos ? 1 : kMostCharacterBytes;
    return 1;
}

// Where case is ignored, the most bytes of a character that one of the
// atom's characters differs from only by case, which under UTF8 it matches
// too: "k" the Kelvin sign, of three bytes, "s" the long s, of two, "Å" the
// angstrom sign, of three. 0 where the atom names no character.
std::size_t caseBytes(std::string_view pattern, const PatternPiece& piece)
{
    const std::string_view text = piece.text(pattern);
    CodePoints codes;
    const auto add = [&codes](char32_t low, char32_t high) {
        if (low <= high)
            codes = codePoints::unionOf(codes, {{low, high}});
    };
    if (piece.kind == PatternPiece::Kind::Character) {
        if (const std::optional<Utf8Character> character = utf8CharacterAt(text, 0))
            add(character->code, character->code);
        else if (text.size() == 1)
            add(static_cast<unsigned char>(text[0]), static_cast<unsigned char>(text[0]));
    } else if (piece.kind == PatternPiece::Kind::Class) {
        for (const ClassMember& member : piece.members.members) {
            if (member.isSet)
                return kMostCharacterBytes;
            if (member.lowEnd != ClassMember::End::None && (!member.isRange || member.highEnd != ClassMember::End::None))
                add(member.low, member.isRange ? member.high : member.low);
        }
    } else if (const std::optional<ClassMember>& member = piece.member;
               member && !member->isSet && !member->isRange && member->lowEnd != ClassMember::End::None) {
        add(member->low, member->low);
    }
    if (codes.empty())
        return 0;
    return codePoints::utf8Of(codePoints::withCasePartners(codes).back().high).size();
}

std::optional<std::size_t> mostBytesOf(std::string_view pattern, const std::vector<PatternPiece>& pieces,
                                       std::size_t from, std::size_t to, const std::vector<bool>& caseless)
{
    using Kind = PatternPiece::Kind;
    // Far past what any look-behind may read, and safe from overflow.
    constexpr std::size_t kTooMany = std::size_t(1) << 24;
    std::size_t most = 0;
    std::size_t sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        const PatternPiece& piece = pieces[i];
        std::optional<std::size_t> width;
        switch (piece.kind) {
        case Kind::Alternation:
            most = std::max(most, sum);
            sum = 0;
            continue;
        case Kind::Anchor:
        case Kind::Directive:
            continue;
        case Kind::Character:
        case Kind::Class:
        case Kind::Dot:
            width = piece.kind == Kind::Dot ? kMostCharacterBytes : atomBytes(pattern, piece);
            if (caseless[i] && *width < kMostCharacterBytes)
                width = std::max(*width, caseBytes(pattern, piece));
            break;
        case Kind::Escape: {
            const char letter = escapeLetter(pattern, piece);
            const auto among = [letter](std::string_view letters) {
                return letter != 0 && letters.find(letter) != std::string_view::npos;
            };
            // A back reference, a call of a group, "\X" and "\R" match more
            // than one character.
            if (piece.text(pattern).substr(0, 2) == "(?" || among("123456789gkXR"))
                return std::nullopt;
            width = among("bBAzZGK") ? 0 : atomBytes(pattern, piece);
            if (caseless[i] && *width > 0 && *width < kMostCharacterBytes)
                width = std::max(*width, caseBytes(pattern, piece));
            break;
        }
        case Kind::GroupOpen:
            // A condition's test is read as a group of its own: its width
            // only adds to the bound.
            if (piece.partner == PatternPiece::npos || piece.partner >= to)
                return std::nullopt;
            width = piece.isLookAround() ? std::optional<std::size_t>(0)
                                         : mostBytesOf(pattern, pieces, i + 1, piece.partner, caseless);
            i = piece.partner;
            break;
        default:
            return std::nullopt;
        }
        if (!width)
            return std::nullopt;
        if (i + 1 < to && pieces[i + 1].kind == Kind::Quantifier) {
            if (pieces[i + 1].open())
                return std::nullopt;
            *width *= std::min(pieces[++i].most, kTooMany);
        }
        sum = std::min(sum + *width, kTooMany);
    }
    return std::max(most, sum);
}

} // namespace

std::optional<std::size_t> mostBytes(std::string_view pattern, const std::vector<PatternPiece>& pieces,
                                     std::size_t from, std::size_t to)
{
    return mostBytesOf(pattern, pieces, from, to, flagAtEachPiece(pieces, 'i'));
}
