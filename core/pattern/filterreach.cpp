#include "core/pattern/filterreach.h"

#include "core/pattern/patternpiece.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

namespace {

using Kind = PatternPiece::Kind;

// A count with no bound.
constexpr long long kNoBound = std::numeric_limits<long long>::max() / 4;

long long capped(long long value)
{
    return std::min(value, kNoBound);
}

long long times(long long value, long long count)
{
    if (value == 0 || count == 0)
        return 0;
    if (value >= kNoBound || count >= kNoBound || value > kNoBound / count)
        return kNoBound;
    return value * count;
}

// What a stretch of the filter may consume: the most blanks, and whether
// it may take the stop character being tried. What its look-arounds read
// is measured in bytes apart (mostBytes), as the UTF-8 forms and the tag
// rewrite measure a look-behind.
struct Measure {
    long long blanks = 0;
    bool takesStop = false;
};

// A character that ends a filter's reach: one that no letter, digit, mark
// or blank is, so that a word class, a digit class or a letter folded for
// case never takes it.
bool isPunctuation(std::string_view bytes, Encoding corpus)
{
    const std::string text = corpus == Encoding::Utf8 ? std::string(bytes) : toUtf8(bytes, corpus);
    if (text.size() == 1)
        return std::ispunct(static_cast<unsigned char>(text[0])) != 0;
    const auto character = utf8CharacterAt(text, 0);
    if (!character || character->length != text.size())
        return false;
    const char32_t c = character->code;
    // Latin-1 signs, less the letters and digits among them, and the
    // general punctuation block (dashes, quotation marks, ellipsis).
    const bool latin1 = c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xB2 && c != 0xB3 && c != 0xB5 && c != 0xB9
                        && c != 0xBA && c != 0xBC && c != 0xBD && c != 0xBE;
    return latin1 || c == 0xD7 || c == 0xF7 || (c >= 0x2010 && c <= 0x205E);
}

// The bytes of a member written "\xHH" or "\x{HH}" (as the pattern reader
// writes "\N{U+2C}" too), by the code the reader read, in a one-byte
// encoding, where a code up to 0xFF is the byte the corpus holds; empty
// for any other member, and under UTF8, where such a byte is part of a
// character.
std::string escapedByte(const ClassMember& member, Encoding corpus)
{
    if (corpus == Encoding::Utf8 || member.written.substr(0, 2) != "\\x" || member.isRange
        || member.lowEnd == ClassMember::End::None || member.low > 0xFF)
        return {};
    return std::string(1, static_cast<char>(member.low));
}

// The bytes of one class member that is a single character, as the corpus
// holds it: written as itself, or in a one-byte encoding as the escape of
// its byte; empty for any other member.
std::string memberBytes(const ClassMember& member, Encoding corpus)
{
    const std::string& written = member.written;
    if (member.kind != ClassMember::Kind::Range && !written.empty() && written[0] != '\\' && written[0] != '[')
        return written;
    return escapedByte(member, corpus);
}

class ReachReader {
public:
    // exempt: the piece whose taking of the stop character is allowed (the
    // sign a match ends with), or npos.
    ReachReader(std::string_view filter, const std::vector<PatternPiece>& pieces, Encoding corpus, std::string stop,
                std::size_t exempt = PatternPiece::npos)
        : m_filter(filter), m_pieces(pieces), m_corpus(corpus), m_utf8(corpus == Encoding::Utf8),
          m_stop(std::move(stop)), m_exempt(exempt)
    {
    }

    bool read()
    {
        m_whole = alternatives();
        return !m_unsure && m_at == m_pieces.size();
    }

    const Measure& whole() const { return m_whole; }
    long long behind() const { return m_behind; }
    long long ahead() const { return m_ahead; }
    bool start() const { return m_start; }
    bool end() const { return m_end; }

private:
    // Alternatives up to the ")" that closes them or the end: the most of each.
    Measure alternatives()
    {
        Measure most = sequence();
        while (!m_unsure && m_at < m_pieces.size() && m_pieces[m_at].kind == Kind::Alternation) {
            ++m_at;
            const Measure next = sequence();
            most.blanks = std::max(most.blanks, next.blanks);
            most.takesStop = most.takesStop || next.takesStop;
        }
        return most;
    }

