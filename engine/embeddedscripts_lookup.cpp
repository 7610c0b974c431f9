/*
 * Finds an embedded template's text by name; the first match in list order wins.
 */
#include "engine/embeddedscripts.h"

namespace engine {

std::string scriptTemplate(std::string_view name)
{
    for (const EmbeddedScript& script : embeddedScripts())
        if (name == script.name)
            return script.text;
    // No template of that name gives an empty string.
    return {};
}

} // namespace engine
