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

// One run at a time: the run objects and the fixed temporary files are shared.
inline constexpr std::string_view kRunActiveSearch =
    "A run is still active: wait for it to end (or cancel it) before starting a new search.";
inline constexpr std::string_view kRunActiveSample =
    "A run is still active: wait for it to end (or cancel it) before starting a new sample.";
inline constexpr std::string_view kRunActiveOther =
    "A run is still active: wait for it to end (or cancel it) before starting another.";
inline constexpr std::string_view kFolderLoadActive =
    "The corpus folder is still being loaded: wait for it to finish, then try again.";
inline constexpr std::string_view kFolderWhileRun =
    "A run is still active: the corpus folder cannot change until it ends.";

// Menu and prompt texts.
inline constexpr std::string_view kWordsPrompt =
    "How many words per file do you want to process? '-1' will process all words.";
inline constexpr std::string_view kFilterPrompt = "What is the regex filter?";
inline constexpr std::string_view kSearchLogHeading = "Search     Directory     Matches";

} // namespace mainTexts
