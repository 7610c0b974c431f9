#include "core/pattern/regexmodule.h"

#include "core/casepolicy.h"
#include "core/pattern/codepoints.h"
#include "core/host.h"
#include "core/pattern/patternpiece.h"
#include "core/regex.h"

#include <algorithm>
#include <bitset>
#include <cctype>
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

using Kind = PatternPiece::Kind;

// Every character of the text that the one-byte encoding can hold as its
// "\xHH" byte there; a character it cannot hold stays as it is.
std::string heldAsBytes(std::string_view text, Encoding corpus)
{
    std::string out;
    out.reserve(text.size() * 2);
    std::size_t at = 0;
    while (at < text.size()) {
        const auto read = utf8CharacterAt(text, at);
        if (!read) {
            out += text[at++];
            continue;
        }
        const std::string_view character = text.substr(at, read->length);
        const auto byte = byteInEncoding(character, corpus);
        out += byte ? codePoints::byteEscape(*byte) : std::string(character);
        at += read->length;
    }
    return out;
}

// What matches nothing, as an atom that a quantifier may follow.
std::string nothing(bool quantified)
{
    return quantified ? "(?:(?!))" : "(?!)";
}

// The characters a one-byte encoding holds: ASCII and those of its bytes
// from 0x80 up.
CodePoints heldCharacters(Encoding corpus)
{
    CodePoints held = {{0, 0x7F}};
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        if (const char32_t code = codePoints::characterOfByte(static_cast<unsigned char>(byte), corpus))
            held = codePoints::unionOf(held, {{code, code}});
    }
    return held;
}

// The members of a class that hold the characters of the set that a
// one-byte encoding holds; where case is ignored, also those it holds that
// a character it cannot hold differs from only by case ("ẞ" brings "ß"),
// which perl would match on the characters. Empty when there are none.
std::string heldMembers(const CodePoints& set, bool caseless, Encoding corpus)
{
    CodePoints matched = set;
    if (caseless) {
        const CodePoints held = heldCharacters(corpus);
        const CodePoints notHeld = codePoints::complementOf(codePoints::unionOf(codePoints::complementOf(set), held));
        matched = codePoints::unionOf(set, codePoints::withCasePartners(notHeld));
    }
    return codePoints::asciiMembers(matched) + codePoints::oneByteMembers(matched, corpus);
}

// A range between a byte beyond ASCII ("\xF0", "\360") and a character
// typed or named by its code, in a one-byte encoding: the byte is the
// character it stands for there, and the range the characters between the
// two. characters is nullopt where the byte stands for none or the ends
// are reversed. nullopt for every other member; a range of two bytes
// stays one of bytes.
struct ByteToCharacter {
    std::optional<CodePointRange> characters;
};

std::optional<ByteToCharacter> byteToCharacter(const ClassMember& member, Encoding corpus)
{
    using End = ClassMember::End;
    if (!member.isRange)
        return std::nullopt;
    const bool lowByte = member.lowEnd == End::Byte && member.low >= 0x80;
    const bool highByte = member.highEnd == End::Byte && member.high >= 0x80;
    if (!(lowByte && member.highEnd == End::Character) && !(highByte && member.lowEnd == End::Character))
        return std::nullopt;
    const auto character = [corpus](char32_t code, bool byte) {
        return byte ? codePoints::characterOfByte(static_cast<unsigned char>(code), corpus) : code;
    };
    const char32_t low = character(member.low, lowByte);
    const char32_t high = character(member.high, highByte);
    if (low == 0 || high == 0 || high < low)
        return ByteToCharacter{};
    return ByteToCharacter{CodePointRange{low, high}};
}

