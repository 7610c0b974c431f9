#pragma once

#include "core/process.h"

#include <chrono>
#include <string>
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

    // The command as a line of text, for messages and tests only (it is
    // never executed): "perl ", the script path, then each argument as a
    // blank and the argument between double quotes.
    std::string commandLine() const;
};

// How long one corpus file may keep perl busy before perl is killed and the
// file is reported as failed.
inline constexpr std::chrono::milliseconds kPerFileTimeout{100000};

// Runs the command and waits for it (or for the time-out, which kills it).
ProcessResult runPerl(const PerlCommand& command, std::chrono::milliseconds timeout = kPerFileTimeout);

// The pattern argument of the search and sample scripts: one blank, the
// pattern without white space at its ends, one blank.
std::string paddedPattern(const std::string& pattern);

// Exit status with which the run's scripts report a search pattern or
// filter that perl cannot compile; standard error then holds
// kRegexErrorMarker followed by perl's message.
inline constexpr int kScriptRegexErrorStatus = 2;
inline constexpr const char* kRegexErrorMarker = "tavelin-regex-error: ";

// The regex message of a script that exited with kScriptRegexErrorStatus,
// or the empty text when the result is not such a failure.
std::string scriptRegexError(const ProcessResult& result);
