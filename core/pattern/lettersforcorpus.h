#pragma once

#include "core/textvalue.h"

#include <optional>
#include <string>
#include <string_view>

namespace regexModule {

// A pattern whose word boundaries, classes of letters and ignored case are
// meant for characters, written for the bytes of the corpus encoding, which
// the scripts match without decoding:
// - "\b" and "\B" stand between a word character and another character (or
//   the text's end), by the word characters of the program (the letters,
//   decimal digits and marks of every script, ASCII "_");
// - "\W", "\p{...}", "\P{...}", "\pL" and a class holding them or a POSIX
//   class ("[[:alpha:]]", "[\W]") match one character of their set: under
//   UTF8 the byte forms of its characters, in a one-byte encoding the bytes
//   that stand for them; POSIX classes have Perl's Unicode meaning
//   ("[:alpha:]" is \p{Alphabetic}, "[:punct:]" \p{P} and the ASCII marks,
//   "[:word:]" the word characters);
// - under UTF8, a class that holds letters beyond ASCII ("caf[éè]",
//   "«[^»]*"), negated or not, matches one character of its set, as the
//   UTF-8 bytes of its characters;
// - where case is ignored ("(?i)", "(?i:...)", and until "(?-i)"), a letter
//   outside ASCII, alone or in a class, also matches the letters it differs
//   from only by case; a property or POSIX class is read as perl reads it
//   there, before its own negation: "\p{Lu}" as the cased letters,
//   "[:upper:]" as every cased character, the others as they are.
// The forms written hold no property and no code above 0xFF, which would
// make perl read the corpus bytes as Latin-1 letters. A pattern with none
// of these stays as it is, byte for byte. encoding is the corpus encoding;
// in a one-byte encoding a letter outside ASCII is the "\xHH" escape of its
// byte (regexModule::convertCharacters), under UTF8 its UTF-8 bytes. The
// pattern holds no quoted text: the conversion has written it out as the
// characters it quotes (regexModule::convertCharacters).
//
// Under UTF8 a run of such a set, or of a group of one character, without
// a most ("\p{L}+", "(?:a|é)*") is written as a run of the bytes of its
// characters, which perl repeats past the 65,534 repeats it makes of a
// group of alternatives; a group of more characters each time ("(?:\p{L}
// \.)+") goes inside a group that repeats it. So where runsPastPerlsCap
// holds: in the search text, which must find an item of any length. A
// context filter keeps the one repeat: the pretext walk follows every way
// a filter can end.
std::string lettersForCorpus(std::string_view pattern, Encoding corpus, bool runsPastPerlsCap = true);

// The first property or class that lettersForCorpus cannot write, with a
// pattern to write instead: a property whose name is not known
// ("\p{Letters}"), or a class that holds one, or under UTF8 a letter beyond
// ASCII, beside a member whose character is not certain ("[\p{L}\xE9]",
// "[\xE9è]"), or a range that does not run from a character to a later one
// ("[ü-à]", "[\d-é]", "[z-a]", in Mac OS Roman "[\xF0-Œ]"); or a
// "\N{...}" the conversion could not write as its character.
// Then, under UTF8, the first look-behind whose characters may come to
// more than the 255 bytes perl reads behind a position and that cannot be
// read in parts of at most that many (regexModule::countsEveryLookBehind):
// "(?<=(?:a|中{86}))", "(?<=\S{86})".
struct UnwritableLetters {
    std::string written;     // the property or the class, as written
    bool unknownName = false;
    bool badRange = false;   // such a range, with no advice
    bool unknownCharacter = false; // a "\N{...}" that names no one character
                                   // (written is the escape as typed)
    bool longLookBehind = false; // under UTF8, a look-behind that may read more
                                 // bytes than perl reads behind a position, and
                                 // cannot be read in parts (written is the
                                 // look-behind as written, with no advice)
    std::string advice;      // for a class: its members split into alternatives,
                             // a byte beyond ASCII ("\xE9") as the code in
                             // braces ("\x{E9}"), the character a reader meant
};
std::optional<UnwritableLetters> firstUnwritableLetters(std::string_view pattern, Encoding corpus);

} // namespace regexModule