// A class in a one-byte encoding: a range that reaches beyond ASCII is the
// bytes of the characters between its ends, which the encoding's byte order
// does not keep together, and a character the encoding cannot hold is no
// member. A class left with none matches nothing, or, negated, any
// character. Every other class is its characters' bytes, as it stands.
// read: the class's members.
std::string classInBytes(std::string_view classText, const ClassMembers& read, bool quantified, bool caseless,
                         Encoding corpus)
{
    const auto held = [corpus](char32_t code) { return byteInEncoding(codePoints::utf8Of(code), corpus); };
    std::vector<std::optional<ByteToCharacter>> betweenByteAndCharacter;
    for (const ClassMember& member : read.members)
        betweenByteAndCharacter.push_back(byteToCharacter(member, corpus));
    // A range that no characters run between cannot be written: left as
    // typed, with its letters, it is refused by name before the run.
    if (std::any_of(betweenByteAndCharacter.begin(), betweenByteAndCharacter.end(),
                    [](const auto& range) { return range && !range->characters; }))
        return std::string(classText);
    const bool byCodePoint = std::any_of(read.members.begin(), read.members.end(), [&](const ClassMember& member) {
        return (member.kind == ClassMember::Kind::Range && member.high >= 0x80)
               || (member.kind == ClassMember::Kind::Character && member.low >= 0x80 && !held(member.low));
    }) || std::any_of(betweenByteAndCharacter.begin(), betweenByteAndCharacter.end(), [](const auto& range) { return range.has_value(); });
    if (!byCodePoint)
        return heldAsBytes(classText, corpus);
    std::string members;
    for (std::size_t i = 0; i < read.members.size(); ++i) {
        const ClassMember& member = read.members[i];
        if (const auto& range = betweenByteAndCharacter[i]) {
            members += heldMembers({*range->characters}, caseless, corpus);
        } else if (member.kind == ClassMember::Kind::Range && member.high >= 0x80) {
            members += heldMembers({{member.low, member.high}}, caseless, corpus);
        } else if (member.kind == ClassMember::Kind::Character && member.low >= 0x80) {
            const auto byte = held(member.low);
            members += byte ? codePoints::byteEscape(*byte) : heldMembers({{member.low, member.low}}, caseless, corpus);
        } else {
            members += heldAsBytes(writtenInClass({member}), corpus);
        }
    }
    if (members.empty())
        return read.negated ? "(?s:.)" : nothing(quantified);
    return (read.negated ? "[^" : "[") + members + "]";
}

// The scripts match the corpus bytes, so in a one-byte encoding every
// character that the encoding can hold must reach them as its one byte:
// it becomes "\xHH". A character it cannot hold cannot occur in the
// corpus and matches nothing, or where case is ignored the characters of
// another case that the encoding holds. This is one piece's text, of the
// kind the pattern reader gave it, and for a class its members.
std::string pieceInBytes(std::string_view written, Kind kind, const ClassMembers& members, bool closed, bool caseless,
                         bool quantified, Encoding corpus)
{
    // A backslash takes nothing from a character beyond ASCII.
    const std::string_view character = kind == Kind::Escape && written.size() > 1 ? written.substr(1) : written;
    const auto read = utf8CharacterAt(character, 0);
    if ((kind == Kind::Character || kind == Kind::Escape) && read && read->length == character.size()) {
        if (const auto byte = byteInEncoding(character, corpus))
            return codePoints::byteEscape(*byte);
        const std::string partners = caseless ? heldMembers({{read->code, read->code}}, true, corpus) : "";
        return partners.empty() ? nothing(quantified) : "[" + partners + "]";
    }
    if (kind == Kind::Class && closed)
        return classInBytes(written, members, quantified, caseless, corpus);
    return heldAsBytes(written, corpus);
}

// A search text escaped for a literal search, piece by piece as above.
// Under UTF-8, where the corpus holds the same bytes as the text, every
// character stays as it is.
std::string escapeToCorpusBytes(std::string_view text, Encoding corpus)
{
    if (!isOneByte(corpus))
        return std::string(text);
    const std::vector<PatternPiece> pieces = readPattern(text);
    std::string out;
    out.reserve(text.size() * 2);
    const std::vector<bool> caselessAt = flagAtEachPiece(pieces, 'i');
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const PatternPiece& piece = pieces[i];
        const bool quantified = i + 1 < pieces.size() && pieces[i + 1].kind == Kind::Quantifier;
        out += pieceInBytes(piece.text(text), piece.kind, piece.members, piece.closed, caselessAt[i], quantified,
                            corpus);
    }
    return out;
}

// A character written in braces at text[at], and the length of its escape
// there: a code point beyond ASCII ("\x{e9}", "\o{351}", "\N{U+E9}"), or
// any character "\N{...}" names, by its code or by its name ("\N{U+6D}",
// "\N{LATIN SMALL LETTER M}"). A "\N{...}" makes perl read the whole
// pattern by Unicode's rules, under which bytes of the corpus are other
// characters ("\x85" a blank), so none may reach it.
std::optional<std::pair<char32_t, std::size_t>> codeAt(std::string_view text, std::size_t at)
{
    const std::size_t close = text.find('}', at);
    if (close == std::string_view::npos)
        return std::nullopt;
    const std::string_view escape = text.substr(at, close + 1 - at);
    const bool named = escape.starts_with("\\N{");
    std::optional<char32_t> code = codeInBraces(escape);
    if (!code && named && !escape.starts_with("\\N{U+"))
        code = codePoints::ofCharacterName(escape.substr(3, escape.size() - 4));
    if (!code || (*code < 0x80 && !named))
        return std::nullopt;
    return std::pair{*code, escape.size()};
}

