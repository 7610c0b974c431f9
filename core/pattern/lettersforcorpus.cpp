#include "core/pattern/lettersforcorpus.h"

#include "core/pattern/codepoints.h"
#include "core/pattern/patternpiece.h"
#include "core/pattern/regexmodule.h"
#include "core/pattern/utf8characters.h"
#include "core/pattern/utf8forms.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <functional>
#include <utility>
#include <vector>

namespace {

using LetterPiece = PatternPiece::Kind;

// Sets are written out where they stand, which perl matches faster than a
// call of a group and which the context filters' reader takes for what it
// is, until their forms come to this many bytes; the rest are written once,
// as groups to call, so that no pattern grows past what perl can be given.
constexpr std::size_t kMostInline = 48 * 1024;

const CodePoints kAsciiBlanks = {{0x09, 0x0D}, {0x20, 0x20}};
const CodePoints kAsciiDigits = {{U'0', U'9'}};

// A POSIX class ("alpha" for "[:alpha:]") under Unicode's rules, as perl
// reads it: its "XPosix" property; nullopt for a name perl does not know.
std::optional<CodePoints> posixClass(std::string_view name)
{
    // Perl takes the names of POSIX classes as they stand, in lower case.
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return std::nullopt;
    return codePoints::ofPosixClass(name);
}

// The characters of a property escape ("\p{L}", "\PL", "\p{^Greek}",
// "\p{Letter}"), by the names perl gives that PCRE2 knows: the set the name
// gives, and whether the escape negates it.
struct Property {
    CodePoints named;
    bool negated;
};

std::optional<Property> propertySet(std::string_view written)
{
    if (written.size() < 3)
        return std::nullopt;
    bool negated = written[1] == 'P';
    std::string_view name = written.substr(2);
    if (name.front() == '{') {
        if (name.back() != '}')
            return std::nullopt;
        name = name.substr(1, name.size() - 2);
        if (!name.empty() && name.front() == '^') {
            negated = !negated;
            name.remove_prefix(1);
        }
    }
    const std::optional<CodePoints> named = codePoints::ofPropertyName(name);
    if (!named)
        return std::nullopt;
    return Property{*named, negated};
}

bool isProperty(std::string_view written)
{
    return written.size() >= 3 && written[0] == '\\' && (written[1] == 'p' || written[1] == 'P');
}

// One character of a class or a literal: its code, and whether it was
// written as a byte ("\xE9"), which in a one-byte encoding is that byte.
struct Endpoint {
    char32_t code;
    bool byte;
};

// A member's end as a character, nullopt where it has no certain code.
std::optional<Endpoint> endOf(ClassMember::End end, char32_t code)
{
    if (end == ClassMember::End::None)
        return std::nullopt;
    return Endpoint{code, end == ClassMember::End::Byte};
}

// A piece that is one character: its code and how it is written.
std::optional<Endpoint> characterOf(const PatternPiece& piece)
{
    const std::optional<ClassMember>& member = piece.member;
    if (!member || member->isRange)
        return std::nullopt;
    return endOf(member->lowEnd, member->low);
}

// What a class (or one atom read as a class of one member) means: its
// characters before any negation, the bytes without a character in a
// one-byte encoding that it names, and what a rewrite needs to know.
struct Meaning {
    CodePoints codes; // the characters written out, which a case that is ignored folds
    // The characters of the escapes, properties and POSIX classes, each after
    // its own negation, as matched with case heeded and with case ignored:
    // perl folds none of them, though it widens those of a case before
    // their negation.
    CodePoints sets;
    CodePoints caselessSets;
    std::bitset<256> bytes;       // bytes of a one-byte encoding that stand for no character
    bool unicodeMember = false;   // "\W", a property or a POSIX class
    bool beyondAscii = false;     // a character beyond ASCII
    bool utf8Letters = false;     // under UTF8, a member written with letters beyond ASCII
    bool badRange = false;        // a range not from one character to a later one
    bool noCharacters = false;    // a range no characters run between: its ends
                                  // reversed, or in a one-byte encoding a byte
                                  // and a character the conversion left so
    std::vector<std::string> unsure; // members whose characters are not certain
    std::vector<std::string> certain;
    std::string unknownProperty;
};

bool holdsBeyondAscii(std::string_view written)
{
    return std::any_of(written.begin(), written.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

void addCharacters(Meaning& meaning, Endpoint from, Endpoint to, Encoding corpus, const std::string& written)
{
    // A byte below 0x80 is the ASCII character of its code in every
    // encoding, so a range from it to a character ("\x41-é") is characters.
    if (from.byte && from.code < 0x80 && !to.byte)
        from.byte = false;
    const bool oneByte = isOneByte(corpus);
    const auto unsure = [&] { meaning.unsure.push_back(written); };
    // Under UTF8 perl reads a class of letters as their bytes, each a
    // member of its own, so such a class is always written for the
    // corpus, or refused where a member of it cannot be.
    if (!oneByte && holdsBeyondAscii(written))
        meaning.utf8Letters = true;
    if (to.code < from.code) {
        meaning.badRange = true;
        meaning.noCharacters = true;
        return unsure();
    }
    if (from.byte || to.byte) {
        // A byte in a one-byte encoding; under UTF8 a byte beyond ASCII is
        // part of a character, whose meaning here is not certain.
        if (oneByte && from.byte != to.byte && to.code >= 0x80)
            meaning.noCharacters = true;
        if (to.code > 0xFF || (!oneByte && to.code >= 0x80) || (from.byte != to.byte && to.code >= 0x80))
            return unsure();
        for (char32_t byte = from.code; byte <= to.code; ++byte) {
            const char32_t code = oneByte ? codePoints::characterOfByte(static_cast<unsigned char>(byte), corpus) : byte;
            if (byte >= 0x80)
                meaning.beyondAscii = true;
            if (code == 0)
                meaning.bytes.set(byte);
            else
                meaning.codes = codePoints::unionOf(meaning.codes, {{code, code}});
        }
        meaning.certain.push_back(written);
        return;
    }
    // A letter written as itself: its UTF-8 bytes, which in a one-byte
    // encoding are no letter of the corpus.
    if (to.code >= 0x80) {
        if (oneByte)
            return unsure();
        meaning.beyondAscii = true;
    }
    meaning.codes = codePoints::unionOf(meaning.codes, {{from.code, to.code}});
    meaning.certain.push_back(written);
}

// One member of a class, as read there.
void addMember(Meaning& meaning, const ClassMember& member, Encoding corpus)
{
    const std::string& written = member.written;
    const auto add = [&](const CodePoints& named, bool negated, bool unicode) {
        const auto own = [negated](const CodePoints& set) { return negated ? codePoints::complementOf(set) : set; };
        const CodePoints asNamed = own(named);
        meaning.sets = codePoints::unionOf(meaning.sets, asNamed);
        const CodePoints widened = codePoints::widenedForCase(named);
        meaning.caselessSets = codePoints::unionOf(meaning.caselessSets, widened == named ? asNamed : own(widened));
        meaning.unicodeMember = meaning.unicodeMember || unicode;
        meaning.certain.push_back(written);
    };
    if (written == "\\W" || written == "\\w")
        return written == "\\W" ? add(codePoints::wordCharacters(), true, true)
                                 : add(codePoints::within(codePoints::wordCharacters(), 0, 0x7F), false, false);
    if (written == "\\d" || written == "\\D")
        return add(kAsciiDigits, written == "\\D", false);
    if (written == "\\s" || written == "\\S")
        return add(kAsciiBlanks, written == "\\S", false);
    if (written == "\\h" || written == "\\H" || written == "\\v" || written == "\\V")
        return add(codePoints::ofUnicodeClass(written).value_or(CodePoints{}), false, false);
    if (isProperty(written)) {
        const std::optional<Property> property = propertySet(written);
        if (!property) {
            meaning.unicodeMember = true;
            if (meaning.unknownProperty.empty())
                meaning.unknownProperty = written;
            meaning.unsure.push_back(written);
            return;
        }
        return add(property->named, property->negated, true);
    }
    if (written.size() > 4 && written.substr(0, 2) == "[:" && written.substr(written.size() - 2) == ":]") {
        const bool negated = written[2] == '^';
        const std::optional<CodePoints> codes = posixClass(written.substr(negated ? 3 : 2, written.size() - (negated ? 5 : 4)));
        if (!codes) {
            meaning.unsure.push_back(written);
            return;
        }
        return add(*codes, negated, true);
    }
    const std::optional<Endpoint> from = member.isSet ? std::nullopt : endOf(member.lowEnd, member.low);
    const std::optional<Endpoint> to = member.isSet ? std::nullopt : endOf(member.highEnd, member.high);
    if (from && !member.isRange)
        return addCharacters(meaning, *from, *from, corpus, written);
    if (from && to) {
        const std::size_t unsure = meaning.unsure.size();
        addCharacters(meaning, *from, *to, corpus, written);
        // A range from a byte to a character, or from a character the
        // encoding has no byte for, has no ends to split it at.
        meaning.badRange = meaning.badRange || meaning.unsure.size() > unsure;
        return;
    }
    if (!isOneByte(corpus) && holdsBeyondAscii(written))
        meaning.utf8Letters = true;
    meaning.badRange = meaning.badRange || member.isRange;
    meaning.unsure.push_back(written);
}

Meaning classMeaning(const ClassMembers& read, Encoding corpus)
{
    Meaning meaning;
    for (const ClassMember& member : read.members)
        addMember(meaning, member, corpus);
    return meaning;
}

// Whether a letter within ASCII differs only by case from one beyond it
// ("s" from the long s, "k" from the Kelvin sign): under UTF8 perl, which
// reads bytes, folds it to none of those.
bool foldsBeyondAscii(const CodePoints& codes)
{
    const CodePoints partners = codePoints::withCasePartners(codePoints::within(codes, 0, 0x7F));
    return !partners.empty() && partners.back().high >= 0x80;
}

// Whether the pattern must be written anew for this piece's meaning.
bool needsWriting(const Meaning& meaning, bool caseless, Encoding corpus)
{
    return meaning.unicodeMember || meaning.utf8Letters || (caseless && meaning.beyondAscii)
           || (caseless && !isOneByte(corpus) && foldsBeyondAscii(meaning.codes));
}

std::string joined(const std::vector<std::string>& parts, std::string_view between)
{
    std::string all;
    for (const std::string& part : parts) {
        if (!all.empty())
            all += between;
        all += part;
    }
    return all;
}

// One character of the set, in the bytes of the corpus encoding. A set
// that holds the replacement character, as a count on characters reads a
// byte that begins none, also takes such a byte (in a look-behind, one
// that stands inside no character either: regexModule::strayUtf8Byte).
std::string oneCharacterOf(const CodePoints& set, const std::bitset<256>& bytes, Encoding corpus, bool caseless,
                           bool behind = false)
{
    const bool strayBytes = codePoints::contains(set, 0xFFFD);
    if (isOneByte(corpus)) {
        std::string members = codePoints::asciiMembers(set) + codePoints::oneByteMembers(set, corpus);
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
            if (codePoints::characterOfByte(static_cast<unsigned char>(byte), corpus) == 0 && (strayBytes || bytes.test(byte)))
                members += codePoints::byteEscape(static_cast<unsigned char>(byte));
        }
        return members.empty() ? "(?!)" : "[" + members + "]";
    }
    std::vector<std::string> beyond = codePoints::utf8Forms(set);
    if (strayBytes)
        beyond.push_back(regexModule::strayUtf8Byte(behind));
    std::vector<std::string> parts;
    const std::string ascii = codePoints::asciiMembers(set);
    if (!ascii.empty())
        parts.push_back("[" + ascii + "]");
    if (!beyond.empty())
        parts.push_back(caseless ? "(?-i:" + joined(beyond, "|") + ")" : joined(beyond, "|"));
    if (parts.empty())
        return "(?!)";
    if (parts.size() == 1 && beyond.empty())
        return parts.front();
    return "(?:" + joined(parts, "|") + ")";
}

// "\X" under UTF8: one extended grapheme cluster, as perl reads it on
// characters, in the bytes of its characters: a carriage return and line
// feed; or prepended characters, then a Hangul syllable, a flag of two
// regional indicators, emoji joined by zero-width joiners or any other
// character but a control, then the marks and joiners that join it; or a
// control alone. A byte that begins no character is a character of its
// own, as a count on characters reads it. Perl takes no cluster back in
// part, nor does this.
const std::string& clusterForm()
{
    static const std::string form = [] {
        const codePoints::ClusterParts& parts = codePoints::clusterParts();
        const auto one = [](const CodePoints& set) { return oneCharacterOf(set, {}, Encoding::Utf8, false); };
        std::string joiner;
        for (const char byte : codePoints::utf8Of(0x200D))
            joiner += codePoints::byteEscape(static_cast<unsigned char>(byte));
        const std::string l = one(parts.hangulL);
        const std::string t = one(parts.hangulT);
        const std::string hangul = l + "*(?:" + one(parts.hangulV) + "+|" + one(parts.hangulLV) + one(parts.hangulV)
                                   + "*|" + one(parts.hangulLVT) + ")" + t + "*|" + l + "+|" + t + "+";
        const std::string regional = one(parts.regional);
        const std::string pictographic = one(parts.pictographic);
        const std::string emoji = pictographic + "(?:" + one(parts.extend) + "*" + joiner + pictographic + ")*";
        const std::string base = "(?:" + hangul + "|" + regional + regional + "|" + emoji + "|"
                                 + one(codePoints::complementOf(parts.control)) + ")";
        return "(?>\\r\\n|" + one(parts.prepend) + "*" + base + one(parts.joining) + "*|" + one(parts.control) + ")";
    }();
    return form;
}

// Under UTF8 the forms of a large set can be written once, at the end of
// the pattern, as a named group that each use calls: the word characters
// are some 10 KB of byte forms, and a word boundary reads them four times;
// perl compiles the pattern for every corpus file and takes an argument of
// 128 KB at most. A named group at the end keeps the numbers of the user's
// groups.
class Definitions {
public:
    // The call of the group that holds form, defined once.
    std::string call(std::string_view name, const std::string& form)
    {
        for (const auto& [defined, written] : m_defined) {
            if (written == form)
                return "(?&" + defined + ")";
        }
        m_defined.emplace_back(name.empty() ? "tavelinSet" + std::to_string(m_defined.size()) : std::string(name), form);
        return "(?&" + m_defined.back().first + ")";
    }

    std::string written() const
    {
        if (m_defined.empty())
            return {};
        // A group that never matches, not "(?(DEFINE)...)": in a pattern
        // that holds a condition perl no longer remembers where an open
        // repeat has failed, and "(?:\B\D+)+K" then takes time that grows
        // as a power of the text, where on characters it fails at once.
        std::string all = "(?:(?!)";
        // Each form means the same with case ignored or not, so the flags
        // in force at the pattern's end do not touch it.
        for (const auto& [name, form] : m_defined)
            all += "(?<" + name + ">(?-i:" + form + "))";
        return all + ")?";
    }

private:
    std::vector<std::pair<std::string, std::string>> m_defined;
};

// Whether a piece is one character that is, or is not, a word character;
// nullopt when that cannot be told from the piece alone.
std::optional<bool> isWordLetter(std::string_view pattern, const PatternPiece& piece, Encoding corpus)
{
    if (piece.kind != LetterPiece::Character && piece.kind != LetterPiece::Escape)
        return std::nullopt;
    // Outside a class "\b" is a boundary, not a backspace.
    const char escaped = escapeLetter(pattern, piece);
    if (escaped == 'b' || escaped == 'B')
        return std::nullopt;
    const std::optional<Endpoint> letter = characterOf(piece);
    if (!letter)
        return std::nullopt;
    if (letter->code > 0xFF)
        return !letter->byte && !isOneByte(corpus)
                   ? std::optional<bool>(codePoints::contains(codePoints::wordCharacters(), letter->code))
                   : std::nullopt;
    char32_t code = letter->code;
    if (code >= 0x80) {
        if (letter->byte != isOneByte(corpus))
            return std::nullopt;
        if (letter->byte)
            code = codePoints::characterOfByte(static_cast<unsigned char>(code), corpus);
    }
    return codePoints::contains(codePoints::wordCharacters(), code);
}

// A word boundary ("\b"), or its opposite ("\B"), between the character
// before and the one after, each a word character or not or not known.
// Under UTF8 the character before is found by its lead byte and then read
// forward by the word characters of its length, each length a group of
// its own behind a test of the lead byte, so that no byte is read against
// the whole table.
std::string boundary(bool negated, std::optional<bool> wordBefore, std::optional<bool> wordAfter, Encoding corpus,
                     Definitions* definitions)
{
    const CodePoints& word = codePoints::wordCharacters();
    const std::string ascii = "[" + codePoints::asciiMembers(word) + (isOneByte(corpus) ? codePoints::oneByteMembers(word, corpus) : "") + "]";
    std::string ahead = ascii;
    std::string behind = ascii;
    if (!isOneByte(corpus)) {
        const std::array<std::string, 3> forms = codePoints::utf8FormsByLength(word);
        for (std::size_t length = 0; length < 3; ++length) {
            // The lead byte is tested before the call, which costs perl far
            // more than the test.
            const std::string lead = utf8Forms::leadsOfLength(length + 2);
            const std::string call = definitions ? definitions->call("tavelinWord" + std::to_string(length + 2), forms[length])
                                                 : "(?-i:" + forms[length] + ")";
            ahead += "|(?=" + lead + ")" + call;
            behind += "|(?=" + lead + ")(?=" + call + ")" + lead + utf8Forms::continuations(length + 1);
        }
    }
    const std::string isAfter = "(?=" + ahead + ")";
    const std::string notAfter = "(?!" + ahead + ")";
    const std::string isBefore = "(?<=" + behind + ")";
    const std::string notBefore = "(?<!" + behind + ")";
    if (wordBefore && wordAfter)
        return (*wordBefore != *wordAfter) != negated ? "" : "(?!)";
    if (wordBefore)
        return *wordBefore != negated ? notAfter : isAfter;
    // Under UTF8 reading the character before back from its lead byte costs
    // perl many times its own boundary. Between two ASCII bytes, or one and
    // an end of the text, perl's own boundary reads the word characters as
    // the program does, so the forms are read only beside a byte beyond
    // ASCII. Perl's boundary comes first: it fails at once inside a word.
    const auto asciiByPerl = [negated, corpus](const std::string& form) {
        if (isOneByte(corpus))
            return form;
        return std::string("(?:") + (negated ? "\\B" : "\\b")
               + "(?<![\\x80-\\xFF])(?![\\x80-\\xFF])|(?:(?<=[\\x80-\\xFF])|(?=[\\x80-\\xFF]))" + form + ")";
    };
    if (wordAfter)
        return asciiByPerl(*wordAfter != negated ? notBefore : isBefore);
    if (negated)
        return asciiByPerl("(?:" + isBefore + isAfter + "|" + notBefore + notAfter + ")");
    return asciiByPerl("(?:" + isBefore + notAfter + "|" + notBefore + isAfter + ")");
}

// A letter written alone where case is ignored: the letters it differs
// from only by case, or nullopt when it has none (or is ASCII and has none
// beyond ASCII, which perl folds itself).
std::optional<std::string> caselessLetter(const PatternPiece& piece, Encoding corpus)
{
    const std::optional<Endpoint> letter = characterOf(piece);
    if (!letter)
        return std::nullopt;
    if (isOneByte(corpus)) {
        if (!letter->byte || letter->code < 0x80 || letter->code > 0xFF)
            return std::nullopt;
        const char32_t code = codePoints::characterOfByte(static_cast<unsigned char>(letter->code), corpus);
        if (code == 0)
            return std::nullopt;
        const CodePoints partners = codePoints::withCasePartners({{code, code}});
        const std::string members = codePoints::asciiMembers(partners) + codePoints::oneByteMembers(partners, corpus);
        if (members.size() <= 4)
            return std::nullopt;
        return "[" + members + "]";
    }
    // A letter within ASCII is perl's own to fold, but for the partners
    // beyond ASCII that some have ("s", "k"), which perl reading bytes
    // does not know.
    if (letter->byte && letter->code >= 0x80)
        return std::nullopt;
    const CodePoints partners = codePoints::withCasePartners({{letter->code, letter->code}});
    if ((partners.size() == 1 && partners[0].low == partners[0].high)
        || (letter->code < 0x80 && !foldsBeyondAscii(partners)))
        return std::nullopt;
    std::vector<std::string> letters;
    for (const CodePointRange& range : partners) {
        for (char32_t code = range.low; code <= range.high; ++code) {
            letters.push_back(codePoints::utf8Of(code));
        }
    }
    return "(?-i:" + joined(letters, "|") + ")";
}

// The walk both the rewrite and the refusal take: each piece with whether
// case is ignored where it stands, and, for a class or an escape that
// stands for a set, what it means. The pattern holds no quoted text: the
// conversion has written it out (regexModule::convertCharacters).
struct Place {
    bool caseless = false; // case is ignored
    bool behind = false;   // in a look-behind
};

template <typename Visit>
void walkLetters(const std::vector<PatternPiece>& pieces, Visit visit)
{
    const std::vector<bool> caseless = flagAtEachPiece(pieces, 'i');
    // Whether each group that is open stands in a look-behind.
    std::vector<bool> outer;
    bool behind = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const PatternPiece& piece = pieces[i];
        if (piece.kind == LetterPiece::GroupOpen) {
            outer.push_back(behind);
            behind = behind || piece.isLookBehind();
        } else if (piece.kind == LetterPiece::GroupClose && !outer.empty()) {
            behind = outer.back();
            outer.pop_back();
        }
        visit(piece, Place{caseless[i], behind});
    }
}

// The meaning of a piece that stands for a set of characters: a class, or
// "\W" or a property alone; nullopt for any other piece.
std::optional<Meaning> setMeaning(std::string_view pattern, const PatternPiece& piece, bool& negated, Encoding corpus)
{
    const std::string_view text = piece.text(pattern);
    negated = false;
    if (piece.kind == LetterPiece::Class) {
        if (!piece.closed)
            return std::nullopt;
        negated = piece.members.negated;
        return classMeaning(piece.members, corpus);
    }
    if (piece.kind == LetterPiece::Escape && piece.member && (text == "\\W" || isProperty(text))) {
        Meaning meaning;
        addMember(meaning, *piece.member, corpus);
        return meaning;
    }
    return std::nullopt;
}

// The characters a set's piece matches as the rewrite writes it, after case
// and the class's negation, with the bytes of a one-byte encoding that
// stand for no character; nullopt for a piece the rewrite leaves as typed.
struct WrittenSet {
    CodePoints set;
    std::bitset<256> bytes;
};

std::optional<WrittenSet> writtenSetOf(std::string_view pattern, const PatternPiece& piece, bool caseless,
                                       Encoding corpus)
{
    bool negated = false;
    const std::optional<Meaning> meaning = setMeaning(pattern, piece, negated, corpus);
    if (!meaning || !needsWriting(*meaning, caseless, corpus) || !meaning->unsure.empty())
        return std::nullopt;
    // Characters written out fold with case ignored; sets are read as
    // perl reads them there, each before its own negation, which the
    // class's negation follows.
    WrittenSet written{caseless ? codePoints::unionOf(codePoints::withCasePartners(meaning->codes), meaning->caselessSets)
                                : codePoints::unionOf(meaning->codes, meaning->sets),
                       meaning->bytes};
    if (negated) {
        written.set = codePoints::complementOf(written.set);
        written.bytes.flip();
    }
    return written;
}

// Under UTF8, whether the characters next to the boundary at pieces[at] on
// one side come from a run of a written set that must take one at least
// ("\p{L}+\b", "\b[\p{L}']{2,}"), all of whose characters are word
// characters, or none of them: then that side is known, as perl on
// characters knows it, and the boundary reads the other side alone. A
// stray byte, which such a set may hold, is no word character.
std::optional<bool> wordOfRunBeside(std::string_view pattern, const std::vector<PatternPiece>& pieces, std::size_t at,
                                    bool after, const std::vector<bool>& caseless)
{
    std::size_t set = 0;
    std::size_t quantifier = 0;
    if (after) {
        set = at + 1;
        quantifier = at + 2;
        if (quantifier >= pieces.size())
            return std::nullopt;
    } else {
        if (at < 2)
            return std::nullopt;
        set = at - 2;
        quantifier = at - 1;
    }
    if (pieces[quantifier].kind != LetterPiece::Quantifier || pieces[quantifier].least == 0)
        return std::nullopt;
    const std::optional<WrittenSet> written = writtenSetOf(pattern, pieces[set], caseless[set], Encoding::Utf8);
    if (!written || written->set.empty())
        return std::nullopt;
    const CodePoints& word = codePoints::wordCharacters();
    if (codePoints::unionOf(word, written->set) == word)
        return true;
    if (codePoints::unionOf(codePoints::complementOf(word), written->set) == codePoints::complementOf(word))
        return false;
    return std::nullopt;
}

// Whether a piece matches no character: a boundary, an anchor, "\K", flags,
// a comment, a verb, the "\Q" and "\E" around quoted text.
bool matchesNothing(std::string_view pattern, const PatternPiece& piece)
{
    switch (piece.kind) {
    case LetterPiece::Anchor:
    case LetterPiece::Directive:
        return true;
    case LetterPiece::Escape: {
        const char letter = escapeLetter(pattern, piece);
        return letter != 0 && std::string_view("bBAzZGK").find(letter) != std::string_view::npos;
    }
    default:
        return false;
    }
}

// Whether the character on one side of the boundary at pieces[at] is a word
// character: the nearest piece there that matches one, past those that
// match none (other boundaries, anchors, look-arounds, flags), for they
// leave the position where it is. nullopt where that cannot be told: a
// group, an alternation, a quantified atom, the pattern's end.
std::optional<bool> wordBeside(std::string_view pattern, const std::vector<PatternPiece>& pieces, std::size_t at,
                               bool after, Encoding corpus)
{
    const auto isQuantifier = [&](std::size_t i) { return i < pieces.size() && pieces[i].kind == LetterPiece::Quantifier; };
    if (after) {
        for (std::size_t i = at + 1; i < pieces.size();) {
            const PatternPiece& piece = pieces[i];
            std::size_t next = i + 1;
            if (piece.isLookAround()) {
                if (piece.partner == PatternPiece::npos)
                    return std::nullopt;
                next = piece.partner + 1;
            } else if (!matchesNothing(pattern, piece)) {
                if (isQuantifier(next))
                    return std::nullopt;
                return isWordLetter(pattern, piece, corpus);
            }
            i = isQuantifier(next) ? next + 1 : next;
        }
        return std::nullopt;
    }
    for (std::size_t i = at; i > 0;) {
        std::size_t last = i - 1;
        const bool quantified = isQuantifier(last);
        if (quantified && last-- == 0)
            return std::nullopt;
        const PatternPiece& piece = pieces[last];
        if (piece.kind == LetterPiece::GroupClose && piece.partner != PatternPiece::npos
            && pieces[piece.partner].isLookAround()) {
            i = piece.partner;
        } else if (matchesNothing(pattern, piece)) {
            i = last;
        } else {
            return quantified ? std::nullopt : isWordLetter(pattern, piece, corpus);
        }
    }
    return std::nullopt;
}

// Under UTF8, a look ahead at the character a boundary stands before, where
// that is a character within ASCII written alone ("\P{Lu}+\bx"): a run
// before the boundary gives back a byte at a time, and the look tells in one
// byte where the written boundary, which reads the characters on both
// sides, need not be read. Empty where no such character follows, where
// the boundary is never or always true, and in a look-behind.
std::string characterAhead(std::string_view pattern, const std::vector<PatternPiece>& pieces, std::size_t at,
                           Encoding corpus, bool behind, const std::string& form)
{
    if (isOneByte(corpus) || behind || form.empty() || form == "(?!)" || at + 1 >= pieces.size())
        return {};
    const PatternPiece& next = pieces[at + 1];
    const char letter = next.length == 1 ? pattern[next.at] : 0;
    if (next.kind != LetterPiece::Character || !(std::isalnum(static_cast<unsigned char>(letter)) != 0 || letter == '_')
        || static_cast<unsigned char>(letter) >= 0x80)
        return {};
    if (at + 2 < pieces.size() && pieces[at + 2].kind == LetterPiece::Quantifier && pieces[at + 2].least == 0)
        return {};
    return "(?=" + std::string(next.text(pattern)) + ")";
}

// Whether a group around pieces[at] is repeated without a most. Perl
// remembers where such a repeat failed, so that a nested one such as
// "(?:\B\D+)+K" fails at once, but not where the group calls another: a
// boundary there is written out in full.
bool inOpenRepeat(const std::vector<PatternPiece>& pieces, std::size_t at)
{
    for (std::size_t group = pieces[at].group; group != PatternPiece::npos; group = pieces[group].group) {
        const std::size_t close = pieces[group].partner;
        if (close != PatternPiece::npos && close + 1 < pieces.size()
            && pieces[close + 1].kind == LetterPiece::Quantifier && pieces[close + 1].open())
            return true;
    }
    return false;
}

// A run of a set without a most, under UTF8: perl stops a repeated group
// of alternatives after 65,534 repeats without a word, and a group of such
// repeats inside another costs it as much again as the item is long each
// time it gives a character back. So the run is written byte by byte: a
// group of one byte each time, which perl repeats without a limit and
// without a mark for each repeat. A byte is taken where it begins a
// character of the set, or goes on with one begun before it; the run
// begins and ends between characters. It means what the quantifier on the
// character means, lazy or possessive alike: the characters it must have
// but one, then the run of at least one character, left out as a whole
// where it may have none. nullopt where the quantifier has a most or the
// set is no group of alternatives (a class of ASCII, which perl repeats as
// it is, or no character at all).
//
// A set of whole characters alone takes a lead byte where the character
// it begins is one of the set, and a continuation byte where a lead byte
// before it calls for one: the lead bytes in the run are all of such
// characters, so that which bytes a character holds is told by the lead
// byte alone. A set that holds bytes that begin no character (a negated
// one, "[^«]") takes every byte but where a character outside the set
// begins, and tells the ends of the run from the bytes around them.
// character is the set's one character as written; inlined gives the
// form to write for a part of the run, a call of it where it is long.
// Where what follows can only begin where a character begins, the run
// does not assert that it ends between characters: what follows fails
// inside one, and perl then tries fewer bytes only where it may begin.
std::optional<std::string> openRunOf(const CodePoints& set, const std::string& character,
                                     const PatternPiece& quantifier, bool caseless, bool endsAtCharacter,
                                     const std::function<std::string(const std::string&)>& inlined)
{
    if (!quantifier.open() || quantifier.least > PatternPiece::kMostRepeats || character.empty()
        || character.front() == '[' || character == "(?!)")
        return std::nullopt;
    const std::string continuation = utf8Forms::continuations(1);
    std::string begins;
    std::string ends;
    std::string byte;
    if (!codePoints::contains(set, 0xFFFD)) {
        const std::string ascii = codePoints::asciiMembers(set);
        const std::string beyond = joined(codePoints::utf8Forms(set), "|");
        std::string inside;
        for (const std::string& lead : utf8Forms::leadsBeforeContinuation()) {
            inside += std::string(inside.empty() ? "(?:" : "|") + "(?<=" + lead + ")";
            ends += "(?<!" + lead + ")";
        }
        inside += ")";
        begins = "(?!" + continuation + ")";
        byte = "(?:" + (ascii.empty() ? "" : "[" + ascii + "]|")
               + (beyond.empty() ? "" : "(?=" + inlined("(?:" + beyond + ")") + ")" + utf8Forms::anyLead() + "|") + inside
               + continuation + ")";
    } else {
        // Only a byte that begins a character outside the set, an ASCII
        // one or a lead byte, needs the look at what it begins.
        const CodePoints outside = codePoints::complementOf(set);
        std::bitset<256> firsts;
        for (const CodePointRange& range : outside) {
            const std::string low = codePoints::utf8Of(range.low);
            const std::string high = codePoints::utf8Of(range.high);
            for (unsigned b = static_cast<unsigned char>(low.front()); b <= static_cast<unsigned char>(high.front()); ++b)
                firsts.set(b);
        }
        const auto bytesOf = [](const std::bitset<256>& bytes) {
            std::string members;
            for (unsigned b = 0; b < 256; ++b) {
                if (!bytes.test(b) || (b > 0 && bytes.test(b - 1)))
                    continue;
                unsigned last = b;
                while (last + 1 < 256 && bytes.test(last + 1))
                    ++last;
                members += codePoints::byteEscape(static_cast<unsigned char>(b));
                if (last > b)
                    members += "-" + codePoints::byteEscape(static_cast<unsigned char>(last));
            }
            return "[" + members + "]";
        };
        begins = regexModule::notInsideUtf8Character();
        ends = begins;
        byte = firsts.none() ? "[\\x00-\\xFF]"
                             : "(?:" + bytesOf(~firsts) + "|(?!" + inlined(oneCharacterOf(outside, {}, Encoding::Utf8, false))
                                   + ")" + bytesOf(firsts) + ")";
    }
    const std::string mode(quantifier.modeText());
    std::string run = begins + byte + "+" + mode + (endsAtCharacter ? "" : ends);
    if (caseless)
        run = "(?-i:" + run + ")";
    // A run that may be left out is an alternative beside an empty one,
    // which perl tries in half the time of the same run made optional.
    if (quantifier.least == 0 && quantifier.mode == PatternPiece::Mode::Greedy)
        return "(?:" + run + "|)";
    if (quantifier.least == 0 && quantifier.mode == PatternPiece::Mode::Lazy)
        return "(?:|" + run + ")";
    if (quantifier.least == 0)
        return "(?:" + run + ")?" + mode;
    if (quantifier.least == 1)
        return run;
    const std::string must = inlined(character);
    return (quantifier.least == 2 ? must : must + "{" + std::to_string(quantifier.least - 1) + "}") + run;
}

// The length in characters of the group that opens at pieces[at], where
// it is repeated without a most and its alternatives are each as many
// atoms of one character ("(?:a|é)+", "(\p{L}|-)*", "(?:\p{L}{2}\.)+"):
// perl reading characters repeats such a group of one length as often as
// it can, but under UTF8 its bytes vary in length, and perl repeats a group
// of such alternatives 65,534 times at most. nullopt for any other group.
std::optional<std::size_t> openRepeatLength(std::string_view pattern, const std::vector<PatternPiece>& pieces,
                                            std::size_t at)
{
    const PatternPiece& open = pieces[at];
    using Opens = PatternPiece::Opens;
    const bool plain = open.isCapture() || open.opens == Opens::NonCapture || open.opens == Opens::FlagsGroup;
    const std::size_t close = open.partner;
    if (!plain || close == PatternPiece::npos || close + 1 >= pieces.size()
        || pieces[close + 1].kind != LetterPiece::Quantifier || !pieces[close + 1].open()
        || pieces[close + 1].least > PatternPiece::kMostRepeats)
        return std::nullopt;
    // A group of atoms of one byte each is repeated as one class is.
    const auto oneByte = [&](const PatternPiece& piece) {
        const std::string_view text = piece.text(pattern);
        const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (piece.kind == LetterPiece::Character)
            return ascii;
        if (piece.kind == LetterPiece::Escape)
            return text == "\\d" || text == "\\w" || text == "\\s" || (text.size() == 2 && ascii && escapeLetter(pattern, piece) == 0)
                   || (text.size() == 4 && text[1] == 'x');
        if (piece.kind == LetterPiece::Class)
            return ascii && text.substr(0, 2) != "[^" && text.find_first_of("\\:") == std::string_view::npos;
        return false;
    };
    bool varies = false;
    std::size_t atoms = 0;
    std::optional<std::size_t> length;
    for (std::size_t i = at + 1; i <= close; ++i) {
        const PatternPiece& piece = pieces[i];
        if (piece.kind == LetterPiece::Alternation || i == close) {
            if (atoms == 0 || (length && atoms != *length))
                return std::nullopt;
            length = atoms;
            atoms = 0;
            continue;
        }
        const char letter = escapeLetter(pattern, piece);
        const bool one = piece.kind == LetterPiece::Character || piece.kind == LetterPiece::Dot
                         || (piece.kind == LetterPiece::Class && piece.closed)
                         || (piece.kind == LetterPiece::Escape && isQuantifiable(pattern, piece)
                             && std::string_view("123456789gkX").find(letter) == std::string_view::npos
                             && piece.text(pattern).front() == '\\');
        if (!one)
            return std::nullopt;
        varies = varies || !oneByte(piece);
        // "\p{L}{2}" is two atoms; a count that varies makes no one length.
        const PatternPiece& next = pieces[i + 1];
        if (next.kind != LetterPiece::Quantifier) {
            ++atoms;
        } else if (next.least == next.most) {
            atoms += next.least;
            ++i;
        } else {
            return std::nullopt;
        }
    }
    if (!varies)
        return std::nullopt;
    return length;
}

// A group of one-character alternatives repeated without a most, under
// UTF8, written byte by byte as a run of a set is (see openRunOf): a byte
// is taken where the group matches a character that begins there, or
// where it goes on with a whole character begun before it; the run begins
// and ends between characters. group is the group as written, from its
// "(" to its ")", opening how it opens. A capturing group keeps the last
// character the repeat matched: the run takes all but that one, which the
// group itself then matches.
std::string openRunOfGroup(const std::string& group, std::string_view opening, bool capture,
                           const PatternPiece& quantifier, bool endsAtCharacter)
{
    const std::string plain = capture ? "(?:" + group.substr(opening.size()) : group;
    std::string within;
    for (const std::string& lead : utf8Forms::leadsBeforeContinuation())
        within += std::string(within.empty() ? "" : "|") + "(?<=(?=" + utf8Forms::character() + ")" + lead + ")";
    const std::string& between = regexModule::notInsideUtf8Character();
    const std::string byte = "(?:(?:" + within + ")" + utf8Forms::continuations(1) + "|(?=" + plain + ")[\\x00-\\xFF])";
    const bool possessive = quantifier.mode == PatternPiece::Mode::Possessive;
    // Inside an atomic group the run of a capturing group gives back the
    // character that the group then takes.
    const std::string mode(capture && possessive ? "" : quantifier.modeText());
    const std::string run = between + byte + "+" + mode + (endsAtCharacter && !capture ? "" : between);
    const std::string must = quantifier.least < 2 ? ""
                             : quantifier.least == 2 ? plain
                                                     : plain + "{" + std::to_string(quantifier.least - 1) + "}";
    if (!capture)
        return quantifier.least == 0 ? "(?:" + run + ")?" + mode : must + run;
    const std::string repeat = must + "(?:" + run + ")?" + mode + group;
    const std::string written = quantifier.least == 0 ? "(?:" + repeat + ")?" + mode : repeat;
    return possessive ? "(?>" + written + ")" : written;
}

// A byte beyond ASCII written alone ("\xE9"), which under UTF8 is one byte
// of a character's, as the code in braces ("\x{E9}"): a reader of
// characters takes "\xE9" for that character, and the program writes a
// code in braces as the character, so the advice finds what he meant.
// A "\\N{...}" in the piece, alone or in a class, that the conversion
// left as typed: it names no character perl knows, or more than one, and
// would make perl read the corpus bytes by Unicode's rules.
std::optional<std::string> unnamedCharacter(std::string_view pattern, const PatternPiece& piece)
{
    const auto unnamed = [](std::string_view escape) {
        return escape.size() > 3 && escape.starts_with("\\N{") && !codeInBraces(escape);
    };
    const std::string_view text = piece.text(pattern);
    if (piece.kind == LetterPiece::Escape && unnamed(text))
        return std::string(text);
    if (piece.kind != LetterPiece::Class)
        return std::nullopt;
    for (const ClassMember& member : piece.members.members) {
        const std::size_t named = member.written.find("\\N{");
        if (member.kind != ClassMember::Kind::Unsure || named == std::string::npos)
            continue;
        const std::size_t close = member.written.find('}', named);
        const std::string escape =
            member.written.substr(named, close == std::string::npos ? std::string::npos : close + 1 - named);
        if (unnamed(escape))
            return escape;
    }
    return std::nullopt;
}

std::string asCharacterCode(const std::string& member)
{
    const bool byte = member.size() == 4 && member[0] == '\\' && member[1] == 'x'
                      && std::isxdigit(static_cast<unsigned char>(member[2])) != 0
                      && std::isxdigit(static_cast<unsigned char>(member[3])) != 0;
    if (!byte || std::string_view("01234567").find(member[2]) != std::string_view::npos)
        return member;
    return "\\x{" + member.substr(2) + "}";
}

} // namespace

