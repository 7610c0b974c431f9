#pragma once

#include <string>
#include <string_view>
#include <vector>

struct PatternPiece;

// The forms of a pattern for a UTF-8 corpus, which the scripts match byte
// by byte: each atom of one character reads a whole character.
namespace regexModule {

// Whether what follows pieces[at] of the pattern can only begin where a
// character of UTF-8 text begins (see wholeUtf8Characters): then a run of
// bytes before it need not assert that it ends between characters.
bool followedByCharacterStart(std::string_view pattern, const std::vector<PatternPiece>& pieces, std::size_t at);

// Asserts, in UTF-8 text, that no whole character began before here and
// goes on past it: a run of bytes that stops only where this holds stops
// where a run of characters may.
const std::string& notInsideUtf8Character();

// A pattern for a UTF-8 corpus, which the scripts match byte by byte: every
// atom that stands for one character (".", "\N", "\S", "\W", "\D", a
// negated class such as "[^ ]") becomes a group that matches one whole
// character, or one byte that begins none (a file read as UTF8 may hold
// bytes of another encoding), and a letter outside ASCII with a quantifier
// is grouped, so that the quantifier counts the letter. A run of such an
// atom ("[^ ]+", ".*") before what can only begin where a character begins
// stays as it is: it matches the same, faster. So does a pattern without
// such atoms. In a look-behind every such atom matches a whole character
// too: one whose characters may come to more bytes than perl reads behind
// (255) is read in parts of at most that many, nested.
// A run without a most ("{2,}", or "*" and "+" before what may begin inside
// a character) is the characters it must have, then a run of bytes that
// stops only between characters: perl repeats a group at most 65,534 times.
// A class that holds "\S" or "\D" matches a whole character outside ASCII
// as they do. The pattern holds no quoted text: the conversion has written
// it out (convertCharacters).
std::string wholeUtf8Characters(std::string_view pattern);

// Whether wholeUtf8Characters reads every look-behind of the pattern in
// characters: one whose characters may come to more than the 255 bytes perl
// reads behind a position is read in parts of at most that many, and one
// that cannot be cut so (a repeated group that captures, a group of more
// bytes alone) keeps its atoms of one byte each, as does one of atoms
// within ASCII alone ("(?<=\S{86})"), which is kept for the tags the
// program adds in a look-behind.
bool countsEveryLookBehind(std::string_view pattern);

// A byte from 0x80 up that begins no whole UTF-8 character, which a count
// of characters takes as one (a file read as UTF8 may hold bytes of another
// encoding). In a look-behind, which perl may start at any byte, it is also
// no byte inside a whole character: else the three bytes of a Chinese
// character would count as three characters.
std::string strayUtf8Byte(bool inLookBehind);

} // namespace regexModule
