#include "engine/threadsmodule.h"

#include "core/lookahead.h"
#include "core/patternpiece.h"
#include "core/regexmodule.h"
#include "core/tempfolder.h"
#include "core/textsplit.h"
#include "core/whitespace.h"
#include "engine/embeddedscripts.h"
#include "engine/perlcommand.h"
#include "engine/runerrors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Script and output files are made anew in the launch's private folder,
// never written through whatever stands under their name.
std::string writeTemporaryFile(const std::string& name, const std::string& bytes)
{
    std::string error;
    if (!tempFolder::writeFile(name, bytes, &error))
        throw RunFailure(error);
    return tempFolder::file(name);
}

// Plain-text tests under the program's one case rule.
bool startsWithText(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && regexModule::textEquals(text.substr(0, prefix.size()), prefix);
}

bool containsText(std::string_view text, std::string_view what)
{
    if (what.empty())
        return true;
    for (std::size_t i = 0; i + what.size() <= text.size(); ++i)
        if (regexModule::textEquals(text.substr(i, what.size()), what))
            return true;
    return false;
}

} // namespace

namespace threadsModule {

std::string scriptFileText(std::string_view templateText)
{
    std::string text(templateText);
    for (char& c : text)
        if (c == '\r')
            c = '\n';
    text += '\n';
    return text;
}

std::string createGetFiles()
{
    return writeTemporaryFile("getall_files.pl", scriptFileText(engine::scriptTemplate("getall_files")));
}

std::vector<std::string> getFileNames(const std::string& scriptPath, const std::string& folder,
                                      const std::atomic<bool>* cancel)
{
    // No time-out: a listing has no per-file work to give up on.
    const ProcessResult result =
        runPerl(PerlCommand{scriptPath, {"m", folder}}, std::chrono::milliseconds(0), cancel);
    if (result.cancelled)
        return {};
    if (!result.started)
        throw StopReason(result.error);
    if (!result.succeeded())
        throw RunFailure("The file-list script failed: " + (result.error.empty() ? result.err : result.error));
    return splitFileList(result.out);
}

std::vector<std::string> splitFileList(std::string_view output)
{
    if (output.empty())
        return {};
    const auto names = textSplit::splitAt(output, '\0');
    return {names.begin(), names.end()};
}

std::string createSearchFile(std::string_view templateText)
{
    return writeTemporaryFile("search_file.pl", scriptFileText(templateText));
}

std::string createOutputFile()
{
    return writeTemporaryFile("search_output.txt", {});
}

std::vector<std::string> createOutputFiles(std::size_t count)
{
    std::vector<std::string> paths;
    paths.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        paths.push_back(i == 0 ? createOutputFile()
                               : writeTemporaryFile("search_output_" + std::to_string(i + 1) + ".txt", {}));
    return paths;
}

void emptyOutputFile(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || path.substr(0, slash) != tempFolder::path())
        throw RunFailure("The output file " + path + " is not in the temporary folder.");
    // Removed rather than emptied: nothing that stands under the name is
    // written through, the script makes the file anew, and removing takes
    // no descriptor, of which a run with many children at once may have
    // none to spare.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        const int error = errno;
        const std::string why = "Cannot empty the output file " + path + ": " + std::strerror(error);
        if (isResourceShortage(error))
            throw ResourceShortage(why, error);
        throw RunFailure(why);
    }
}

std::string autoParseSearchPattern(std::string_view input, const class_wnd_main_prefs& prefs, Host& host)
{
    const std::string& sep = prefs.str_ef_tagfield_separator;
    const std::string& wordClass = prefs.str_ef_w;
    // The word class holds a blank in its usual form ("[^ ]+"), which the
    // split at blanks below would cut; it travels as a placeholder.
    const std::string placeholder = "_H_";
    // A word class with a quantifier after it stood for a "\w" with one of
    // its own (regexModule::QuantifiedWord::WordClass): the quantifier
    // counts characters, so the placeholder gives it a class of one
    // character. In a word without a tag that is a character of the word,
    // which is no blank; elsewhere the word class's own atom.
    const auto restore = [&](const std::string& token, const std::string& counted, const std::string& single) {
        std::string out;
        std::size_t from = 0;
        for (std::size_t at = token.find(placeholder); at != std::string::npos;
             at = token.find(placeholder, from)) {
            out.append(token, from, at - from);
            out += quantifierLength(token, at + placeholder.size()) > 0 ? counted : single;
            from = at + placeholder.size();
        }
        out.append(token, from);
        return out;
    };
    const std::string wordCharacter = "[^ " + sep + "]";
    const std::string atom = regexModule::wordClassAtom(wordClass).value_or(wordClass);

    std::string text = regexModule::replaceAllText(input, wordClass, placeholder);
    text = whiteSpace::trimmed(text);
    text = regexModule::regexSubstitute(" +", " ", text, host);

    std::string joined;
    if (!text.empty()) {
        for (const std::string_view piece : textSplit::splitAt(text, ' ')) {
            std::string token(piece);
            const std::string doubleSep = sep + sep;
            if (startsWithText(token, doubleSep)) {
                // Left alone: the user wrote the separator twice on purpose.
            } else if (startsWithText(token, sep)) {
                // A bare tag: one item that carries it, so the word before
                // it takes no blank.
                token = wordCharacter + "+" + token;
            } else if (!containsText(token, sep)) {
                token = restore(token, wordCharacter, "[^" + sep + "]") + sep + "[^ ]+";
            }
            joined += ' ';
            joined += restore(token, atom, wordClass);
        }
    }
    return whiteSpace::trimmed(joined);
}

std::string progressOfCaption(const class_wnd_main_prefs& prefs, int last)
{
    if (prefs.bool_cb_randomsample && prefs.str_ef_randomsample != "-1")
        return " of " + prefs.str_ef_randomsample;
    return " of " + std::to_string(last);
}

bool isRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace threadsModule
