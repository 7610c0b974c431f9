#pragma once

#include <functional>
#include <string>
#include <vector>

// The runs and the window that the main menu starts without knowing them:
// type/token counts, concordance counts and the saved-database viewer. Each
// of those subsystems installs its starter once at start-up; a command whose
// starter is missing says so in the message window instead.
namespace otherRuns {

// th_typetoken: a new run with its two inputs, started at once.
using TypeTokenStarter = std::function<void(const std::string& words_to_process_s, const std::string& regex_filter_s)>;
// th_concord: a new run over these corpus file names, started at once.
using ConcordStarter = std::function<void(const std::vector<std::string>& a_fileNames)>;
// wnd_results_from_file: one more viewer window, which asks for its file itself.
using ViewerOpener = std::function<void()>;

void setTypeTokenStarter(TypeTokenStarter starter);
void setConcordStarter(ConcordStarter starter);
void setViewerOpener(ViewerOpener opener);

const TypeTokenStarter& typeTokenStarter();
const ConcordStarter& concordStarter();
const ViewerOpener& viewerOpener();

} // namespace otherRuns
