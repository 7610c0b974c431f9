#include "settings/fieldanswer.h"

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

TEST(FieldAnswer, SplitGivesTheFieldsBackEmptyOnesIncluded)
{
    EXPECT_EQ(splitFieldAnswer("match\tnewcol"), (Fields{"match", "newcol"}));
    EXPECT_EQ(splitFieldAnswer("\t"), (Fields{"", ""}));
    EXPECT_EQ(splitFieldAnswer("\t\t(.*)\t$1"), (Fields{"", "", "(.*)", "$1"}));
    EXPECT_EQ(splitFieldAnswer(""), (Fields{""}));
    const Fields four{" a ", "", "x\\ty", "$1 "};
    EXPECT_EQ(splitFieldAnswer(joinFieldAnswer(four)), four);
}

} // namespace
