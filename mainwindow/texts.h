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
// A class of letters outside ASCII under UTF8: the class, then the same
// written as alternatives, go between the three parts. A class whose letters
// are too many to list, a negated class and a class with a member that has
// no certain rewrite each have a middle part of their own; the last two
// offer no pattern and end there.
inline constexpr std::string_view kClassOutsideAscii1 = "The character class ";
inline constexpr std::string_view kClassOutsideAscii2 =
    " holds letters outside ASCII, which a class cannot match in a UTF8 corpus: write them as alternatives, as in ";
inline constexpr std::string_view kClassOutsideAsciiBytes =
    " holds letters outside ASCII, which a class cannot match in a UTF8 corpus: write them as alternatives of their "
    "UTF-8 bytes, as in ";
inline constexpr std::string_view kClassOutsideAsciiNegated =
    " holds letters outside ASCII, which a class cannot match in a UTF8 corpus: to match one character that is none "
    "of them, rule them out with a look-ahead, as in ";
inline constexpr std::string_view kClassOutsideAsciiUnsure =
    " holds letters outside ASCII, which a class cannot match in a UTF8 corpus: write each of them as an alternative "
    "of its own, and the rest of the class as one more alternative.";
inline constexpr std::string_view kClassOutsideAsciiUnsureNegated =
    " holds letters outside ASCII, which a class cannot match in a UTF8 corpus: to match one character that is none "
    "of them, rule them out with a look-ahead before a pattern of any one character.";
inline constexpr std::string_view kClassOutsideAscii3 = ".";
// A property whose name is not known, or a class that holds a property or
// a POSIX class beside a member that is not certainly one character of the
// corpus encoding: the property or class, then the field, go before the
// second part; the class's advice, a pattern that means the same, after it.
inline constexpr std::string_view kUnknownProperty1 = "The property ";
inline constexpr std::string_view kUnknownProperty2 =
    " is not one the program knows, so it cannot be matched in the corpus: write a general category such as "
    "\\p{L}, \\p{Lu}, \\p{Ll}, \\p{M}, \\p{N} or \\p{P}, a script such as \\p{Latin}, \\p{Greek} or \\p{Han}, or a "
    "POSIX class in a class, such as [[:alpha:]].";
inline constexpr std::string_view kUnwritableClass2 =
    " holds a property or POSIX class beside a member that is not certainly one character of the corpus encoding: "
    "write that member as an alternative of its own, as in ";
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