// Such a character as the pattern writes it for the corpus: beyond ASCII
// the character itself, which the corpus encoding then writes as it writes
// a character typed (to perl matching bytes the escape is that code as one
// byte, or no byte at all); within ASCII its byte, "\x6D".
std::string writtenCharacter(char32_t code)
{
    return code < 0x80 ? codePoints::byteEscape(static_cast<unsigned char>(code)) : codePoints::utf8Of(code);
}

// An escape piece that is such a character alone, as writtenCharacter
// writes it; nullopt for every other escape.
std::optional<std::string> characterOfCode(std::string_view escape)
{
    const auto code = codeAt(escape, 0);
    if (!code || code->second != escape.size())
        return std::nullopt;
    return writtenCharacter(code->first);
}

// A class with each such code point in it written as its character.
std::string classOfCharacters(std::string_view classText)
{
    std::string written;
    written.reserve(classText.size());
    // In a class an escape takes the character after its backslash, so
    // that "\\x{e9}" stays a backslash and text.
    for (std::size_t at = 0; at < classText.size();) {
        if (classText[at] != '\\') {
            written += classText[at++];
            continue;
        }
        if (const auto code = codeAt(classText, at)) {
            written += writtenCharacter(code->first);
            at += code->second;
            continue;
        }
        written += classText.substr(at, 2);
        at += 2;
    }
    return written;
}

} // namespace

namespace regexModule {

// A "\w" that perl reads as one: not a "\\w" (a backslash, then w), nor a
// "\w" in a class or a comment, which are pieces of their own. Where plain
// replacement ignores case, "\W" counts as "\w" too.
bool isWordEscape(std::string_view regex, const PatternPiece& piece)
{
    const char letter = escapeLetter(regex, piece);
    return piece.length == 2 && (letter == 'w' || (casePolicy::kTextIgnoresCase && letter == 'W'));
}

bool classHoldsWord(std::string_view regex, const PatternPiece& piece)
{
    if (piece.kind != Kind::Class || !piece.closed)
        return false;
    const std::vector<ClassMember>& members = piece.members.members;
    return std::any_of(members.begin(), members.end(),
                       [](const ClassMember& member) { return member.isWordEscape; });
}

} // namespace regexModule

