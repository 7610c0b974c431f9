// Word boundaries, "\W", Unicode and POSIX classes and ignored case, written
// for the bytes of each corpus encoding: matched over those bytes, the
// written pattern must find exactly what the user's pattern finds when the
// text is read as characters, in UTF8, Mac OS Roman and Windows ANSI alike.
#include "core/pattern/codepoints.h"
#include "core/pattern/lettersforcorpus.h"
#include "core/pattern/patternpiece.h"
#include "core/pcrematch.h"
#include "core/process.h"
#include "core/pattern/regexmodule.h"
#include "core/pattern/utf8characters.h"
#include "e2e/corpusencoding.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using pcreMatch::allMatches;
using pcreMatch::compile;

// The program's word characters and its word boundary in PCRE2's reading of
// characters, for the meaning of a row.
const std::string kWord = "[\\p{L}\\p{Nd}\\p{M}_]";
const std::string kBoundary = "(?:(?<=" + kWord + ")(?!" + kWord + ")|(?<!" + kWord + ")(?=" + kWord + "))";
const std::string kNotBoundary = "(?:(?<=" + kWord + ")(?=" + kWord + ")|(?<!" + kWord + ")(?!" + kWord + "))";
// Perl's POSIX punctuation: Unicode's, and the ASCII symbols.
const std::string kPunct = "[\\p{P}!-/:-@\\[-`{-~]";
// Perl's "\p{Word}", which its POSIX word class is: alphabetic characters,
// marks, decimal digits, connector punctuation and the joiners.
const std::string kPerlWord = "[\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\x{200C}\\x{200D}]";

struct Row {
    std::string pattern; // as the user types it
    std::string meaning; // the same in PCRE2's reading of characters
    std::vector<std::string> texts;
};

const std::vector<Row>& rows()
{
    static const std::vector<Row> all = {
        {"\\b\u00E9l\\b", kBoundary + "\u00E9l" + kBoundary,
         {"\u00E9l dijo, \u00E9l. mi\u00E9l \u00E9l2 \u00E9lan x\u00E9l \u00AB\u00E9l\u00BB"}},
        {"\\bcaf\u00E9\\b", kBoundary + "caf\u00E9" + kBoundary,
         {"caf\u00E9 caf\u00E9s un caf\u00E9. caf\u00E9t\u00E9ria \u00BFcaf\u00E9?"}},
        {"\\b\\S\\b", kBoundary + "\\S" + kBoundary, {"\u00E9 a \u00F1 , . \u00BF x1 \u00C9l"}},
        {"\\b.\\b", kBoundary + "." + kBoundary, {"\u4E2D \uD55C \u56FD \u00E9 , . x \u4E2D\u6587 \u00AB\u00BB"}},
        {"\\B..", kNotBoundary + "..", {"\u00E9l\u00E9 \u4E2D\u6587 a, .. x\u00F1"}},
        {"[^ ]+\\b", "[^ ]+" + kBoundary, {"\u00E9l, \u00BFqu\u00E9? \u4E2D\u6587\u3002 a\u00F1o\u00BB"}},
        {"\\b\\w", kBoundary + "\\w", {"\u00E9l a\u00F1o"}},
        // A boundary beside another, a look-around or flags is read from
        // the characters on either side of their one position.
        {"\\b\\bx", kBoundary + kBoundary + "x", {"x y", "ax x"}},
        {"x\\b\\b", "x" + kBoundary + kBoundary, {"x y", "xa x"}},
        {"\\B\\b.*", kNotBoundary + kBoundary + ".*", {"x y", "\u00E9l, \u4E2D"}},
        {"\\b\\B.*", kBoundary + kNotBoundary + ".*", {"x y"}},
        {"\u00E9\\B\\b", "\u00E9" + kNotBoundary + kBoundary, {"\u00E9 \u00E9l"}},
        {"\\b(?=\u00E9)\\b\u00E9[a-z]*", kBoundary + "(?=\u00E9)" + kBoundary + "\u00E9[a-z]*", {"\u00E9l x\u00E9 \u00E9"}},
        {"l(?i)\\b\\B", "l(?i)" + kBoundary + kNotBoundary, {"\u00E9l l"}},
        {"[^ ,]+\\b(?#c)\\B,?", "[^ ,]+" + kBoundary + kNotBoundary + ",?", {"\u00E9l, l"}},
        // Hindi vowel signs and the virama are marks: no boundary before them.
        {"\\b[^ ]+?\\b", kBoundary + "[^ ]+?" + kBoundary,
         {"\u0928\u092E\u0938\u094D\u0924\u0947 \u092D\u093E\u0937\u093E, \uD55C\uAD6D\uC5B4"}},
        {"(?i)\u00E9l", "(?i)\u00E9l", {"\u00C9l \u00E9l \u00C9L eL \u00E9L"}},
        {"(?i)caf\u00E9", "(?i)caf\u00E9", {"CAF\u00C9 Caf\u00E9 caf\u00E9 cafe"}},
        {"(?i)ni\u00F1o", "(?i)ni\u00F1o", {"NI\u00D1O Ni\u00F1o ni\u00F1o nino"}},
        {"(?i:\u00C9)l", "(?i:\u00C9)l", {"\u00E9l \u00C9l \u00E9L"}},
        {"(?i)\u00C9(?-i)L", "(?i)\u00C9(?-i)L", {"\u00E9L \u00C9L \u00E9l"}},
        {"(?i)\u00E6+", "(?i)\u00E6+", {"\u00C6\u00E6 \u00E6 a"}},
        {"(?i)[\u00E0-\u00FD]+", "(?i)[\u00E0-\u00FD]+", {"\u00C0\u00C9\u00EF \u00FF \u00D7 \u00F7 abc"}},
        {"(?i)[^\u00E9 ]+", "(?i)[^\u00E9 ]+", {"\u00C9t\u00E9 caf\u00C9 x"}},
        {"\\p{L}+", "\\p{L}+", {"\u00E9l dijo m\u00E1s que nada, \u00A9 \u00C3 \u4E2D\u6587 x2"}},
        {"\\pL+", "\\pL+", {"\u00E9l m\u00E1s \u00B5"}},
        // Open repeats, greedy, lazy and possessive, of sets and of groups
        // of one character.
        {"\\p{L}{2,}+", "\\p{L}{2,}+", {"\u00E9l a m\u00E1s"}},
        {"\\p{L}*?\u00F3n", "\\p{L}*?\u00F3n", {"canci\u00F3n \u00F3n x"}},
        {"(?:[a-z]|\u00F1)+", "(?:[a-z]|\u00F1)+", {"ni\u00F1o a\u00F1os \u00E9l"}},
        {"(\\p{L}|-)+?o\\1?", "(\\p{L}|-)+?o\\1?", {"ni\u00F1o a-o \u00F1oo"}},
        {"(?:\\p{L}[.,])+", "(?:\\p{L}[.,])+", {"\u00E9.a,\u00F1. x. \u00E9 a.b"}},
        {"(?:\\p{L}{2}|-\\.)+", "(?:\\p{L}{2}|-\\.)+", {"\u00E9l-. a-.\u00F1o \u00E9 -"}},
        {"\\P{L}+", "\\P{L}+", {"\u00E9l, 12 \u00BF\u00A1 \u4E2D\u3002"}},
        {"\\p{Lu}\\p{Ll}+", "\\p{Lu}\\p{Ll}+", {"\u00C9l Mar\u00EDa \u00D1and\u00FA x"}},
        {"\\p{Greek}+", "\\p{Greek}+", {"\u03B1\u03B2\u03B3 abc \u03A9\u03BC\u03AD\u03B3\u03B1"}},
        {"\\p{IsL}+", "\\p{L}+", {"\u00E9l m\u00E1s"}},
        {"[\\p{L}\\d]+", "[\\p{L}0-9]+", {"\u00E9l2 m\u00E1s, \u0967"}},
        {"[[:alpha:]]+", "\\p{Alphabetic}+", {"\u00E9l dijo m\u00E1s que nada \u00AA\u00BA \u00D7"}},
        {"[[:alnum:]]+", "[\\p{Alphabetic}\\p{Nd}]+", {"\u00E9l2 m\u00E1s, x"}},
        {"[[:upper:]]+", "\\p{Uppercase}+", {"\u00C9L \u00E9l \u00D1and\u00FA"}},
        {"[[:lower:]]+", "\\p{Lowercase}+", {"\u00C9L \u00E9l \u00D1and\u00FA \u00DF"}},
        {"[[:punct:]]+", kPunct + "+", {"\u00BFqu\u00E9? \u00ABs\u00ED\u00BB \u2014 \u00A9 $5 a-b"}},
        {"[[:word:]]+", kPerlWord + "+", {"\u00E9l_2, m\u00E1s\u00BB", "\u216B a\u203Fb \u0ED1"}},
        {"[^[:word:] ]+", "[^\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\x{200C}\\x{200D} ]+",
         {"\u216B a\u203Fb, \u00BFx\u00BB"}},
        // A hyphen beside a set is itself, whatever follows it.
        {"[\\pL-u]+", "[\\p{L}\\-u]+", {"d\u00E9j\u00E0-vu Paris \u00C9T\u00C9 \u00B2 -d na\u00EFve"}},
        {"[\\pN-d]+", "[\\p{N}\\-d]+", {"d\u00E9j\u00E0-vu Paris \u00C9T\u00C9 \u00B2 -d na\u00EFve"}},
        {"[\\p{L}-']+", "[\\p{L}\\-']+", {"l'\u00E9t\u00E9 d\u00E9j\u00E0-vu 'x' 2"}},
        {"[[:alpha:]-\u00E9]+", "[\\p{Alphabetic}\\-\u00E9]+", {"d\u00E9j\u00E0-vu \u00B2 -d"}},
        {"[^[:alpha:] ]+", "[^\\p{Alphabetic} ]+", {"\u00E9l, m\u00E1s\u00BB \u00BF12"}},
        {"\\W", "[^\\p{L}\\p{Nd}\\p{M}_]", {"\u4E2D , \u56FD . \u00E9 \u00BB\u00AB"}},
        {"\\W+", "[^\\p{L}\\p{Nd}\\p{M}_]+", {"\u00E9l, \u00BFqu\u00E9? \u00AB\u00BB"}},
        {"[\\W]+", "[^\\p{L}\\p{Nd}\\p{M}_]+", {"\u00E9l, \u00BFqu\u00E9? \u00AB\u00BB"}},
        // A range is the characters between its ends, whatever bytes stand
        // for them in the encoding.
        {"[\u00E0-\u00FC]+", "[\u00E0-\u00FC]+", {"Pit\u00E1goras matem\u00E1tico \u00E0 \u00FC \u00E9 \u00FF \u00C9"}},
        {"\\S*[\u00C0-\u00FF]\\S*", "\\S*[\u00C0-\u00FF]\\S*", {"Pit\u00E1goras \u00E0 \u00FC \u00E9 nephew;\u2014but \u0153"}},
        {"[\u00AA-\u00BA]", "[\u00AA-\u00BA]", {"\u00B5 \u00AB \u00AA \u00BA \u00AC \u00BB x"}},
        {"[a-\u00E9]+", "[a-\u00E9]+", {"caf\u00E9 \u20AC\u0160 \u00EA z{"}},
        {"[^\u00C0-\u00FF ]+", "[^\u00C0-\u00FF ]+", {"Pit\u00E1goras \u0153 \u2014"}},
        {"(?i)[\u00E0-\u00E9]+", "(?i)[\u00E0-\u00E9]+", {"\u00C1\u00E9 \u00C8 \u00EA"}},
        // A code point in braces is its character, in a class a member of
        // it, with a quantifier the whole character counted.
        {"caf\\x{e9}", "caf\\x{e9}", {"caf\u00E9 caf\u00E8 cafe caf\u00C3"}},
        {"caf\\N{U+E9}", "caf\\N{U+E9}", {"caf\u00E9 caf\u00E8 cafe"}},
        {"[\\N{U+E9}]\\S*", "[\\N{U+E9}]\\S*", {"\u9879\u76EE \u00E9t\u00E9 caf\u00E9"}},
        {"\\x{4E00}\\S*", "\\x{4E00}\\S*", {"\u4E00\u4E2A x\u4E00 \u4E01"}},
        {"\\x{e9}+", "\\x{e9}+", {"\u00E9\u00E9 e \u00C3"}},
        {"[\\x{e0}-\\x{fc}]+", "[\\x{e0}-\\x{fc}]+", {"Pit\u00E1goras \u00FF"}},
        // A range from an ASCII code, however written, to a character is
        // the characters between them.
        {"[\\x{41}-\\x{e9}]+", "[\\x{41}-\\x{e9}]+", {"@ A\u00E9 \u00EA z\u00E0 \u00FF 9 \u00C9 \u20AC"}},
        {"[\\x41-\u00E9]+", "[\\x41-\u00E9]+", {"@ A\u00E9 \u00EA z\u00E0 \u00FF 9 \u00C9 \u20AC"}},
        {"[\\N{U+41}-\\N{U+E9}]+", "[\\N{U+41}-\\N{U+E9}]+", {"@ A\u00E9 \u00EA z\u00E0 \u00FF 9 \u00C9 \u20AC"}},
        {"[^\\x{41}-\\x{e9} ]+", "[^\\x{41}-\\x{e9} ]+", {"@ A\u00E9 \u00EA z\u00E0 \u00FF 9 \u00C9 \u20AC"}},
        {"(?i)\\x{c9}l", "(?i)\\x{c9}l", {"\u00E9l \u00C9l el"}},
        {"\\x{2014}|\\N{U+3C3}", "\\x{2014}|\\N{U+3C3}", {"a\u2014b \u03C3 \u00C9"}},
        {"[\\Wa]+", "[^\\p{L}\\p{Nd}\\p{M}_]+|a+", {"\u00E9la, \u00BFa\u00E9?"}},
        {"(?i)\\p{L}.{2}", "(?i)\\p{L}.{2}", {"a\u4E2D b\u4E2D\u6587 \u00C9xy"}},
        // Perl, unlike PCRE2, lets a case that is ignored widen a class of
        // one case to every cased character.
        {"(?i)[[:upper:]]", "\\p{Cased}", {"\u00C9 \u00E9 A a , \u00AA 1"}},
        // A class of letters beyond ASCII is one character of them, not
        // one of their bytes: U+01BB ends in the last byte of the closing
        // guillemet, and "\u00C3" begins with the first byte of "\u00E9".
        {"caf[\u00E9\u00E8]", "caf[\u00E9\u00E8]", {"caf\u00E9 caf\u00E8 cafe caf\u00C3 caf\u00E9s caf\u00A9"}},
        {"(?i)[\u00E9\u00C9]l", "(?i)[\u00E9\u00C9]l", {"\u00E9l \u00C9l \u00C9L el \u00E8l"}},
        {"\u00AB[^\u00BB]*", "\u00AB[^\u00BB]*",
         {"\u00ABs\u00ED, dijo\u00BB no \u00AB\u01BB\u00C2 x \u00AB \u00AB\u4E2D\u00BBx"}},
        {"[^\u00E9 ]+", "[^\u00E9 ]+", {"\u00C9t\u00E9 caf\u00E9 x \u00E8\u00E8 \u4E2D"}},
        {"[a-z\u00F1]+", "[a-z\u00F1]+", {"ni\u00F1o a\u00D1o \u00F1u"}},
        {"[\u4E00-\u9FA5]+", "[\u4E00-\u9FA5]+", {"\u4E2D\u6587 \u3002 x\u4E00"}},
        {"(?i)[^\u00E9\u00E8 ]+", "(?i)[^\u00E9\u00E8 ]+", {"\u00C9t\u00C8 caf\u00E9 x \u00FC"}},
        // A fold of one character to one is a fold wherever it is written:
        // "s" takes the long s, "k" the Kelvin sign, alone or in a class.
        {"(?i)s\\S*", "(?i)s\\S*", {"\u017Fun sun Sun \u00DFx"}},
        {"(?i)k\\S*", "(?i)k\\S*", {"\u212Aelvin kelvin Kelvin"}},
        {"(?i)\\S*[ks]", "(?i)\\S*[ks]", {"a\u017F \u212A ok x\u00DF"}},
        {"(?i:S)un|(?i)\\x{4B}", "(?i:S)un|(?i)\\x{4B}", {"\u017Fun sun SUN \u212A k"}},
        {"(?i)[a-z]+", "(?i)[a-z]+", {"\u017Fun \u212Aelvin \u00E9"}},
    };
    return all;
}

