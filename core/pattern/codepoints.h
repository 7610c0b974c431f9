#pragma once

#include "core/textvalue.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Sets of Unicode code points, as sorted ranges, and their byte forms in a
// corpus encoding: the scripts match bytes, so a set of characters that a
// pattern means must be written as the bytes those characters are.
struct CodePointRange {
    char32_t low;
    char32_t high;
    bool operator==(const CodePointRange&) const = default;
};
using CodePoints = std::vector<CodePointRange>; // sorted, disjoint, not touching

namespace codePoints {

// A code point's UTF-8 bytes.
std::string utf8Of(char32_t code);
// A byte as perl's escape of two hexadecimal digits ("\xE9"), which no
// digit after it can join.
std::string byteEscape(unsigned char byte);

inline constexpr char32_t kLast = 0x10FFFF;

CodePoints unionOf(const CodePoints& a, const CodePoints& b);
// Every code point but those given, and but the surrogates, which no text
// holds.
CodePoints complementOf(const CodePoints& set);
// The part of the set from first to last.
CodePoints within(const CodePoints& set, char32_t first, char32_t last);
bool contains(const CodePoints& set, char32_t code);

// The code points that a PCRE2 class body matches when PCRE2 reads
// characters by Unicode's rules ("\p{L}", "[:alpha:]", "\p{Greek}\p{Nd}"),
// worked out once for each body and kept; nullopt when PCRE2 refuses it
// (an unknown property name).
std::optional<CodePoints> ofUnicodeClass(std::string_view body);
// The same by ASCII's rules ("[:alpha:]" is the ASCII letters, "\p{L}"
// still every letter) when unicodeRules is false.
std::optional<CodePoints> ofClass(std::string_view body, bool unicodeRules);

// The code points of a property as perl names it ("L", "Letter",
// "gc=Lu", "Is_Greek", "Script=Greek", "uppercase letter"): the names PCRE2
// knows, and besides them perl's long names of the general categories,
// their "gc=", "General_Category=" and "Category=" forms, and "Is" before
// any name, read loosely as perl reads a name (case, blanks, "-" and "_"
// aside); nullopt for a name that is none of these.
std::optional<CodePoints> ofPropertyName(std::string_view name);

// Whether perl knows a POSIX class of the name ("alpha" for "[:alpha:]"),
// and its characters by Unicode's rules, as perl reads it in a pattern
// that holds characters beyond ASCII (its "XPosix" property); nullopt for
// a name perl does not know. The ASCII part of each is what perl's "(?a)"
// and its "Posix" property ("PosixAlpha") give.
bool isPosixClassName(std::string_view name);
std::optional<CodePoints> ofPosixClass(std::string_view name);

// The character perl's "\N{...}" gives a name ("LATIN SMALL LETTER E WITH
// ACUTE", "greek:alpha"), as perl's charnames module reads the names a
// pattern takes by default; nullopt for a name it does not know, and for
// one of a sequence of characters. Perl itself is asked, once a name.
std::optional<char32_t> ofCharacterName(std::string_view name);

// What perl matches with a property or POSIX class that gives the set when
// case is ignored: the letters of one case ("\p{Lu}", "\p{Ll}") become the
// cased letters ("\p{LC}"), the titlecase letters and the upper or lower
// case characters ("\p{Lt}", "\p{Uppercase}", "[[:upper:]]") every cased
// character ("\p{Cased}"), the ASCII letters of one case
// ("\p{PosixUpper}") the ASCII letters; any other set is matched as it is,
// not folded.
CodePoints widenedForCase(const CodePoints& set);

// The word characters of the program: the ASCII letters, digits and "_",
// and the letters (L), decimal digits (Nd) and marks (M) beyond ASCII, as
// the context filters' word boundary has them.
const CodePoints& wordCharacters();

// The set with every code point that a letter in it differs from only by
// case (by the simple case mappings: "é" brings "É", "ſ" brings "s" and
// "S"); no letter becomes two ("ß" brings no "ss").
CodePoints withCasePartners(const CodePoints& set);

// The characters of the bytes 0x80 to 0xFF of a one-byte encoding (Mac OS
// Roman, Windows ANSI) as the program reads them; 0 for a byte that stands
// for none.
char32_t characterOfByte(unsigned char byte, Encoding encoding);

// The UTF-8 byte forms of the set's characters from 0x80 up, as
// alternatives of one length each (a look-behind takes them so): lead bytes
// that share what may follow them make one class, "[\xE4-\xE9][\x80-\xBF]{2}".
// Empty when the set has none there.
std::vector<std::string> utf8Forms(const CodePoints& set);
// The same by length: the forms of two, three and four bytes, each empty
// when the set has none of that length.
std::array<std::string, 3> utf8FormsByLength(const CodePoints& set);

// The bytes from 0x80 up of a one-byte encoding that stand for characters
// of the set, as class members ("\xC9\xE9-\xEB"); empty when there are none.
std::string oneByteMembers(const CodePoints& set, Encoding encoding);

// The ASCII part of the set as class members, each written as "\xHH" so
// that no member changes meaning where it stands; empty when there is none.
std::string asciiMembers(const CodePoints& set);

// The characters by the part they take in an extended grapheme cluster
// (perl's "\X"), by Unicode's rules as PCRE2 reads them: a control (line
// ends among them) stands alone; a prepended character joins what follows
// it; the joining ones (marks that extend, spacing marks, the zero-width
// joiner) join what goes before, the extending marks alone between an
// emoji and a joiner; two regional indicators make a flag; the Hangul
// jamo and syllables make syllables.
struct ClusterParts {
    CodePoints control;
    CodePoints prepend;
    CodePoints joining;
    CodePoints extend;
    CodePoints pictographic;
    CodePoints regional;
    CodePoints hangulL;
    CodePoints hangulV;
    CodePoints hangulT;
    CodePoints hangulLV;
    CodePoints hangulLVT;
};
const ClusterParts& clusterParts();

} // namespace codePoints