namespace {

// One past the pieces of the pattern's first atom: a character within
// ASCII, a class, ".", an escape of a character or a set, or a group
// through its ")"; 0 when the pattern begins with none. A character outside
// ASCII is none: under UTF8 it is bytes, and a quantifier would count the
// last of them.
std::size_t firstAtomEnd(std::string_view pattern, const std::vector<PatternPiece>& pieces)
{
    if (pieces.empty())
        return 0;
    const PatternPiece& first = pieces.front();
    if (first.kind == Kind::GroupOpen) {
        if (!first.isCapture() && first.opens != PatternPiece::Opens::NonCapture)
            return 0;
        return first.partner == PatternPiece::npos ? 0 : first.partner + 1;
    }
    if (first.kind == Kind::GroupClose || !isQuantifiable(pattern, first) || !first.closed)
        return 0;
    return first.kind == Kind::Character && static_cast<unsigned char>(pattern[first.at]) >= 0x80 ? 0 : 1;
}

// The characters one word character may be, as class members, when the
// word class's atom can stand in a class: its members, or the atom itself
// as one; negated for a negated class or ".".
struct WordCharacters {
    bool negated = false;
    std::vector<ClassMember> members;
};

std::optional<WordCharacters> wordCharacters(std::string_view wordClass)
{
    const std::optional<std::string> atom = regexModule::wordClassAtom(wordClass);
    if (!atom)
        return std::nullopt;
    const std::vector<PatternPiece> pieces = readPattern(*atom);
    if (pieces.size() != 1)
        return std::nullopt;
    const PatternPiece& piece = pieces.front();
    const std::string_view text = piece.text(*atom);
    switch (piece.kind) {
    case Kind::Class:
        return WordCharacters{piece.members.negated, piece.members.members};
    case Kind::Dot:
        return WordCharacters{true, {ClassMember{ClassMember::Kind::Character, '\n', '\n', "\\n"}}};
    case Kind::Character:
    case Kind::Escape: {
        // "\N" alone, "\X", "\R" and back references cannot stand in a class.
        const char letter = escapeLetter(*atom, piece);
        if (letter != 0 && std::string_view("dDsSwWhHvVpPxoc01234567").find(letter) == std::string_view::npos
            && !(letter == 'N' && text.size() > 2))
            return std::nullopt;
        // Read as it will stand, in a class, where a backslash and a digit
        // are a byte ("\1" is "\x01") and not the back reference the
        // reader takes them for outside one.
        ClassMembers read = readClass("[" + std::string(text) + "]");
        if (read.members.size() != 1)
            return std::nullopt;
        return WordCharacters{false, std::move(read.members)};
    }
    default:
        return std::nullopt;
    }
}

// The ASCII characters the members stand for; nullopt when one of them is
// no plain character, range or set within ASCII.
std::optional<std::bitset<128>> asciiMembers(const std::vector<ClassMember>& members)
{
    std::bitset<128> set;
    const auto where = [&set](auto test) {
        for (int c = 0; c < 128; ++c)
            if (test(c))
                set.set(static_cast<std::size_t>(c));
    };
    for (const ClassMember& member : members) {
        switch (member.kind) {
        case ClassMember::Kind::Character:
        case ClassMember::Kind::Range:
            if (member.high >= 0x80)
                return std::nullopt;
            for (char32_t c = member.low; c <= member.high; ++c)
                set.set(c);
            break;
        case ClassMember::Kind::Set: {
            std::string_view name = member.written;
            if (name == "\\d")
                name = "[:digit:]";
            else if (name == "\\s")
                name = "[:space:]";
            else if (name == "\\w")
                name = "[:word:]";
            const std::optional<CodePoints> posix =
                name.size() > 4 && name.starts_with("[:") && name.ends_with(":]")
                    ? codePoints::ofPosixClass(name.substr(2, name.size() - 4))
                    : std::nullopt;
            if (!posix)
                return std::nullopt;
            where([&](int c) { return codePoints::contains(*posix, static_cast<char32_t>(c)); });
            break;
        }
        case ClassMember::Kind::Unsure:
            return std::nullopt;
        }
    }
    return set;
}

// The members of a set of ASCII characters, as a class holds them: letters,
// digits, the blank, "_" and the apostrophe as they are, the rest escaped,
// runs of three or more as ranges.
std::string asciiSetWritten(const std::bitset<128>& set)
{
    const auto one = [](int c) -> std::string {
        if (std::isalnum(c) || c == ' ' || c == '_' || c == '\'')
            return std::string(1, static_cast<char>(c));
        return codePoints::byteEscape(static_cast<unsigned char>(c));
    };
    std::string written;
    for (int c = 0; c < 128; ++c) {
        if (!set.test(static_cast<std::size_t>(c)))
            continue;
        int last = c;
        while (last + 1 < 128 && set.test(static_cast<std::size_t>(last + 1)))
            ++last;
        written += one(c);
        if (last - c >= 2)
            written += "-" + one(last);
        else if (last > c)
            written += one(last);
        c = last;
    }
    return written;
}

// The members of a class other than its "\w".
std::vector<ClassMember> membersBesideWord(const ClassMembers& read)
{
    std::vector<ClassMember> others;
    std::copy_if(read.members.begin(), read.members.end(), std::back_inserter(others),
                 [](const ClassMember& member) { return !member.isWordEscape; });
    return others;
}

} // namespace

namespace regexModule {

// A class holding "\w", written with the characters of one word character
// in its place: spliced in as members where both say which characters they
// hold, or, where the word character is negated ("[^ ]"), as the one class
// that leaves out what the word character leaves out and the class does
// not hold. nullopt where the word class has no atom, or one that cannot
// stand in a class.
std::optional<std::string> classWithWordClass(const PatternPiece& classPiece, std::string_view wordClass)
{
    const std::optional<WordCharacters> word = wordCharacters(wordClass);
    if (!word)
        return std::nullopt;
    const ClassMembers& read = classPiece.members;
    const std::vector<ClassMember> others = membersBesideWord(read);
    if (!word->negated)
        return std::string(read.negated ? "[^" : "[") + writtenInClass(others)
               + writtenInClass(word->members) + "]";
    // The class holds every character the word character holds, and the
    // word character holds every one but those it leaves out: the class
    // then leaves out only those of them that it does not hold itself.
    if (others.empty())
        return std::string(read.negated ? "[" : "[^") + writtenInClass(word->members) + "]";
    const std::optional<std::bitset<128>> left = asciiMembers(word->members);
    const std::optional<std::bitset<128>> held = asciiMembers(others);
    if (!left || !held)
        return std::nullopt;
    const std::bitset<128> leftOut = *left & ~*held;
    if (leftOut.none())
        return std::string(read.negated ? "(?!)" : "(?s:.)");
    return std::string(read.negated ? "[" : "[^") + asciiSetWritten(leftOut) + "]";
}

} // namespace regexModule

