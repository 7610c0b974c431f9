#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One member of a character class: a character ("a", "\]", "\x41", "é"),
// a set within ASCII ("\d", "\s", "\w", "[:alpha:]"), or a range of two
// characters. Members whose meaning cannot be told the same way in a UTF-8
// reading and in perl's reading of bytes (negated sets such as "\S" or
// "[:^alpha:]", properties, "\h", "\v", codes above 0x7F written as
// escapes, bytes that are no UTF-8) are Unsure.
struct ClassMember {
    enum class Kind { Character, Set, Range, Unsure };
    Kind kind;
    char32_t low = 0;     // Character and Range: the code point(s); any
    char32_t high = 0;    // end that lowEnd or highEnd tells of
    std::string written;  // as written in the class
    bool isWordEscape = false; // the "\w" (or, where case is ignored, "\W")
    // What the member is, whatever its kind says of its certainty: a set
    // of characters ("\d", "\W", "\p{L}", "[:alpha:]", "[:^word:]"),
    // which no hyphen makes the end of a range, or a range ("a-z", "é-a",
    // "\x80-é"), and how each end (a character's both) is written.
    bool isSet = false;
    bool isRange = false;
    enum class End {
        None,      // no code a reader can be sure of ("\N{U+E9}", "\0", a set)
        Character, // "a", "é", "\n", "\]", "\N{U+41}": the code point in low or high
        Byte,      // "\x41", "\xE9", "\x{e9}": the code, which perl reading
                   // bytes takes for that byte
    };
    End lowEnd = End::None;
    End highEnd = End::None;
};

// The members of a class; negated tells a "[^...]".
struct ClassMembers {
    bool negated = false;
    std::vector<ClassMember> members;
};

// A Perl regular expression read once, piece by piece, as the scripts' perl
// reads it: escapes take what follows them ("\\w" is a backslash and a w),
// a class runs to the "]" that ends it, a comment to its ")", a quantifier
// is told from a literal brace. Whatever rewrites, checks or refuses a
// user's pattern works on these pieces rather than on its text, so that a
// "\w" in a class or after an escaped backslash is read where perl reads it.
// The "x" flag, which makes blanks and "#" comments of no account, is not
// followed: the pattern is read as written.
struct PatternPiece {
    enum class Kind {
        Character,   // stands for itself: an ASCII byte, a whole UTF-8
                     // character, or one byte that begins none
        Escape,      // "\w", "\^", "\x{e9}", "\p{L}", "\1", "\k<name>" ...
        Class,       // "[...]"
        Dot,         // "."
        GroupOpen,   // "(", "(?:", "(?=", "(?<name>", "(?i:" ...
        GroupClose,  // ")"
        Alternation, // "|"
        Quantifier,  // "*", "+", "?", "{2,5}", with a "?" or "+" after it
        Anchor,      // "^", "$"
        Directive,   // no atom: a comment "(?#...)", flags "(?i)", a verb
                     // "(*FAIL)", code "(?{...})", or the "\Q" and "\E"
                     // around quoted text, whose every character is a
                     // Character piece ("\Q\w\E": a backslash and a w)
    };
    Kind kind;
    std::size_t at;     // where it starts in the pattern
    std::size_t length; // its bytes there
    bool closed = true; // false for a class that runs to the pattern's end
                        // without its "]" (perl refuses the pattern)

    // Where the piece stands in the whole, worked out once by readPattern so
    // that a walk need not count parentheses again. Indexes are positions
    // in the vector readPattern returns.
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t partner = npos;  // a "(" : its ")"; a ")" : its "("; npos
                                 // where perl would find none
    std::size_t group = npos;    // the "(" of the innermost group the piece
                                 // stands in (for a "(" or ")", the group
                                 // around its own); npos outside any group
    std::size_t alternative = 0; // which alternative of that group (or of
                                 // the whole pattern) the piece is in, from
                                 // 0; a "|" counts in the one it ends

    // A quantifier's bounds as perl reads them, worked out once by
    // readPattern: the least it takes, the most (npos: no most), and the
    // "?" or "+" after it. A count is held at kMostRepeats + 1, past which
    // perl refuses the pattern.
    enum class Mode { Greedy, Lazy, Possessive };
    static constexpr std::size_t kMostRepeats = 65534;
    std::size_t least = 0;
    std::size_t most = npos;
    Mode mode = Mode::Greedy;

    // What a "(" opens, worked out once by readPattern from its text, so
    // that no walk compares openings of its own: "(*plb:" is as much a
    // look-behind as "(?<=". Other: a script run "(*sr:" and what perl
    // does not know. None for every piece that opens no group.
    enum class Opens {
        None,
        Capture,            // "("
        NamedCapture,       // "(?<name>", "(?'name'", "(?P<name>"
        NonCapture,         // "(?:"
        FlagsGroup,         // "(?i:", "(?^x:", "(?-i:"
        Atomic,             // "(?>", "(*atomic:"
        BranchReset,        // "(?|"
        LookAhead,          // "(?=", "(*pla:", "(*positive_lookahead:"
        NegativeLookAhead,  // "(?!", "(*nla:", "(*negative_lookahead:"
        LookBehind,         // "(?<=", "(*plb:", "(*positive_lookbehind:"
        NegativeLookBehind, // "(?<!", "(*nlb:", "(*negative_lookbehind:"
        Condition,          // "(?" before the "(" of a condition's test
        Other,
    };
    Opens opens = Opens::None;
    bool isLookAhead() const { return opens == Opens::LookAhead || opens == Opens::NegativeLookAhead; }
    bool isLookBehind() const { return opens == Opens::LookBehind || opens == Opens::NegativeLookBehind; }
    bool isLookAround() const { return isLookAhead() || isLookBehind(); }
    bool isCapture() const { return opens == Opens::Capture || opens == Opens::NamedCapture; }

