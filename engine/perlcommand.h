#pragma once

#include "core/process.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One perl invocation of a run: the script file and its arguments, handed
// to perl as an argument vector, never through a shell. The arguments reach
// the script byte for byte: paths stay plain paths (blanks, quotes,
// backslashes and leading dashes included) and a pattern holding a quote, a
// backtick, "$(" or ";" is searched for, never run.
struct PerlCommand {
    std::string scriptPath;
    std::vector<std::string> arguments;

    // "perl", the script, the arguments.
    std::vector<std::string> argv() const;
};

// How long one corpus file may keep perl busy before perl is killed and the
// file is reported as failed.
inline constexpr std::chrono::milliseconds kPerFileTimeout{100000};

// Runs the command and waits for it (or for the time-out or the raised
// cancel flag, which kill it).
ProcessResult runPerl(const PerlCommand& command, std::chrono::milliseconds timeout = kPerFileTimeout,
                      const std::atomic<bool>* cancel = nullptr);

// The pattern argument of the search and sample scripts: one blank, the
// pattern without white space at its ends, one blank.
std::string paddedPattern(const std::string& pattern);

// The corpus encoding of the encoding setting as the scripts take it
// ("utf8", "macroman", "ansi"): the scripts decode nothing, so the letters,
// marks and blanks they tell apart are the bytes of that encoding.
std::string scriptEncoding(std::string_view encodingCode);

// A pattern or filter as the scripts read it in a corpus of the encoding
// setting given: word boundaries, "\W", properties, POSIX classes and
// ignored case are written for the letters of the encoding
// (regexModule::lettersForCorpus); then under UTF8 each atom of one
// character matches a whole character (regexModule::wholeUtf8Characters).
// A pattern with none of these stays as it is. A context filter is written
// as one: a run in it stays within the repeats perl makes of one group
// (see lettersForCorpus).
enum class PatternUse { SearchText, ContextFilter };
std::string patternForCorpus(const std::string& pattern, std::string_view encodingCode,
                             PatternUse use = PatternUse::SearchText);

// The search text and the filters of a search with context filters as its
// scripts take them, written for a corpus of the encoding setting given,
// and what each filter can reach, read from it as typed.
struct FilteredSearchArguments {
    std::string searchPattern; // padded (paddedPattern)
    std::string pretext;
    std::string posttext;
    std::string pretextReach;  // filterReachArgument
    std::string posttextReach;
};
FilteredSearchArguments filteredSearchArguments(const std::string& searchPattern, const std::string& pretext,
                                                const std::string& posttext, std::string_view encodingCode);

// Exit status with which the run's scripts report a search pattern or
// filter that perl cannot compile; standard error then holds
// kRegexErrorMarker followed by perl's message.
inline constexpr int kScriptRegexErrorStatus = 2;
inline constexpr const char* kRegexErrorMarker = "tavelin-regex-error: ";

// The regex message of a script that exited with kScriptRegexErrorStatus,
// or the empty text when the result is not such a failure.
std::string scriptRegexError(const ProcessResult& result);

// Exit status with which the run's scripts report that writing or closing
// their output failed (a full disk); standard error then holds
// kWriteErrorMarker followed by the system's reason.
inline constexpr int kScriptWriteErrorStatus = 3;
inline constexpr const char* kWriteErrorMarker = "tavelin-write-error: ";

// The system's reason ("No space left on device") of a script that exited
// with kScriptWriteErrorStatus, or the empty text.
std::string scriptWriteError(const ProcessResult& result);

// The longest argument the system hands to a program (MAX_ARG_STRLEN less
// the closing NUL).
inline constexpr std::size_t kLongestArgument = 32 * 4096 - 1;

// Why a search text or filter cannot reach perl as an argument (it holds a
// NUL character, which would cut it short, or it is longer than
// kLongestArgument once padded), or the empty text. what names the text
// in the message ("The search text").
std::string argumentProblem(std::string_view text, std::string_view what);