namespace {

// What matches what a class with "\w" means when the word class's atom
// cannot stand in a class: the atom or the rest of the class, or, for a
// negated class, one character that is neither.
std::string classAlternatives(const PatternPiece& classPiece, std::string_view atom)
{
    const ClassMembers& read = classPiece.members;
    const std::vector<ClassMember> others = membersBesideWord(read);
    const std::string rest = writtenInClass(others);
    if (read.negated)
        return "(?!" + std::string(atom) + ")" + (rest.empty() ? "(?s:.)" : "[^" + rest + "]");
    return rest.empty() ? std::string(atom) : "(?:" + std::string(atom) + "|[" + rest + "])";
}

// The pattern with each class holding "\w" that cannot be written as a
// class written as alternatives (classAlternatives).
std::string classesAsAlternatives(std::string_view regex, std::string_view wordClass, std::string_view atom)
{
    std::string written;
    for (const PatternPiece& piece : readPattern(regex)) {
        if (regexModule::classHoldsWord(regex, piece) && !regexModule::classWithWordClass(piece, wordClass))
            written += classAlternatives(piece, atom);
        else
            written += piece.text(regex);
    }
    return written;
}

// Whether a quantifier repeats what it follows once or more, greedily and
// without a most: "+", or "{1,}" by another name.
bool oneOrMore(const PatternPiece& quantifier)
{
    return quantifier.kind == Kind::Quantifier && quantifier.least == 1 && quantifier.open()
           && quantifier.mode == PatternPiece::Mode::Greedy;
}

// What to write instead of a quantified "\w" or a class with "\w" under a
// word class that has no atom: where the class is an atom with "+" and
// more after it ("[^ ]+\^[^ ]+": a word and its tag), the atom takes the
// quantifier or the class, and the rest of the word class follows the
// blank-separated stretch of the pattern where it stood, so that a search
// for the characters of a word still finds tagged words, unless the
// stretch holds the tag separator. Empty where no such pattern can be
// offered.
std::string wordAdvice(std::string_view regex, std::string_view wordClass, std::string_view separator)
{
    const std::vector<PatternPiece> wordPieces = readPattern(wordClass);
    const std::size_t atomEnd = firstAtomEnd(wordClass, wordPieces);
    if (atomEnd == 0 || atomEnd + 1 >= wordPieces.size() || !oneOrMore(wordPieces[atomEnd]))
        return {};
    const std::string atom(wordClass.substr(0, wordPieces[atomEnd].at));
    const std::string rest(wordClass.substr(wordPieces[atomEnd + 1].at));
    const std::vector<PatternPiece> pieces = readPattern(regex);
    const std::vector<PatternPiece> separatorPieces = readPattern(separator);
    const auto endsStretch = [&](std::size_t i) {
        return pieces[i].group == PatternPiece::npos && pieces[i].kind == Kind::Character
               && pieces[i].text(regex) == " ";
    };
    // A stretch in which the user wrote the tag separator ends where he
    // ended it ("\w+\^nn" asks for the items tagged nn): the rest of the
    // word class would ask for a second tag.
    const auto tagWritten = [&](std::size_t i) {
        std::size_t from = i;
        while (from > 0 && !endsStretch(from - 1))
            --from;
        std::size_t to = i;
        while (to < pieces.size() && !endsStretch(to))
            ++to;
        for (std::size_t k = from; k < to; ++k)
            if (regexModule::separatorAt(regex, pieces, k, to, separator, separatorPieces))
                return true;
        return false;
    };
    std::string advice;
    bool restDue = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const PatternPiece& piece = pieces[i];
        if (restDue && endsStretch(i)) {
            advice += rest;
            restDue = false;
        }
        if (regexModule::isWordEscape(regex, piece)) {
            const bool counted = i + 1 < pieces.size() && pieces[i + 1].kind == Kind::Quantifier;
            advice += counted ? atom : std::string(wordClass);
            restDue = restDue || (counted && !tagWritten(i));
        } else if (regexModule::classHoldsWord(regex, piece)) {
            const std::optional<std::string> rewritten = regexModule::classWithWordClass(piece, atom);
            if (!rewritten)
                return {};
            advice += *rewritten;
            restDue = restDue || !tagWritten(i);
        } else {
            advice += piece.text(regex);
        }
    }
    if (restDue)
        advice += rest;
    return advice;
}