    Measure sequence()
    {
        Measure sum;
        while (!m_unsure && m_at < m_pieces.size()) {
            const Kind kind = m_pieces[m_at].kind;
            if (kind == Kind::Alternation || kind == Kind::GroupClose)
                break;
            Measure atom = this->atom();
            if (m_at < m_pieces.size() && m_pieces[m_at].kind == Kind::Quantifier) {
                const std::size_t bound = m_pieces[m_at].most;
                // A count past the most perl takes is held there by the
                // reader; perl refuses it, and it bounds nothing.
                const long long most = bound == PatternPiece::npos || bound > PatternPiece::kMostRepeats
                                           ? kNoBound
                                           : static_cast<long long>(bound);
                atom.blanks = times(atom.blanks, most);
                atom.takesStop = atom.takesStop && most > 0;
                ++m_at;
            }
            sum.blanks = capped(sum.blanks + atom.blanks);
            sum.takesStop = sum.takesStop || atom.takesStop;
        }
        return sum;
    }

    Measure atom()
    {
        const std::size_t at = m_at;
        Measure measure = pieceMeasure();
        if (at == m_exempt)
            measure.takesStop = false;
        return measure;
    }

    Measure pieceMeasure()
    {
        const PatternPiece& piece = m_pieces[m_at];
        const std::string_view text = piece.text(m_filter);
        switch (piece.kind) {
        case Kind::Character:
            ++m_at;
            return character(text);
        case Kind::Dot:
            ++m_at;
            return {1, true};
        case Kind::Class:
            ++m_at;
            if (!piece.closed)
                m_unsure = true;
            return classMeasure(piece.members);
        case Kind::Escape:
            ++m_at;
            return escape(piece, text);
        case Kind::Anchor:
            ++m_at;
            (text == "^" ? m_start : m_end) = true;
            return {};
        case Kind::Directive:
            ++m_at;
            directive(piece, text);
            return {};
        case Kind::GroupOpen:
            ++m_at;
            return group(piece);
        default:
            // A quantifier that follows nothing, or a stray ")".
            m_unsure = true;
            return {};
        }
    }

    Measure character(std::string_view text)
    {
        Measure measure;
        measure.blanks = text == " " ? 1 : 0;
        const bool whole = text.size() == 1 ? static_cast<unsigned char>(text[0]) < 0x80
                                            : utf8CharacterAt(text, 0).has_value();
        measure.takesStop = !m_stop.empty()
                            && (m_utf8 ? text == m_stop || !whole : text.find(m_stop) != std::string_view::npos);
        return measure;
    }

    // A class consumes one character: a blank when a negated class does not
    // name one or a positive class may hold one; the stop character when a
    // negated class does not name it or a positive class holds anything but
    // characters other than it, ASCII ranges and the word, digit and space
    // sets.
    Measure classMeasure(const ClassMembers& read)
    {
        bool namesBlank = false;
        bool namesStop = false;
        bool unsure = false;
        for (const ClassMember& member : read.members) {
            switch (member.kind) {
            case ClassMember::Kind::Character:
                namesBlank = namesBlank || member.low == ' ';
                break;
            case ClassMember::Kind::Range:
                namesBlank = namesBlank || (member.low <= ' ' && member.high >= ' ');
                unsure = unsure || member.high >= 0x80;
                break;
            case ClassMember::Kind::Set:
                namesBlank = namesBlank || member.written == "\\s" || member.written == "[:space:]"
                             || member.written == "[:blank:]";
                unsure = unsure
                         || !(member.written == "\\s" || member.written == "\\d" || member.written == "\\w"
                              || member.written == "[:space:]" || member.written == "[:blank:]"
                              || member.written == "[:alpha:]" || member.written == "[:digit:]"
                              || member.written == "[:alnum:]" || member.written == "[:upper:]"
                              || member.written == "[:lower:]" || member.written == "[:xdigit:]"
                              || member.written == "[:word:]");
                break;
            case ClassMember::Kind::Unsure:
                // One byte outside ASCII written as it stands is a letter or
                // sign of a one-byte encoding, or a byte of its own in UTF-8:
                // never a blank.
                unsure = unsure || member.written.size() != 1 || static_cast<unsigned char>(member.written[0]) < 0x80;
                break;
            }
            if (!m_stop.empty()) {
                // In a one-byte encoding a byte written as its escape is
                // that byte, which is the stop character or not.
                const std::string byte = escapedByte(member, m_corpus);
                namesStop = namesStop || member.written == m_stop || byte == m_stop;
                unsure = unsure || member.written.find(m_stop) != std::string::npos
                         || (m_utf8 && member.kind == ClassMember::Kind::Unsure);
            }
        }
        Measure measure;
        if (read.negated) {
            measure.blanks = namesBlank ? 0 : 1;
            measure.takesStop = !m_stop.empty() && !namesStop;
        } else {
            measure.blanks = namesBlank || unsure ? 1 : 0;
            measure.takesStop = !m_stop.empty() && unsure;
        }
        return measure;
    }

