/*
 * Checks that the report entries follow table1's columns. A match entry always comes first, then
 * each column except _rowid, posttext, pretext and bipos, in table order, and then each of those
 * columns again with " by match". With no columns, only match remains.
 */
#include "viewer/reportentries.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

TEST(ViewerReportEntries, FollowTheColumnsOfTable1)
{
    const struct {
        const char* what;
        Names columns;
        Names entries;
    } cases[] = {
        {"search with two header fields",
         {"_rowid", "textname", "match", "posttext", "pretext", "genre", "year"},
         {"match", "textname", "match", "genre", "year", "textname by match", "match by match", "genre by match",
          "year by match"}},
        {"search without header fields",
         {"_rowid", "textname", "match", "posttext", "pretext"},
         {"match", "textname", "match", "textname by match", "match by match"}},
        {"bipos is left out, a cloned column comes last",
         {"_rowid", "bipos", "textname", "match", "posttext", "pretext", "copy"},
         {"match", "textname", "match", "copy", "textname by match", "match by match", "copy by match"}},
        {"no table1", {}, {"match"}},
    };
    // Each case's label is printed with its failure, naming which column set went wrong.
    for (const auto& c : cases)
        EXPECT_EQ(viewer::reportEntries(c.columns), c.entries) << c.what;
}

} // namespace
