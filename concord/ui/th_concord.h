#pragma once

#include <string>
#include <vector>

// The concordance-count run. Operations > "Concordance Counts (selected
// files)" makes a new one, appends the selected file names (relative to the
// corpus folder, in file-list order; possibly none) and calls Run. The run
// works on a worker thread; it opens its progress window, counts the files
// and shows a new concordance window with the totals. The object may be
// dropped as soon as Run returns. UI thread only.
class th_concord {
public:
    std::vector<std::string> a_fileNames;

    // Starts the run and returns at once. While another run is active (they
    // share the script and output files of the temporary folder) it starts
    // nothing and says so in the message window.
    void Run();

    // True while a concordance run is active.
    static bool isRunning();

    // Hands the main window's "Concordance Counts (selected files)" its
    // starter. Once, at start-up.
    static void install();
};