    Measure escape(const PatternPiece& piece, std::string_view text)
    {
        if (text.size() < 2 || text[0] != '\\') {
            // "(?R)", "(?1)", "(?&name)", "(?P=name)": recursion or a back-reference.
            m_unsure = true;
            return {};
        }
        const char letter = escapeLetter(m_filter, piece);
        if (letter == 0) {
            // An escaped sign or character outside ASCII stands for itself.
            Measure measure = character(text.substr(1));
            measure.takesStop = !m_stop.empty() && text.find(m_stop) != std::string_view::npos;
            return measure;
        }
        const bool anyStop = !m_stop.empty();
        switch (letter) {
        case 'b': case 'B':
            if (text.size() > 2)
                m_unsure = true; // "\b{wb}"
            // The character on either side. What the program writes for
            // it reads no further: under UTF8 the whole character (its lead
            // byte at most three bytes back), in a one-byte encoding the
            // byte.
            m_behind = capped(m_behind + static_cast<long long>(kMostCharacterBytes));
            m_ahead = capped(m_ahead + static_cast<long long>(kMostCharacterBytes));
            return {};
        case 'A':
            m_start = true;
            return {};
        case 'z': case 'Z':
            m_end = true;
            return {};
        case 'd': case 'w': case 'v':
            return {0, false};
        case 's': case 'h':
            return {1, false};
        case 'S': case 'H':
            return {0, anyStop};
        case 't': case 'n': case 'r': case 'f': case 'e': case 'a': case 'R':
            return {0, false};
        case 'X':
            // A character and the marks after it, which it reads on to tell.
            m_ahead = kNoBound;
            return {1, anyStop};
        case 'x':
            if (const std::string byte = piece.member ? escapedByte(*piece.member, m_corpus) : std::string();
                !byte.empty())
                return {1, byte == m_stop};
            return {1, anyStop};
        case 'W': case 'D': case 'V': case 'N': case 'C': case 'p': case 'P': case 'o': case 'c':
        case '0':
            return {1, anyStop};
        default:
            // Back-references (\1, \g, \k), \G, \K, \Q...\E, case switches
            // and what perl refuses.
            m_unsure = true;
            return {};
        }
    }

    void directive(const PatternPiece& piece, std::string_view text)
    {
        if (text.substr(0, 3) == "(?#")
            return;
        if (text.substr(0, 2) == "(*") {
            // Verbs that fail or cut back within one start of the match;
            // those that end or steer the whole match are not followed.
            for (const std::string_view verb : {"(*FAIL)", "(*F)", "(*PRUNE", "(*THEN", "(*MARK:", "(*:"})
                if (text.substr(0, verb.size()) == verb)
                    return;
            m_unsure = true;
            return;
        }
        if (piece.setsFlags && !flagsUnsure(piece))
            return;
        m_unsure = true; // code, or flags perl does not take
    }

