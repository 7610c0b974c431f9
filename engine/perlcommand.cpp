#include "engine/perlcommand.h"

#include "core/whitespace.h"

std::vector<std::string> PerlCommand::argv() const
{
    std::vector<std::string> all;
    all.reserve(arguments.size() + 2);
    all.push_back("perl");
    all.push_back(scriptPath);
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

std::string PerlCommand::commandLine() const
{
    std::string line = "perl " + scriptPath;
    for (const std::string& argument : arguments)
        line += " \"" + argument + "\"";
    return line;
}

ProcessResult runPerl(const PerlCommand& command, std::chrono::milliseconds timeout)
{
    return runProcess(command.argv(), timeout);
}

std::string paddedPattern(const std::string& pattern)
{
    return " " + whiteSpace::trimmed(pattern) + " ";
}

std::string scriptRegexError(const ProcessResult& result)
{
    if (!result.started || result.timedOut || result.cancelled || result.exitStatus != kScriptRegexErrorStatus)
        return {};
    const std::size_t at = result.err.find(kRegexErrorMarker);
    if (at == std::string::npos)
        return {};
    std::string message = result.err.substr(at + std::char_traits<char>::length(kRegexErrorMarker));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}
