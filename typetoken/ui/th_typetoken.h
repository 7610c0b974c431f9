#pragma once

#include <string>

// The type/token run. Operations > "Get Type/Token" and "Get Type/Token
// Regex Filtered" each make a new one, set its two inputs and call Run. The
// run works on a worker thread: it opens its progress window, counts every
// corpus file (or a random sample of them) and shows a new type/token
// results window. The object may be dropped as soon as Run returns. UI
// thread only.
class th_typetoken {
public:
    // Words per file as the user typed it; "-1" counts every word.
    std::string words_to_process_s;
    // Empty for the plain count. The filtered command sets the filter with
    // "\w" rewritten and every backslash doubled; the run makes the doubled
    // backslashes single again before perl gets the filter.
    std::string regex_filter_s;

    // Starts the run and returns at once. While another run is active (they
    // share the script file of the temporary folder) it starts nothing and
    // says so in the message window.
    void Run();

    // True while a type/token run is active.
    static bool isRunning();

    // Hands the main window's two type/token commands their starter. At
    // start-up; a second call changes nothing.
    static void install();
};