// A text in the encoding, or nothing when the encoding cannot hold it.
bool encodable(const std::string& utf8, Encoding corpus)
{
    if (corpus == Encoding::Utf8)
        return true;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto character = utf8CharacterAt(utf8, at);
        if (!character) {
            ++at;
            continue;
        }
        if (!byteInEncoding(utf8.substr(at, character->length), corpus))
            return false;
        at += character->length;
    }
    return true;
}

std::string inCorpus(const std::string& utf8, Encoding corpus)
{
    return e2e::inEncoding(utf8, corpus == Encoding::MacRoman ? "macroman" : corpus == Encoding::Utf8 ? "utf8" : "ansi");
}

std::string backToUtf8(const std::string& bytes, Encoding corpus)
{
    return corpus == Encoding::Utf8 ? bytes : toUtf8(bytes, corpus);
}

// The pattern as the run writes it for the corpus: the search text's
// conversion, then the letters of the encoding, then under UTF8 the
// characters of one atom.
std::string asRun(const std::string& pattern, Encoding corpus)
{
    const std::string converted = regexModule::convertCharacters(pattern, "\\w", corpus);
    const std::string letters = regexModule::lettersForCorpus(converted, corpus);
    return corpus == Encoding::Utf8 ? regexModule::wholeUtf8Characters(letters) : letters;
}

const Encoding kEncodings[] = {Encoding::Utf8, Encoding::MacRoman, Encoding::WindowsAnsi};

// The row's pattern, written for the corpus, finds on each of its texts in
// the bytes of the encoding what its meaning finds on the characters; in a
// one-byte encoding each text keeps only the words the encoding can hold.
void expectFindsWhatItMeans(const Row& row, Encoding corpus)
{
    std::string error;
    const auto meant = compile(" (?:" + row.meaning + ")(?= )", true, &error);
    ASSERT_TRUE(meant) << row.meaning << ": " << error;
    const std::string written = asRun(row.pattern, corpus);
    const auto run = compile(" (?:" + written + ")(?= )", false, &error);
    ASSERT_TRUE(run) << row.pattern << " in " << static_cast<int>(corpus) << ": " << error;
    for (const std::string& text : row.texts) {
        std::vector<std::string> words = {text};
        if (!encodable(text, corpus)) {
            std::istringstream split(text);
            words.clear();
            std::string kept;
            for (std::string word; split >> word;) {
                if (encodable(word, corpus))
                    kept += (kept.empty() ? "" : " ") + word;
            }
            words.push_back(kept);
        }
        const std::string padded = " " + words.front() + " ";
        std::vector<std::string> expected;
        for (const auto& [from, to] : allMatches(meant.get(), padded))
            expected.push_back(padded.substr(from, to - from));
        const std::string bytes = inCorpus(padded, corpus);
        std::vector<std::string> found;
        for (const auto& [from, to] : allMatches(run.get(), bytes))
            found.push_back(backToUtf8(bytes.substr(from, to - from), corpus));
        EXPECT_EQ(found, expected) << row.pattern << " in encoding " << static_cast<int>(corpus) << " on " << padded;
    }
}

TEST(LettersForCorpus, WrittenForTheBytesOfEachEncodingItFindsWhatItMeansOnCharacters)
{
    for (const Row& row : rows()) {
        for (const Encoding corpus : kEncodings) {
            if (encodable(row.pattern, corpus))
                expectFindsWhatItMeans(row, corpus);
        }
    }
}

// A character that a one-byte encoding cannot hold cannot occur in its
// corpus: alone it matches nothing, in a class it is no member, and what
// stands around it finds what it finds on characters.
TEST(LettersForCorpus, ACharacterTheEncodingCannotHoldMatchesNothing)
{
    const Row held[] = {
        {"a\u03C3?", "a\u03C3?", {"a b ab"}},
        {"x\u03C3*y", "x\u03C3*y", {"xy x y"}},
        {"[\u00DF\u03C3\u03C2]", "[\u00DF\u03C3\u03C2]", {"\u00C9 \u00CF \u00DF s S"}},
        {"(?i)[\u00DF\u03C3\u03C2]", "(?i)[\u00DF\u03C3\u03C2]", {"\u00C9 \u00CF \u00DF s S"}},
        {"[\u03C3]", "[\u03C3]", {"\u00C9 \u00CF a"}},
        {"a[\u03C3]?", "a[\u03C3]?", {"a b"}},
        {"[^\u03C3 ]+", "[^\u03C3 ]+", {"ab \u00C9\u00CF ,"}},
        {"[^\u03C3]", "[^\u03C3]", {"a \u00C9"}},
        {"[a-\u03C9]+", "[a-\u03C9]+", {"abc \u20AC \u0160 \u0153 \u00C9 z \u0192 \u2014 \u00AB"}},
        {"[\u03B1-\u03C9]|x", "[\u03B1-\u03C9]|x", {"x \u00C9 \u00B5"}},
        {"\u2014|\u03C3", "\u2014|\u03C3", {"a\u2014b \u00C9"}},
        {"\\b\u03C3\\b|b", "\\b\u03C3\\b|b", {"a b"}},
        // Where case is ignored it matches the characters it differs from
        // only by case that the encoding holds.
        {"(?i)\u1E9E", "(?i)\u1E9E", {"\u00DF s SS"}},
        {"(?i)[\u017F\u212A]+", "(?i)[\u017F\u212A]+", {"sk SK x \u00DF"}},
        {"(?i:\u017F)t|\u017Fs", "(?i:\u017F)t|\u017Fs", {"st St ss"}},
        {"(?i)[^\u017F ]+", "(?i)[^\u017F ]+", {"ask ab"}},
        {"(?i)[\u0170-\u017F]+", "(?i)[\u0170-\u017F]+", {"\u0178\u00FF \u017D\u017E s S x"}},
    };
    for (const Encoding corpus : {Encoding::MacRoman, Encoding::WindowsAnsi}) {
        for (const Row& row : held) {
            SCOPED_TRACE(row.pattern);
            expectFindsWhatItMeans(row, corpus);
            const std::string converted = regexModule::convertCharacters(row.pattern, "\\w", corpus);
            EXPECT_FALSE(regexModule::firstUnwritableLetters(converted, corpus)) << converted;
        }
    }
}

