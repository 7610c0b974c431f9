/*
 * Builds the perl invocations of a run and reads their outcomes back. argv puts "perl" and the
 * script path before the arguments, and runPerl hands that vector to runProcess. patternForCorpus
 * rewrites a pattern for the corpus encoding, and filteredSearchArguments bundles the padded
 * search text, both filters and their reaches. scriptRegexError and scriptWriteError pull a marked
 * message out of standard error, but only when the exit status is the matching one.
 * argumentProblem checks a text before it becomes an argument.
 */
#include "engine/perlcommand.h"

#include "core/pattern/filterreach.h"
#include "core/pattern/lettersforcorpus.h"
#include "core/pattern/regexmodule.h"
#include "core/pattern/utf8characters.h"

#include "core/textvalue.h"
#include "core/whitespace.h"

std::vector<std::string> PerlCommand::argv() const
{
    std::vector<std::string> all;
    // Two more slots, for "perl" and the script path.
    all.reserve(arguments.size() + 2);
    all.push_back("perl");
    all.push_back(scriptPath);
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

ProcessResult runPerl(const PerlCommand& command, std::chrono::milliseconds timeout,
                      const std::atomic<bool>* cancel)
{
    return runProcess(command.argv(), timeout, cancel);
}

std::string paddedPattern(const std::string& pattern)
{
    // The trim comes first, so "  a b\t" becomes " a b ": exactly one blank at each end.
    return " " + whiteSpace::trimmed(pattern) + " ";
}

std::string patternForCorpus(const std::string& pattern, std::string_view encodingCode, PatternUse use)
{
    const Encoding corpus = encodingFromCode(encodingCode);
    // Only a search text is written with the last argument true; a context filter passes false.
    const std::string letters = regexModule::lettersForCorpus(pattern, corpus, use == PatternUse::SearchText);
    // The whole-character rewrite applies under UTF-8 only; the other encodings keep
    // lettersForCorpus's result.
    return corpus == Encoding::Utf8 ? regexModule::wholeUtf8Characters(letters) : letters;
}

FilteredSearchArguments filteredSearchArguments(const std::string& searchPattern, const std::string& pretext,
                                                const std::string& posttext, std::string_view encodingCode)
{
    const Encoding corpus = encodingFromCode(encodingCode);
    // Only the search text is padded. The reaches are read from the filters as typed, not from
    // their rewritten forms.
    return {paddedPattern(patternForCorpus(searchPattern, encodingCode)),
            patternForCorpus(pretext, encodingCode, PatternUse::ContextFilter),
            patternForCorpus(posttext, encodingCode, PatternUse::ContextFilter),
            filterReachArgument(readFilterReach(pretext, corpus)),
            filterReachArgument(readFilterReach(posttext, corpus))};
}

std::string scriptEncoding(std::string_view encodingCode)
{
    switch (encodingFromCode(encodingCode)) {
    case Encoding::Utf8:
        return "utf8";
    case Encoding::MacRoman:
        return "macroman";
    case Encoding::WindowsAnsi:
    case Encoding::None:
        break;
    }
    // WindowsAnsi, None and any value the switch does not return for all give "ansi".
    return "ansi";
}

std::string scriptRegexError(const ProcessResult& result)
{
    // A script that never started, was killed or exited with another status yields the empty text.
    if (!result.started || result.timedOut || result.cancelled || result.exitStatus != kScriptRegexErrorStatus)
        return {};
    const std::size_t at = result.err.find(kRegexErrorMarker);
    if (at == std::string::npos)
        return {};
    // Only the text after the marker is kept. Trailing line ends are dropped, but inner lines
    // remain.
    std::string message = result.err.substr(at + std::char_traits<char>::length(kRegexErrorMarker));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

namespace {

std::string markedMessage(const ProcessResult& result, int status, const char* marker)
{
    if (!result.started || result.timedOut || result.cancelled || result.exitStatus != status)
        return {};
    const std::size_t at = result.err.find(marker);
    if (at == std::string::npos)
        return {};
    std::string message = result.err.substr(at + std::char_traits<char>::length(marker));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

} // namespace

std::string scriptWriteError(const ProcessResult& result)
{
    // Only the marked line: perl may add its own warnings as it exits.
    std::string message = markedMessage(result, kScriptWriteErrorStatus, kWriteErrorMarker);
    // Without a line end, find gives npos and substr keeps the whole message.
    return message.substr(0, message.find('\n'));
}

std::string argumentProblem(std::string_view text, std::string_view what)
{
    if (text.find('\0') != std::string_view::npos)
        return std::string(what) + " holds a NUL character, which cannot be searched for. Remove it and search again.";
    // The padded form adds two blanks.
    if (text.size() + 2 > kLongestArgument)
        return std::string(what) + " is " + std::to_string(text.size()) + " bytes long; perl can be given at most "
            + std::to_string(kLongestArgument - 2) + ". Shorten it and search again.";
    return {};
}
