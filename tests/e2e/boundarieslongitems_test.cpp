// Through the real program: two word boundaries side by side are read at
// their one position, in every corpus encoding, as perl reads them on
// characters; and under UTF8 a set, or a group of one character, with an
// open quantifier finds an item longer than perl repeats a group, a
// paragraph of Chinese on one line, in Search, Sample and the type/token
// filter, with no note that perl stopped a repeat.
#include "e2e/corpusencoding.h"
#include "e2e/typetokenharness.h"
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

// Whether the message window's lines say that perl stopped a repeated group.
bool notesARepeatStopped(const QStringList& messages)
{
    return messages.join('|').contains(QStringLiteral("65,534"));
}

// Items of 70,000 and 200,000 letters, of one script or of two that
// differ in their bytes.
struct LongItems {
    const char* search;
    const char* letters; // repeated to make each item
    std::size_t letterCount;
};
const LongItems kLongItems[] = {
    {"\\p{L}+", "\u4E2D", 1},
    {"[[:alpha:]]+", "\u4E2D", 1},
    {"(?:a|\u00E9)+", "a\u00E9", 2},
    {"\\p{L}{3,}?", "\u00E9", 1},
};

std::string repeated(const LongItems& c, std::size_t letters)
{
    std::string item;
    for (std::size_t i = 0; i < letters / c.letterCount; ++i)
        item += c.letters;
    return item;
}

TEST_F(BoundariesAndLongItemsEndToEnd, UnderUtf8ItemsOfAnyLengthAreFoundWholeInSearchAndSampleWithoutTheRepeatNote)
{
    for (const LongItems& c : kLongItems) {
        for (const std::size_t length : {70000u, 200000u}) {
            SCOPED_TRACE(std::string(c.search) + " " + std::to_string(length));
            const std::string item = repeated(c, length);
            const std::string shortItem = repeated(c, 4);
            load(shortItem + " " + item + " " + shortItem + "\n", "utf8");
            clearMessages();
            const Words words = found(c.search);
            ASSERT_EQ(words.size(), 3u);
            EXPECT_EQ(words[0], shortItem);
            EXPECT_EQ(words[1].size(), item.size());
            EXPECT_EQ(words[2], shortItem);
            EXPECT_FALSE(notesARepeatStopped(messageLines())) << messageLines().join('|').toStdString();

            clearMessages();
            const QString sample = sampleText(QString::fromUtf8(c.search));
            EXPECT_TRUE(sample.contains(QString::fromStdString(item))) << sample.left(200).toStdString();
            EXPECT_FALSE(notesARepeatStopped(messageLines())) << messageLines().join('|').toStdString();
        }
    }
}

using LongItemsTypeTokenEndToEnd = e2e::TypeTokenHarness;

TEST_F(LongItemsTypeTokenEndToEnd, UnderUtf8TheTypeTokenFilterTakesItemsOfAnyLengthWithoutTheRepeatNote)
{
    e2e::Corpus corpus("long-items-typetoken");
    for (const LongItems& c : kLongItems) {
        for (const std::size_t length : {70000u, 200000u}) {
            SCOPED_TRACE(std::string(c.search) + " " + std::to_string(length));
            corpus.write("a.txt", repeated(c, 4) + " " + repeated(c, length) + " 12\n");
            ASSERT_TRUE(chooseFolder(corpus.path()));
            changeSettings([](class_wnd_main_prefs& p) { p.str_pm_encoding = "utf8"; });
            clearMessages();
            answerInputBoxes({"-1", QString::fromUtf8(c.search)});
            wnd_typetoken* filtered = runMenuAndWait<wnd_typetoken>("OperationsGetTypeTokenFiltered");
            ASSERT_NE(filtered, nullptr) << "no type/token window";
            ASSERT_EQ(filtered->lb_1->rowCount(), 1);
            EXPECT_EQ(filtered->lb_1->cell(0, 3), "2") << "the short item and the long one";
            EXPECT_FALSE(notesARepeatStopped(messageLines())) << messageLines().join('|').toStdString();
        }
    }
}

} // namespace
