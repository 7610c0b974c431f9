#include "core/regexmodule.h"

#include "core/patternpiece.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using Kind = PatternPiece::Kind;

// The class within ASCII that an atom of one character keeps from its
// meaning: "." and "\N" every character but LF, "\S" every one that is no
// white space, and so on; the bytes from 0x80 up are left to the UTF-8
// forms. nullopt for a piece that is no such atom, or a negated class with
// a member whose meaning outside ASCII is not certain ("[^\S]", "[^\xE9]"),
// which stays as it was written.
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
        const ClassMembers read = readClass(text);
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

// Whether what follows a run of such atoms ("[^ ]+", ".*") can only begin
// where a character begins. Then the run may stay a run of bytes: it
// reaches no further than its characters do, and wherever it gives bytes
// back, the next piece fails inside a character. That is so at the end of
// the pattern (the scripts put a blank or a word boundary there, or the end
// of the text), before a literal character (its first byte is no
// continuation byte) or an escaped character within ASCII, and before an
// alternation or a group's end that the same holds after.
bool followedByCharacterStart(std::string_view pattern, const std::vector<PatternPiece>& pieces, std::size_t at)
{
    int depth = 0;
    while (at < pieces.size()) {
        const PatternPiece& piece = pieces[at];
        switch (piece.kind) {
        case Kind::Character:
            return static_cast<unsigned char>(pattern[piece.at]) < 0x80 || piece.length > 1;
        case Kind::Escape: {
            const std::string_view text = piece.text(pattern);
            if (text.size() == 2 && static_cast<unsigned char>(text[1]) < 0x80 && escapeLetter(pattern, piece) == 0)
                return true;
            return text == "\\t" || text == "\\n" || text == "\\r" || text == "\\f" || text == "\\e";
        }
        case Kind::Anchor:
            return pattern[piece.at] == '$';
        case Kind::Class: {
            // A class of characters within ASCII alone.
            const ClassMembers read = readClass(piece.text(pattern));
            return piece.closed && !read.negated
                   && std::all_of(read.members.begin(), read.members.end(), [](const ClassMember& member) {
                          return member.kind == ClassMember::Kind::Set
                                 || (member.kind != ClassMember::Kind::Unsure && member.high < 0x80);
                      });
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
        default:
            return false;
        }
    }
    return true;
}

// A run of at least none or one, as many as there are: its length does not
// count characters.
bool isOpenRun(std::string_view quantifier)
{
    const std::string_view bare = quantifier.substr(0, 1);
    return (bare == "*" || bare == "+") && (quantifier.size() == 1 || quantifier[1] == '?' || quantifier[1] == '+');
}

} // namespace

namespace regexModule {

std::string wholeUtf8Characters(std::string_view pattern)
{
    const std::vector<PatternPiece> pieces = readPattern(pattern);
    std::string written;
    // Inside a look-behind every atom keeps its one byte: perl takes only
    // look-behinds of a length it can tell.
    std::vector<bool> behind;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const PatternPiece& piece = pieces[i];
        const std::string_view text = piece.text(pattern);
        if (piece.kind == Kind::GroupOpen)
            behind.push_back(text == "(?<=" || text == "(?<!" || (!behind.empty() && behind.back()));
        else if (piece.kind == Kind::GroupClose && !behind.empty())
            behind.pop_back();
        const bool inBehind = !behind.empty() && behind.back();
        const bool counted = i + 1 < pieces.size() && pieces[i + 1].kind == Kind::Quantifier;
        if (inBehind) {
            written += text;
            continue;
        }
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
        if (!ascii || (counted && isOpenRun(pieces[i + 1].text(pattern)) && followedByCharacterStart(pattern, pieces, i + 2))) {
            written += text;
            continue;
        }
        written += "(?:" + *ascii + "|" + std::string(kUtf8Character) + "|(?!" + std::string(kUtf8Character)
                   + ")[\\x80-\\xFF])";
    }
    return written;
}

} // namespace regexModule