// What a pattern becomes on its way to the scripts, written in one walk
// over its pieces: its quoted text ("\Q...\E") as the characters it
// quotes, each that is no letter, digit or blank behind a backslash, since
// the scripts' perl reads the pattern at run time, when "\Q" and "\E" are
// no longer read; a "\w" as the word class, or its atom where a quantifier
// counts it (wordClassAtom), and a class with "\w" as the class that holds
// the word class's characters (classWithWordClass); and, for a corpus
// encoding, each code point beyond ASCII in braces as its character and in
// a one-byte encoding each character as its byte there (pieceInBytes).
// A pattern that quotes is first written without its quoting, as perl
// reads it, and that text is then walked.
class ScriptForm {
public:
    // No word class: a "\w" stays; no corpus: the characters stay as typed.
    ScriptForm(std::optional<std::string_view> wordClass, std::optional<Encoding> corpus)
        : m_wordClass(wordClass), m_corpus(corpus)
    {
    }

    regexModule::ConvertedPattern of(std::string_view typed) const
    {
        regexModule::ConvertedPattern converted;
        // perl takes the quoting out of a pattern before it reads it, so
        // quoting can split what is then read as one piece: "\w{2\Q\E}"
        // counts the "\w". The text without its quoting is what is read.
        if ((m_wordClass || m_corpus) && mayQuote(typed)) {
            const std::string plain = ScriptForm(std::nullopt, std::nullopt).of(typed).text;
            converted.text = written(plain, Source::Typed, false, false, &converted.classes);
        } else {
            converted.text = written(typed, Source::Typed, false, false, &converted.classes);
        }
        return converted;
    }

private:
    // Whether a text may hold "\\Q" or "\\E". An escaped backslash before
    // a Q or an E also says yes, which costs no more than a walk that
    // leaves the text as it is.
    static bool mayQuote(std::string_view text)
    {
        return text.find("\\Q") != std::string_view::npos || text.find("\\E") != std::string_view::npos;
    }

    // What a text is: the pattern as typed, the word class written for a
    // "\w", or a class written for one with "\w". Only the typed pattern
    // quotes text or holds a "\w" to write; what is written in its place
    // is converted for the corpus as it stands, where it stands.
    enum class Source { Typed, WordClass, WordInClass };

