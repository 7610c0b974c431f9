/*
 * Makes a chosen folder the corpus: writes the header script, runs it under perl on the folder,
 * hands its output to the host and then hands over the folder's listing. The host's calls come in
 * one order (progress shown, folder set, headers set, files set, progress closed), and a failure
 * at any step after the progress window opens ends in one message line and a closed progress
 * window.
 */
#include "mainwindow/folderload.h"

#include "core/process.h"
#include "core/tempfolder.h"
#include "mainwindow/corpusfolder.h"
#include "mainwindow/texts.h"

#include <fstream>
#include <stdexcept>

namespace folderLoad {

std::vector<std::string> headerScriptArgv(const std::string& perl, const std::string& scriptPath,
                                          const std::string& folder)
{
    // The folder is one element of the vector, so blanks or quotes in it need no escaping.
    return {perl, scriptPath, folder, "m", "8"};
}

bool writeScript(const std::string& path, const std::string& text)
{
    // Each CR becomes one LF, so a CR LF pair yields two LFs: "a\r\nb" becomes "a\n\nb".
    std::string lf = text;
    for (char& c : lf)
        if (c == '\r')
            c = '\n';
    // In the program's own folder the script is made anew, never written
    // through a name that stood there.
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && path.substr(0, slash) == tempFolder::path())
        return tempFolder::writeFile(path.substr(slash + 1), lf, nullptr);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(lf.data(), static_cast<std::streamsize>(lf.size()));
    out.close();
    // Checked after close so that a failure in the final flush also returns false.
    return static_cast<bool>(out);
}

void run(const FolderLoadInputs& inputs, FolderLoadHost& host, const std::atomic<bool>* cancel)
{
    // A cancelled dialog does nothing at all, not even a message.
    if (!inputs.f)
        return;
    const std::string& folder = *inputs.f;
    try {
        host.showProgress();
        host.setCorpusFolder(folder);

        if (inputs.scriptPath.empty() || !writeScript(inputs.scriptPath, inputs.scriptTemplate))
            throw std::runtime_error("header script not written");

        const ProcessResult headers =
            runProcess(headerScriptArgv(inputs.perl, inputs.scriptPath, folder), inputs.timeout, cancel);
        // A script that could not run or died would otherwise pass for a
        // corpus without headers.
        if (!headers.succeeded())
            throw std::runtime_error("header script failed");
        host.setHeaders(headers.out);

        std::optional<std::vector<std::string>> names = corpusFolder::listFolder(folder);
        if (!names)
            throw std::runtime_error("folder not listed");
        host.setFiles(*names);
        host.closeProgress();
    } catch (...) {
        host.put(std::string(mainTexts::kFolderLoadFailed));
        host.closeProgress();
    }
}

} // namespace folderLoad
