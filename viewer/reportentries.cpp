/*
 * Builds the viewer's report list from table1's column names: "match", then the kept columns, then
 * each kept column again with " by match".
 */
#include "viewer/reportentries.h"

#include "core/pattern/regexmodule.h"

namespace viewer {

std::vector<std::string> reportEntries(const std::vector<std::string>& table1Columns)
{
    std::vector<std::string> fields;
    for (const std::string& name : table1Columns) {
        bool skipped = false;
        for (const char* left : {"_rowid", "bipos", "posttext", "pretext"})
            skipped = skipped || regexModule::textEquals(name, left);
        if (!skipped)
            fields.push_back(name);
    }
    std::vector<std::string> entries = {"match"};
    entries.insert(entries.end(), fields.begin(), fields.end());
    for (const std::string& field : fields)
        entries.push_back(field + " by match");
    return entries;
}

} // namespace viewer