    std::string written(std::string_view text, Source source, bool caselessAround, bool quantifiedAfter,
                        std::vector<regexModule::WrittenClass>* classes) const
    {
        const std::vector<PatternPiece> pieces = readPattern(text);
        const std::vector<bool> caselessAt = flagAtEachPiece(pieces, 'i');
        const std::vector<bool> asciiAt = flagAtEachPiece(pieces, 'a');
        const bool typed = source == Source::Typed;
        const auto quoting = [&](std::size_t at) {
            const std::string_view piece = pieces[at].text(text);
            return typed && pieces[at].kind == Kind::Directive && (piece == "\\Q" || piece == "\\E");
        };
        const auto quantified = [&](std::size_t at) {
            return at + 1 < pieces.size() ? pieces[at + 1].kind == Kind::Quantifier : quantifiedAfter;
        };
        std::string out;
        out.reserve(text.size());
        bool quoted = false;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const PatternPiece& piece = pieces[i];
            const std::string_view pieceText = piece.text(text);
            if (quoting(i)) {
                quoted = pieceText == "\\Q";
                continue;
            }
            const bool caseless = caselessAround || caselessAt[i];
            const std::size_t classBegins = out.size();
            if (quoted) {
                // Blanks stay blanks, which the tag rewrite reads as such.
                const bool mark = pieceText.size() == 1 && pieceText[0] != '_'
                                  && std::ispunct(static_cast<unsigned char>(pieceText[0])) != 0;
                if (mark)
                    out += '\\';
                out += pieceText;
                continue;
            }
            if (typed && m_wordClass && regexModule::isWordEscape(text, piece)) {
                const bool counted = quantified(i);
                const std::optional<std::string> atom =
                    counted ? regexModule::wordClassAtom(*m_wordClass) : std::nullopt;
                out += written(atom ? std::string_view(*atom) : *m_wordClass, Source::WordClass, caseless, counted,
                               classes);
                continue;
            }
            if (typed && m_wordClass && regexModule::classHoldsWord(text, piece)) {
                const std::optional<std::string> rewritten = regexModule::classWithWordClass(piece, *m_wordClass);
                if (rewritten) {
                    out += written(*rewritten, Source::WordInClass, caseless, quantified(i), nullptr);
                    recordClass(classes, pieceText, out.substr(classBegins), false);
                    continue;
                }
            }
            if (m_corpus && piece.setsFlags && piece.flagsOn.find_first_of("au") != std::string::npos) {
                out += withoutCharsetFlags(piece);
                continue;
            }
            if (m_corpus && piece.kind == Kind::Class && piece.closed && asciiAt[i]) {
                // A class written anew is read anew: what its new members
                // are is the reader's to say.
                const std::string ascii = withAsciiPosixClasses(piece.members, pieceText);
                out += forCorpus(ascii, ascii == pieceText ? piece.members : readClass(ascii), piece.kind, piece.closed,
                                 caseless, quantified(i));
                recordClass(classes, pieceText, out.substr(classBegins), source == Source::WordClass);
                continue;
            }
            out += forCorpus(pieceText, piece.members, piece.kind, piece.closed, caseless, quantified(i));
            if (piece.kind == Kind::Class)
                recordClass(classes, pieceText, out.substr(classBegins), source == Source::WordClass);
        }
        return out;
    }

    // A flags group or directive without perl's charset flags ("(?u)",
    // "(?a)", "(?aa)"): on the corpus bytes they would bring Unicode's or
    // Latin-1's rules, a blank in 0x85 and the folds of other bytes'
    // letters, where the pattern means the corpus's characters. The
    // program's meaning of "\d", "\s", "\w", "\b" and of properties stands
    // under each, and case beyond ASCII is folded by the characters'
    // own partners; under "(?a)" a POSIX class is its ASCII part
    // (withAsciiPosixClasses). A directive left with no flag stays as
    // "(?)", which keeps apart what stood on either side of it.
    static std::string withoutCharsetFlags(const PatternPiece& piece)
    {
        std::string on = piece.flagsOn;
        std::erase_if(on, [](char flag) { return flag == 'a' || flag == 'u'; });
        const bool group = piece.kind == Kind::GroupOpen;
        return std::string("(?") + (piece.flagsReset ? "^" : "") + on + (piece.flagsOff.empty() ? "" : "-")
               + piece.flagsOff + (group ? ":" : ")");
    }

    // A class under "(?a)", with each POSIX class in it ("[:alpha:]",
    // "[:^digit:]") written as the property of its ASCII part
    // ("\p{PosixAlpha}", "\P{PosixDigit}"), as perl reads it there.
    static std::string withAsciiPosixClasses(const ClassMembers& members, std::string_view classText)
    {
        ClassMembers read = members;
        bool changed = false;
        for (ClassMember& member : read.members) {
            const std::string& written = member.written;
            if (!member.isSet || !written.starts_with("[:") || written == "[:ascii:]" || written == "[:^ascii:]")
                continue;
            const bool negated = written[2] == '^';
            std::string name = written.substr(negated ? 3 : 2, written.size() - (negated ? 5 : 4));
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            member.written = std::string(negated ? "\\P" : "\\p") + "{Posix" + name + "}";
            changed = true;
        }
        if (!changed)
            return std::string(classText);
        return (read.negated ? "[^" : "[") + writtenInClass(read.members) + "]";
    }

    // A piece's text as the corpus encoding writes it; members: those of
    // the class the text is.
    std::string forCorpus(std::string_view text, const ClassMembers& members, Kind kind, bool closed, bool caseless,
                          bool quantified) const
    {
        if (!m_corpus)
            return std::string(text);
        std::string read(text);
        if (kind == Kind::Escape) {
            if (std::optional<std::string> character = characterOfCode(text)) {
                read = std::move(*character);
                if (read.front() != '\\')
                    kind = Kind::Character;
            }
        } else if (kind == Kind::Class) {
            read = classOfCharacters(text);
        }
        if (!isOneByte(*m_corpus))
            return read;
        // A code in braces written as its character changes what a member
        // is ("\x{e9}-\x{ff}" becomes a range of two letters): such a class
        // is read anew.
        if (kind == Kind::Class && read != text)
            return pieceInBytes(read, kind, readClass(read), closed, caseless, quantified, *m_corpus);
        return pieceInBytes(read, kind, members, closed, caseless, quantified, *m_corpus);
    }

    static void recordClass(std::vector<regexModule::WrittenClass>* classes, std::string_view typed,
                            std::string written, bool ofWordClass)
    {
        if (classes)
            classes->push_back({std::move(written), std::string(typed), ofWordClass});
    }

    std::optional<std::string_view> m_wordClass;
    std::optional<Encoding> m_corpus;
};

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
    return ScriptForm(wordClass, corpus).of(text).text;
}

