/*
 * Tests that joinFieldAnswer puts field values together with one tab between them and nothing
 * changed, and that splitting the answer at tabs, as the clone code does, gives the same fields
 * back, empty ones included.
 */
#include "settings/fieldanswer.h"

#include "core/textsplit.h"

#include <gtest/gtest.h>

namespace {

using Fields = std::vector<std::string>;

TEST(FieldAnswer, ValuesJoinedByOneTabAsTheyStand)
{
    EXPECT_EQ(joinFieldAnswer({"match", "newcol"}), "match\tnewcol");
    EXPECT_EQ(joinFieldAnswer({"", ""}), "\t");
    EXPECT_EQ(joinFieldAnswer({"textname", "textname", "(.*)", "$1"}), "textname\ttextname\t(.*)\t$1");
    EXPECT_EQ(joinFieldAnswer({"", "", "(.*)", "$1"}), "\t\t(.*)\t$1");
    EXPECT_EQ(joinFieldAnswer({" a ", "b'; drop table t; --"}), " a \tb'; drop table t; --");
}

// As the clone code splits the answer.
Fields split(std::string_view answer)
{
    Fields fields;
    for (std::string_view piece : textSplit::splitAt(answer, '\t'))
        fields.emplace_back(piece);
    return fields;
}

TEST(FieldAnswer, SplitGivesTheFieldsBackEmptyOnesIncluded)
{
    EXPECT_EQ(split("match\tnewcol"), (Fields{"match", "newcol"}));
    EXPECT_EQ(split("\t"), (Fields{"", ""}));
    EXPECT_EQ(split("\t\t(.*)\t$1"), (Fields{"", "", "(.*)", "$1"}));
    // An empty answer splits into one empty field.
    EXPECT_EQ(split(""), (Fields{""}));
    // x\ty holds a backslash and a t, not a tab, so it stays one field.
    const Fields four{" a ", "", "x\\ty", "$1 "};
    EXPECT_EQ(split(joinFieldAnswer(four)), four);
}

} // namespace
