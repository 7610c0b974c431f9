// Words with letters outside ASCII searched through the real program in a
// corpus of each encoding: letters beyond the common accented ones, words
// that begin or end with such a letter under a context filter (search and
// sample), and a character class of accented letters.
#include "e2e/corpusencoding.h"
#include "e2e/usersearch.h"

#include <map>

namespace {

using e2e::inEncoding;

const char* const kEncodings[] = {"macroman", "ansi", "utf8"};

using AccentedSearchEndToEnd = e2e::UserSearchHarness;

TEST_F(AccentedSearchEndToEnd, LettersBeyondTheCommonAccentsFindInEveryEncodingWhatUtf8Finds)
{
    const std::string text = "die Stra\u00DFe und die Stra\u00DFe\nmin s\u00F8ster og s\u00F8ster og s\u00F8ster\n"
                             "\u00E6ble og \u00E6ble med Fu\u00DF x\n";
    const std::map<QString, std::size_t> expected = {
        {QString::fromUtf8("Stra\u00DFe"), 2},
        {QString::fromUtf8("s\u00F8ster"), 3},
        {QString::fromUtf8("\u00E6ble"), 2},
        {QString::fromUtf8("Fu\u00DF"), 1},
    };
    for (const char* code : kEncodings) {
        SCOPED_TRACE(code);
        e2e::Corpus corpus(std::string("beyond-") + code);
        corpus.write("a.txt", inEncoding(text, code));
        ASSERT_TRUE(chooseFolder(corpus.path()));
        for (const bool regex : {true, false}) {
            changeSettings([&](class_wnd_main_prefs& p) {
                p.str_pm_encoding = code;
                p.bool_cb_useregex = regex;
            });
            for (const auto& [word, n] : expected) {
                SCOPED_TRACE(word.toStdString() + (regex ? " (regex)" : " (literal)"));
                const auto matches = searchMatches(word);
                ASSERT_TRUE(matches);
                ASSERT_EQ(matches->size(), n);
                for (const std::string& match : *matches)
                    EXPECT_EQ(match, " " + word.toStdString() + " ");
            }
        }
    }
}

TEST_F(AccentedSearchEndToEnd, WordsThatBeginOrEndWithAnAccentFindEveryOccurrenceWithAPretextFilter)
{
    // Each word follows another word, so the pretext filter [^ ]+ passes
    // every occurrence; niño and brûlée (accents inside the word) were
    // always found and stay so. The caret of a tag is no word character:
    // café^N is found by its boundary at the caret.
    const std::string text = "un caf\u00E9 noir, le caf\u00E9 chaud et ce caf\u00E9\n"
                             "der \u00DCbersetzer und \u00DCbersetzer\nune \u00C9COLE et une \u00C9COLE\n"
                             "el ni\u00F1o y la cr\u00E8me br\u00FBl\u00E9e y caf\u00E9^N x\n";
    const std::map<QString, int> expected = {
        {QString::fromUtf8("caf\u00E9"), 4},
        {QString::fromUtf8("\u00DCbersetzer"), 2},
        {QString::fromUtf8("\u00C9COLE"), 2},
        {QString::fromUtf8("ni\u00F1o"), 1},
        {QString::fromUtf8("br\u00FBl\u00E9e"), 1},
    };
    for (const char* code : kEncodings) {
        SCOPED_TRACE(code);
        e2e::Corpus corpus(std::string("filtered-") + code);
        corpus.write("a.txt", inEncoding(text, code));
        ASSERT_TRUE(chooseFolder(corpus.path()));
        changeSettings([&](class_wnd_main_prefs& p) {
            p.str_pm_encoding = code;
            p.bool_cb_searchRegexPretext = true;
            p.str_ef_searchRegexPretext = "[^ ]+";
            p.str_ef_randomitemsperfile = "-1";
        });
        for (const auto& [word, n] : expected) {
            SCOPED_TRACE(word.toStdString());
            const auto matches = searchMatches(word);
            ASSERT_TRUE(matches);
            EXPECT_EQ(matches->size(), static_cast<std::size_t>(n));
            for (const std::string& match : *matches)
                EXPECT_EQ(match, word.toStdString());

            // The sample with the same filter shows each of them, read in
            // the corpus encoding.
            const QString sample = sampleText(word);
            EXPECT_EQ(sample.count("< " + word + " >"), n) << sample.toStdString();
        }
    }
}

TEST_F(AccentedSearchEndToEnd, AClassOfAccentedLettersFindsTheLettersInEveryEncoding)
{
    const std::string text = "le caf\u00E9 et le caf\u00E8 et le cafe et le caf\u00C3\n";
    for (const char* code : kEncodings) {
        SCOPED_TRACE(code);
        e2e::Corpus corpus(std::string("class-") + code);
        corpus.write("a.txt", inEncoding(text, code));
        ASSERT_TRUE(chooseFolder(corpus.path()));
        changeSettings([&](class_wnd_main_prefs& p) { p.str_pm_encoding = code; });
        clearMessages();
        const auto matches = searchMatches(QString::fromUtf8("caf[\u00E9\u00E8]"));
        ASSERT_TRUE(matches) << messageLines().join('|').toStdString();
        EXPECT_EQ(*matches, (std::vector<std::string>{" caf\u00E9 ", " caf\u00E8 "}));
        EXPECT_TRUE(messageLines().isEmpty()) << messageLines().join('|').toStdString();

        const QString sample = sampleText(QString::fromUtf8("caf[\u00E9\u00E8]"));
        EXPECT_TRUE(sample.contains(QString::fromUtf8("caf\u00E9"))) << sample.toStdString();
        EXPECT_TRUE(sample.contains(QString::fromUtf8("caf\u00E8"))) << sample.toStdString();
        EXPECT_TRUE(messageLines().isEmpty()) << messageLines().join('|').toStdString();

        // A context filter is a regular expression too.
        changeSettings([](class_wnd_main_prefs& p) {
            p.bool_cb_searchRegexPosttext = true;
            p.str_ef_searchRegexPosttext = "caf[\u00E9\u00E8]";
        });
        const auto filtered = searchMatches("le");
        ASSERT_TRUE(filtered) << messageLines().join('|').toStdString();
        EXPECT_EQ(filtered->size(), 2u);
        changeSettings([](class_wnd_main_prefs& p) { p.bool_cb_searchRegexPosttext = false; });
    }
}

} // namespace
