// The reader's account of the whole pattern: which ")" closes which "(",
// which group each piece stands in and which alternative of it, so that a
// walk over the pieces never counts parentheses of its own.
#include "core/pattern/patternpiece.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t none = PatternPiece::npos;

// Each piece as its text, its partner, its group and its alternative.
struct Placed {
    std::string text;
    std::size_t partner;
    std::size_t group;
    std::size_t alternative;
    bool operator==(const Placed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placed& p)
{
    return out << "{" << p.text << " " << static_cast<long long>(p.partner) << " "
               << static_cast<long long>(p.group) << " " << p.alternative << "}";
}

std::vector<Placed> placed(std::string_view pattern)
{
    std::vector<Placed> all;
    for (const PatternPiece& piece : readPattern(pattern))
        all.push_back({std::string(piece.text(pattern)), piece.partner, piece.group, piece.alternative});
    return all;
}

TEST(PatternPieces, EachGroupKnowsItsCloseAndEachPieceItsGroupAndAlternative)
{
    EXPECT_EQ(placed("a|(?:b|c)d"), (std::vector<Placed>{{"a", none, none, 0},
                                                         {"|", none, none, 0},
                                                         {"(?:", 6, none, 1},
                                                         {"b", none, 2, 0},
                                                         {"|", none, 2, 0},
                                                         {"c", none, 2, 1},
                                                         {")", 2, none, 1},
                                                         {"d", none, none, 1}}));
    // Nested groups, and what a class or an escape holds is no group.
    EXPECT_EQ(placed("((x)[(|)]\\()"), (std::vector<Placed>{{"(", 6, none, 0},
                                                             {"(", 3, 0, 0},
                                                             {"x", none, 1, 0},
                                                             {")", 1, 0, 0},
                                                             {"[(|)]", none, 0, 0},
                                                             {"\\(", none, 0, 0},
                                                             {")", 0, none, 0}}));
    // A comment and flags are no group; a ")" that closes nothing and a "("
    // never closed pair with nothing.
    EXPECT_EQ(placed("(?#x)(?i)a)|(b"), (std::vector<Placed>{{"(?#x)", none, none, 0},
                                                              {"(?i)", none, none, 0},
                                                              {"a", none, none, 0},
                                                              {")", none, none, 0},
                                                              {"|", none, none, 0},
                                                              {"(", none, none, 1},
                                                              {"b", none, 5, 0}}));
}

} // namespace

namespace {

// The bounds the reader gives a quantifier, as perl reads it.
TEST(PatternPieces, EachQuantifierKnowsItsBounds)
{
    using Mode = PatternPiece::Mode;
    struct Bounds {
        std::string pattern;
        std::size_t least;
        std::size_t most;
        Mode mode;
    };
    const Bounds cases[] = {
        {"a*", 0, none, Mode::Greedy},         {"a+?", 1, none, Mode::Lazy},
        {"a?+", 0, 1, Mode::Possessive},       {"a{3}", 3, 3, Mode::Greedy},
        {"a{2,}+", 2, none, Mode::Possessive}, {"a{ 2 , 5 }?", 2, 5, Mode::Lazy},
        {"a{,5}", 0, 5, Mode::Greedy},         {"(?:ab){0,}", 0, none, Mode::Greedy},
        // Past the largest count perl takes, held one above it.
        {"a{99999,}", PatternPiece::kMostRepeats + 1, none, Mode::Greedy},
    };
    for (const Bounds& c : cases) {
        const std::vector<PatternPiece> pieces = readPattern(c.pattern);
        ASSERT_EQ(pieces.back().kind, PatternPiece::Kind::Quantifier) << c.pattern;
        EXPECT_EQ(pieces.back().least, c.least) << c.pattern;
        EXPECT_EQ(pieces.back().most, c.most) << c.pattern;
        EXPECT_EQ(pieces.back().mode, c.mode) << c.pattern;
        EXPECT_EQ(pieces.back().open(), c.most == none) << c.pattern;
    }
    // A brace that counts nothing is a literal one.
    EXPECT_EQ(readPattern("a{x}").back().kind, PatternPiece::Kind::Character);
}

} // namespace

