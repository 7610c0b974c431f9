#pragma once

#include <string>

// The step-by-step versions of the context-filter scripts take their word
// boundary by decoded characters from reference/boundaries.pl; a copy of
// one written elsewhere loads it from there first.
inline std::string withReferenceBoundaries(const std::string& steps)
{
    return "require '" + std::string(TAVELIN_SOURCE_DIR) + "/tests/engine/reference/boundaries.pl';\n" + steps;
}