// The characters each class is tried on: every one below U+0300, the
// boundaries of UTF-8's lengths, signs, CJK and emoji, and each character
// the class names with its two neighbours.
std::vector<char32_t> trialCharacters(const std::string& characterClass)
{
    std::set<char32_t> set;
    for (char32_t c = 0; c < 0x300; ++c)
        set.insert(c);
    for (char32_t c : {0x7FF, 0x800, 0x801, 0xFFF, 0x1000, 0x2013, 0x201C, 0x20AC, 0x4E00, 0x4E01, 0x9FA5, 0x9FA6,
                       0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x1F64F, 0x1F650, 0x10FFFF})
        set.insert(c);
    for (std::size_t at = 0; at < characterClass.size();) {
        const auto character = utf8CharacterAt(characterClass, at);
        const char32_t c = character ? character->code : static_cast<unsigned char>(characterClass[at]);
        for (const char32_t near : {char32_t(c - 1), c, char32_t(c + 1)})
            if (near <= 0x10FFFF && (near < 0xD800 || near > 0xDFFF))
                set.insert(near);
        at += character ? character->length : 1;
    }
    return {set.begin(), set.end()};
}

// Under UTF8 a class that holds letters beyond ASCII, as the run writes it
// and perl matches it on bytes, takes one character of those it means read
// as characters: tried on one character at a time, then on every match in
// a text that holds them all between ASCII letters and blanks.
TEST(LettersForCorpus, UnderUtf8AClassOfLettersIsOneCharacterOfItsSet)
{
    const std::string notWord = "[^\\p{L}\\p{Nd}\\p{M}_]";
    const struct {
        std::string written; // as the user types it
        std::string meaning; // the same in PCRE2's reading of characters; empty: as typed
    } rows[] = {
        {"[\u00E9\u00E8]", ""},
        {"[a-z\u00E9]", ""},
        {"[]\u00E9]", ""},
        {"[\\]\u00E9]", ""},
        {"[\u00E9\u00E8\u00E9]", ""},
        {"[\u20AC$\U0001F600]", ""},
        // A backslash before a letter beyond ASCII takes nothing from it.
        {"[\\\u00E9]", "[\u00E9]"},
        {"[\\\\\u00E9]", ""},
        {"[x\\\u00E9y]", "[x\u00E9y]"},
        // What stands beside the letters means there what it meant.
        {"[\u00E9^]", ""},
        {"[\u00E9-]", ""},
        {"[-\u00E9]", ""},
        {"[a\u00E9-]", ""},
        {"[[\u00E9:]", ""},
        {"[\\n\\t\\x41\\d\\s\u00E9]", ""},
        {"[ \u00E9]", ""},
        {"[\\x4\u00E9a]", ""},
        {"[[:alpha:]\u00E9]", "[\\p{Alphabetic}\u00E9]"},
        {"[\\W\u00E9]", "[\u00E9]|" + notWord},
        {"[\\S\u00E9]", ""},
        {"[\\D\u00E9]", ""},
        {"[\\p{L}\u00E9]", ""},
        {"[\\h\u00E9]", ""},
        {"[[:^alpha:]\u00E9]", "[\\P{Alphabetic}\u00E9]"},
        // A hyphen beside a set is one more member; the member after it
        // may begin a range.
        {"[\\d-\u00E9]", "[0-9\\-\u00E9]"},
        {"[\u00E9-\\d]", "[\u00E9\\-0-9]"},
        {"[\\d-\u00E0-\u00E9]", "[0-9\\-\u00E0-\u00E9]"},
        {"[a-\\d-\u00E9]", "[a\\-0-9\u00E9]"},
        {"[\\w-\u00E9]", "[a-zA-Z0-9_\\-\u00E9]"},
        {"[\\pL-u]", "[\\p{L}\\-u]"},
        {"[\\p{Lu}-\\p{Ll}]", "[\\p{Lu}\\-\\p{Ll}]"},
        {"[[:upper:]-\u00E9]", "[\\p{Uppercase}\\-\u00E9]"},
        {"[^\\p{L}-]", "[^\\p{L}\\-]"},
        // Ranges are the letters between their ends.
        {"[\u00E0-\u00FC]", ""},
        {"[a-c\u00E0-\u00E4x]", ""},
        {"[a-\u00E9]", ""},
        {"[\u00C0-\u00FF]", ""},
        {"[\u0100-\u017F]", ""},
        {"[\u00FF-\u0100]", ""},
        {"[\u00A0-\u07FF\u0800-\u0FFF]", ""},
        {"[\u4E00-\u9FA5]", ""},
        {"[\U0001F600-\U0001F64F]", ""},
        {"[\u0080-\U0010FFFF]", ""},
        {"[\u00E9a-z\u4E00-\u9FA5]", ""},
        // A negated class is one character that is none of its members.
        {"[^\u00E9]", ""},
        {"[^\u00BB]", ""},
        {"[^a \u00E9\u00E8]", ""},
        {"[^]\u00E9]", ""},
        {"[^-\u00E9]", ""},
        {"[^\u00E9^]", ""},
        {"[^\u00E0-\u00FC]", ""},
        {"[^a-z\u00C0-\u00FF]", ""},
        {"[^\u4E00-\u9FA5 ]", ""},
        {"[^\\W\u00E9]", "(?!\u00E9)[\\p{L}\\p{Nd}\\p{M}_]"},
        {"[^\\p{Lu}\u00E9]", "[^\\p{Lu}\u00E9]"},
        // Where case is ignored, the letters of either case.
        {"(?i)[\u00E9\u00C8]", ""},
        {"(?i)[^\u00E9\u00E8 ]", ""},
        {"(?i)[\u00E0-\u00E5]", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.written);
        const std::string meaning = row.meaning.empty() ? row.written : row.meaning;
        const std::string written = asRun(row.written, Encoding::Utf8);
        std::string error;
        const auto meant = compile("\\A(?:" + meaning + ")\\z", true, &error);
        ASSERT_TRUE(meant) << meaning << ": " << error;
        const auto run = compile("\\A(?:" + written + ")\\z", false, &error);
        ASSERT_TRUE(run) << written << ": " << error;
        std::string text;
        std::vector<char32_t> differ;
        for (const char32_t c : trialCharacters(row.written)) {
            const std::string one = e2e::utf8Of(c);
            if (allMatches(meant.get(), one).empty() != allMatches(run.get(), one).empty())
                differ.push_back(c);
            text += "ca" + one + (c % 3 == 0 ? " " : "");
        }
        EXPECT_TRUE(differ.empty()) << written << " differs first at U+" << std::hex
                                    << static_cast<unsigned>(differ.empty() ? 0 : differ.front()) << std::dec
                                    << ", and at " << differ.size() << " characters in all";
        const auto meantAnywhere = compile("a(?:" + meaning + ")+", true, nullptr);
        const auto runAnywhere = compile("a(?:" + written + ")+", false, nullptr);
        ASSERT_TRUE(meantAnywhere && runAnywhere);
        EXPECT_EQ(allMatches(meantAnywhere.get(), text), allMatches(runAnywhere.get(), text)) << written;
    }
}

// In Mac OS Roman and Windows ANSI a letter is one byte, which a class
// matches as it is: such a class is written as before, byte for byte, and
// only a case that is ignored adds the other case's bytes.
TEST(LettersForCorpus, InAOneByteEncodingAClassOfLettersStaysAsConverted)
{
    for (const Encoding corpus : {Encoding::MacRoman, Encoding::WindowsAnsi}) {
        for (const char* pattern : {"caf[\u00E9\u00E8]", "\u00AB[^\u00BB]*", "[^\u00E9 ]+", "[a-z\u00F1]+",
                                    "[\u00E0-\u00FC]+", "[^a-z\u00C0-\u00FF]", "[\\xE9\u00E8]"}) {
            const std::string converted = regexModule::convertCharacters(pattern, "\\w", corpus);
            EXPECT_EQ(regexModule::lettersForCorpus(converted, corpus), converted) << pattern;
            EXPECT_FALSE(regexModule::firstUnwritableLetters(converted, corpus)) << pattern;
        }
        const std::string caseless = regexModule::convertCharacters("(?i)[\u00E9]l", "\\w", corpus);
        EXPECT_NE(regexModule::lettersForCorpus(caseless, corpus), caseless);
    }
}

// Under UTF8 a member that is no certain character beside letters beyond
// ASCII ("\xE9" is one byte of a letter's two to perl, é to a reader) is
// refused with the class split into alternatives, which is then taken; a
// range that runs from no character to a later one has no alternatives.
TEST(LettersForCorpus, UnderUtf8AClassWithAMemberThatIsNoCertainCharacterIsRefused)
{
    const struct {
        const char* pattern;
        const char* theClass;
        const char* advice; // nullptr: a range with no advice
    } rows[] = {
        {"caf[\\xE9\u00E8]", "[\\xE9\u00E8]", "(?:[\u00E8]|\\x{E9})"},
        {"[^\\xE9\u00E8]+", "[^\\xE9\u00E8]", "(?!\\x{E9})[^\u00E8]"},
        {"[\\x{e9}\u00E8]", "[\\x{e9}\u00E8]", "(?:[\u00E8]|\\x{e9})"},
        {"[\\N{U+E9}\u00E8]", "[\\N{U+E9}\u00E8]", "(?:[\u00E8]|\\N{U+E9})"},
        {"[\\x80-\u00E9]", "[\\x80-\u00E9]", nullptr},
        {"[\\x41-\\xE9\u00E8]", "[\\x41-\\xE9\u00E8]", nullptr},
        {"[\u00E9-a]", "[\u00E9-a]", nullptr},
        {"x[\u00FC-\u00E0]", "[\u00FC-\u00E0]", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pattern);
        const auto refused = regexModule::firstUnwritableLetters(row.pattern, Encoding::Utf8);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->written, row.theClass);
        EXPECT_FALSE(refused->unknownName);
        EXPECT_EQ(refused->badRange, row.advice == nullptr);
        EXPECT_EQ(refused->advice, row.advice ? row.advice : "");
        if (row.advice) {
            EXPECT_FALSE(regexModule::firstUnwritableLetters(row.advice, Encoding::Utf8));
        }
    }
    // The advice, typed back, finds what the class meant on characters,
    // where "\xE9" is the character U+00E9.
    for (const char* typed : {"caf[\\xE9\u00E8]", "caf[^\\xE9\u00E8]", "caf[\\p{L}\\xE9]"}) {
        const auto refused = regexModule::firstUnwritableLetters(typed, Encoding::Utf8);
        ASSERT_TRUE(refused) << typed;
        std::string advised(typed);
        advised.replace(advised.find(refused->written), refused->written.size(), refused->advice);
        std::string meaning(typed);
        meaning.replace(meaning.find("\\xE9"), 4, "\\x{E9}");
        const auto run = compile(asRun(advised, Encoding::Utf8), false, nullptr);
        const auto meant = compile(meaning, true, nullptr);
        ASSERT_TRUE(run && meant) << advised;
        const std::string text = " caf\u00E9 caf\u00E8 cafe caf\u00C3 ";
        EXPECT_EQ(allMatches(run.get(), text), allMatches(meant.get(), text)) << advised;
    }
    // A byte alone is the byte, as it always was; so is a class that is
    // never closed, which perl refuses, and an escaped bracket.
    // A code in octal is the byte it is, beside letters as "\x73" is.
    for (const char* fine : {"[\\xE9]", "[^\\xBB]+", "caf[\u00E9", "caf\\[\u00E9]", "[\\0\u00E9]", "[^\u00FA\\163]"})
        EXPECT_FALSE(regexModule::firstUnwritableLetters(fine, Encoding::Utf8)) << fine;
}

