#pragma once

#include <string_view>

// The main window's own message texts.
namespace mainTexts {

inline constexpr std::string_view kSearchFailed = "Not enough information to conduct search.";
inline constexpr std::string_view kSampleFailed = "Not enough information to do search.";
inline constexpr std::string_view kFolderLoadFailed = "Problem setting up file directory";
inline constexpr std::string_view kPreviewNoFile = "Error reading file (ERR105).";
inline constexpr std::string_view kPreviewReadFailed = "Error reading file (ERR106).";
inline constexpr std::string_view kHeaderProgress = "Tabulating headers";
// A property whose name is not known, or a class that holds a property, a
// POSIX class or (under UTF8) a letter outside ASCII beside a member that
// is not certainly one character of the corpus encoding: the property or
// class, then the field, go before the second part; the class's advice, a
// pattern that means the same, after it. A class whose range does not run
// from a character to a later one ends with a part of its own.
inline constexpr std::string_view kUnknownProperty1 = "The property ";
inline constexpr std::string_view kUnknownProperty2 =
    " is not one the program knows, so it cannot be matched in the corpus: write a general category such as "
    "\\p{L}, \\p{Lu}, \\p{Ll}, \\p{M}, \\p{N} or \\p{P}, a script such as \\p{Latin}, \\p{Greek} or \\p{Han}, or a "
    "POSIX class in a class, such as [[:alpha:]].";
inline constexpr std::string_view kUnknownCharacter1 = "The escape ";
inline constexpr std::string_view kUnknownCharacter2 =
    " names no character the program knows, so it cannot be matched in the corpus: write the character itself, or "
    "its code, as in \\x{E9} or \\N{U+E9}, or its name as in \\N{LATIN SMALL LETTER E WITH ACUTE}.";
inline constexpr std::string_view kUnwritableClass1 = "The character class ";
inline constexpr std::string_view kUnwritableClass2 =
    " holds a property, a POSIX class or a letter outside ASCII beside a member that is not certainly one character "
    "of the corpus encoding: write that member as an alternative of its own, as in ";
inline constexpr std::string_view kClassBadRange =
    " holds a range that does not run from one character of the corpus encoding to a later one: write its ends as "
    "characters, the lower first, or a hyphen that is no range as \\-.";
// Under UTF8, a look-behind whose characters may come to more than perl
// reads behind a position, which the program cannot read in parts: the
// look-behind as written and the field go between the two parts.
inline constexpr std::string_view kLongLookBehind1 = "The look-behind ";
inline constexpr std::string_view kLongLookBehind2 =
    " may read more than the 255 bytes that perl reads behind a position, in a UTF-8 corpus where a character "
    "takes up to four, and the program cannot read it in parts of that size: write it with fewer characters, "
    "without a repeated group that captures, or with its long stretch outside any group.";
// A "\w" that the word class cannot serve where it stands: that "\w" as
// written with its quantifier, or the whole class that holds it, then the
// field it stands in, the first part, the word class, the part of its
// kind, and either ", as in " with a pattern to write instead and ".", or
// "." alone where none can be offered.
inline constexpr std::string_view kWordQuantified1 = " cannot be searched: \\w stands for the word class ";
inline constexpr std::string_view kWordQuantified2 =
    " of the Tag Preferences, which is not one character or class followed by \"+\", so no quantifier can "
    "count its characters. Write \\w alone for a whole word, or a class of the characters you mean with your "
    "quantifier";
inline constexpr std::string_view kWordInClassNoAtom =
    " of the Tag Preferences, which is not one character or class followed by \"+\", so a class cannot "
    "hold its characters. Write a class of the characters you mean";
inline constexpr std::string_view kWordInClassNoMembers =
    " of the Tag Preferences, whose characters cannot stand in a class. Write them and the rest of the class "
    "as alternatives";
inline constexpr std::string_view kAdviceAsIn = ", as in ";
inline constexpr std::string_view kAdviceEnd = ".";
// The field a refused pattern stands in.
inline constexpr std::string_view kInSearchText = " in the search text";
inline constexpr std::string_view kInPretextFilter = " in the pretext filter";
inline constexpr std::string_view kInPosttextFilter = " in the posttext filter";
inline constexpr std::string_view kInTypeTokenFilter = " in the filter";
// A class that came into a pattern with the word class.
inline constexpr std::string_view kOfWordClass = " of the word class in the Tag Preferences";

// Menu and prompt texts.
inline constexpr std::string_view kWordsPrompt =
    "How many words per file do you want to process? '-1' will process all words.";
inline constexpr std::string_view kFilterPrompt = "What is the regex filter?";
inline constexpr std::string_view kSearchLogHeading = "Search     Directory     Matches";

} // namespace mainTexts
