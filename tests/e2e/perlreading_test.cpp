// Patterns read as a user who knows Perl's regular expressions means them,
// through the real program: a bare tag under "Auto parse for tags" is one
// tagged item also with a context filter and in a filtered sample, a
// quantified "\w" still counts the characters of a tagged word, a "\w" in a
// class stands for word characters and a "\\w" for a backslash and a w, and
// a filtered sample shows UTF-8 text as UTF-8.
#include "e2e/corpusencoding.h"
#include "e2e/usersearch.h"

#include <filesystem>
#include <map>

namespace {

class PerlReadingEndToEnd : public e2e::UserSearchHarness {
protected:
    // The corpus of one test alone, in the encoding given.
    void load(const std::map<std::string, std::string>& files, const char* encoding)
    {
        holdOnly(m_corpus, files, encoding);
    }

    std::vector<std::string> found(const char* search)
    {
        return matchesWithoutBoxes(search);
    }

    e2e::Corpus m_corpus{"perl-reading"};
};

TEST_F(PerlReadingEndToEnd, UnderAutoParseABareTagIsOneTaggedItemWithAndWithoutFilters)
{
    load({{"a.txt", "x^x the^at big^jj dog^nn saw^vbd the^at man^nn in^in the^at house^nn by^in an^at old^jj "
                    "barn^nn .^.\n"},
          // Partly tagged: "big" carries no tag, and is no part of "dog^nn".
          {"b.txt", "x^x a big dog^nn ran to the^at house^nn and the cat^nn .^.\n"}},
         "utf8");
    changeSettings([](class_wnd_main_prefs& p) { p.bool_cb_autoparse = true; });

    const std::vector<std::string> tagged = found("[^ ]+\\^nn");
    EXPECT_EQ(tagged.size(), 7u);
    EXPECT_EQ(found("\\^nn"), tagged);

    changeSettings([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPretext = true;
        p.str_ef_searchRegexPretext = "the\\^at";
    });
    const std::vector<std::string> afterThe = found("[^ ]+\\^nn");
    EXPECT_EQ(afterThe, (std::vector<std::string>{"man^nn", "house^nn", "house^nn"}));
    EXPECT_EQ(found("\\^nn"), afterThe);

    // Sample reads the search text as Search does: the same rows.
    const QString sampled = sampleText("\\^nn");
    EXPECT_EQ(sampled.count("< man^nn >"), 1) << sampled.toStdString();
    EXPECT_EQ(sampled.count("< house^nn >"), 2) << sampled.toStdString();
    EXPECT_EQ(sampled.count("^nn >"), 3) << sampled.toStdString();

    changeSettings([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPretext = false;
        p.bool_cb_searchRegexPosttext = true;
        p.str_ef_searchRegexPosttext = "[^ ]+\\^nn";
    });
    EXPECT_EQ(found("\\^jj"), (std::vector<std::string>{"big^jj", "old^jj"}));
}

TEST_F(PerlReadingEndToEnd, UnderAutoParseAQuantifiedWordCountsTheCharactersOfATaggedWord)
{
    load({{"a.txt", "x^x la^DA canci\u00F3n^NCFS de^SP la^DA naci\u00F3n^NCFS y^CC\n"}}, "utf8");
    changeSettings([](class_wnd_main_prefs& p) { p.bool_cb_autoparse = true; });
    EXPECT_EQ(found("\\w+ci\u00F3n"), (std::vector<std::string>{" canci\u00F3n^NCFS ", " naci\u00F3n^NCFS "}));
    EXPECT_EQ(found("\\w{2}"), (std::vector<std::string>{" la^DA ", " de^SP ", " la^DA "}));
    // A "\w" without a quantifier is one character, with any tag.
    EXPECT_EQ(found("l\\w"), (std::vector<std::string>{" la^DA ", " la^DA "}));
    changeSettings([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPosttext = true;
        p.str_ef_searchRegexPosttext = "de\\^SP";
    });
    EXPECT_EQ(found("\\w+ci\u00F3n"), (std::vector<std::string>{"canci\u00F3n^NCFS"}));
}

TEST_F(PerlReadingEndToEnd, AWordInAClassIsAWordCharacterAndAnEscapedBackslashIsABackslash)
{
    load({{"a.txt", "x don't stop a \\w b well-known x\n"}}, "utf8");
    EXPECT_EQ(found("[\\w']+"), (std::vector<std::string>{" x ", " don't ", " stop ", " a ", " \\w ", " b ",
                                                           " well-known ", " x "}));
    EXPECT_EQ(found("[\\w-]+n"), (std::vector<std::string>{" well-known "}));
    EXPECT_EQ(found("\\\\w"), (std::vector<std::string>{" \\w "}));
}

TEST_F(PerlReadingEndToEnd, AFilteredSampleShowsUtf8TextAsUtf8)
{
    load({{"a.txt", "x F\u00FCnf G\u00E4ste kamen y\n"}}, "utf8");
    changeSettings([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPosttext = true;
        p.str_ef_searchRegexPosttext = "[^ ]+";
    });
    const QString sampled = sampleText("x");
    EXPECT_TRUE(sampled.contains(QString::fromUtf8("< x >\nF\u00FCnf"))) << sampled.toStdString();
    EXPECT_FALSE(sampled.contains(QString::fromUtf8("\u221A"))) << sampled.toStdString();
}

TEST_F(PerlReadingEndToEnd, UnderUtf8AnAtomOfOneCharacterIsOneCharacter)
{
    const std::string text = "x ni\u00F1o a\u00F1os \u00E9l s\u00ED \u4E2D\u56FD \u6211\u4EEC \u7684 x\n";
    load({{"a.txt", text}}, "utf8");
    EXPECT_EQ(found("ni.o"), (std::vector<std::string>{" ni\u00F1o "}));
    EXPECT_EQ(found("ni..o"), (std::vector<std::string>{}));
    EXPECT_EQ(found("[^ ]{2}"), (std::vector<std::string>{" \u00E9l ", " s\u00ED ", " \u4E2D\u56FD ",
                                                           " \u6211\u4EEC "}));
    EXPECT_EQ(found("\\w{4}"), (std::vector<std::string>{" ni\u00F1o ", " a\u00F1os "}));
    EXPECT_EQ(found("\\S\\S?"), (std::vector<std::string>{" x ", " \u00E9l ", " s\u00ED ", " \u4E2D\u56FD ",
                                                               " \u6211\u4EEC ", " \u7684 ", " x "}));

    // In a filter too: "\w{2}" is two characters, not the two bytes of "»".
    load({{"a.txt", "x la educaci\u00F3n\u00BB de la naci\u00F3n es y\n"}}, "utf8");
    changeSettings([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPosttext = true;
        p.str_ef_searchRegexPosttext = "de|\\w{2}";
    });
    EXPECT_EQ(found("\\w+ci\u00F3n"), (std::vector<std::string>{"naci\u00F3n"}));

    // The same text in Mac OS Roman: a character is a byte, as ever.
    load({{"a.txt", text.substr(0, text.find(" \u4E2D")) + " x\n"}}, "macroman");
    changeSettings([](class_wnd_main_prefs& p) { p.bool_cb_searchRegexPosttext = false; });
    EXPECT_EQ(found("ni.o"), (std::vector<std::string>{" ni\u00F1o "}));
    EXPECT_EQ(found("[^ ]{2}"), (std::vector<std::string>{" \u00E9l ", " s\u00ED "}));
}

TEST_F(PerlReadingEndToEnd, UnderUtf8ARunBeforeWhatMayBeSkippedAndASetInAClassCountWholeCharacters)
{
    load({{"a.txt", "x \u00E9l s\u00ED \u4E2D\u56FD \u6211\u4EEC casa a\u00F1o \u00F1 12 a1 x\n"}}, "utf8");
    EXPECT_EQ(found("\\S+'?[^ ]{2}"), (std::vector<std::string>{" casa ", " a\u00F1o "}));
    EXPECT_EQ(found("[^ ]+s?."), (std::vector<std::string>{" \u00E9l ", " s\u00ED ", " \u4E2D\u56FD ",
                                                            " \u6211\u4EEC ", " casa ", " a\u00F1o ", " 12 ",
                                                            " a1 "}));
    EXPECT_EQ(found("[\\S]"), (std::vector<std::string>{" x ", " \u00F1 ", " x "}));
    EXPECT_EQ(found("[\\D]{2}"), (std::vector<std::string>{" \u00E9l ", " s\u00ED ", " \u4E2D\u56FD ",
                                                              " \u6211\u4EEC "}));
}

TEST_F(PerlReadingEndToEnd, QuotedTextIsFoundAsItIsWritten)
{
    load({{"a.txt", "x \\w QwE Q-E a.b a+b x\n"}}, "utf8");
    EXPECT_EQ(found("\\Q\\w\\E"), (std::vector<std::string>{" \\w "}));
    EXPECT_EQ(found("\\Qa.\\E[^ ]"), (std::vector<std::string>{" a.b "}));
    EXPECT_EQ(found("a\\Q+\\Eb"), (std::vector<std::string>{" a+b "}));
}

TEST_F(PerlReadingEndToEnd, UnderUtf8AnOpenCountReachesOverAnItemOfAnyLength)
{
    // Chinese without blanks, a paragraph a line: one item of 70,000
    // characters, longer than perl repeats a group.
    std::string paragraph;
    for (int i = 0; i < 35000; ++i)
        paragraph += "\u4E2D\u6587";
    load({{"a.txt", "x \u4E2D " + paragraph + " ab x\n"}}, "utf8");
    const std::vector<std::string> open = found("[^ ]{2,}");
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0], " " + paragraph + " ");
    EXPECT_EQ(open[1], " ab ");
    EXPECT_EQ(found("[^ ]+."), open);
}

} // namespace
