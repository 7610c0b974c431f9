#pragma once

// Set-up of the viewer window tests: the shared window-test helpers, a saved
// results database made by the test, and the viewer opened on it through its
// own open dialog.

#include "common/uitestsupport.h"
#include "viewer/resultsdb.h"

#include "core/ui/filedialogs.h"
#include "viewer/ui/wnd_results_from_file.h"

#include <string>

namespace viewerUiTest {

using namespace uiTest;

// A new viewer whose open dialog is answered with path (empty: Cancel).
inline wnd_results_from_file* openViewer(const std::string& path)
{
    fileDialogs::setOpenChooser([path](const QString&) { return QString::fromStdString(path); });
    auto* window = new wnd_results_from_file;
    fileDialogs::setOpenChooser(nullptr);
    return window;
}

// The results database of a search over a corpus with the header fields
// genre and year: three matches in two files.
inline std::string searchDatabase(const viewertest::ResultsDbFolder& folder, const std::string& name = "saved.db")
{
    return viewertest::makeResultsDb(folder / name, {"genre", "year"},
                                     {{"a.txt", "de", "mi padre", "la casa", {"novel", "1900"}},
                                      {"a.txt", "de^P", "mi^POS padre^N", "la^DET casa^N", {"novel", "1900"}},
                                      {"b.txt", "en", "el campo", "vive", {"poem", "1950"}}},
                                     {{"a.txt", 200, {"novel", "1900"}}, {"b.txt", 50, {"poem", "1950"}}});
}

} // namespace viewerUiTest