    // The flags a flags group ("(?i:") or a flags directive ("(?i)",
    // "(?^x)") sets, as written: those it turns on, those after its "-",
    // and whether a "^" first resets them to perl's defaults. setsFlags is
    // false for every other piece ("(?:" included).
    bool setsFlags = false;
    bool flagsReset = false;
    std::string flagsOn{};
    std::string flagsOff{};
    // Whether the flag is on after the piece, given whether it was before.
    bool flagAfter(char flag, bool before) const
    {
        if (!setsFlags)
            return before;
        if (flagsOff.find(flag) != std::string::npos)
            return false;
        return flagsOn.find(flag) != std::string::npos || (before && !flagsReset);
    }
    bool mentionsFlag(char flag) const
    {
        return setsFlags && (flagsOn.find(flag) != std::string::npos || flagsOff.find(flag) != std::string::npos);
    }

    bool open() const { return most == npos; }
    // The "?" or "+" that makes a quantifier lazy or possessive, or nothing.
    std::string_view modeText() const { return mode == Mode::Lazy ? "?" : mode == Mode::Possessive ? "+" : ""; }

    std::string_view text(std::string_view pattern) const { return pattern.substr(at, length); }

    // What the piece stands for as members of a class, read once by
    // readPattern so that no writer reads its text again: for a class
    // ("[^«»]") its members and whether it is negated; for a character or
    // an escape the one member it reads as ("é", "\x41", "\n", "\p{L}"), or
    // nothing where its text is more than one ("(?1)"). Other pieces hold
    // neither.
    ClassMembers members{};
    std::optional<ClassMember> member{};
};

// Every piece of the pattern, in order; their texts joined give the pattern.
std::vector<PatternPiece> readPattern(std::string_view pattern);

// Whether the flag ('i', ...) is on where each piece stands, from the
// flags groups and directives that set it ("(?i:", "(?i)", "(?-i)"): what
// a group sets, or a directive in it, holds until the group's ")". The "("
// of a flags group stands under what it sets, its ")" under what held
// before it.
std::vector<bool> flagAtEachPiece(const std::vector<PatternPiece>& pieces, char flag);

// The letter of an escape piece ("w" for "\w", "x" for "\x{e9}"), or 0 for
// a piece that is none or escapes no ASCII letter or digit.
char escapeLetter(std::string_view pattern, const PatternPiece& piece);

// Whether a quantifier may follow the piece: a character, a class, ".", an
// escape that stands for one character or a set of them, or the ")" that
// closes a group.
bool isQuantifiable(std::string_view pattern, const PatternPiece& piece);

// The most bytes one character takes in the text of any corpus encoding:
// four, in UTF-8.
inline constexpr std::size_t kMostCharacterBytes = 4;

// The most bytes that the pieces from `from` up to `to` match in the text
// of any corpus encoding, as a look-behind must know them: a character its
// bytes as written, an atom that may stand for a character beyond ASCII
// (".", "[^ ]", "\S", "\p{L}") four, the most a UTF-8 character takes,
// and one that matches a byte or a character within ASCII one; where case
// is ignored, as many as a character it differs from only by case takes
// ("(?i)k" three, as the Kelvin sign); a look-around, an anchor, a
// boundary or a directive none; a group the most
// of its alternatives. nullopt where there is no most (an open quantifier)
// or an atom matches more than one character ("\1", "\g{-1}", "\X",
// "\R", a call of a group).
std::optional<std::size_t> mostBytes(std::string_view pattern, const std::vector<PatternPiece>& pieces,
                                     std::size_t from, std::size_t to);

// A class's text split into its members, as readPattern reads a class
// piece; a text that a writer builds as a class of its own is read so too.
ClassMembers readClass(std::string_view classText);

// A piece's text read as the one member of a class ("é", "\x41", "\n"),
// as readPattern reads a character or an escape; nullopt where it is more
// than one member. "\b" reads as a backspace.
std::optional<ClassMember> readMember(std::string_view text);

// Members written one after the other inside a class, wherever they now
// stand: a single character that would end the class, make a range or
// negate it there gets a backslash.
std::string writtenInClass(const std::vector<ClassMember>& members);

// The code point an escape names by its number in braces, "\x{e9}",
// "\o{351}" or "\N{U+E9}"; nullopt for any other text and for a number that is no
// character (a surrogate, or beyond U+10FFFF).
std::optional<char32_t> codeInBraces(std::string_view escape);

// Length of the quantifier that starts at pattern[at], with the "?" or "+"
// that makes it lazy or possessive; 0 when none starts there. Braces count
// as perl reads them: "{2}", "{2,}", "{2,5}", "{,5}", blanks allowed
// inside; other braces are literal ones.
std::size_t quantifierLength(std::string_view pattern, std::size_t at);

// The code point of the UTF-8 character whose lead byte is at text[at],
// and its length; nullopt where the bytes there begin no whole character
// (ASCII included).
struct Utf8Character {
    char32_t code;
    std::size_t length;
};
std::optional<Utf8Character> utf8CharacterAt(std::string_view text, std::size_t at);