TEST(LettersForCorpus, APatternWithoutTheseFormsStaysAsItIs)
{
    for (const char* pattern :
         {"abc", "[^ ]+ci\u00F3n", "caf\u00E9", "caf\\xE9", "\\w+", "[a-z]+\\^nn", "(?:a|b)\\1", "\\d\\s\\S\\D",
          "\\x{e9}", "[\\xE9\\xE8]", "[^\\xBB]*", "[^ ]{2,4}", "(?<=x)y", "\\bb", "\\\\b", "\\\\b\\\\p\\{L\\}", "(?#\\b)x",
          "(?i)abc", "(?i)[b-j]+", "(?i)\\d", "[[.a.]]", ""}) {
        for (const Encoding corpus : kEncodings) {
            const std::string text = pattern;
            // "\bb" has a boundary; every other pattern here has none.
            if (text == "\\bb")
                continue;
            EXPECT_EQ(regexModule::lettersForCorpus(pattern, corpus), pattern) << pattern;
        }
    }
}

TEST(LettersForCorpus, WrittenFormsHoldNoPropertyAndNoCodeAboveAByte)
{
    // Either would make perl read the corpus bytes by Unicode's rules,
    // where a case that is ignored folds bytes of different letters.
    for (const char* pattern : {"\\p{L}", "(?i)\\p{L}.{2}", "[[:alpha:]]", "\\P{Han}", "[\\p{Lu}\\W]", "\\b\u00E9"}) {
        for (const Encoding corpus : kEncodings) {
            const std::string written = regexModule::lettersForCorpus(pattern, corpus);
            EXPECT_EQ(written.find("\\p"), std::string::npos) << pattern;
            EXPECT_EQ(written.find("\\P"), std::string::npos) << pattern;
            EXPECT_EQ(written.find("\\x{"), std::string::npos) << pattern;
            EXPECT_EQ(written.find("[:"), std::string::npos) << pattern;
        }
    }
}

TEST(LettersForCorpus, AUserGroupKeepsItsNumberAndALookBehindItsLength)
{
    // The word characters of a boundary are defined once, after the user's
    // groups, so "\1" still reads the user's first group; in a look-behind
    // a set is written out, as perl needs its length there.
    const std::string written = regexModule::lettersForCorpus("(\\p{L})\\b\\W\\1", Encoding::Utf8);
    EXPECT_NE(written.find("(?&"), std::string::npos);
    const auto run = compile(" (?:" + regexModule::wholeUtf8Characters(written) + ")(?= )", false, nullptr);
    ASSERT_TRUE(run);
    const std::string text = " \u00E9,\u00E9 \u00E9,e a-a ";
    std::vector<std::string> found;
    for (const auto& [from, to] : allMatches(run.get(), text))
        found.push_back(text.substr(from + 1, to - from - 1));
    EXPECT_EQ(found, (std::vector<std::string>{"\u00E9,\u00E9", "a-a"}));
    // Many sets: the forms past the first tens of kilobytes are called.
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "\\p{L}";
    EXPECT_LT(regexModule::lettersForCorpus(many, Encoding::Utf8).size(), 80u * 1024);
    EXPECT_EQ(regexModule::lettersForCorpus("(?<=\\p{L}" + many + ")x", Encoding::Utf8).find("(?&"),
              std::string::npos);
}

// What the conversion cannot write for the corpus is refused by name
// before perl sees it: a "\N{...}" that names no character, a range that
// no characters run between (reversed, or from a byte to a character the
// byte stands after in the encoding).
TEST(LettersForCorpus, AnEscapeOrRangeTheConversionCannotWriteIsRefusedAsTyped)
{
    for (const Encoding corpus : kEncodings) {
        SCOPED_TRACE(static_cast<int>(corpus));
        for (const char* typed : {"x\\N{NO SUCH NAME}", "[a\\N{NO SUCH NAME}]", "\\N{U+D800}",
                                  "\\N{LATIN CAPITAL LETTER A WITH MACRON AND GRAVE}"}) {
            const std::string converted = regexModule::convertCharacters(typed, "\\w", corpus);
            const auto refused = regexModule::firstUnwritableLetters(converted, corpus);
            ASSERT_TRUE(refused) << typed;
            EXPECT_TRUE(refused->unknownCharacter) << typed;
            EXPECT_NE(std::string(typed).find(refused->written), std::string::npos) << refused->written;
        }
        for (const char* typed : {"x[z-a]", "x[\u00FC-\u00E0]"}) {
            const std::string converted = regexModule::convertCharacters(typed, "\\w", corpus);
            const auto refused = regexModule::firstUnwritableLetters(converted, corpus);
            ASSERT_TRUE(refused) << typed;
            EXPECT_TRUE(refused->badRange) << typed;
        }
    }
    // In Mac OS Roman the bytes 0xF0 and 0x80 stand for characters on the
    // wrong side of the letter at the other end; in Windows
    // ANSI the byte 0x81 stands for no character.
    const struct {
        const char* typed;
        Encoding corpus;
    } ranges[] = {{"x[y\\xF0-\u0152]", Encoding::MacRoman}, {"x[\u00E9-\\x80]", Encoding::MacRoman},
                  {"x[\\x81-\u00E9]", Encoding::WindowsAnsi}, {"x[y\\xF0-\u0152]", Encoding::Utf8}};
    for (const auto& row : ranges) {
        const std::string converted = regexModule::convertCharacters(row.typed, "\\w", row.corpus);
        const auto refused = regexModule::firstUnwritableLetters(converted, row.corpus);
        ASSERT_TRUE(refused) << row.typed;
        EXPECT_TRUE(refused->badRange) << row.typed;
        EXPECT_EQ("x" + refused->written, row.typed);
    }
}

TEST(LettersForCorpus, AnUnknownPropertyOrAClassItCannotWriteIsNamedWithAPatternThatWorks)
{
    const auto unknown = regexModule::firstUnwritableLetters("x\\p{Letters}+", Encoding::Utf8);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->written, "\\p{Letters}");
    EXPECT_TRUE(unknown->unknownName);
    const auto inClass = regexModule::firstUnwritableLetters("[\\p{L}\\xE9]+", Encoding::Utf8);
    ASSERT_TRUE(inClass);
    EXPECT_EQ(inClass->written, "[\\p{L}\\xE9]");
    EXPECT_FALSE(inClass->unknownName);
    EXPECT_EQ(inClass->advice, "(?:[\\p{L}]|\\x{E9})");
    EXPECT_FALSE(regexModule::firstUnwritableLetters(inClass->advice, Encoding::Utf8));
    const auto negated = regexModule::firstUnwritableLetters("[^[:alpha:]\\N{U+E9}]", Encoding::MacRoman);
    ASSERT_TRUE(negated);
    EXPECT_EQ(negated->advice, "(?!\\N{U+E9})[^[:alpha:]]");
    for (const char* fine : {"\\p{L}", "\\p{Han}", "[[:alpha:]\\d]", "\\PL", "[\\xE9]", "(?i)\\xE9", "\\W"}) {
        for (const Encoding corpus : kEncodings)
            EXPECT_FALSE(regexModule::firstUnwritableLetters(fine, corpus)) << fine;
    }
}

// Perl on characters as the reference where PCRE2 reads a pattern another
// way: under a case that is ignored perl widens "\p{Lu}" to the cased
// letters and "[[:upper:]]" to every cased character, which PCRE2 does not.
// One perl reads every pattern over a sample of code points: the ranges
// given, and every step-th code point besides. Its first line is the
// sample, each further line a pattern's matches, "1" or "0" for each code
// point of the sample, or "refused".
struct PerlSets {
    std::vector<char32_t> sample;
    std::map<std::string, std::string> matched; // pattern -> flags, or "refused"
};