    // Flags that change what blanks and "#" mean, or that this reader does not know.
    static bool flagsUnsure(const PatternPiece& piece)
    {
        return (piece.flagsOn + piece.flagsOff).find_first_not_of("imsnpaldu") != std::string::npos;
    }

    Measure group(const PatternPiece& open)
    {
        using Opens = PatternPiece::Opens;
        enum class Role { Consumes, Ahead, Behind } role = Role::Consumes;
        if (open.isLookAhead())
            role = Role::Ahead;
        else if (open.isLookBehind())
            role = Role::Behind;
        else if (open.opens == Opens::Condition || open.opens == Opens::Other)
            m_unsure = true; // conditions, script runs
        else if (open.opens == Opens::FlagsGroup && flagsUnsure(open))
            m_unsure = true;
        const std::size_t from = m_at;
        Measure inner = alternatives();
        if (m_at >= m_pieces.size() || m_pieces[m_at].kind != Kind::GroupClose) {
            m_unsure = true;
            return {};
        }
        const std::size_t close = m_at++;
        if (role == Role::Consumes)
            return inner;
        // What a look-around holds is read, never consumed; its own
        // look-arounds read from within it, on top of its bytes. The tests
        // of a whole character that the program writes for a class, a
        // letter or a run read only the bytes of that character, and no
        // character goes on past the blank that the scripts' tests put on
        // either side of a match.
        const std::optional<std::size_t> bytes = mostBytes(m_filter, m_pieces, from, close);
        if (role == Role::Ahead) {
            m_ahead = bytes ? capped(m_ahead + static_cast<long long>(*bytes)) : kNoBound;
        } else {
            if (!bytes)
                m_unsure = true;
            else
                m_behind = capped(m_behind + static_cast<long long>(*bytes));
        }
        return {};
    }

