#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

// What a folder load needs of the windows and module state. The program's
// implementation carries every call to the UI thread; tests record them.
class FolderLoadHost {
public:
    virtual ~FolderLoadHost() = default;
    virtual void showProgress() = 0;
    virtual void closeProgress() = 0;
    // The corpus folder (myModule.searchFolder) and the "Search Path:" label.
    virtual void setCorpusFolder(const std::string& folder) = 0;
    // header_str and the header list.
    virtual void setHeaders(const std::string& header_str) = 0;
    // The corpus file list, names as bytes.
    virtual void setFiles(const std::vector<std::string>& names) = 0;
    // MessagingClass.put: one line in the message window.
    virtual void put(const std::string& text) = 0;
};

struct FolderLoadInputs {
    std::optional<std::string> f;   // the chosen folder; none when the dialog was cancelled
    std::string scriptTemplate;      // the header script's text
    std::string scriptPath;          // where it is written (getheaders.pl in the temporary folder)
    std::string perl = "perl";
    std::chrono::milliseconds timeout{100000};
};

namespace folderLoad {

// Records the folder as the corpus folder, tabulates its header tags with
// the header script and lists its files. A failure writes one line and
// closes the progress window; what was written before it stays.
// A raised cancel flag ends the header script at once; the load then ends
// as a failed one.
void run(const FolderLoadInputs& inputs, FolderLoadHost& host, const std::atomic<bool>* cancel = nullptr);

// The argument vector of the header script for a folder: the folder as one
// argument whatever it holds, Unix paths, 8 lines per file.
std::vector<std::string> headerScriptArgv(const std::string& perl, const std::string& scriptPath,
                                          const std::string& folder);

// Writes a script template with LF line ends. false when it cannot be written.
bool writeScript(const std::string& path, const std::string& text);

} // namespace folderLoad