ConvertedPattern convertedPattern(std::string_view text, std::string_view wordClass, Encoding corpus)
{
    return ScriptForm(wordClass, corpus).of(text);
}

std::string replaceWordClass(std::string_view pattern, std::string_view wordClass)
{
    return ScriptForm(wordClass, std::nullopt).of(pattern).text;
}

std::optional<std::string> wordClassAtom(std::string_view wordClass)
{
    const std::vector<PatternPiece> pieces = readPattern(wordClass);
    const std::size_t atomEnd = firstAtomEnd(wordClass, pieces);
    if (atomEnd == 0)
        return std::nullopt;
    const std::string_view atom = wordClass.substr(0, pieces[atomEnd - 1].at + pieces[atomEnd - 1].length);
    const bool group = pieces.front().kind == PatternPiece::Kind::GroupOpen;
    // One atom alone counts as it stands; a group alone is a whole word.
    if (atomEnd == pieces.size() && !group)
        return std::string(atom);
    if (atomEnd + 1 == pieces.size() && oneOrMore(pieces[atomEnd]))
        return std::string(atom);
    return std::nullopt;
}

std::optional<UnreadableWord> firstUnreadableWord(std::string_view regex, std::string_view wordClass,
                                                  std::string_view separator)
{
    const std::vector<PatternPiece> pieces = readPattern(regex);
    const std::optional<std::string> atom = wordClassAtom(wordClass);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const PatternPiece& piece = pieces[i];
        if (!atom && isWordEscape(regex, piece) && i + 1 < pieces.size()
            && pieces[i + 1].kind == PatternPiece::Kind::Quantifier) {
            return UnreadableWord{std::string(piece.text(regex)) + std::string(pieces[i + 1].text(regex)), false,
                                  wordAdvice(regex, wordClass, separator)};
        }
        if (classHoldsWord(regex, piece) && !classWithWordClass(piece, wordClass)) {
            std::string advice = atom ? classesAsAlternatives(regex, wordClass, *atom)
                                      : wordAdvice(regex, wordClass, separator);
            return UnreadableWord{std::string(piece.text(regex)), true, std::move(advice)};
        }
    }
    return std::nullopt;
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

bool separatorAt(std::string_view pattern, const std::vector<PatternPiece>& pieces, std::size_t at, std::size_t to,
                 std::string_view separator, const std::vector<PatternPiece>& separatorPieces)
{
    // The character a piece stands for when it is one written as itself or
    // behind a backslash ("/" and "\/" alike), else nothing.
    const auto literalOf = [](std::string_view text, const PatternPiece& piece) -> std::string_view {
        const std::string_view written = piece.text(text);
        if (piece.kind == Kind::Character)
            return written;
        if (piece.kind == Kind::Escape && written.size() == 2 && std::ispunct(static_cast<unsigned char>(written[1])))
            return written.substr(1);
        return {};
    };
    if (separatorPieces.empty() || at + separatorPieces.size() > to)
        return false;
    for (std::size_t k = 0; k < separatorPieces.size(); ++k) {
        const PatternPiece& piece = pieces[at + k];
        const PatternPiece& wanted = separatorPieces[k];
        const std::string_view literal = literalOf(pattern, piece);
        const std::string_view wantedLiteral = literalOf(separator, wanted);
        const bool same = !literal.empty() && !wantedLiteral.empty()
                              ? textEquals(literal, wantedLiteral)
                              : piece.kind == wanted.kind && textEquals(piece.text(pattern), wanted.text(separator));
        if (!same)
            return false;
    }
    return true;
}

bool textEquals(std::string_view a, std::string_view b)
{
    if constexpr (!casePolicy::kTextIgnoresCase)
        return a == b;
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

} // namespace regexModule
