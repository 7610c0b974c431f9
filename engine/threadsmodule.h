#pragma once

#include "core/prefs.h"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

// The steps every run shares to get its scripts going: script files in the
// temporary folder, the corpus file list, the output file, the word/tag
// rewriting of the search text and the progress window's " of " label.
// Failures to write a file or to start perl are thrown as RunFailure
// (runerrors.h), which ends the calling run.
namespace threadsModule {

// Writes the file-list script to "getall_files.pl" in the temporary folder
// and returns its path.
std::string createGetFiles();

// Runs the file-list script on the corpus folder (a plain path, with or
// without a final "/") and returns the names of the folder's entries, files
// and sub-folders alike, without the folder, in byte order, names beginning
// with "." left out; position 0 first. An empty or unreadable folder gives
// an empty list.
// A raised cancel flag stops the listing at once (an empty list).
std::vector<std::string> getFileNames(const std::string& scriptPath, const std::string& folder,
                                      const std::atomic<bool>* cancel = nullptr);

// The file-list script's standard output as the file list (names are
// separated by NUL bytes; no output, no entry).
std::vector<std::string> splitFileList(std::string_view output);

// Writes a script template to "search_file.pl" in the temporary folder (CR
// line ends become LF, one LF is added at the end, bytes otherwise
// unchanged) and returns its path.
std::string createSearchFile(std::string_view templateText);

// Creates "search_output.txt" in the temporary folder empty (an old one is
// emptied) and returns its path.
std::string createOutputFile();

// The output files of a run whose scripts run several files at once, one
// per file at work: "search_output.txt" first, then "search_output_2.txt"
// and on, each created empty. Returns their paths.
std::vector<std::string> createOutputFiles(std::size_t count);

// Whether a corpus entry is a regular file (links followed): a pipe or a
// device among the corpus files gets no perl, which would wait on it.
bool isRegularFile(const std::string& path);

// Empties the output file before each corpus file, so that a script that
// fails or is killed never leaves the previous file's lines behind: the
// file is removed, and the script makes it anew.
void emptyOutputFile(const std::string& path);

// The text written by createSearchFile / createGetFiles for a template.
std::string scriptFileText(std::string_view templateText);

// Word/tag rewriting of a search text as typed (auto parsing), read as
// perl reads it: a word typed without a tag matches that word with any tag,
// and a bare tag matches any one item with that tag (its word takes no
// blank). Words end at blanks and at "|" outside any class; a group with a
// blank in it holds words of its own, any other group is part of its word.
// A "\w" in a word without a tag is one character of the word, counted by
// its quantifier, and one in a class is one such character too; every other
// "\w" is left for the search-text conversion. A word that holds the
// separator is left as written, unless it is one group alone, whose
// alternatives are then words of their own. Uses the settings' tag separator; the
// result is trimmed, with a run of blanks written as one.
std::string autoParseSearchPattern(std::string_view text, const class_wnd_main_prefs& prefs);

// The " of " label of the file progress window for a file list whose last
// position is last: " of " and the sample size text when random sampling is
// on with a size other than "-1", else " of " and last.
// (setupProgressWindowSearch and setupProgressWindowSample share it.)
std::string progressOfCaption(const class_wnd_main_prefs& prefs, int last);

} // namespace threadsModule
