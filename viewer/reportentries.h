#pragma once

#include <string>
#include <vector>

// The viewer's report list, built from the columns of the opened file's
// table1: "match"; every column but _rowid, bipos, posttext and pretext;
// then the same columns each followed by " by match".
namespace viewer {

std::vector<std::string> reportEntries(const std::vector<std::string>& table1Columns);

} // namespace viewer