PerlSets perlOnCharacters(const std::string& ranges, int step, const std::vector<std::string>& patterns)
{
    static const char* const kScript = R"perl(
use strict; use warnings; use feature 'unicode_strings';
my ($ranges, $step, @patterns) = @ARGV;
my %in;
for (split /,/, $ranges) { my ($lo, $hi) = map { hex } split /-/; $hi //= $lo; $in{$_} = 1 for $lo .. $hi; }
for (my $c = 0; $c <= 0x10FFFF; $c += $step) { $in{$c} = 1; }
my @sample = grep { $_ < 0xD800 || $_ > 0xDFFF } sort { $a <=> $b } keys %in;
my @chars = map { my $s = chr $_; utf8::upgrade($s); $s } @sample;
print join(' ', map { sprintf '%X', $_ } @sample), "\n";
for my $p (@patterns) {
    utf8::decode($p);
    my $re = eval { qr/^(?:$p)\z/ };
    print $re ? join('', map { $_ =~ $re ? 1 : 0 } @chars) : 'refused', "\n";
}
)perl";
    std::vector<std::string> argv = {"perl", "-e", kScript, ranges, std::to_string(step)};
    argv.insert(argv.end(), patterns.begin(), patterns.end());
    const ProcessResult result = runProcess(argv, std::chrono::seconds(120));
    EXPECT_TRUE(result.succeeded()) << result.error << result.err;
    PerlSets sets;
    std::istringstream lines(result.out);
    std::string line;
    std::getline(lines, line);
    std::istringstream codes(line);
    for (std::string hex; codes >> hex;)
        sets.sample.push_back(static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
    for (const std::string& pattern : patterns) {
        std::getline(lines, line);
        sets.matched[pattern] = line;
    }
    return sets;
}

// The bytes of a code point in the corpus encoding; empty when the encoding
// has no byte for it.
std::string bytesOf(char32_t code, Encoding corpus)
{
    const std::string utf8 = e2e::utf8Of(code);
    if (corpus == Encoding::Utf8)
        return utf8;
    const std::optional<unsigned char> byte = code < 0x80 ? static_cast<unsigned char>(code) : byteInEncoding(utf8, corpus);
    return byte ? std::string(1, static_cast<char>(*byte)) : std::string();
}

// Where perl widens or folds: the Latin, Greek, Cyrillic, Armenian and
// Georgian letters, Cherokee, the letter-like and enclosed forms, the
// ligatures, the wide forms, Deseret, Warang Citi and Adlam, the squared
// letters, and every character of the one-byte encodings.
const std::string kCaseRanges = "0-24FF,2C00-2D2F,A640-A7FF,AB30-ABBF,FB00-FB4F,FF00-FFEF,10400-104FF,118A0-118FF,"
                                "1E900-1E95F,1F130-1F18F,25CA,F8FF";
constexpr int kCaseStep = 211;

// A pattern as the user types it, and the same for perl on characters
// where the program's "\W", "\d" or "\s" differ from perl's (empty: the
// same).
struct PerlRow {
    std::string pattern;
    std::string perl;
};

// Each pattern, written for each encoding, over the bytes of every code
// point of the sample that the encoding holds, against perl on characters.
void expectAsPerl(const std::vector<PerlRow>& rows, const std::string& ranges = kCaseRanges, int step = kCaseStep)
{
    std::vector<std::string> patterns;
    for (const PerlRow& row : rows)
        patterns.push_back(row.perl.empty() ? row.pattern : row.perl);
    const PerlSets perl = perlOnCharacters(ranges, step, patterns);
    ASSERT_GT(perl.sample.size(), 10000u);
    std::map<Encoding, std::vector<std::string>> bytes;
    for (const Encoding corpus : kEncodings) {
        for (const char32_t code : perl.sample)
            bytes[corpus].push_back(bytesOf(code, corpus));
    }
    for (const PerlRow& row : rows) {
        const std::string& pattern = row.pattern;
        const std::string& flags = perl.matched.at(row.perl.empty() ? row.pattern : row.perl);
        ASSERT_EQ(flags.size(), perl.sample.size()) << pattern << ": " << flags;
        for (const Encoding corpus : kEncodings) {
            std::string error;
            const auto run = compile("^(?:" + asRun(pattern, corpus) + ")\\z", false, &error);
            ASSERT_TRUE(run) << pattern << " in encoding " << static_cast<int>(corpus) << ": " << error;
            pcre2_jit_compile(run.get(), PCRE2_JIT_COMPLETE);
            std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
                pcre2_match_data_create_from_pattern(run.get(), nullptr), pcre2_match_data_free);
            int wrong = 0;
            for (std::size_t i = 0; i < perl.sample.size() && wrong < 5; ++i) {
                const std::string& one = bytes[corpus][i];
                if (one.empty())
                    continue;
                const bool found = pcre2_match(run.get(), reinterpret_cast<PCRE2_SPTR>(one.data()), one.size(), 0, 0,
                                               data.get(), nullptr) >= 0;
                if (found != (flags[i] == '1')) {
                    ++wrong;
                    ADD_FAILURE() << pattern << " in encoding " << static_cast<int>(corpus) << " on U+" << std::hex
                                  << static_cast<unsigned>(perl.sample[i]) << std::dec << ": perl "
                                  << (flags[i] == '1' ? "matches" : "does not match");
                }
            }
        }
    }
}

TEST(LettersForCorpus, UnderAnIgnoredCaseACasePropertyOrClassMeansWhatPerlMeans)
{
    // Each member is read with the case ignored (widened as perl widens
    // the case properties) before its own negation, and the class's own
    // negation comes last.
    const std::string notWord = "[^\\p{L}\\p{Nd}\\p{M}_]";
    expectAsPerl({
        {"(?i)\\P{Lu}", ""},
        {"(?i)\\P{Ll}", ""},
        {"(?i)\\p{^Lu}", ""},
        {"(?i)\\P{^Lu}", ""},
        {"(?i)[[:^upper:]]", ""},
        {"(?i)[[:^lower:]]", ""},
        {"(?i)\\p{Lu}", ""},
        {"(?i)\\p{Ll}", ""},
        {"(?i)\\p{Lt}", ""},
        {"(?i)\\P{Lt}", ""},
        {"(?i)\\p{LC}", ""},
        {"(?i)[[:upper:]]", ""},
        {"(?i)[[:lower:]]", ""},
        {"(?i)\\p{Uppercase}", ""},
        {"(?i)\\P{Lowercase}", ""},
        {"(?i)[^\\p{Lu}]", ""},
        {"(?i)[^\\P{Lu}]", ""},
        {"(?i)[\\P{Lu}\\d]", "(?i)[\\P{Lu}0-9]"},
        {"(?i)[^[:^upper:]x]", ""},
        {"(?i)[^\\p{Ll} ]", ""},
        {"(?i)[\\p{Greek}\\p{Lu}]", ""},
        {"(?i)[\\p{Mn}\u00E9]", ""},
        {"(?i)[^[:upper:]\u00E9]", ""},
        {"(?i)\\p{L}", ""},
        {"(?i)\\p{Mn}", ""},
        {"(?i)\\P{Greek}", ""},
        {"(?i)\\p{Greek}", ""},
        {"(?i)\\p{ASCII}", ""},
        {"(?i)\\W", "(?i)" + notWord},
        {"(?i)[\\p{Ll}\\W]", "(?i)(?:\\p{Ll}|" + notWord + ")"},
        {"(?i)[^\\p{Lu}\\W]", "(?i)(?!\\p{Lu})(?!" + notWord + ")."},
        {"(?i)[\\W\\D]", "[^0-9]"},
        {"\\P{Lu}", ""},
        {"[[:^upper:]]", ""},
        {"(?i)[[:blank:]]", ""},
        {"(?i)[[:^space:]]", ""},
        {"(?i)[[:punct:]]", ""},
        {"(?i)[[:^alpha:]]", ""},
        {"(?i)[[:alnum:]]", ""},
        {"(?i)[[:graph:]]", ""},
        {"(?i)[[:print:]]", ""},
        {"(?i)[[:cntrl:]]", ""},
        {"(?i)[[:^xdigit:]]", ""},
        {"(?i)[[:^digit:]]", ""},
        {"\\p{Lt}", ""},
    });
}

// The names perl gives a general category, its "gc=", "Script=" and "scx="
// forms, its "Is" before a name, and its loose reading of case, blanks,
// "-" and "_".
const char* const kNamesPerlTakes[] = {
    "Letter", "letter", "LETTER", "Uppercase Letter", "uppercase-letter", "Uppercase_Letter", "Le-tt_er",
    "Lowercase_Letter", "Titlecase_Letter", "Cased_Letter", "Modifier_Letter", "Other_Letter", "Mark",
    "Combining_Mark", "Nonspacing_Mark", "Spacing_Mark", "Enclosing_Mark", "Number", "Decimal_Number", "Digit",
    "Letter_Number", "Other_Number", "Punctuation", "Punct", "Connector_Punctuation", "Dash_Punctuation",
    "Open_Punctuation", "Close_Punctuation", "Initial_Punctuation", "Final_Punctuation", "Other_Punctuation",
    "Symbol", "Math_Symbol", "Currency_Symbol", "Modifier_Symbol", "Other_Symbol", "Separator", "Space_Separator",
    "Line_Separator", "Paragraph_Separator", "Other", "Control", "Cntrl", "Format", "Private_Use", "Unassigned",
    "gc=Lu", "gc:Lu", "gc = lu", "General_Category=Uppercase_Letter", "General Category = Letter", "Category=Lu",
    "gc=L&", "gc=LC", "gc=Punctuation", "Is_Letter", "isletter", "IsPunctuation", "IsGreek", "Is Greek",
    "Is_sc=Greek", "Isgc=L", "sc=Greek", "sc:Grek", "scx=Greek", "Script=Greek", "Script_Extensions=Greek",
    "Greek", "Latin", "Han", "L", "Lu", "L&", "XPosixAlpha", "PosixAlpha", "Alnum", "XPosixAlnum", "PosixAlnum",
    "Blank", "PosixBlank", "Graph", "XPosixGraph", "Print", "XPosixPrint", "PosixPrint", "XDigit", "XPosixXDigit",
    "PosixXDigit", "Word", "XPosixWord", "PosixWord", "XPosixPunct", "PosixPunct", "XPosixSpace", "PosixSpace",
    "SpacePerl", "PerlSpace", "PerlWord", "XPosixUpper", "PosixUpper", "XPosixLower", "XPosixDigit", "PosixDigit",
    "XPosixCntrl", "PosixCntrl", "Title", "Titlecase", "Assigned", "All", "Space", "Alpha", "Upper", "Lower",
    "Cased", "Any", "ASCII", "Hex_Digit", "bc=L", "IsL&",
    // An underscore that ends "L" makes the cased letters, as "L&".
    "L_", "l_", "_L_", "gc=L_", "IsL_", "Category=L_",
    // A script alone is its extensions, Common and Inherited too.
    "Common", "Zyyy", "Is_Common", "Inherited", "Zinh", "Qaai", "sc=Common", "scx=Inherited",
};

TEST(LettersForCorpus, APropertyTakesTheNamesPerlGivesItAndKeepsTheirMeaning)
{
    std::vector<PerlRow> patterns;
    for (const char* name : kNamesPerlTakes) {
        for (const std::string& written : {"\\p{" + std::string(name) + "}", "\\P{" + std::string(name) + "}",
                                           "\\p{^" + std::string(name) + "}"}) {
            for (const Encoding corpus : kEncodings) {
                const auto refused = regexModule::firstUnwritableLetters(written, corpus);
                EXPECT_FALSE(refused) << written << " refused in encoding " << static_cast<int>(corpus);
            }
            patterns.push_back({written, ""});
        }
    }
    // With the case ignored, a long name of a case is widened as its short
    // name is.
    for (const char* name : {"Uppercase_Letter", "gc=Ll", "Titlecase Letter", "Cased_Letter", "Is_Lu", "XPosixUpper",
                             "PosixUpper", "PosixLower", "Title", "Upper"})
        patterns.push_back({"(?i)\\P{" + std::string(name) + "}", ""});
    expectAsPerl(patterns);
}

TEST(LettersForCorpus, APropertyNamePerlDoesNotKnowIsStillRefused)
{
    const std::vector<std::string> unknown = {"\\p{Letters}", "\\p{gc=IsL}", "\\p{Script=IsGreek}",
                                              "\\p{gc=Greek}", "\\p{sc=Lu}", "\\p{Uppercase_Letterx}",
                                              "\\p{Is}", "\\P{Decimal}",
                                              // PCRE2's own names.
                                              "\\p{Xan}", "\\p{Xwd}", "\\p{Xps}", "\\p{Xsp}", "\\p{Xuc}",
                                              "\\p{X_an}", "\\P{xwd}"};
    const PerlSets perl = perlOnCharacters("41", 0x110000, unknown);
    for (const std::string& written : unknown) {
        EXPECT_EQ(perl.matched.at(written), "refused") << written;
        for (const Encoding corpus : kEncodings) {
            const auto refused = regexModule::firstUnwritableLetters("x" + written, corpus);
            ASSERT_TRUE(refused) << written;
            EXPECT_TRUE(refused->unknownName) << written;
            EXPECT_EQ(refused->written, written);
        }
    }
}

