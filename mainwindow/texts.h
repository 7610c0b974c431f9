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

// Menu and prompt texts.
inline constexpr std::string_view kWordsPrompt =
    "How many words per file do you want to process? '-1' will process all words.";
inline constexpr std::string_view kFilterPrompt = "What is the regex filter?";
inline constexpr std::string_view kSearchLogHeading = "Search     Directory     Matches";

} // namespace mainTexts
