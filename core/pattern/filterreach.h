#pragma once

#include "core/textvalue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How far a context filter can reach, read from the filter as the user
// typed it (in the bytes of the corpus encoding, before the run writes its
// atoms for the corpus). A filter is tested next to every candidate on the
// whole text before or after it; one that can only ever match a bounded
// stretch next to the candidate gives the same result on that stretch
// alone, with the bytes its look-arounds and boundaries read beside it.
//
// The reading is cautious: whatever it cannot follow (extended mode,
// back-references, recursion, conditions, code, verbs that end or steer
// the whole match, \G, \K, \Q...\E, an unbalanced group) leaves the
// filter's reach unknown, and such a filter is tested on the whole text.
// What a look-around reads is counted in bytes as a look-behind's width
// is everywhere (mostBytes), and the character on either side of a \b or
// \B as four bytes, which covers what the program writes for them under
// UTF8.
struct FilterReach {
    // Whether the pretext filter's paths may be walked once over the whole
    // text in place of a test before each candidate: 0 never (it reads
    // past where a path ends: a look-ahead, an atomic group, a possessive,
    // a verb, \G, a \b{...}, recursion, a capture read again, syntax not
    // followed), 1 for candidates after a blank, 2 also for those inside
    // an item (it holds no \b, \B or \X, which read the candidate's byte).
    int walk = 0;
    // Whether the posttext filter may be matched where it stands in the
    // text: 0 never (it reads before its start: a look-behind, a verb, ^,
    // \A, \G, recursion, a \b{...}, syntax not followed), 1 after a
    // candidate followed by a blank, 2 also after one that ends inside an
    // item (it holds no \b or \B).
    int inPlace = 0;
    // Whether the bounds below were read.
    bool known = false;
    // The most blanks a match of the filter can hold; nullopt: no bound.
    std::optional<int> blanks;
    // A character (its bytes in the corpus encoding) that no match of the
    // filter can hold, or empty: a match lies between two of them.
    std::string stop;
    // The signs (their bytes in the corpus encoding) one of which every
    // match of the filter ends with, or none: after a candidate a match
    // ends just before a blank that follows one.
    std::vector<std::string> last;
    // A match holds the stop character only where it is the one sign, at
    // its end: stop and the sign are then the same.
    //
    // Whether every match of the filter after a candidate is the whole
    // stretch from the candidate to the last sign before the stop that a
    // blank follows ("[^«]*»"): the scripts take it without matching.
    bool matchIsStretch = false;
    // How many bytes before a position the filter's look-behinds, \b and
    // \B can read.
    int behindBytes = 0;
    // How many bytes after a position its look-aheads, \b, \B and \X can
    // read; nullopt: no bound.
    std::optional<int> aheadBytes;
    // "^" or "\A": the filter asks where the text starts. "$", "\z" or
    // "\Z": where it ends.
    bool readsStart = false;
    bool readsEnd = false;
};

FilterReach readFilterReach(std::string_view filter, Encoding corpus);

// The reach as the context scripts take it, one argument of blank-separated
// "key=value" fields: "walk" and "place" (0, 1 or 2), "blanks", "behind",
// "ahead" (each a number, "-" for no bound or an unknown reach), "start"
// and "end" (1 or 0), "stretch=1" where the match is the whole stretch,
// a "last=" with the bytes of each sign a match may end with, then
// "stop=" with the stop character's bytes to the end.
std::string filterReachArgument(const FilterReach& reach);
