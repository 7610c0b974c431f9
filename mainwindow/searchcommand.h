#pragma once

#include "core/prefs.h"

#include <optional>
#include <string>
#include <string_view>

// What the Search and Sample commands hand to a run object.
struct RunInputs {
    bool contextFilters = false;        // the run with context filters
    std::string searchPattern;
    std::string searchPatternPretext;   // context runs only
    std::string searchPatternPosttext;  // context runs only
    // When not empty the command writes this to the message window and
    // starts no run.
    std::string refusal;
};

namespace searchCommand {

// Both commands need a search text and a corpus folder; nothing is trimmed,
// so a text of blanks passes.
bool passesGate(std::string_view ef_regex, std::string_view st_path);

// The Search command's inputs; nullopt when the gate stops it. With a
// context filter on it sets prefs.bool_cb_useregex, as the search text is
// then a regular expression whatever the setting said.
std::optional<RunInputs> planSearch(class_wnd_main_prefs& prefs, std::string_view ef_regex, std::string_view st_path);

// The Sample command's inputs; it changes no setting and always treats the
// search text as a regular expression.
std::optional<RunInputs> planSample(const class_wnd_main_prefs& prefs, std::string_view ef_regex,
                                    std::string_view st_path);

} // namespace searchCommand

namespace menuCommand {

// What "Get Type/Token Regex Filtered" hands to its run: one of the two
// is set.
struct TypeTokenFilter {
    // The answer with "\w" replaced by the setting's word class (a
    // quantified "\w" as in a search), then every backslash doubled.
    std::string filter;
    // Why the filter cannot run, as a search with it would be refused;
    // when not empty the command writes this to the message window and
    // starts no run.
    std::string refusal;
};

// What the answer makes in one step: the refusal, judged on the filter as
// the run writes it for the corpus encoding, or else the filter the run
// takes.
TypeTokenFilter planTypeTokenFilter(std::string_view answer, const class_wnd_main_prefs& prefs);

// Paths of the help pages below the help folder.
inline constexpr std::string_view kHelpTavelinHelp = "corpus/regexmovies/index.html";
inline constexpr std::string_view kHelpRegexTutorial = "corpus/learningregularexpressions/index.html";
inline constexpr std::string_view kHelpTavelinSite = "corpus/index.html";

} // namespace menuCommand
