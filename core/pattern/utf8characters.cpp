#include "core/pattern/utf8characters.h"

#include "core/pattern/patternpiece.h"
#include "core/pattern/regexmodule.h"
#include "core/pattern/utf8forms.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using Kind = PatternPiece::Kind;

// Whether a class holds every character outside ASCII by a negated set
// that holds them all ("[\S,]", "[\D]", "[[:^space:]]"), its other members
// being such as the reader is sure of: to perl's reading of bytes it then
// holds every byte from 0x80 up, and only its part within ASCII differs
// from one character.
bool holdsEveryCharacterOutsideAscii(const ClassMembers& read)
{
    const auto everyOutside = [](const ClassMember& member) {
        return member.written == "\\S" || member.written == "\\D" || member.written == "[:^space:]"
               || member.written == "[:^digit:]";
    };
    return std::any_of(read.members.begin(), read.members.end(), everyOutside)
           && std::all_of(read.members.begin(), read.members.end(), [&](const ClassMember& member) {
                  return member.kind != ClassMember::Kind::Unsure || everyOutside(member);
              });
}

// The class within ASCII that an atom of one character keeps from its
// meaning: "." and "\N" every character but LF, "\S" every one that is no
// white space, "[\S,]" the ASCII characters it holds, and so on; the bytes
// from 0x80 up are left to the UTF-8 forms. nullopt for a piece that is no
// such atom, or a negated class with a member whose meaning outside ASCII
// is not certain ("[^\S]", "[^\xE9]"), which stays as it was written.
std::optional<std::string> asciiPartOf(std::string_view pattern, const PatternPiece& piece)
{
    const std::string_view text = piece.text(pattern);
    switch (piece.kind) {
    case Kind::Dot:
        return std::string("[^\\n\\x80-\\xFF]");
    case Kind::Escape:
        if (text == "\\N")
            return std::string("[^\\n\\x80-\\xFF]");
        if (text == "\\S")
            return std::string("[^\\s\\x80-\\xFF]");
        if (text == "\\W")
            return std::string("[^\\w\\x80-\\xFF]");
        if (text == "\\D")
            return std::string("[^\\d\\x80-\\xFF]");
        return std::nullopt;
    case Kind::Class: {
        if (!piece.closed)
            return std::nullopt;
        const ClassMembers& read = piece.members;
        if (!read.negated && holdsEveryCharacterOutsideAscii(read))
            return "(?![\\x80-\\xFF])" + std::string(text);
        if (!read.negated || read.members.empty())
            return std::nullopt;
        for (const ClassMember& member : read.members) {
            if (member.kind == ClassMember::Kind::Unsure || member.high >= 0x80)
                return std::nullopt;
        }
        return "[^" + writtenInClass(read.members) + "\\x80-\\xFF]";
    }
    default:
        return std::nullopt;
    }
}

