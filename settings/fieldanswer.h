#pragma once

#include <string>
#include <vector>

// The answer of a field dialog: its values joined by one TAB, as they stand
// in the controls (not trimmed, quoted or escaped). The clone code splits it
// back at each TAB (textSplit::splitAt) into source column, new name and,
// from the clone-and-alter dialog, search pattern and replacement; a TAB
// typed inside a value starts a new field.
std::string joinFieldAnswer(const std::vector<std::string>& values);
