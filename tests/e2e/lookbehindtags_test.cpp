// A look-behind under "Auto parse for tags" through the real program: the
// words in it are words of the corpus with their tags, as everywhere else
// in the search text, so "(?<=the )\w+" finds every item after "the", in
// the Search and the Sample alike, and each form finds what the same
// search with its tags written out finds with Auto parse off.
#include "e2e/usersearch.h"

namespace {

class LookBehindTagsEndToEnd : public e2e::UserSearchHarness {
protected:
    void SetUp() override
    {
        UserSearchHarness::SetUp();
        // "the" twice in a row, "the" with a tag of 200 characters, "The"
        // that is no "the", and "the" as a file's first item.
        m_corpus.write("a.txt", "x^x the^at man^nn saw^vbd the^at the^at dog^nn and^cc The^at-tl cat^nn ,^, then^rb "
                                "the^at old^jj man^nn the^" + std::string(200, 't') + " end^nn .^.\n");
        m_corpus.write("b.txt", "the^at king^nn-tl ran^vbd .^.\n");
        ASSERT_TRUE(chooseFolder(m_corpus.path()));
    }

    std::vector<std::string> found(const char* search, bool autoParse)
    {
        return matchesWithAutoParse(search, autoParse);
    }

    e2e::Corpus m_corpus{"look-behind-tags"};
};

TEST_F(LookBehindTagsEndToEnd, TheWordsBehindAreWordsWithTheirTags)
{
    const std::vector<std::string> afterThe = {" man^nn ", " the^at ", " dog^nn ", " old^jj ", " end^nn ",
                                               " king^nn-tl "};
    const struct {
        const char* typed;                 // with Auto parse on
        std::vector<std::string> meant;    // what a reader of the text counts
    } rows[] = {
        {"(?<=the )\\w+", afterThe},
        {"(*plb:the )\\w+", afterThe},
        {"(?<=the old )\\w+", {" man^nn "}},
        {"(?<=(?:the|then) )\\w+", {" man^nn ", " the^at ", " dog^nn ", " the^at ", " old^jj ", " end^nn ",
                                 " king^nn-tl "}},
        {"(?<!the )\\^nn", {" cat^nn ", " man^nn "}},
        {"(?<=\\^at )\\w+", {" man^nn ", " the^at ", " dog^nn ", " old^jj ", " king^nn-tl "}},
        {"(?<=the )\\^nn", {" man^nn ", " dog^nn ", " end^nn "}},
        {"(?<=the )man\\^nn", {" man^nn "}},
        {"(?<=the\\^at )\\w+", {" man^nn ", " the^at ", " dog^nn ", " old^jj ", " king^nn-tl "}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(found(row.typed, true), row.meant) << row.typed;

    // The same searches with the tags written out, Auto parse off.
    EXPECT_EQ(found("(?<=the\\^[^ ]{1,240} )[^ ]+", false), afterThe);
    EXPECT_EQ(found("(?<!the\\^[^ ]{1,240} )[^ ]+\\^nn", false), (std::vector<std::string>{" cat^nn ", " man^nn "}));
}

TEST_F(LookBehindTagsEndToEnd, TheSampleFindsThemToo)
{
    changeSettings([](class_wnd_main_prefs& p) {
        p.bool_cb_autoparse = true;
        p.str_ef_randomitemsperfile = "-1";
    });
    const QString sampled = sampleText("(?<=the )\\w+");
    for (const char* item : {"<  man^nn  >", "<  the^at  >", "<  dog^nn  >", "<  old^jj  >", "<  end^nn  >",
                             "<  king^nn-tl  >"})
        EXPECT_EQ(sampled.count(item), 1) << item << "\n" << sampled.toStdString();
    EXPECT_EQ(sampled.count("<  "), 6) << sampled.toStdString();
    EXPECT_EQ(messageBoxTexts, QStringList());
}

// With a posttext filter the search runs through the context script, which
// reads the search pattern the same way.
TEST_F(LookBehindTagsEndToEnd, AFilteredSearchFindsThemToo)
{
    changeSettings([](class_wnd_main_prefs& p) {
        p.bool_cb_autoparse = true;
        p.bool_cb_searchRegexPosttext = true;
        p.str_ef_searchRegexPosttext = "[^ ]+\\^(nn|vbd)";
    });
    EXPECT_EQ(matchesWithoutBoxes("(?<=the )\\w+"),
              (std::vector<std::string>{"man^nn", "the^at", "old^jj", "king^nn-tl"}));
}

} // namespace
