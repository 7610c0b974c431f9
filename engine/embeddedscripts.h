#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A Perl template carried inside the program: its name is the file name in
// engine/scripts/ without ".pl"; its text is that file's, each include line
// replaced by the piece it names, with perl's line directives around the
// piece so that perl names the lines of engine/scripts/ in its messages.
struct EmbeddedScript {
    const char* name;
    const char* text;
};

const std::vector<EmbeddedScript>& embeddedScripts();

// The text of the named template ("search_file", "getall_files", ...); empty
// when there is none of that name.
std::string scriptTemplate(std::string_view name);

} // namespace engine
