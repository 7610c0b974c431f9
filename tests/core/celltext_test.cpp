// What a list cell shows of a value: the start of a long one, never a cut
// character, and a short one whole.
#include "core/celltext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string repeated(const std::string& piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(CellText, ALongValueShowsItsFirstCharactersAndAnEllipsis)
{
    struct Case {
        const char* letter; // of one, two, three and four bytes
    };
    for (const Case c : {Case{"a"}, Case{"\u00E9"}, Case{"\u4E2D"}, Case{"\U0001D49C"}}) {
        SCOPED_TRACE(c.letter);
        EXPECT_EQ(cellText::shown(repeated(c.letter, 200000), 5), repeated(c.letter, 5) + "\u2026");
        EXPECT_EQ(cellText::shown(repeated(c.letter, 6), 5), repeated(c.letter, 5) + "\u2026");
        EXPECT_EQ(cellText::shown(repeated(c.letter, 5), 5), repeated(c.letter, 5)) << "as many as it may show";
        EXPECT_EQ(cellText::shown(repeated(c.letter, 2), 5), repeated(c.letter, 2));
    }
    EXPECT_EQ(cellText::shown("x\u4E2D\u00E9ab", 3), "x\u4E2D\u00E9\u2026") << "letters of mixed widths";
    EXPECT_EQ(cellText::shown("", 3), "");
}

TEST(CellText, TheDefaultShowsAValueOfAnyWidthOnScreenWhole)
{
    const std::string wide = repeated("\u4E2D", cellText::kShownCharacters);
    EXPECT_EQ(cellText::shown(wide), wide);
    EXPECT_EQ(cellText::shown(wide + "a"), wide + "\u2026");
    EXPECT_GE(cellText::kShownCharacters, 1000u);
}

} // namespace