// The POSIX word class, as perl reads it, is its "\p{Word}" over every code
// point; the program's own word characters, those of "\b" and "\W", are
// another matter.
TEST(LettersForCorpus, APosixWordClassIsPerlsWordOverEveryCodePoint)
{
    expectAsPerl({{"[[:word:]]", ""}, {"[[:^word:]]", ""}}, "0-10FFFF", 0x110000);
}

// The lines a program prints, or nullopt when it fails or does not end
// within the limit.
std::optional<std::vector<std::string>> outputLines(const std::vector<std::string>& argv, std::chrono::seconds limit)
{
    const ProcessResult result = runProcess(argv, limit);
    if (!result.succeeded())
        return std::nullopt;
    std::vector<std::string> lines;
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    return lines;
}

// The items that perl finds with a pattern, as the search script looks for
// them: the pattern between blanks, over a text with a blank at each end,
// each search from the blank that ended the match before; read as
// characters, or as bytes as the scripts read them. The text is the
// arguments after the pattern joined, with "@LONG@" in them standing for
// the one before the last repeated as often as the last says; an item of
// more than 1,000 bytes comes as its length. nullopt when perl does not end
// in time.
std::optional<std::vector<std::string>> perlItems(const std::string& pattern, bool characters,
                                                  const std::vector<std::string>& text, std::chrono::seconds limit)
{
    static const char* const kSearch =
        "my $chars = shift; my $p = shift; my $times = pop; my $long = pop; my $s = join('', @ARGV);"
        "$s =~ s/\\@LONG\\@/$long x $times/e; if ($chars) { utf8::decode($s); utf8::decode($p); }"
        "my $padded = ' ' . $s . ' ';"
        "while ($padded =~ /( (?:$p) )/g) { my $item = $1; utf8::encode($item) if $chars;"
        " print length($item) > 1000 ? length($item) : $item, \"\\n\"; pos($padded) = pos($padded) - 1; }";
    std::vector<std::string> argv = {"perl", "-e", kSearch, characters ? "1" : "0", pattern};
    argv.insert(argv.end(), text.begin(), text.end());
    return outputLines(argv, limit);
}

TEST(LettersForCorpus, AnItemOfMoreLettersThanPerlRepeatsAGroupIsFoundWhole)
{
    // 70,000 letters: perl repeats a group 65,534 times at most.
    const auto longItem = [](const std::string& letter, const std::vector<const char*>& patterns) {
        const std::string bytes = std::to_string(1 + 70000 * letter.size() + 1);
        for (const char* pattern : patterns) {
            const auto found = perlItems(asRun(pattern, Encoding::Utf8), false, {"abc @LONG@ def", letter, "70000"},
                                         std::chrono::seconds(60));
            ASSERT_TRUE(found) << pattern;
            EXPECT_EQ(*found, (std::vector<std::string>{" abc ", bytes, " def "})) << pattern << " on " << letter;
        }
    };
    longItem("\u4E2D", {"\\p{L}+", "[[:alpha:]]+", "\\pL*", "\\p{L}{3,}?", "\\p{L}++", "(?:\\p{L}|-)+",
                          "(?:\\p{L}\\p{L})+\\p{L}?", "(?:\\p{L}{2})*\\p{L}?"});
    longItem("\u00E9", {"\\p{L}+", "[[:alpha:]]+", "(?:[a-z]|\u00E9)+", "(?i)(\u00C9|[a-f])*"});
}

// Under UTF8 the search text writes a run of a set, or of a group of one
// character, without a most as a run of bytes; it finds what a context
// filter's one repeat of whole characters finds, greedy, lazy or
// possessive, with a least or none, where bytes that begin no character
// stand among the letters (a lone continuation byte, a lead byte cut
// short) and a capturing group keeps its last character.
TEST(LettersForCorpus, UnderUtf8ARunOfBytesFindsWhatARepeatOfWholeCharactersFinds)
{
    const std::string text = "\u00E9l\x80 a\u4E2D\xB8 ab\xC3 \xE4\u00E9 \u00ABx y\u00BB z\u00BB \u00C9t\u00E9 x\xC3x Ax bx "
                             "\U0001F600a \u00E9\u00E9\u00E9 -a-\u00E9 \xE4\xB8 \u4E2D\u6587\u3002 aaa \u00E9a\u00E9 x ab\u00E9\u00E9 -a-";
    const char* const patterns[] = {
        "\\p{L}+", "\\p{L}*", "\\p{L}+?", "\\p{L}*?\u00E9", "\\p{L}++", "\\p{L}*+", "\\p{L}{2,}", "\\p{L}{3,}?\u00E9",
        "\\p{L}{2,}+", "[^\u00AB]*\u00BB", "[^\u00AB ]+", "\\P{L}+", "\\P{Lu}+\\bx", "(?i)\\p{Ll}+", "[[:alpha:]]+x",
        "\\p{Han}+\u3002", "(?:a|\u00E9)+", "(?:a|\u00E9)*?\u00E9", "(?:a|[^ ])++", "(\\p{L}|-)+", "(?<c>\\p{L}|-)*?a\\k<c>",
        "(\\p{L}|-)++", "(?i)(\u00C9|[a-f])*", "(?<g>\u00E9|a){2,}\\k<g>", "(a|\u00E9)*+",
        "\\p{L}+\\b", "\\b\\p{L}+\\b", "[^\u00AB]+\\bx", "\\W+\\b\\S+", "\\S+\\b\\W+", "[^\u00AB]*?\u00BB",
    };
    for (const char* pattern : patterns) {
        const std::string converted = regexModule::convertCharacters(pattern, "\\w", Encoding::Utf8);
        const auto written = [&](bool runsPastPerlsCap) {
            return regexModule::wholeUtf8Characters(
                regexModule::lettersForCorpus(converted, Encoding::Utf8, runsPastPerlsCap));
        };
        const std::string search = written(true);
        const std::string filter = written(false);
        ASSERT_NE(search, filter) << pattern;
        const auto expected = perlItems(filter, false, {text, "", "0"}, std::chrono::seconds(30));
        const auto found = perlItems(search, false, {text, "", "0"}, std::chrono::seconds(30));
        ASSERT_TRUE(expected && found) << pattern;
        EXPECT_FALSE(expected->empty()) << pattern;
        EXPECT_EQ(*found, *expected) << pattern;
    }
}

TEST(LettersForCorpus, UnderUtf8ARunThatGivesBackCharactersCostsWhatItReads)
{
    // A run that spans many items and gives them back one by one, looking
    // for a boundary before "x": a repeat inside a repeat tried every way
    // to cut the run among them, and ten items of "é" took seconds, each
    // one more some three times as long. Well under a second now.
    std::string items;
    for (int i = 0; i < 40; ++i)
        items += "\u00E9 ";
    items += "ax \u00C9 a\u00E9 x";
    for (const char* pattern : {"\\P{Lu}+\\bx", "\\P{Lu}+?\\bx", "(?:\u00E9|[ a])+\\bx"}) {
        const auto expected = perlItems(pattern, true, {items, "", "0"}, std::chrono::seconds(30));
        const auto found = perlItems(asRun(pattern, Encoding::Utf8), false, {items, "", "0"}, std::chrono::seconds(30));
        ASSERT_TRUE(expected) << pattern;
        ASSERT_TRUE(found) << pattern << " took longer than 30 seconds";
        EXPECT_FALSE(expected->empty()) << pattern;
        EXPECT_EQ(*found, *expected) << pattern;
    }
}

TEST(LettersForCorpus, ABoundaryInARepeatedGroupCostsNoMoreThanTheCharactersItReads)
{
    // Perl, reading characters, fails this pattern at each word at once, as
    // it remembers where the repeat failed; the written boundaries must
    // leave it that memory. Some 6 KB of words, "K" among them.
    std::string words;
    const char* const kWords[] = {"el", "ni\u00F1o", "Kansas", "dijo", "OK", "caf\u00E9", "12", ",", "\u00BFqu\u00E9?"};
    for (std::size_t i = 0; words.size() < 6000; ++i)
        words += std::string(kWords[(i * 7 + i / 3) % std::size(kWords)]) + " ";
    const std::string pattern = "(?i:\\B\\D+){1,}K{1,2}";
    const auto expected = perlItems(pattern, true, {words, "", "0"}, std::chrono::seconds(30));
    ASSERT_TRUE(expected);
    ASSERT_FALSE(expected->empty());
    for (const Encoding corpus : kEncodings) {
        // Well under a second on a quiet machine; before, many minutes.
        const auto found =
            perlItems(asRun(pattern, corpus), false, {inCorpus(words, corpus), "", "0"}, std::chrono::seconds(30));
        ASSERT_TRUE(found) << "encoding " << static_cast<int>(corpus);
        std::vector<std::string> items;
        for (const std::string& item : *found)
            items.push_back(backToUtf8(item, corpus));
        EXPECT_EQ(items, *expected) << "encoding " << static_cast<int>(corpus);
    }
}

// Where each match of a pattern begins and what it matches, as "before|match",
// one a line: perl on the bytes of the corpus, or on the characters of a
// UTF-8 text; nullopt when perl fails. On the bytes of a UTF-8 text a match
// that begins inside a character is left out: the program's items begin
// after a blank.
std::optional<std::vector<std::string>> perlMatchPlaces(const std::string& pattern, bool characters,
                                                        const std::string& text, Encoding corpus)
{
    static const char* const kPlaces =
        "my ($chars, $utf8, $p, $s) = @ARGV; if ($chars) { utf8::decode($s); utf8::decode($p); }"
        "while ($s =~ /$p/g) { my $before = substr($s, 0, $-[0]); next if $utf8 && !utf8::decode(my $b = $before);"
        " my $place = $before . '|' . $&; utf8::encode($place) if $chars; print $place, \"\\n\"; }";
    return outputLines({"perl", "-e", kPlaces, characters ? "1" : "0",
                        !characters && corpus == Encoding::Utf8 ? "1" : "0", pattern, text},
                       std::chrono::seconds(30));
}

