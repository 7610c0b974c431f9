// Through the real program: two word boundaries side by side are read at
// their one position, in every corpus encoding, as perl reads them on
// characters; and under UTF8 a set with an open quantifier finds an item
// longer than perl repeats a group, a paragraph of Chinese on one line.
#include "e2e/corpusencoding.h"
#include "e2e/usersearch.h"

#include <filesystem>

namespace {

class BoundariesAndLongItemsEndToEnd : public e2e::OneFileSearchHarness {
protected:
    BoundariesAndLongItemsEndToEnd() : OneFileSearchHarness("boundaries-long-items") {}
};

using Words = std::vector<std::string>;

TEST_F(BoundariesAndLongItemsEndToEnd, TwoBoundariesSideBySideAreTwoBoundariesInEveryEncoding)
{
    for (const char* encoding : {"utf8", "macroman", "ansi"}) {
        SCOPED_TRACE(encoding);
        load("x y \u00E9l\n", encoding);
        EXPECT_EQ(found("\\b\\bx"), (Words{"x"}));
        EXPECT_EQ(found("x\\b\\b"), (Words{"x"}));
        EXPECT_EQ(found("\\b\\b\u00E9l"), (Words{"\u00E9l"}));
        EXPECT_EQ(found("\\B\\b.*"), Words{});
    }
}

TEST_F(BoundariesAndLongItemsEndToEnd, UnderUtf8ALetterSetFindsAnItemOfSeventyThousandLetters)
{
    std::string longItem;
    for (int i = 0; i < 70000; ++i)
        longItem += "\u4E2D";
    load("x " + longItem + " y\n", "utf8");
    for (const char* search : {"\\p{L}+", "[[:alpha:]]+"}) {
        const Words words = found(search);
        ASSERT_EQ(words.size(), 3u) << search;
        EXPECT_EQ(words[0], "x");
        EXPECT_EQ(words[1].size(), longItem.size()) << search;
        EXPECT_EQ(words[2], "y");
    }
}

} // namespace
