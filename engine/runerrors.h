#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

// Failures that end a whole search or sample run. A run catches them at its
// top level and shows the matching message box.

// A regular expression that cannot be compiled (the search pattern, a
// filter, or a tag separator used as a pattern).
class RegexFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Anything else that ends the run: the temporary folder or a script file
// cannot be had, perl cannot be started.
class RunFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure that ends one corpus file only: the run writes the per-file
// error message and goes on with the next file.
class FileFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A header field that is no valid pattern: a file failure whose reason the
// per-file message gives on its next line, since it is the user's to mend.
class HeaderFailure : public FileFailure {
public:
    using FileFailure::FileFailure;
};

// A failure that stops the whole run with a message of its own that says
// what happened (a full disk, a search text perl cannot be given, more
// header fields than a table holds): shown as it stands in the message box
// and the message window, never as a success.
class StopFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A stop for a reason that the run frames in its own words ("The search
// stopped: " the reason ". The results are incomplete and are not shown.",
// or ". No file was searched." when it came before a file was loaded):
// a database or output file that cannot take what the run writes (a full
// disk or memory), or perl that cannot be started at all.
class StopReason : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Stops a run before it makes its table when the corpus has more header
// fields than a table of limit columns can hold beside its fixed ones, so
// nothing is loaded half-way.
inline void requireHeaderColumnsFit(std::size_t headerFields, std::size_t fixedColumns, std::size_t limit)
{
    if (headerFields + fixedColumns > limit)
        throw StopFailure("The corpus has " + std::to_string(headerFields)
                          + " header fields, more than a results table can hold (at most "
                          + std::to_string(limit > fixedColumns ? limit - fixedColumns : 0) + "). Nothing was loaded.");
}

namespace runTexts {

// Message box of a regular-expression failure; the engine's text follows it.
inline constexpr std::string_view kRegexFailure =
    "Something is wrong with the regex you created; perhaps a missing escape \\ . ";
// Message box of any other failure of a search run.
inline constexpr std::string_view kSearchFailure =
    "Pesky old thread error.  Are you searching with regular expressions without selecting the regex checkbox?";
// Message box of any other failure of a sample run.
inline constexpr std::string_view kSampleFailure = "Pesky old thread error";

// Why one corpus file failed, as a sentence of its own for the line after
// its per-file error: the failure's text ("it took longer than 100
// seconds, ...") with a capital and a full stop.
inline std::string perFileReason(std::string_view why)
{
    std::string sentence(why);
    if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z')
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    if (!sentence.empty() && sentence.back() != '.')
        sentence += '.';
    return sentence;
}

// A corpus file as the message window names it: its name, then its folder
// on a line of its own.
inline std::string fileInFolder(std::string_view name, std::string_view folder)
{
    std::string text(name);
    text += "\r(Folder: ";
    text.append(folder);
    text += ')';
    return text;
}

// The message-window text for one corpus file that could not be searched:
// code is "ERR107" (search), "ERR108" (search with context filters), ...
// A reason, when given, follows on a line of its own.
inline std::string perFileError(std::string_view name, std::string_view folder, std::string_view code,
                                std::string_view reason = {})
{
    std::string text = "Error searching file:\r" + fileInFolder(name, folder) + " (";
    text.append(code);
    text += ").\r";
    if (!reason.empty()) {
        text.append(reason);
        text += '\r';
    }
    return text;
}

// What the message window says beside the rows of a file where perl
// stopped a repeated group of the pattern or a filter at its limit, which
// it does silently, matching less.
inline constexpr std::string_view kRepeatLimitNote =
    "A repeated group of the pattern stopped after 65,534 repeats, the most perl takes, so an item longer than "
    "that may be missing.";

// The message-window text for a note on a corpus file whose rows were
// loaded: the file and its folder as a per-file error names them, then
// the note on a line of its own.
inline std::string perFileNotice(std::string_view name, std::string_view folder, std::string_view note)
{
    std::string text = "Note on file:\r" + fileInFolder(name, folder) + ".\r";
    text.append(note);
    text += '\r';
    return text;
}

} // namespace runTexts