TEST(LettersForCorpus, ABoundaryIsAtTheSamePlacesBesideAsciiAndBesideOtherCharacters)
{
    // Every pair of neighbours a boundary can stand between: ASCII word
    // characters and others, letters beyond ASCII and other characters
    // beyond it, and the ends of the text, with one side known from a
    // character written alone or neither.
    const std::vector<std::string> texts = {
        "x",
        "\u00E9",
        "\u00AB",
        ",",
        "ax \u00E9x x\u00E9 x\u00AB \u00ABx ,x x, 1\u00E9 \u00E91 _\u00E9 \u00E9_ \u00D1\u00AA \u00BB, ,\u00BB "
        "x\u2014y \u00B5\u00BFx_1 \u00E9\u00E9 a,b",
    };
    const Row boundaries[] = {
        {"\\b", kBoundary, {}},
        {"\\B", kNotBoundary, {}},
        {"x\\b", "x" + kBoundary, {}},
        {"\\bx", kBoundary + "x", {}},
        {"x\\B", "x" + kNotBoundary, {}},
        {",\\B", "," + kNotBoundary, {}},
        {"\\B,", kNotBoundary + ",", {}},
        {"\u00E9\\b", "\u00E9" + kBoundary, {}},
        {"\\B\u00E9", kNotBoundary + "\u00E9", {}},
        {"\u00AB\\b", "\u00AB" + kBoundary, {}},
        {"\\b\u00BB", kBoundary + "\u00BB", {}},
        {"[^ ]\\b", "[^ ]" + kBoundary, {}},
        {"\\B[^ ]", kNotBoundary + "[^ ]", {}},
        {"(?<=\\b.)", "(?<=" + kBoundary + ".)", {}},
    };
    for (const Encoding corpus : kEncodings) {
        for (const Row& row : boundaries) {
            for (const std::string& text : texts) {
                if (!encodable(text, corpus))
                    continue;
                const auto expected = perlMatchPlaces(row.meaning, true, text, corpus);
                const auto found = perlMatchPlaces(asRun(row.pattern, corpus), false, inCorpus(text, corpus), corpus);
                ASSERT_TRUE(expected && found) << row.pattern << " in encoding " << static_cast<int>(corpus);
                std::vector<std::string> places;
                for (const std::string& place : *found)
                    places.push_back(backToUtf8(place, corpus));
                EXPECT_EQ(places, *expected) << row.pattern << " in encoding " << static_cast<int>(corpus) << " on "
                                             << text;
            }
        }
    }
}

TEST(LettersForCorpus, UnderUtf8ABoundaryBesideARunFindsWhatItFindsOnCharacters)
{
    // A boundary beside a run of word characters alone, or of other
    // characters alone, reads only the side away from the run; one before a
    // letter of ASCII looks at that letter first; a run that may be left out
    // is an alternative beside an empty one. Each finds the items perl finds
    // on characters, searched and as a filter writes it, where the run gives
    // back characters of two, three and four bytes and marks.
    const std::string text = "\u00E9l\u00E9x ax \u4E2D\u6587x \u4E2Dx \u00ABx\u00BB x\u00BB, \u00C9t\u00E9 "
                             "\u0E01\u0E34\u0E19x \U0001F600x \U00010400\U00010401x _x 1\u00E9x \u00BF\u00BFx "
                             "\u00AB\u00E9\u00BB \u4E2D\u00BB ab\u0301c d\u0301x \u2014\u2014y";
    const Row rows[] = {
        {"\\P{Lu}+\\bx", "\\P{Lu}+" + kBoundary + "x", {}},
        {"[^\u00AB]+\\bx", "[^\u00AB]+" + kBoundary + "x", {}},
        {"[^\u00AB ]+?\\bx", "[^\u00AB ]+?" + kBoundary + "x", {}},
        {"(?i)\\P{Ll}+\\bX", "(?i)\\P{Ll}+" + kBoundary + "X", {}},
        {"\\p{L}+\\b", "\\p{L}+" + kBoundary, {}},
        {"\\b\\p{L}+\\b", kBoundary + "\\p{L}+" + kBoundary, {}},
        {"\\b\\p{L}{2,}", kBoundary + "\\p{L}{2,}", {}},
        {"\\p{L}+\\B\\S+", "\\p{L}+" + kNotBoundary + "\\S+", {}},
        {"\\S+\\B\\p{L}+", "\\S+" + kNotBoundary + "\\p{L}+", {}},
        {"\\p{L}+?\\b\\S+", "\\p{L}+?" + kBoundary + "\\S+", {}},
        {"[\\p{P}\\p{S}]+\\b\\S+", "[\\p{P}\\p{S}]+" + kBoundary + "\\S+", {}},
        {"\\S+\\b[\\p{P}\\p{S}]+", "\\S+" + kBoundary + "[\\p{P}\\p{S}]+", {}},
        {"[\\p{P}\\p{S}]+\\B\\S*", "[\\p{P}\\p{S}]+" + kNotBoundary + "\\S*", {}},
        {"\\p{L}*\\b\\S+", "\\p{L}*" + kBoundary + "\\S+", {}},
        {"[^\u00AB]*\u00BB", "[^\u00AB]*\u00BB", {}},
        {"[^\u00AB]*?\u00BB", "[^\u00AB]*?\u00BB", {}},
        {"\\p{P}*+x", "\\p{P}*+x", {}},
        {"\\bx\\P{Lu}*", kBoundary + "x\\P{Lu}*", {}},
    };
    for (const Row& row : rows) {
        const auto expected = perlItems(row.meaning, true, {text, "", "0"}, std::chrono::seconds(30));
        ASSERT_TRUE(expected) << row.pattern;
        EXPECT_FALSE(expected->empty()) << row.pattern;
        const std::string converted = regexModule::convertCharacters(row.pattern, "\\w", Encoding::Utf8);
        for (const bool runsPastPerlsCap : {true, false}) {
            const std::string written = regexModule::wholeUtf8Characters(
                regexModule::lettersForCorpus(converted, Encoding::Utf8, runsPastPerlsCap));
            const auto found = perlItems(written, false, {text, "", "0"}, std::chrono::seconds(30));
            ASSERT_TRUE(found) << row.pattern;
            EXPECT_EQ(*found, *expected) << row.pattern << (runsPastPerlsCap ? " searched" : " as a filter");
        }
    }
}

TEST(LettersForCorpus, UnderUtf8ALookBehindCountsCharacters)
{
    // Under UTF8 every atom of one character in a look-behind, the sets of
    // letters and a boundary's neighbour among them, reads one whole
    // character, as perl on characters reads it; none begins inside a
    // character ("\u4E2D" is one, not three). One whose characters would
    // be more than the 255 bytes perl reads behind still works.
    const std::string text =
        "\u00E9x ax abx x \u4E2Dx \u4E2D\u6587x \u00ABx -x \u00E9ax a\u00E9x \u00C9Ax \u00E9\u4E2Dx \u00BBax";
    const char* const patterns[] = {
        "\\S*(?<=[^ ]{2})x\\S*", "[^ ]*(?<=\\b.)x[^ ]*", "[^ ]*(?<!\\S{2})x[^ ]*", "[^ ]*(?<![^ ]{2})x",
        "[^ ]*(?<=\\W)x[^ ]*", "[^ ]*(?<=[^\u00BBa]{2})x", "[^ ]*(?<=a|\\S{2})x[^ ]*", "[^ ]*(*plb:[^ ]{2})x[^ ]*",
        "[^ ]*(?<=\u00E9.)x[^ ]*", "[^ ]*(?<=(?i)\u00C9.)x", "[^ ]*(?<=\\p{L}.)x[^ ]*", "[^ ]*(?<=.{3})x",
        "[^ ]*(?<=[^ ]{1,100})x", "[^ ]*(?<=(?:\u00E9|.)\\S)x", "[^ ]*(?<=.)x", "[^ ]*(?<![^ ])x",
    };
    for (const char* pattern : patterns) {
        const auto expected = perlItems(pattern, true, {text, "", "0"}, std::chrono::seconds(30));
        ASSERT_TRUE(expected) << pattern;
        const auto found = perlItems(asRun(pattern, Encoding::Utf8), false, {text, "", "0"}, std::chrono::seconds(30));
        EXPECT_EQ(found, expected) << pattern;
    }
}

TEST(LettersForCorpus, UnderUtf8ALookBehindOfMoreBytesThanPerlReadsBehindCountsCharacters)
{
    // Perl reads at most 255 bytes behind a position: a look-behind whose
    // characters may come to more is still read in characters.
    std::string han86;
    for (int i = 0; i < 86; ++i)
        han86 += "\u4E2D";
    const std::string text = "\u00E9\u00E9x \u00E9x x \u00E9\u00E9\u00E9x " + han86 + "x \u4E2D" + han86 + "x "
                             + han86.substr(3) + "x a" + han86 + "x x";
    const char* const patterns[] = {
        "\\S*(?<=\u00E9{2,200})x", "\\S*(?<=\u4E2D{86})x", "\\S*(?<!\u4E2D{86})x", "\\S*(?<=\u00E9{2,127})x",
        "\\S*(?<=a\u4E2D{86})x", "(?<!\u4E2D[^ ]{85})x", "\\S*(?<=\\p{Han}{80,90})x", "\\S*(?<=\u00E9|\u4E2D{86})x",
        "\\S*(*plb:\\S\u4E2D{86})x",
    };
    for (const char* pattern : patterns) {
        const auto expected = perlItems(pattern, true, {text, "", "0"}, std::chrono::seconds(30));
        ASSERT_TRUE(expected) << pattern;
        const auto found = perlItems(asRun(pattern, Encoding::Utf8), false, {text, "", "0"}, std::chrono::seconds(30));
        EXPECT_EQ(found, expected) << pattern << " written " << asRun(pattern, Encoding::Utf8).substr(0, 300);
    }
}

TEST(LettersForCorpus, UnderUtf8AClusterIsACharacterWithTheMarksThatFollowIt)
{
    // "e" with a combining acute, Devanagari with a vowel sign, Thai with a
    // spacing vowel, Hangul as jamo and as syllables, an emoji with a skin
    // tone, a family joined by zero-width joiners, two flags of regional
    // indicators, an Arabic number sign before its digit.
    const std::string text = "a e\u0301 \u4E2D \u0915\u093F \u0435\u0308 ae\u0301 \u4E2D\u6587 \u0915\u093F\u0915 "
                             "\u0E01\u0E33 \u1112\u1161\u11AB \uD55C\uAD6D \U0001F44D\U0001F3FD "
                             "\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA "
                             "\u0600\u0661 x\u200D \u0301 a\u0308\u0301b";
    const char* const patterns[] = {"\\X", "\\p{L}\\X", "\\X\\X", "\\X+", "\\X{3}", "a\\X*?b", "(?i)\\X"};
    for (const char* pattern : patterns) {
        const auto expected = perlItems(pattern, true, {text, "", "0"}, std::chrono::seconds(30));
        ASSERT_TRUE(expected) << pattern;
        EXPECT_FALSE(expected->empty()) << pattern;
        const auto found = perlItems(asRun(pattern, Encoding::Utf8), false, {text, "", "0"}, std::chrono::seconds(30));
        EXPECT_EQ(found, expected) << pattern;
    }
}

