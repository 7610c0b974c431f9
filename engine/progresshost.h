#pragma once

#include <string>

// What a run drives of its file progress window ("Files searched N of M",
// a "Matches = " line and a Cancel button). One window per run: the run
// opens it after taking the file list, updates it once per file and closes
// it at its end, also after Cancel or a failure of the whole run.
class ProgressHost {
public:
    virtual ~ProgressHost() = default;

    // Creates and shows a new window: the bar's maximum is last, the " of "
    // label reads ofCaption (see threadsModule::progressOfCaption).
    virtual void openProgress(int last, const std::string& ofCaption) = 0;
    // The window's update: bar value and counter become position.
    virtual void updateProgress(int position) = 0;
    // The text of the matches label ("Matches = 12").
    virtual void setMatchesCaption(const std::string& caption) = 0;
    // Closes the window if one is open.
    virtual void closeProgress() = 0;
    // The Cancel flag; polled once per file, before the file.
    virtual bool cancelled() = 0;
};
