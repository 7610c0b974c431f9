#include "engine/threadsmodule.h"

#include "core/childpool.h"
#include "core/pattern/tagrewrite.h"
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

std::string autoParseSearchPattern(std::string_view text, const class_wnd_main_prefs& prefs)
{
    return tagRewritten(whiteSpace::trimmedView(text), prefs.str_ef_tagfield_separator);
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
