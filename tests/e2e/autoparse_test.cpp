// "Auto parse for tags" through the real program: the search text is read
// as perl reads it, so each alternative of a token gets its tag, a bare tag
// its word also after inline flags, a class the user typed keeps its
// meaning, a "\w" in a class is one character of a word, and a blank in a
// group joins words rather than cutting the group. Each pattern finds on
// tagged text exactly what the same pattern with its tags written out
// finds with Auto parse off.
#include "e2e/usersearch.h"

namespace {

class AutoParseEndToEnd : public e2e::UserSearchHarness {
protected:
    void SetUp() override
    {
        UserSearchHarness::SetUp();
        m_corpus.write("a.txt", "x^x he^pps said^vbd that^cs the^at man^nn told^vbd a^at dog^nn stories^nns "
                                "walked^vbd about^in singing^vbg and^cc running^vbg .^.\n");
        m_corpus.write("b.txt", "x^x she^pps told^vbd the^at men^nns a^at story^nn ;^; they^ppss said^vbd "
                                "nothing^pn ,^, don't^md go^vb ring^nn the^at King^nn-tl .^.\n");
        ASSERT_TRUE(chooseFolder(m_corpus.path()));
    }

    std::vector<std::string> found(const char* search, bool autoParse)
    {
        return matchesWithAutoParse(search, autoParse);
    }

    e2e::Corpus m_corpus{"auto-parse"};
};

TEST_F(AutoParseEndToEnd, EachFormFindsWhatItsTagsWrittenOutFind)
{
    const struct {
        const char* typed;        // with Auto parse on
        const char* writtenOut;   // the same search with Auto parse off
        std::size_t rows;
    } rows[] = {
        {"said|told", "said\\^[^ ]+|told\\^[^ ]+", 4},
        {"\\^nn|\\^nns", "[^ ]+\\^nn|[^ ]+\\^nns", 6},
        {"[^ ]+ing", "[^ ]+ing\\^[^ ]+", 5},
        {"(?i)\\^NN", "(?i)[^ ]+\\^NN", 4},
        {"[\\w']+", "[\\w']+\\^[^ ]+", 34},
        {"(?:the man|a dog)", "(?:the\\^[^ ]+ man\\^[^ ]+|a\\^[^ ]+ dog\\^[^ ]+)", 2},
        {"\\w+ing|\\w+ed", "[^ ]+ing\\^[^ ]+|[^ ]+ed\\^[^ ]+", 6},
    };
    for (const auto& row : rows) {
        const std::vector<std::string> meant = found(row.writtenOut, false);
        EXPECT_EQ(meant.size(), row.rows) << row.writtenOut;
        EXPECT_EQ(found(row.typed, true), meant) << row.typed;
    }
}

// What the forms above leave alone reads as before: a word, a bare tag, a
// word with its tag and a quantified "\w" among them.
TEST_F(AutoParseEndToEnd, PlainWordsAndTagsFindTheirItems)
{
    EXPECT_EQ(found("the \\^nn", true), (std::vector<std::string>{" the^at man^nn "}));
    EXPECT_EQ(found("told\\^vbd", true), (std::vector<std::string>{" told^vbd ", " told^vbd "}));
    EXPECT_EQ(found("\\w{4}ing", true),
              (std::vector<std::string>{" singing^vbg ", " running^vbg ", " nothing^pn "}));
}

// Sample reads the search text as Search does and shows the pattern that ran.
TEST_F(AutoParseEndToEnd, SampleShowsThePatternThatRan)
{
    changeSettings([](class_wnd_main_prefs& p) { p.bool_cb_autoparse = true; });
    const QString sampled = sampleText("said|told");
    EXPECT_TRUE(sampled.startsWith("said\\^[^ ]+|told\\^[^ ]+\r")) << sampled.toStdString();
    EXPECT_EQ(sampled.count("<  said^vbd  >"), 2) << sampled.toStdString();
    EXPECT_EQ(sampled.count("<  told^vbd  >"), 2) << sampled.toStdString();
}

} // namespace