// Whether a group's contents match from where it stands and go on from
// where they end: no look-around or condition.
bool matchesWhereItStands(const PatternPiece& open)
{
    using Opens = PatternPiece::Opens;
    switch (open.opens) {
    case Opens::Capture: case Opens::NamedCapture: case Opens::NonCapture: case Opens::FlagsGroup:
    case Opens::Atomic: case Opens::BranchReset:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace regexModule {

// Whether what follows a run of such atoms ("[^ ]+", ".*") can only begin
// where a character begins. Then the run may stay a run of bytes: it
// reaches no further than its characters do, and wherever it gives bytes
// back, the next piece fails inside a character. That is so at the end of
// the pattern (the scripts put a blank or a word boundary there, or the end
// of the text), before a literal character (its first byte is no
// continuation byte) or an escaped character within ASCII, and before an
// alternation or a group's end that the same holds after, or a group each
// of whose alternatives holds it. A piece that may be left out ("'?",
// "s*", "x{0,2}", "(?:'s)?") holds it only if what follows it holds it too.
bool followedByCharacterStart(std::string_view pattern, const std::vector<PatternPiece>& pieces, std::size_t at)
{
    int depth = 0;
    while (at < pieces.size()) {
        const PatternPiece& piece = pieces[at];
        bool begins = false;
        switch (piece.kind) {
        case Kind::Character:
            begins = static_cast<unsigned char>(pattern[piece.at]) < 0x80 || piece.length > 1;
            break;
        case Kind::Escape: {
            const std::string_view text = piece.text(pattern);
            // A word boundary stands next to a word character within ASCII,
            // which no character goes on past; "\z" and "\Z" end the text.
            if (text == "\\b" || text == "\\z" || text == "\\Z")
                return true;
            const bool escaped = text.size() == 2 && static_cast<unsigned char>(text[1]) < 0x80
                                 && escapeLetter(pattern, piece) == 0;
            begins = escaped || text == "\\t" || text == "\\n" || text == "\\r" || text == "\\f" || text == "\\e";
            break;
        }
        case Kind::Anchor:
            return pattern[piece.at] == '$';
        case Kind::Class: {
            // A class of characters within ASCII alone.
            const ClassMembers& read = piece.members;
            begins = piece.closed && !read.negated
                     && std::all_of(read.members.begin(), read.members.end(), [](const ClassMember& member) {
                            return member.kind == ClassMember::Kind::Set
                                   || (member.kind != ClassMember::Kind::Unsure && member.high < 0x80);
                        });
            break;
        }
        case Kind::Alternation: {
            // What follows this branch is what follows its group.
            for (++at; at < pieces.size(); ++at) {
                if (pieces[at].kind == Kind::GroupOpen)
                    ++depth;
                else if (pieces[at].kind == Kind::GroupClose && depth-- == 0)
                    break;
            }
            depth = 0;
            continue;
        }
        case Kind::GroupClose:
            if (at + 1 < pieces.size() && pieces[at + 1].kind == Kind::Quantifier)
                return false;
            ++at;
            continue;
        case Kind::GroupOpen: {
            // A group that matches where it stands: each of its
            // alternatives must hold it, and so must what follows the
            // group where the group may be left out.
            if (!matchesWhereItStands(piece))
                return false;
            std::size_t close = at + 1;
            std::vector<std::size_t> starts = {at + 1};
            for (int inner = 0; close < pieces.size(); ++close) {
                const Kind kind = pieces[close].kind;
                if (kind == Kind::GroupOpen)
                    ++inner;
                else if (kind == Kind::GroupClose && inner-- == 0)
                    break;
                else if (kind == Kind::Alternation && inner == 0)
                    starts.push_back(close + 1);
            }
            if (close >= pieces.size())
                return false;
            for (const std::size_t start : starts) {
                if (!followedByCharacterStart(pattern, pieces, start))
                    return false;
            }
            const bool quantified = close + 1 < pieces.size() && pieces[close + 1].kind == Kind::Quantifier;
            if (!quantified || pieces[close + 1].least > 0)
                return true;
            at = close + 2;
            continue;
        }
        case Kind::Directive: {
            // Flags and comments match nothing.
            const std::string_view text = piece.text(pattern);
            if (!piece.setsFlags && text.substr(0, 3) != "(?#")
                return false;
            ++at;
            continue;
        }
        default:
            return false;
        }
        const bool optional = at + 1 < pieces.size() && pieces[at + 1].kind == Kind::Quantifier
                              && pieces[at + 1].least == 0;
        if (!begins || !optional)
            return begins;
        at += 2;
    }
    return true;
}

} // namespace regexModule

namespace {

// A run of at least none or one, as many as there are: its length does not
// count characters.
bool isOpenRun(const PatternPiece& quantifier)
{
    return quantifier.open() && quantifier.least <= 1;
}

// The one class that matches, byte by byte, what an atom's part within
// ASCII matches and every byte from 0x80 up, so that a run of it covers
// the same characters as a run of the atom; nullopt when the part is
// written in no form that tells it.
std::optional<std::string> byteClassOf(std::string_view ascii)
{
    constexpr std::string_view high = "\\x80-\\xFF]";
    constexpr std::string_view asciiOnly = "(?![\\x80-\\xFF])";
    if (ascii.substr(0, 2) == "[^" && ascii.size() > high.size() + 2
        && ascii.substr(ascii.size() - high.size()) == high)
        return std::string(ascii.substr(0, ascii.size() - high.size())) + "]";
    if (ascii.substr(0, asciiOnly.size()) == asciiOnly)
        return std::string(ascii.substr(asciiOnly.size()));
    return std::nullopt;
}

// The most bytes perl reads behind a position in a look-behind.
constexpr std::size_t kMostBehind = 255;

// Whether a stretch of a pattern holds a letter beyond ASCII, as its
// bytes or as the escapes of bytes from 0x80 up that the letters are
// written in ("\xC3").
bool holdsLettersBeyondAscii(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return true;
        if (text[i] == '\\' && i + 2 < text.size() && text[i + 1] == 'x'
            && std::string_view("89ABCDEFabcdef").find(text[i + 2]) != std::string_view::npos)
            return true;
        if (text[i] == '\\')
            ++i;
    }
    return false;
}

// A look-behind as written for the corpus ("(?<=" to its ")") whose
// characters may come to more bytes than perl reads behind, read in parts
// of at most that many, each a look-behind that holds the parts before it
// at its start: "(?<=AB)" asserts what "(?<=(?<=A)B)" does, and a count
// "{m,n}" is counts one after the other that add up to it, "é{2,200}"
// "(?:é){2,127}(?:é){0,73}". Alternatives are look-behinds of their own.
// nullopt where it cannot be cut so: a repeated group that captures, a
// possessive count, a group or a repeated atom of more bytes than perl
// reads, flags set at its own level.
std::optional<std::string> countedLookBehind(std::string_view own)
{
    const std::vector<PatternPiece> pieces = readPattern(own);
    const std::size_t close = pieces.size() - 1;
    const bool negated = pieces.front().opens == PatternPiece::Opens::NegativeLookBehind;
    const auto text = [&](std::size_t from, std::size_t to) {
        return std::string(own.substr(pieces[from].at, pieces[to - 1].at + pieces[to - 1].length - pieces[from].at));
    };
    // One alternative, cut into parts nested as above.
    const auto parts = [&](std::size_t from, std::size_t to) -> std::optional<std::string> {
        const std::optional<std::size_t> whole = mostBytes(own, pieces, from, to);
        if (from == to || (whole && *whole <= kMostBehind))
            return from == to ? std::string() : text(from, to);
        std::vector<std::string> written;
        std::string part;
        std::size_t bytes = 0;
        const auto endPart = [&] {
            written.push_back(std::move(part));
            part.clear();
            bytes = 0;
        };
        for (std::size_t i = from; i < to;) {
            const PatternPiece& piece = pieces[i];
            if (piece.setsFlags)
                return std::nullopt;
            const std::size_t atomEnd = piece.kind == Kind::GroupOpen ? piece.partner + 1 : i + 1;
            const bool counted = atomEnd < to && pieces[atomEnd].kind == Kind::Quantifier;
            const std::size_t end = counted ? atomEnd + 1 : atomEnd;
            const std::optional<std::size_t> width = mostBytes(own, pieces, i, atomEnd);
            if (!width || *width > kMostBehind)
                return std::nullopt;
            const std::size_t times = counted ? pieces[atomEnd].most : 1;
            if (*width * times + bytes <= kMostBehind) {
                part += text(i, end);
                bytes += *width * times;
                i = end;
                continue;
            }
            if (!counted) {
                endPart();
                continue;
            }
            const PatternPiece& count = pieces[atomEnd];
            const bool captures = std::any_of(pieces.begin() + static_cast<std::ptrdiff_t>(i),
                                              pieces.begin() + static_cast<std::ptrdiff_t>(atomEnd),
                                              [](const PatternPiece& inner) { return inner.isCapture(); });
            if (captures || count.mode == PatternPiece::Mode::Possessive)
                return std::nullopt;
            const std::string atom = text(i, atomEnd);
            // A count that begins the alternative is met wherever its least
            // is: its last atoms end where the rest begins.
            std::size_t most = i == from ? count.least : count.most;
            std::size_t least = count.least;
            while (most > 0) {
                const std::size_t here = std::min(most, (kMostBehind - bytes) / *width);
                if (here == 0) {
                    endPart();
                    continue;
                }
                const std::size_t must = std::min(least, here);
                part += atom + "{" + std::to_string(must) + "," + std::to_string(here) + "}" + std::string(count.modeText());
                bytes += here * *width;
                most -= here;
                least -= must;
            }
            i = end;
        }
        std::string nested;
        for (const std::string& before : written)
            nested = "(?<=" + nested + before + ")";
        return nested + part;
    };
    std::vector<std::string> alternatives;
    std::size_t from = 1;
    for (std::size_t i = 1; i <= close; ++i) {
        if (i < close && !(pieces[i].kind == Kind::Alternation && pieces[i].group == 0))
            continue;
        const std::optional<std::string> alternative = parts(from, i);
        if (!alternative)
            return std::nullopt;
        alternatives.push_back(*alternative);
        from = i + 1;
    }
    const std::string opens = negated ? "(?<!" : "(?<=";
    std::string written;
    for (const std::string& alternative : alternatives)
        written += (written.empty() || negated ? "" : "|") + opens + alternative + ")";
    return alternatives.size() == 1 || negated ? written : "(?:" + written + ")";
}

} // namespace

namespace regexModule {

// Asserts that no whole character began before here and goes on past it:
// no lead byte one, two or three bytes back (with the continuation bytes
// between) that begins a character of two, three or four bytes. It reads
// behind only bytes of such a character, and ahead only in the look-ahead
// of one character, which reads nothing but its continuation bytes. A run
// of bytes that stops only where this holds stops where a run of
// characters may.
const std::string& notInsideUtf8Character()
{
    static const std::string written = [] {
        const std::string notBegun = "(?!" + utf8Forms::character() + ")";
        std::string check;
        for (const std::string_view lead : utf8Forms::leadsBeforeContinuation())
            check += "(?:(?<!" + std::string(lead) + ")|(?<=" + notBegun + std::string(lead) + "))";
        return check;
    }();
    return written;
}

std::string strayUtf8Byte(bool inLookBehind)
{
    const std::string notBegun = "(?!" + utf8Forms::character() + ")";
    if (!inLookBehind)
        return notBegun + "[\\x80-\\xFF]";
    // The byte is tested first: the test of a character around it reads
    // far more, and a look-behind tries it at every byte in its reach.
    return "(?=[\\x80-\\xFF])" + notBegun + notInsideUtf8Character() + "[\\x80-\\xFF]";
}

namespace {

std::string wholeCharacters(std::string_view pattern, bool* uncounted)
{
    const std::vector<PatternPiece> pieces = readPattern(pattern);
    std::string written;
    // Inside a look-behind, "(?<=" and "(*plb:" alike, every atom of one
    // character matches one whole character too: perl 5.36 takes a
    // look-behind that varies in length up to the 255 bytes it reads
    // behind. Its quantifiers stay as written, for a look-behind has a
    // most. Perl tries such a look-behind from every byte in its reach, so
    // a byte that begins no character there must stand inside none either
    // (strayUtf8Byte). A look-behind whose characters could come to more
    // than 255 bytes keeps its atoms of one byte each where it holds no
    // letter beyond ASCII; one that holds such letters is read in parts
    // (countedLookBehind), or where it cannot be cut so, the search refuses
    // it before it runs (countsEveryLookBehind).
    std::vector<bool> behind;
    // Where each look-behind open around a piece begins in written.
    std::vector<std::size_t> behindFrom;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const PatternPiece& piece = pieces[i];
        const std::string_view text = piece.text(pattern);
        if (piece.kind == Kind::GroupOpen) {
            behind.push_back(piece.isLookBehind() || (!behind.empty() && behind.back()));
            if (piece.isLookBehind())
                behindFrom.push_back(written.size());
        } else if (piece.kind == Kind::GroupClose && !behind.empty()) {
            behind.pop_back();
            if (piece.partner != PatternPiece::npos && pieces[piece.partner].isLookBehind() && !behindFrom.empty()) {
                written += text;
                const std::size_t from = behindFrom.back();
                behindFrom.pop_back();
                const std::string_view own = std::string_view(written).substr(from);
                const std::vector<PatternPiece> ownPieces = readPattern(own);
                const std::optional<std::size_t> most = mostBytes(own, ownPieces, 1, ownPieces.size() - 1);
                const PatternPiece& open = pieces[piece.partner];
                const std::string_view typed = pattern.substr(open.at, piece.at + piece.length - open.at);
                if (most && *most > kMostBehind && !holdsLettersBeyondAscii(typed)) {
                    // Atoms of one byte each, which perl reads fast: the tag
                    // rewrite's "(?<=the\^[^ ]{1,240} )" counts its tag in
                    // bytes, as perl reads no longer tag behind. One that a
                    // user typed ("(?<=\S{86})") would count bytes where
                    // characters are meant: the search refuses it.
                    written.replace(from, std::string::npos, typed);
                    const auto oneCharacter = [&](const PatternPiece& inner) {
                        return asciiPartOf(pattern, inner).has_value();
                    };
                    if (uncounted
                        && std::any_of(pieces.begin() + static_cast<std::ptrdiff_t>(piece.partner) + 1,
                                       pieces.begin() + static_cast<std::ptrdiff_t>(i), oneCharacter))
                        *uncounted = true;
                } else if (most && *most > kMostBehind) {
                    if (const std::optional<std::string> counted = countedLookBehind(own)) {
                        written.replace(from, std::string::npos, *counted);
                    } else {
                        written.replace(from, std::string::npos, typed);
                        if (uncounted)
                            *uncounted = true;
                    }
                }
                continue;
            }
        }
        const bool inBehind = !behind.empty() && behind.back();
        const bool counted = i + 1 < pieces.size() && pieces[i + 1].kind == Kind::Quantifier;
        // A letter outside ASCII is its bytes: a quantifier must count all
        // of them, not the last.
        const bool letter = (piece.kind == Kind::Character && piece.length > 1)
                            || (piece.kind == Kind::Escape && piece.length > 2
                                && static_cast<unsigned char>(text[1]) >= 0x80);
        if (letter && counted) {
            written += "(?:" + std::string(text) + ")";
            continue;
        }
        const std::optional<std::string> ascii = asciiPartOf(pattern, piece);
        if (inBehind) {
            written += ascii ? "(?:" + *ascii + "|" + utf8Forms::character() + "|" + strayUtf8Byte(true) + ")"
                             : std::string(text);
            continue;
        }
        const bool safe = counted && followedByCharacterStart(pattern, pieces, i + 2);
        if (!ascii || (counted && isOpenRun(pieces[i + 1]) && safe)) {
            written += text;
            continue;
        }
        const std::string character = "(?:" + *ascii + "|" + utf8Forms::character() + "|(?!"
                                      + utf8Forms::character() + ")[\\x80-\\xFF])";
        const PatternPiece repeat = counted ? pieces[i + 1] : PatternPiece{Kind::Quantifier, 0, 0};
        const std::optional<std::string> bytes = byteClassOf(*ascii);
        if (!counted || !repeat.open() || !bytes || repeat.least > PatternPiece::kMostRepeats) {
            written += character;
            continue;
        }
        // A run without a most is the characters it must have, then a run
        // of bytes: perl repeats a group at most 65,534 times, and an item
        // of Chinese may be one paragraph. Where what follows may begin
        // inside a character, the run stops only between characters; a
        // possessive one, which takes every byte it can, always does.
        if (repeat.least == 1)
            written += character;
        else if (repeat.least > 1)
            written += character + "{" + std::to_string(repeat.least) + "}";
        written += *bytes + "*" + std::string(repeat.modeText());
        if (!safe && repeat.mode != PatternPiece::Mode::Possessive)
            written += notInsideUtf8Character();
        ++i;
    }
    return written;
}

} // namespace

std::string wholeUtf8Characters(std::string_view pattern)
{
    return wholeCharacters(pattern, nullptr);
}

bool countsEveryLookBehind(std::string_view pattern)
{
    bool uncounted = false;
    wholeCharacters(pattern, &uncounted);
    return !uncounted;
}

} // namespace regexModule