namespace regexModule {

std::string lettersForCorpus(std::string_view pattern, Encoding corpus, bool runsPastPerlsCap)
{
    if (corpus != Encoding::Utf8 && !isOneByte(corpus))
        return std::string(pattern);
    std::string written;
    written.reserve(pattern.size());
    Definitions definitions;
    std::size_t writtenOut = 0;
    // The quantifier that the set before it has written already.
    std::size_t writtenWithSet = PatternPiece::npos;
    // Each group written as a run of its own: where its ")" stands, where
    // its written form begins, its length in characters.
    struct RunOfGroup {
        std::size_t close;
        std::size_t begins;
        std::size_t length;
    };
    std::vector<RunOfGroup> runsOfGroups;
    const std::vector<PatternPiece> pieces = readPattern(pattern);
    const std::vector<bool> caselessAt = flagAtEachPiece(pieces, 'i');
    walkLetters(pieces, [&](const PatternPiece& piece, Place place) {
        const std::string_view text = piece.text(pattern);
        const bool caseless = place.caseless;
        const std::size_t at = static_cast<std::size_t>(&piece - pieces.data());
        if (at == writtenWithSet)
            return;
        // A group of one character, repeated: a run of its bytes (see
        // openRunOfGroup). A group of more characters each time: the same
        // run of groups, inside a group that the quantifier repeats, past
        // the repeats perl makes of one group.
        if (runsPastPerlsCap && !isOneByte(corpus) && !place.behind && piece.kind == LetterPiece::GroupOpen) {
            if (const std::optional<std::size_t> length = openRepeatLength(pattern, pieces, at)) {
                if (*length > 1)
                    written += "(?:";
                runsOfGroups.push_back({piece.partner, written.size(), *length});
            }
        }
        if (!runsOfGroups.empty() && runsOfGroups.back().close == at) {
            const RunOfGroup run = runsOfGroups.back();
            runsOfGroups.pop_back();
            const PatternPiece& quantifier = pieces[at + 1];
            if (run.length == 1) {
                const PatternPiece& open = pieces[piece.partner];
                const std::string group = written.substr(run.begins) + std::string(text);
                written.resize(run.begins);
                written += openRunOfGroup(group, open.text(pattern), open.isCapture(), quantifier,
                                          followedByCharacterStart(pattern, pieces, at + 2));
            } else {
                written += std::string(text) + "+" + (quantifier.mode == PatternPiece::Mode::Lazy ? "?" : "") + ")"
                           + std::string(quantifier.text(pattern));
            }
            writtenWithSet = at + 1;
            return;
        }
        if (!isOneByte(corpus) && !place.behind && piece.kind == LetterPiece::Escape && text == "\\X") {
            written += definitions.call("tavelinCluster", clusterForm());
            return;
        }
        if (piece.kind == LetterPiece::Escape && (text == "\\b" || text == "\\B")) {
            // Next to a character written alone, one side is known; under
            // UTF8 also next to a run of a set of word characters alone, or
            // of other characters alone.
            std::optional<bool> before = wordBeside(pattern, pieces, at, false, corpus);
            std::optional<bool> after = wordBeside(pattern, pieces, at, true, corpus);
            if (!isOneByte(corpus)) {
                before = before ? before : wordOfRunBeside(pattern, pieces, at, false, caselessAt);
                after = after ? after : wordOfRunBeside(pattern, pieces, at, true, caselessAt);
            }
            std::string form = boundary(text == "\\B", before, after, corpus, nullptr);
            if (isOneByte(corpus) || !inOpenRepeat(pieces, at) || writtenOut + form.size() > kMostInline)
                form = boundary(text == "\\B", before, after, corpus, &definitions);
            else
                writtenOut += form.size();
            written += characterAhead(pattern, pieces, at, corpus, place.behind, form) + form;
            return;
        }
        if (caseless && (piece.kind == LetterPiece::Character || piece.kind == LetterPiece::Escape)) {
            if (const std::optional<std::string> letter = caselessLetter(piece, corpus)) {
                written += *letter;
                return;
            }
        }
        const std::optional<WrittenSet> writtenSet = writtenSetOf(pattern, piece, caseless, corpus);
        if (!writtenSet) {
            written += text;
            return;
        }
        const CodePoints& set = writtenSet->set;
        const std::bitset<256>& bytes = writtenSet->bytes;
        const std::string character = oneCharacterOf(set, bytes, corpus, caseless, place.behind);
        // A look-behind must know the length of what it holds, so a call
        // of a group cannot stand there.
        const auto inlined = [&](const std::string& form) {
            if (writtenOut + form.size() > kMostInline && !place.behind && !isOneByte(corpus))
                return definitions.call({}, form);
            writtenOut += form.size();
            return form;
        };
        if (runsPastPerlsCap && !isOneByte(corpus) && at + 1 < pieces.size()
            && pieces[at + 1].kind == LetterPiece::Quantifier) {
            // A boundary that reads the run's side as known (wordOfRunBeside)
            // stands where the run ends, so the run must end between
            // characters.
            const bool sideKnown = at + 2 < pieces.size() && pieces[at + 2].kind == LetterPiece::Escape
                                   && (pieces[at + 2].text(pattern) == "\\b" || pieces[at + 2].text(pattern) == "\\B")
                                   && wordOfRunBeside(pattern, pieces, at + 2, false, caselessAt).has_value();
            const bool endsAtCharacter = !sideKnown && followedByCharacterStart(pattern, pieces, at + 2);
            if (const std::optional<std::string> run =
                    openRunOf(set, character, pieces[at + 1], caseless, endsAtCharacter, inlined)) {
                written += *run;
                writtenWithSet = at + 1;
                return;
            }
        }
        written += inlined(character);
    });
    written += definitions.written();
    return written;
}

std::optional<UnwritableLetters> firstUnwritableLetters(std::string_view pattern, Encoding corpus)
{
    if (corpus != Encoding::Utf8 && !isOneByte(corpus))
        return std::nullopt;
    std::optional<UnwritableLetters> first;
    walkLetters(readPattern(pattern), [&](const PatternPiece& piece, Place place) {
        if (first)
            return;
        if (std::optional<std::string> unnamed = unnamedCharacter(pattern, piece)) {
            UnwritableLetters refused;
            refused.written = std::move(*unnamed);
            refused.unknownCharacter = true;
            first = std::move(refused);
            return;
        }
        bool negated = false;
        const std::optional<Meaning> meaning = setMeaning(pattern, piece, negated, corpus);
        if (!meaning || meaning->unsure.empty() || (!needsWriting(*meaning, place.caseless, corpus) && !meaning->noCharacters))
            return;
        UnwritableLetters refused;
        if (!meaning->unknownProperty.empty()) {
            refused.written = meaning->unknownProperty;
            refused.unknownName = true;
            first = refused;
            return;
        }
        refused.written = std::string(piece.text(pattern));
        // A range whose ends are reversed stands for no character at all,
        // and one from a set is no range to perl: no alternative can mean
        // what the user meant by it.
        if (meaning->badRange) {
            refused.badRange = true;
            first = refused;
            return;
        }
        // The members whose characters are certain stay one class; each
        // of the others becomes an alternative of its own.
        std::string rest;
        for (const std::string& member : meaning->certain)
            rest += member == "-" || member == "]" || member == "^" ? "\\" + member : member;
        std::vector<std::string> unsure;
        for (const std::string& member : meaning->unsure)
            unsure.push_back(asCharacterCode(member));
        const std::string others = joined(unsure, "|");
        if (rest.empty())
            refused.advice = negated ? "(?!" + others + ")(?s:.)" : "(?:" + others + ")";
        else
            refused.advice = negated ? "(?!" + others + ")[^" + rest + "]" : "(?:[" + rest + "]|" + others + ")";
        first = refused;
    });
    if (first || corpus != Encoding::Utf8)
        return first;
    const std::vector<PatternPiece> pieces = readPattern(pattern);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const PatternPiece& open = pieces[i];
        if (!open.isLookBehind() || open.partner == PatternPiece::npos)
            continue;
        const PatternPiece& close = pieces[open.partner];
        const std::string_view behind = pattern.substr(open.at, close.at + close.length - open.at);
        if (!countsEveryLookBehind(lettersForCorpus(behind, corpus, false))) {
            UnwritableLetters refused;
            refused.written = std::string(behind);
            refused.longLookBehind = true;
            return refused;
        }
        // The look-behinds inside it were read with it.
        i = open.partner;
    }
    return std::nullopt;
}

} // namespace regexModule