namespace {

// What each "(" opens, as perl reads it: the symbolic and the alphabetic
// forms of an assertion are one kind.
TEST(PatternPieces, EachOpeningKnowsWhatItOpens)
{
    using Opens = PatternPiece::Opens;
    const struct {
        std::string pattern;
        Opens opens;
    } rows[] = {
        {"(a)", Opens::Capture},
        {"(?<w>a)", Opens::NamedCapture},
        {"(?'w'a)", Opens::NamedCapture},
        {"(?P<w>a)", Opens::NamedCapture},
        {"(?:a)", Opens::NonCapture},
        {"(?i:a)", Opens::FlagsGroup},
        {"(?^x:a)", Opens::FlagsGroup},
        {"(?-i:a)", Opens::FlagsGroup},
        {"(?>a)", Opens::Atomic},
        {"(*atomic:a)", Opens::Atomic},
        {"(?|a)", Opens::BranchReset},
        {"(?=a)", Opens::LookAhead},
        {"(*pla:a)", Opens::LookAhead},
        {"(*positive_lookahead:a)", Opens::LookAhead},
        {"(?!a)", Opens::NegativeLookAhead},
        {"(*nla:a)", Opens::NegativeLookAhead},
        {"(*negative_lookahead:a)", Opens::NegativeLookAhead},
        {"(?<=a)", Opens::LookBehind},
        {"(*plb:a)", Opens::LookBehind},
        {"(*positive_lookbehind:a)", Opens::LookBehind},
        {"(?<!a)", Opens::NegativeLookBehind},
        {"(*nlb:a)", Opens::NegativeLookBehind},
        {"(*negative_lookbehind:a)", Opens::NegativeLookBehind},
        {"(?(1)a|b)", Opens::Condition},
        {"(*sr:a)", Opens::Other},
    };
    for (const auto& row : rows) {
        const std::vector<PatternPiece> pieces = readPattern(row.pattern);
        ASSERT_EQ(pieces.front().kind, PatternPiece::Kind::GroupOpen) << row.pattern;
        EXPECT_EQ(pieces.front().opens, row.opens) << row.pattern;
        EXPECT_EQ(pieces.front().isLookBehind(),
                  row.opens == Opens::LookBehind || row.opens == Opens::NegativeLookBehind)
            << row.pattern;
        EXPECT_EQ(pieces.front().setsFlags, row.opens == Opens::FlagsGroup) << row.pattern;
        // The ")" and what the group holds open nothing.
        EXPECT_EQ(pieces[pieces.front().partner].opens, Opens::None) << row.pattern;
    }
}

// The flags a flags group or directive sets, read once: whether case is
// ignored after it, from either state before it.
TEST(PatternPieces, FlagsAreReadWhereTheyAreSet)
{
    const struct {
        std::string pattern;
        bool afterCaseKept;   // case ignored after it, where it was not before
        bool afterCaseless;   // case ignored after it, where it was before
    } rows[] = {
        {"(?i)", true, true},   {"(?-i)", false, false}, {"(?^)", false, false}, {"(?^i)", true, true},
        {"(?x)", false, true},  {"(?s-i)", false, false}, {"(?i:a)", true, true}, {"(?^x:a)", false, false},
        {"(?m-ix:a)", false, false}, {"(?:a)", false, true}, {"(?#i)", false, true}, {"(?i-i)", false, false},
    };
    for (const auto& row : rows) {
        const PatternPiece first = readPattern(row.pattern).front();
        EXPECT_EQ(first.flagAfter('i', false), row.afterCaseKept) << row.pattern;
        EXPECT_EQ(first.flagAfter('i', true), row.afterCaseless) << row.pattern;
    }
    const PatternPiece flags = readPattern("(?^mi-sx)").front();
    EXPECT_TRUE(flags.setsFlags);
    EXPECT_TRUE(flags.flagsReset);
    EXPECT_EQ(flags.flagsOn, "mi");
    EXPECT_EQ(flags.flagsOff, "sx");
    EXPECT_TRUE(flags.mentionsFlag('x'));
    EXPECT_FALSE(flags.mentionsFlag('n'));
}

// Each member of a class as perl reads it: a set, a range or a character,
// and how each end is written. A hyphen beside a set is a member of its
// own, and the member after it may begin a range.
TEST(PatternPieces, EachClassMemberKnowsWhatItIs)
{
    // A member as its text and what it is: "set", "range", or its ends
    // ("char", "byte", "none"; a range gives both).
    const auto described = [](std::string_view classText) {
        std::vector<std::string> all;
        const auto end = [](ClassMember::End e) {
            return e == ClassMember::End::Character ? "char" : e == ClassMember::End::Byte ? "byte" : "none";
        };
        for (const ClassMember& member : readClass(classText).members) {
            std::string what = member.isSet ? "set" : end(member.lowEnd);
            if (member.isRange)
                what = std::string("range ") + end(member.lowEnd) + "-" + end(member.highEnd);
            all.push_back(member.written + " " + what);
        }
        return all;
    };
    using Members = std::vector<std::string>;
    const struct {
        const char* classText;
        Members members;
    } rows[] = {
        {"[\\pL-u]", {"\\pL set", "- char", "u char"}},
        {"[\\p{L}-']", {"\\p{L} set", "- char", "' char"}},
        {"[\\d-z]", {"\\d set", "- char", "z char"}},
        {"[a-\\d-c]", {"a char", "- char", "\\d set", "- char", "c char"}},
        {"[\\D-a-c]", {"\\D set", "- char", "a-c range char-char"}},
        {"[[:alpha:]-\u00E9]", {"[:alpha:] set", "- char", "\u00E9 char"}},
        {"[[:^word:]-]", {"[:^word:] set", "- char"}},
        {"[\\w-\\W]", {"\\w set", "- char", "\\W set"}},
        {"[\\h-\\x{e9}]", {"\\h set", "- char", "\\x{e9} byte"}},
        {"[a-z\\xE0-\\xFF]", {"a-z range char-char", "\\xE0-\\xFF range byte-byte"}},
        {"[\\x41\\n\u00E9-a]", {"\\x41 byte", "\\n char", "\u00E9-a range char-char"}},
        {"[\\x80-\u00E9\\N{U+E9}-\\xFF]", {"\\x80-\u00E9 range byte-char", "\\N{U+E9}-\\xFF range none-byte"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(described(row.classText), row.members) << row.classText;
    // One atom read as the one member of a class.
    EXPECT_EQ(readMember("\\x{e9}")->lowEnd, ClassMember::End::Byte);
    EXPECT_EQ(readMember("\u00E9")->low, U'\u00E9');
    EXPECT_TRUE(readMember("\\p{Lu}")->isSet);
    EXPECT_FALSE(readMember("ab"));
}

// What each class holds, and what each character or escape reads as in a
// class, is read with the pattern and kept on its piece, so that no writer
// reads a piece's text again.
TEST(PatternPieces, EachPieceCarriesTheMembersItReadsAs)
{
    // A class as "[" or "[^" and its members; a character or an escape as
    // its one member, or "none" where its text is more than one; any other
    // piece as "-", or "stray" where it holds members.
    const auto described = [](std::string_view pattern) {
        std::vector<std::string> all;
        for (const PatternPiece& piece : readPattern(pattern)) {
            const bool atom = piece.kind == PatternPiece::Kind::Character || piece.kind == PatternPiece::Kind::Escape;
            std::string what = atom ? "none" : "-";
            if (piece.kind == PatternPiece::Kind::Class) {
                what = piece.members.negated ? "[^" : "[";
                for (const ClassMember& member : piece.members.members)
                    what += " " + member.written;
            } else if (!piece.members.members.empty() || piece.members.negated || (piece.member && !atom)) {
                what = "stray";
            } else if (piece.member) {
                what = piece.member->written;
            }
            all.push_back(what);
        }
        return all;
    };
    using Pieces = std::vector<std::string>;
    const struct {
        const char* pattern;
        Pieces pieces;
    } rows[] = {
        {"(?i)\\b[^\u00AB\u00BB]*", {"-", "\\b", "[^ \u00AB \u00BB", "-"}},
        {"[[:alpha:]\u00E9-\u00FC]+\\p{L}\\S", {"[ [:alpha:] \u00E9-\u00FC", "-", "\\p{L}", "\\S"}},
        {"\u00E9\\x{41}(a)\\1(?1)", {"\u00E9", "\\x41", "-", "a", "-", "\\1", "none"}},
        {"[]a-]|\\Q[\\E[^a", {"[ ] a -", "-", "-", "[", "-", "[^ a"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(described(row.pattern), row.pieces) << row.pattern;
}

// The most bytes a stretch of a pattern matches in any corpus encoding, as
// a look-behind must know them: a letter its UTF-8 bytes, an atom that may
// stand for a character beyond ASCII four, a byte or a character within
// ASCII one, and none where no most can be told.
TEST(PatternPieces, AStretchKnowsTheMostBytesItMatches)
{
    const struct {
        std::string pattern;
        std::optional<std::size_t> most;
    } rows[] = {
        {"the ", 4},
        {"\u00E9{2,200}", 400},
        {"\u4E2D{86}", 258},
        {"[^ ]{1,240}", 960},
        {"\\S\\p{L}.\\W", 16},
        {"[a-z\\d\\xE9][\\x80-\\xBF]{2}\\x41\\xC3", 5},
        {"\\x{e9}\\x{4E2D}\\x{1F600}\\N{U+41}", 10},
        {"a|\u00E9\u00E9|b{3}", 4},
        {"(?:ab|c){3}(?=xyz)\\b^$(?i)", 6},
        // Where case is ignored a letter also matches the characters it
        // differs from only by case: "k" the Kelvin sign, "s" the long s,
        // "\u00C5" the angstrom sign.
        {"(?i)k", 3},
        {"(?i)s\\x{4B}\\x73", 7},
        {"(?i:[a-j])[a-z]", 2},
        {"(?i)[a-z]", 3},
        {"(?i)\u00C5", 3},
        {"(?i)(?:the|[[:upper:]])", 4},
        {"(?i)\\d\\w ", 3},
        {"a+", std::nullopt},
        {"(a)\\1", std::nullopt},
        {"\\X", std::nullopt},
        {"(?&name)", std::nullopt},
    };
    for (const auto& row : rows) {
        const std::vector<PatternPiece> pieces = readPattern(row.pattern);
        EXPECT_EQ(mostBytes(row.pattern, pieces, 0, pieces.size()), row.most) << row.pattern;
    }
}

} // namespace
