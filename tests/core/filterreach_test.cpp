// What a context filter can reach, read from the filter as typed: the most
// blanks a match holds, a character it never holds, how far its
// look-arounds read, and the constructs that make the reading give up.
#include "core/pattern/filterreach.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FilterReach, TheArgumentTellsTheBlanksTheStopCharacterAndHowFarLookAroundsRead)
{
    // A look-around reads the most bytes its atoms match (a letter or a
    // byte its bytes, a class or set that may hold a character beyond ASCII
    // four, the most one takes in UTF-8, as many as a letter's case partner
    // where case is ignored), and a word boundary the character on either
    // side, four bytes; a filter that reads nothing beside its match
    // reaches no byte past it.
    const struct {
        std::string filter;
        Encoding corpus;
        std::string argument;
    } rows[] = {
        {"que", Encoding::Utf8, "walk=2 place=2 blanks=0 behind=0 ahead=0 start=0 end=0 stop="},
        {"\\bque\\b", Encoding::Utf8, "walk=1 place=1 blanks=0 behind=8 ahead=8 start=0 end=0 stop="},
        {"\\b\\S+", Encoding::Utf8, "walk=1 place=1 blanks=0 behind=4 ahead=4 start=0 end=0 stop="},
        {"\\S++", Encoding::Utf8, "walk=0 place=2 blanks=0 behind=0 ahead=0 start=0 end=0 stop="},
        {"(?>\\S+)", Encoding::Utf8, "walk=0 place=2 blanks=0 behind=0 ahead=0 start=0 end=0 stop="},
        {"(?=\\S)\\S+", Encoding::Utf8, "walk=0 place=2 blanks=0 behind=0 ahead=4 start=0 end=0 stop="},
        {"(?!x)\\S+", Encoding::Utf8, "walk=0 place=2 blanks=0 behind=0 ahead=1 start=0 end=0 stop="},
        {"(*FAIL)|\\S+", Encoding::Utf8, "walk=0 place=0 blanks=0 behind=0 ahead=0 start=0 end=0 stop="},
        {"(?!and\\b)[a-z]+", Encoding::Utf8, "walk=0 place=1 blanks=0 behind=4 ahead=7 start=0 end=0 stop="},
        {"[^ ]+( [^ ]+){0,2}", Encoding::Utf8, "walk=2 place=2 blanks=2 behind=0 ahead=0 start=0 end=0 stop="},
        {"(?:the|a dog) [a-z]+", Encoding::Utf8, "walk=2 place=2 blanks=2 behind=0 ahead=0 start=0 end=0 stop="},
        {"(?<=\\xAB)[^ ]+", Encoding::WindowsAnsi, "walk=2 place=0 blanks=0 behind=1 ahead=0 start=0 end=0 stop="},
        {"(?<!\\w{2})[^ ]+$", Encoding::Utf8, "walk=2 place=0 blanks=0 behind=2 ahead=0 start=0 end=1 stop="},
        {"^[^ ]+", Encoding::Utf8, "walk=2 place=0 blanks=0 behind=0 ahead=0 start=1 end=0 stop="},
        // A boundary reads a character on each side, inside a look-around
        // as anywhere else, and in the one-byte encodings too.
        {"\\Bx", Encoding::MacRoman, "walk=1 place=1 blanks=0 behind=4 ahead=4 start=0 end=0 stop="},
        {"x(?<=\\bx)", Encoding::Utf8, "walk=1 place=0 blanks=0 behind=5 ahead=4 start=0 end=0 stop="},
        {"[^ ]+(?= \\b)", Encoding::WindowsAnsi, "walk=0 place=1 blanks=0 behind=4 ahead=5 start=0 end=0 stop="},
        // A quotation: any number of blanks, but never its closing mark.
        {"\xC2\xAB[^\xC2\xBB]*", Encoding::Utf8, "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop=\xC2\xBB"},
        {"\xAB[^\xBB]*", Encoding::WindowsAnsi, "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop=\xBB"},
        // As the program gives it in a one-byte encoding, each letter the
        // escape of its byte: the same reach as under UTF8.
        {"\\xAB[^\\xBB]*", Encoding::WindowsAnsi,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop=\xBB"},
        {"\\xC7[^\\x{c8}]*", Encoding::MacRoman,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop=\xC8"},
        // A closing mark that ends every match is held there alone: it
        // stops the match where it stands.
        {"\\xC7[^\\xC8]*\\xC8", Encoding::MacRoman,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 last=\xC8 stop=\xC8"},
        // A code in braces may have leading zeros, as perl reads it.
        {"\\xAB[^\\x{0bb}]*", Encoding::WindowsAnsi,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop=\xBB"},
        {"[^\\x{00AB}]*\\x{0BB}", Encoding::WindowsAnsi,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stretch=1 last=\xBB stop=\xAB"},
        // A dash that opens what it also closes is held by the match.
        {"\xE2\x80\x94[^\xE2\x80\x94]*", Encoding::Utf8,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop="},
        {"\\x97[^\\x97]*", Encoding::WindowsAnsi, "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop="},
        {"\\([^)]*", Encoding::Utf8, "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop=)"},
        // A closing mark written out is held by the match, at its end only.
        {"\\([^)]*\\)", Encoding::Utf8, "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 last=) stop=)"},
        {"[^.]*\\.", Encoding::WindowsAnsi,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stretch=1 last=. stop=."},
        {"[^\xC2\xBB]*\xC2\xBB", Encoding::Utf8,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stretch=1 last=\xC2\xBB stop=\xC2\xBB"},
        // Held before its end too, it stops nothing.
        {"[^.]*\\.\\.", Encoding::Utf8, "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 last=. stop="},
        {"(?:\\.|[^.])*\\.", Encoding::Utf8, "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 last=. stop="},
        // The sign every match ends with: the last piece, a sign written
        // out or as the escape of its byte, alone and outside alternatives.
        // After a greedy run of all but the stop, the match is the whole
        // stretch up to the last sign before the stop.
        {"[^\xC2\xAB]*\xC2\xBB", Encoding::Utf8,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stretch=1 last=\xC2\xBB stop=\xC2\xAB"},
        {"[^\\xAB]*\\xBB", Encoding::WindowsAnsi,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stretch=1 last=\xBB stop=\xAB"},
        {"  [^\xC2\xAB]*\xC2\xBB", Encoding::Utf8,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stretch=1 last=\xC2\xBB stop=\xC2\xAB"},
        // Or one of a group of alternative signs.
        {"[^\xC2\xAB]*(?:\xC2\xBB|\xE2\x80\x9D)", Encoding::Utf8,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stretch=1 last=\xC2\xBB last=\xE2\x80\x9D "
         "stop=\xC2\xAB"},
        {"[^\\xAB]*(?:\\xBB|\\x94|\\xBB)", Encoding::WindowsAnsi,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stretch=1 last=\xBB last=\x94 stop=\xAB"},
        {"x[^\xC2\xAB]*(?:\xC2\xBB|\xE2\x80\x9D)", Encoding::Utf8,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 last=\xC2\xBB last=\xE2\x80\x9D stop=\xC2\xAB"},
        {"[^\xC2\xAB]*(?:\xC2\xBB|x)", Encoding::Utf8,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop=\xC2\xAB"},
        {"[^\xC2\xAB]*(\xC2\xBB|\xE2\x80\x9D)", Encoding::Utf8,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop=\xC2\xAB"},
        {"[^\xC2\xAB]*(?:\xC2\xBB|\xE2\x80\x9D)?", Encoding::Utf8,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop=\xC2\xAB"},
        {"[^\xC2\xAB]*?\xC2\xBB", Encoding::Utf8,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 last=\xC2\xBB stop=\xC2\xAB"},
        {"[^\xC2\xAB]+\xC2\xBB", Encoding::Utf8,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 last=\xC2\xBB stop=\xC2\xAB"},
        {"[^\xC2\xAB.]*\xC2\xBB", Encoding::Utf8,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 last=\xC2\xBB stop=\xC2\xAB"},
        {"[^\xC2\xAB]*\xC2\xBB+", Encoding::Utf8,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop=\xC2\xAB"},
        {"[^\xC2\xAB]*\xC2\xBB|x", Encoding::Utf8,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop=\xC2\xAB"},
        {"(?:a|[^ ]+)\\.", Encoding::Utf8, "walk=2 place=2 blanks=0 behind=0 ahead=0 start=0 end=0 last=. stop="},
        {"[^ ]+a", Encoding::Utf8, "walk=2 place=2 blanks=0 behind=0 ahead=0 start=0 end=0 stop="},
        // What takes any character takes the closing mark too.
        {"\xC2\xAB[^\xC2\xBB]*.", Encoding::Utf8, "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop="},
        {"\xC2\xAB[^\xC2\xBB]*\\S", Encoding::Utf8, "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop="},
        {".*", Encoding::Utf8, "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop="},
        {"(?:[^ ]+ ?)+", Encoding::Utf8, "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop="},
        {"[^ ]+\\X", Encoding::Utf8, "walk=1 place=2 blanks=1 behind=0 ahead=- start=0 end=0 stop="},
        // A class that names a blank, escaped or by a set, holds none.
        {"[^ \\t]+ [^\\s]+", Encoding::Utf8, "walk=2 place=2 blanks=1 behind=0 ahead=0 start=0 end=0 stop="},
        {"[a-z\\d]+\\ [[:alpha:]]", Encoding::Utf8, "walk=2 place=2 blanks=1 behind=0 ahead=0 start=0 end=0 stop="},
        {"[\\x21-\\xFF ]+", Encoding::Utf8, "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop="},
        {"[a-z\xE9\xF1]+", Encoding::WindowsAnsi, "walk=2 place=2 blanks=0 behind=0 ahead=0 start=0 end=0 stop="},
        {"(?: x){99999999999999999999}", Encoding::Utf8,
         "walk=2 place=2 blanks=- behind=0 ahead=0 start=0 end=0 stop="},
        {"(?#[)[^ ]+(?i)x", Encoding::Utf8, "walk=2 place=2 blanks=0 behind=0 ahead=0 start=0 end=0 stop="},
        // The alphabetic assertions read as the symbolic ones.
        {"(*pla:\\S)\\S+", Encoding::Utf8, "walk=0 place=2 blanks=0 behind=0 ahead=4 start=0 end=0 stop="},
        {"(*negative_lookahead:x)\\S+", Encoding::Utf8,
         "walk=0 place=2 blanks=0 behind=0 ahead=1 start=0 end=0 stop="},
        {"(?i)(?<=k )x(?=\\x{73})", Encoding::Utf8, "walk=0 place=0 blanks=0 behind=4 ahead=2 start=0 end=0 stop="},
        {"(?<=\\R)x", Encoding::Utf8, "walk=2 place=0 blanks=- behind=- ahead=- start=0 end=0 stop="},
        {"x(?=\\R)", Encoding::Utf8, "walk=0 place=2 blanks=0 behind=0 ahead=- start=0 end=0 stop="},
        {"(*atomic:\\S+)", Encoding::Utf8, "walk=0 place=2 blanks=0 behind=0 ahead=0 start=0 end=0 stop="},
        {"(*plb:\\xAB)[^ ]+", Encoding::WindowsAnsi,
         "walk=2 place=0 blanks=0 behind=1 ahead=0 start=0 end=0 stop="},
        {"(*nlb:\\w{2})[^ ]+$", Encoding::Utf8, "walk=2 place=0 blanks=0 behind=2 ahead=0 start=0 end=1 stop="},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.filter);
        EXPECT_EQ(filterReachArgument(readFilterReach(row.filter, row.corpus)), row.argument);
    }
}

TEST(FilterReach, AFilterTheReadingCannotFollowIsUnknown)
{
    for (const std::string filter :
         {"([^ ]+) \\1", "(?<w>[a-z]+) \\k<w>", "\\g1", "(?R)?x", "(?1)(x)", "(?(1)a|b)", "(?x) [^ ]+ ",
          "(?x:a b)", "\\G[^ ]+", "[^ ]+\\K", "\\Qa b\\E", "\\b{wb}x", "[^ ]+(*ACCEPT)", "(*COMMIT)x",
          "(*SKIP)x", "(?{ 1 })x", "(*sr:x)[^ ]+", "(*plb:a+)b", "(?<=a+)b", "(x", "x)", "*x", "[x", "\\"}) {
        SCOPED_TRACE(filter);
        const FilterReach reach = readFilterReach(filter, Encoding::Utf8);
        EXPECT_FALSE(reach.known);
        const std::string argument = filterReachArgument(reach);
        EXPECT_EQ(argument.substr(argument.find(" blanks=")), " blanks=- behind=- ahead=- start=0 end=0 stop=");
    }
}

// The ways a filter may be tested are read whatever its reach: what reads
// a capture may be matched in place after the candidate, but not walked.
TEST(FilterReach, TheWaysOfTestingAreReadForEveryFilter)
{
    const struct {
        std::string filter;
        int walk;
        int inPlace;
    } rows[] = {
        {"([^ ]+) \\1", 0, 2}, {"(?(1)a|b)", 0, 2}, {"(?R)?x", 0, 0}, {"\\G[^ ]+", 0, 0},
        {"(?x) [^ ]+ ", 0, 0}, {"[^ ]+(*ACCEPT)", 0, 0}, {"(?<=a+)b", 2, 0}, {"\\b{wb}x", 0, 0},
        {"\\Qa(?=\\E", 0, 0}, {"(?{ 1 })x", 0, 0}, {"[\\b^$(?=]+", 2, 2}, {"\\\\b[^ ]+", 2, 2},
        {"(*sr:x)[^ ]+", 0, 0}, {"(*plb:a+)b", 2, 0}, {"(*pla:x)[^ ]+", 0, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.filter);
        const FilterReach reach = readFilterReach(row.filter, Encoding::Utf8);
        EXPECT_EQ(reach.walk, row.walk);
        EXPECT_EQ(reach.inPlace, row.inPlace);
    }
}

} // namespace