    std::string_view m_filter;
    const std::vector<PatternPiece>& m_pieces;
    Encoding m_corpus;
    bool m_utf8;
    std::string m_stop;
    std::size_t m_exempt;
    std::size_t m_at = 0;
    bool m_unsure = false;
    Measure m_whole;
    long long m_behind = 0;
    long long m_ahead = 0;
    bool m_start = false;
    bool m_end = false;
};

// The members of the negated classes of the filter that are signs, as the
// corpus holds them: the characters a filter such as «[^»]* (in a one-byte
// encoding \xAB[^\xBB]*) stops at.
std::vector<std::string> stopCandidates(std::string_view filter, const std::vector<PatternPiece>& pieces,
                                        Encoding corpus)
{
    std::vector<std::string> candidates;
    for (const PatternPiece& piece : pieces) {
        if (piece.kind != Kind::Class)
            continue;
        const ClassMembers& read = piece.members;
        if (!read.negated)
            continue;
        for (const ClassMember& member : read.members) {
            const std::string bytes = memberBytes(member, corpus);
            if (!bytes.empty() && isPunctuation(bytes, corpus)
                && std::find(candidates.begin(), candidates.end(), bytes) == candidates.end())
                candidates.push_back(bytes);
        }
    }
    return candidates;
}

// The bytes of a piece that is one sign, written out or (in a one-byte
// encoding) as the escape of its byte; empty for any other piece.
std::string signBytes(std::string_view filter, const PatternPiece& piece, Encoding corpus)
{
    const std::string_view text = piece.text(filter);
    std::string bytes;
    const char letter = escapeLetter(filter, piece);
    if (piece.kind == Kind::Character)
        bytes = std::string(text);
    else if (piece.kind == Kind::Escape && text.size() >= 2 && text[0] == '\\' && letter == 0)
        bytes = std::string(text.substr(1));
    else if (piece.kind == Kind::Escape && letter == 'x' && piece.member)
        bytes = escapedByte(*piece.member, corpus);
    return !bytes.empty() && isPunctuation(bytes, corpus) ? bytes : std::string();
}

// The signs one of which every match of the filter ends with: its last
// piece, one sign with no quantifier, or a group "(?:»|”)" of alternative
// signs, outside any alternation of the whole. A sign has no other case,
// so no flag changes what it matches. None for any other filter. from:
// the piece where they start.
struct LastSigns {
    std::vector<std::string> signs;
    std::size_t from = 0;
};

LastSigns lastSigns(std::string_view filter, const std::vector<PatternPiece>& pieces, Encoding corpus)
{
    const auto alternationOfTheWhole = [](const PatternPiece& piece) {
        return piece.kind == Kind::Alternation && piece.group == PatternPiece::npos;
    };
    if (pieces.empty() || std::any_of(pieces.begin(), pieces.end(), alternationOfTheWhole))
        return {};
    const std::size_t back = pieces.size() - 1;
    const PatternPiece& piece = pieces[back];
    if (piece.kind != Kind::GroupClose) {
        std::string bytes = signBytes(filter, piece, corpus);
        if (bytes.empty())
            return {};
        return {{std::move(bytes)}, back};
    }
    const std::size_t open = piece.partner;
    // Signs and "|" in turn, a sign last: an empty alternative, first,
    // between or last, lets a match end without one.
    if (open == PatternPiece::npos || pieces[open].opens != PatternPiece::Opens::NonCapture
        || (back - open) % 2 != 0)
        return {};
    LastSigns read{{}, open};
    for (std::size_t at = open + 1; at < back; at += 2) {
        std::string bytes = signBytes(filter, pieces[at], corpus);
        if (bytes.empty() || (at + 1 < back && pieces[at + 1].kind != Kind::Alternation))
            return {};
        if (std::find(read.signs.begin(), read.signs.end(), bytes) == read.signs.end())
            read.signs.push_back(std::move(bytes));
    }
    return read;
}

// What the filter holds that reads past a path's end or before its start,
// piece by piece, as the walk and the test in place need to know.
void readWays(std::string_view filter, const std::vector<PatternPiece>& pieces, FilterReach& reach)
{
    bool ahead = false, behind = false, commits = false, verb = false, gpos = false, start = false;
    bool boundary = false, graphemes = false, unicodeBoundary = false, recursion = false, captures = false;
    bool unsure = false;
    for (const PatternPiece& piece : pieces) {
        const std::string_view text = piece.text(filter);
        switch (piece.kind) {
        case Kind::GroupOpen:
            ahead = ahead || piece.isLookAhead();
            behind = behind || piece.isLookBehind();
            commits = commits || piece.opens == PatternPiece::Opens::Atomic;
            verb = verb || piece.opens == PatternPiece::Opens::Other; // "(*sr:" and its kin
            captures = captures || piece.opens == PatternPiece::Opens::Condition;
            unsure = unsure || piece.mentionsFlag('x');
            break;
        case Kind::Quantifier:
            commits = commits || piece.mode == PatternPiece::Mode::Possessive;
            break;
        case Kind::Directive:
            if (text.substr(0, 2) == "(*")
                verb = true;
            else if (text.substr(0, 3) != "(?#" && (!piece.setsFlags || piece.mentionsFlag('x')))
                unsure = true;
            break;
        case Kind::Anchor:
            start = start || text == "^";
            break;
        case Kind::Class:
            unsure = unsure || !piece.closed;
            break;
        case Kind::Escape:
            if (text.substr(0, 2) == "(?") {
                const bool whole = text == "(?R)" || text == "(?0)" || text == "(?+0)" || text == "(?-0)";
                (whole ? recursion : captures) = true;
                break;
            }
            switch (escapeLetter(filter, piece)) {
            case 'G': gpos = true; break;
            case 'A': start = true; break;
            case 'b': case 'B': (text.size() > 2 ? unicodeBoundary : boundary) = true; break;
            case 'X': graphemes = true; break;
            case 'g': case 'k': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8':
            case '9':
                captures = true;
                break;
            case 'K': case 'Q': case 'E':
                unsure = true;
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    if (!(ahead || commits || verb || gpos || unicodeBoundary || recursion || captures || unsure))
        reach.walk = boundary || graphemes ? 1 : 2;
    if (!(behind || verb || gpos || start || recursion || unicodeBoundary || unsure))
        reach.inPlace = boundary ? 1 : 2;
}

// Whether the filter is a greedy run of every character but its stop
// character, then the sign its matches end with ("[^«]*»", "[^.]*\."),
// and nothing else: from any start such a run takes every character up to
// the stop, and perl, backtracking from there, ends it at the last sign
// before the stop that a blank follows (or, where the stop is that sign,
// at the first sign). So its match is the whole stretch the scripts cut
// for it, and is known without matching it.
bool isRunToSign(std::string_view filter, const std::vector<PatternPiece>& pieces, Encoding corpus,
                 const FilterReach& reach, std::size_t signsFrom)
{
    // The blanks before it are no part of the filter the scripts test.
    std::size_t first = 0;
    while (first < pieces.size() && pieces[first].kind == Kind::Character && pieces[first].text(filter) == " ")
        ++first;
    if (signsFrom != first + 2 || reach.stop.empty())
        return false;
    const PatternPiece& run = pieces[first];
    const PatternPiece& repeat = pieces[first + 1];
    if (run.kind != Kind::Class || !run.closed || repeat.kind != Kind::Quantifier || repeat.least != 0
        || repeat.most != PatternPiece::npos || repeat.mode != PatternPiece::Mode::Greedy)
        return false;
    const ClassMembers& read = run.members;
    return read.negated && read.members.size() == 1 && memberBytes(read.members[0], corpus) == reach.stop;
}

} // namespace

FilterReach readFilterReach(std::string_view filter, Encoding corpus)
{
    FilterReach reach;
    // The filter is read into pieces once; every pass below walks them.
    const std::vector<PatternPiece> pieces = readPattern(filter);
    readWays(filter, pieces, reach);
    ReachReader reader(filter, pieces, corpus, {});
    if (!reader.read())
        return reach;
    reach.known = true;
    if (reader.whole().blanks < kNoBound)
        reach.blanks = static_cast<int>(std::min<long long>(reader.whole().blanks, std::numeric_limits<int>::max()));
    const long long behind = reader.behind();
    if (behind >= kNoBound || behind > std::numeric_limits<int>::max()) {
        reach.known = false;
        reach.blanks.reset();
        return reach;
    }
    reach.behindBytes = static_cast<int>(behind);
    const long long ahead = reader.ahead();
    if (ahead < kNoBound && ahead <= std::numeric_limits<int>::max())
        reach.aheadBytes = static_cast<int>(ahead);
    reach.readsStart = reader.start();
    reach.readsEnd = reader.end();
    const LastSigns signs = lastSigns(filter, pieces, corpus);
    reach.last = signs.signs;
    // A match may hold the stop character as the one sign it ends with, and
    // then holds it nowhere else: it ends at the first one after its start.
    const bool oneSign = signs.signs.size() == 1;
    for (const std::string& candidate : stopCandidates(filter, pieces, corpus)) {
        ReachReader withStop(filter, pieces, corpus, candidate,
                             oneSign && candidate == signs.signs[0] ? signs.from : PatternPiece::npos);
        if (withStop.read() && !withStop.whole().takesStop) {
            reach.stop = candidate;
            break;
        }
    }
    reach.matchIsStretch = !signs.signs.empty() && isRunToSign(filter, pieces, corpus, reach, signs.from);
    return reach;
}

std::string filterReachArgument(const FilterReach& reach)
{
    const auto bound = [&](const std::optional<int>& value) {
        return reach.known && value ? std::to_string(*value) : std::string("-");
    };
    std::string lastFields;
    for (const std::string& sign : reach.last)
        lastFields += " last=" + sign;
    const std::string ways = "walk=" + std::to_string(reach.walk) + " place=" + std::to_string(reach.inPlace);
    if (!reach.known)
        return ways + " blanks=- behind=- ahead=- start=0 end=0 stop=";
    return ways + " blanks=" + bound(reach.blanks) + " behind=" + std::to_string(reach.behindBytes)
           + " ahead=" + bound(reach.aheadBytes) + " start=" + (reach.readsStart ? "1" : "0")
           + " end=" + (reach.readsEnd ? "1" : "0") + (reach.matchIsStretch ? " stretch=1" : "")
           + lastFields
           + " stop=" + reach.stop;
}