// The word characters in the context filters' word boundary, as
// scripts/wordcharacters.pl wrote them there from perl's tables.
std::string boundaryPiece()
{
    std::ifstream in(TAVELIN_SOURCE_DIR "/engine/scripts/wordboundary.pli", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string quotedAfter(const std::string& text, const std::string& name)
{
    const std::size_t at = text.find("my $" + name + " = '");
    if (at == std::string::npos)
        return {};
    const std::size_t from = text.find('\'', at) + 1;
    return text.substr(from, text.find('\'', from) - from);
}

TEST(LettersForCorpus, TheWordCharactersAreThoseOfTheContextFiltersWordBoundary)
{
    const std::string piece = boundaryPiece();
    ASSERT_FALSE(piece.empty());
    for (const auto& [name, corpus] : {std::pair{"macromanLetters", Encoding::MacRoman},
                                       std::pair{"ansiLetters", Encoding::WindowsAnsi}}) {
        const std::string members = quotedAfter(piece, name);
        ASSERT_FALSE(members.empty()) << name;
        const auto scripts = compile("[" + members + "]", false, nullptr);
        const auto program = compile("[" + codePoints::oneByteMembers(codePoints::wordCharacters(), corpus) + "]",
                                     false, nullptr);
        ASSERT_TRUE(scripts && program);
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
            const std::string one(1, static_cast<char>(byte));
            EXPECT_EQ(allMatches(program.get(), one).size(), allMatches(scripts.get(), one).size())
                << name << " byte " << byte;
        }
    }
    // UTF-8: "\n<first bytes>=<what follows>" entries in one string.
    const std::size_t from = piece.find("my $utf8Letters =");
    const std::size_t to = piece.find(";", from);
    ASSERT_NE(from, std::string::npos);
    std::string table;
    for (std::size_t at = piece.find('"', from); at < to; at = piece.find('"', at + 1)) {
        const std::size_t close = piece.find('"', at + 1);
        table += piece.substr(at + 1, close - at - 1);
        at = close;
    }
    std::vector<std::string> alternatives;
    for (std::size_t at = 0; (at = table.find("\\n", at)) != std::string::npos;) {
        at += 2;
        const std::size_t end = std::min(table.find("\\n", at), table.size());
        const std::string entry = table.substr(at, end - at);
        const std::size_t equals = entry.find('=');
        if (equals != std::string::npos)
            alternatives.push_back(entry.substr(0, equals) + "(?:" + entry.substr(equals + 1) + ")");
    }
    ASSERT_GT(alternatives.size(), 100U);
    std::string scriptsForm;
    for (const std::string& alternative : alternatives)
        scriptsForm += (scriptsForm.empty() ? "" : "|") + alternative;
    std::string programForm;
    for (const std::string& forms : codePoints::utf8Forms(codePoints::wordCharacters()))
        programForm += (programForm.empty() ? "" : "|") + forms;
    const auto scripts = compile("^(?:" + scriptsForm + ")$", false, nullptr);
    const auto program = compile("^(?:" + programForm + ")$", false, nullptr);
    ASSERT_TRUE(scripts && program);
    pcre2_jit_compile(scripts.get(), PCRE2_JIT_COMPLETE);
    pcre2_jit_compile(program.get(), PCRE2_JIT_COMPLETE);
    std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(pcre2_match_data_create(4, nullptr),
                                                                        pcre2_match_data_free);
    const auto matches = [&](const pcre2_code* code, const std::string& text) {
        return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data.get(), nullptr) >= 0;
    };
    // Every code point, by iconv from UTF-32 in one call.
    std::string utf32;
    for (char32_t code = 0x80; code <= 0x10FFFF; ++code) {
        if (code < 0xD800 || code > 0xDFFF)
            utf32 += std::string{static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF),
                                 static_cast<char>((code >> 16) & 0xFF), '\0'};
    }
    const std::string all = e2e::convert(utf32, "UTF-8", "UTF-32LE");
    int differ = 0;
    for (std::size_t at = 0; at < all.size() && differ < 5;) {
        const auto character = utf8CharacterAt(all, at);
        ASSERT_TRUE(character);
        const std::string bytes = all.substr(at, character->length);
        const char32_t code = character->code;
        at += character->length;
        if (matches(program.get(), bytes) != matches(scripts.get(), bytes)) {
            ++differ;
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(code);
        }
    }
}

} // namespace

namespace {

// What perl finds for each row, one line each: on the characters, the
// typed pattern over the decoded text (each match's UTF-8 in hex), then on
// the bytes, the written pattern over the corpus bytes as the scripts match
// them (each match's bytes in hex), or "refused" where perl refuses it.
std::vector<std::pair<std::string, std::string>> perlOnCharactersAndBytes(
    const std::vector<std::array<std::string, 4>>& rows)
{
    static const char* const kScript = R"perl(
use strict; use warnings;
sub found { my ($re, $s) = @_; my @m; while ($s =~ /$re/g) { push @m, unpack('H*', $&); } return join(' ', @m); }
# Only the characters are read by Unicode's rules; the bytes as the scripts read them.
sub onCharacters { use feature 'unicode_strings'; my $p = shift; return eval { qr/$p/ }; }
while (@ARGV) {
    my ($typed, $text, $written, $bytes) = splice @ARGV, 0, 4;
    utf8::decode($typed); utf8::decode($text); utf8::upgrade($text);
    my $meant = onCharacters($typed);
    print $meant ? do { my @m; while ($text =~ /$meant/g) { my $c = $&; utf8::encode($c); push @m, unpack('H*', $c); } join(' ', @m) } : 'refused', "\n";
    my $run = eval { qr/$written/ };
    print $run ? found($run, $bytes) : 'refused', "\n";
}
)perl";
    std::vector<std::string> argv = {"perl", "-e", kScript};
    for (const auto& row : rows)
        argv.insert(argv.end(), row.begin(), row.end());
    const ProcessResult result = runProcess(argv, std::chrono::seconds(120));
    EXPECT_TRUE(result.succeeded()) << result.error << result.err;
    std::vector<std::pair<std::string, std::string>> lines;
    std::istringstream out(result.out);
    for (std::string meant, run; std::getline(out, meant) && std::getline(out, run);)
        lines.emplace_back(meant, run);
    return lines;
}

std::string fromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
    return bytes;
}

// The matches of one line of perlOnCharactersAndBytes, as UTF-8.
std::vector<std::string> matchesOf(const std::string& line, Encoding corpus)
{
    if (line == "refused")
        return {line};
    std::vector<std::string> found;
    std::istringstream split(line);
    for (std::string hex; split >> hex;)
        found.push_back(backToUtf8(fromHex(hex), corpus));
    return found;
}

} // namespace

// An escape of a character ("\N{U+6D}", "\N{LATIN SMALL LETTER M}",
// "\o{351}"), a range between a code and a typed character and a charset
// flag ("(?u)", "(?a)", "(?aa)") mean on the corpus bytes what perl means
// by them on the characters: none of them may bring perl's Unicode rules
// or its Latin-1 folds onto bytes that stand for other characters. Perl
// itself is the reference on both sides, as the scripts match.
TEST(LettersForCorpus, EveryEscapeAndFlagMeansItsCharactersInEveryEncoding)
{
    const struct {
        const char* pattern;
        const char* text;
    } rows[] = {
        {"\\S+\\N{U+6D}", "\u2026m \u00E9m am \u2020m"},
        {"\\N{U+6D}\\S+", "m\u00E0 m\u2020 ma \u00E0m"},
        {"\\N{LATIN SMALL LETTER M}\\S+", "m\u00E0 m\u2020 ma \u00E0m"},
        {"\\S+\\N{LATIN SMALL LETTER M}", "\u2026m \u00E9m am"},
        {"[\\N{U+6D}\\N{U+2D}]\\S+", "m\u00E0 -\u2020 ma"},
        {"\\S\\N{U+E9}", "\u2026\u00E9 a\u00E9 \u00E9"},
        {"\\S\\N{LATIN SMALL LETTER E WITH ACUTE}", "\u2026\u00E9 a\u00E9 \u00C9"},
        {"(?i)\u00BF\\N{U+6D}", "\u00BFm \u2021m \u00BFM"},
        {"(?i)\u00BF\\N{LATIN SMALL LETTER M}", "\u00BFm \u2021m \u00BFM"},
        {"(?iu)\u00ABa", "\u00ABa \u00C1a \u00ABA"},
        {"(?ia)a\u00BB", "a\u00BB a\u00CB A\u00BB"},
        {"(?iaa)a\u00BB", "a\u00BB a\u00CB A\u00BB"},
        {"(?u)\\S+m", "\u2026m \u00E9m am"},
        {"(?u:m\\S+)", "m\u00E0 m\u2020 ma"},
        {"(?a)m\\S+", "m\u00E0 m\u2020 ma"},
        {"(?^iu:\u00ABa)", "\u00ABa \u00C1a \u00ABA"},
        {"(?iu)\u00E9t\u00E9", "\u00C9T\u00C9 \u00E9t\u00E9 \u00C8t\u00E8"},
        {"(?a)[[:alpha:]]+", "\u00E9a b \u00C9 \u00B5x"},
        {"(?a:[^[:^alpha:]]+)|\\d", "\u00E9a b \u00C9 \u00B5x 2"},
        {"(?u)[[:alpha:]]+", "\u00E9a b \u00C9 \u00B5x"},
        {"caf\\o{351}", "caf\u00E9 caf\u00C8 cafe"},
        {"caf\\o{351}+", "caf\u00E9\u00E9 caf\u00C8 cafe"},
        {"caf[\\o{350}\\o{351}]", "caf\u00E9 caf\u00E8 caf\u00C8 cafe"},
        {"x[\\o{64}-\u00E9]", "x\u201C x\u00E9 x\u0152 x4 x3"},
        {"x[\\o{64}-\u03C8]", "x\u201C x\u00E9 x\u0152 x4 x3 x\u03C8"},
        {"x[y\\o{360}-\u0152]", "x\u00F0 x\u00FF x\u0152 x\u0153 xy x\u00E9"},
        {"[^\u00FA\\163 ]+", "sus \u00FAx"},
        {"[\\p{Pd}\\101-\\N{U+4E2D}]+", "Ab\u2013c ~ @ \u4E2D"},
        {"x[\\101-\u00E9]", "xA x\u00E9 x@ x\u00EA"},
        {"[\\x{41}-\\o{351}]+", "@ A\u00E9 \u00EA z\u00E0 \u00FF 9"},
    };
    for (const Encoding corpus : kEncodings) {
        std::vector<std::array<std::string, 4>> perlRows;
        std::vector<std::string> patterns;
        for (const auto& row : rows) {
            if (!encodable(row.text, corpus) || !encodable(row.pattern, corpus))
                continue;
            const std::string text = " " + std::string(row.text) + " ";
            perlRows.push_back({row.pattern, text, asRun(row.pattern, corpus), inCorpus(text, corpus)});
            patterns.push_back(row.pattern);
        }
        const auto lines = perlOnCharactersAndBytes(perlRows);
        ASSERT_EQ(lines.size(), perlRows.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_NE(lines[i].first, "refused") << patterns[i];
            EXPECT_NE(lines[i].second, "refused") << patterns[i] << " written " << perlRows[i][2];
            EXPECT_EQ(matchesOf(lines[i].second, corpus), matchesOf(lines[i].first, Encoding::Utf8))
                << patterns[i] << " in encoding " << static_cast<int>(corpus) << " written " << perlRows[i][2];
        }
    }
}
