// One text in each corpus encoding through the real program: a context
// filter finds a word next to punctuation outside ASCII and keeps a letter
// outside ASCII inside its word, and the search's word count, the word
// frequencies and type/token count the same words whatever the encoding.
#include "e2e/corpusencoding.h"
#include "e2e/usersearch.h"

#include "concord/ui/wnd_concord.h"
#include "core/ui/recordsetlist.h"
#include "typetoken/ui/wnd_typetoken.h"

#include <map>

namespace {

using e2e::inEncoding;

// The three encodings every test loops over; each writes its corpus in that encoding and sets
// str_pm_encoding to the same code, so the program reads the file as it was written.
const char* const kCodes[] = {"macroman", "ansi", "utf8"};

class WordsPerEncodingEndToEnd : public e2e::UserSearchHarness {
protected:
    // After the base teardown, any concordance or type/token windows a test opened are closed as
    // well.
    void TearDown() override
    {
        e2e::UserSearchHarness::TearDown();
        closeWindows<wnd_concord>();
        closeWindows<wnd_typetoken>();
    }
};

TEST_F(WordsPerEncodingEndToEnd, AContextFilterFindsWordsNextToPunctuationOutsideAsciiInEveryEncoding)
{
    // Each casa touches punctuation outside ASCII («», “” or an em dash), café ends on é before a
    // comma, and Section and Comment stand before a no-break space.
    const std::string text = "la \u00ABcasa\u00BB y \u201Ccasa\u201D y s\u00ED\u2014casa y el caf\u00E9, no el caf\u00E9s\n"
                             "Section\u00A0: Comment\u00A0? \u00BFQue pasa?\n";
    // casa is 3 for the three bracketed forms; café is 1 because cafés does not end where café
    // does.
    const std::map<QString, int> expected = {
        {"casa", 3},
        {QString::fromUtf8("caf\u00E9"), 1},
        {"Section", 1},
        {"Comment", 1},
        {"Que", 1},
    };
    for (const char* code : kCodes) {
        SCOPED_TRACE(code);
        e2e::Corpus corpus(std::string("marks-") + code);
        corpus.write("a.txt", inEncoding(text, code));
        ASSERT_TRUE(chooseFolder(corpus.path()));
        changeSettings([&](class_wnd_main_prefs& p) {
            p.str_pm_encoding = code;
            p.bool_cb_searchRegexPretext = true;
            // A pretext of one or more non-blanks; the word before each searched word passes it.
            p.str_ef_searchRegexPretext = "[^ ]+";
            p.str_ef_randomitemsperfile = "-1";
        });
        for (const auto& [word, n] : expected) {
            SCOPED_TRACE(word.toStdString());
            const auto matches = searchMatches(word);
            ASSERT_TRUE(matches);
            EXPECT_EQ(matches->size(), static_cast<std::size_t>(n));
            // With the filter on, each match is the bare word, with none of the spaces a plain
            // search keeps around it.
            for (const std::string& match : *matches)
                EXPECT_EQ(match, word.toStdString());

            // The sample with the same filter shows each of them, read in
            // the corpus encoding.
            const QString sample = sampleText(word);
            // The sample marks each hit as "< word >", so n markers means every hit was read back
            // in the corpus encoding.
            EXPECT_EQ(sample.count("< " + word + " >"), n) << sample.toStdString();
        }
    }
}

TEST_F(WordsPerEncodingEndToEnd, NeighbouringWordsAndTheWordsAtTheEndsAreFoundWithAndWithoutAContextFilter)
{
    for (const char* code : kCodes) {
        SCOPED_TRACE(code);
        e2e::Corpus corpus(std::string("four-") + code);
        // Four casa: the first at the line start with nothing before it, the last at the line end,
        // and two next to each other.
        corpus.write("a.txt", "casa la casa casa y casa\n");
        ASSERT_TRUE(chooseFolder(corpus.path()));
        changeSettings([&](class_wnd_main_prefs& p) {
            p.str_pm_encoding = code;
            p.bool_cb_searchRegexPretext = false;
            p.str_ef_randomitemsperfile = "-1";
        });
        const auto plain = searchMatches("casa");
        ASSERT_TRUE(plain);
        // The first and last words come back with spaces on both sides, as the inner ones do.
        EXPECT_EQ(*plain, std::vector<std::string>(4, " casa "));

        // A pretext filter that also passes the empty pretext of the first word.
        changeSettings([&](class_wnd_main_prefs& p) {
            p.str_pm_encoding = code;
            p.bool_cb_searchRegexPretext = true;
            p.str_ef_searchRegexPretext = "[^ ]*";
            p.str_ef_randomitemsperfile = "-1";
        });
        const auto matches = searchMatches("casa");
        ASSERT_TRUE(matches);
        // All four come back, the two neighbours included, now without their spaces.
        EXPECT_EQ(*matches, std::vector<std::string>(4, "casa"));
    }
}

TEST_F(WordsPerEncodingEndToEnd, TheWordCountAndTheWordFrequenciesOfOneTextAgreeInEveryEncoding)
{
    // French and Spanish as they are typed, no-break spaces and all:
    // bonjour dit marie qué tal muy bien et toi debian fin, 11 words.
    const std::string text = "\u00AB\u00A0Bonjour\u00A0\u00BB, dit Marie\u00A0; \u00BFQu\u00E9 tal? \u00A1Muy bien! "
                             "\u00AB Et toi\u00A0? \u00BB \u2026 \u00A0\u00A0\u00A0 Debian\u00A0! fin\u2026\n";
    std::vector<std::pair<std::string, std::string>> firstFrequencies;
    for (const char* code : kCodes) {
        SCOPED_TRACE(code);
        e2e::Corpus corpus(std::string("count-") + code);
        corpus.write("a.txt", inEncoding(text, code));
        ASSERT_TRUE(chooseFolder(corpus.path()));
        changeSettings([&](class_wnd_main_prefs& p) { p.str_pm_encoding = code; });

        // The search fills the results database; its table2 holds the word count read just below.
        ASSERT_TRUE(searchMatches("Bonjour"));
        const RecordSet words = queryResults("select words from table2");
        ASSERT_EQ(words.rows.size(), 1u);
        EXPECT_EQ(words.rows[0].at(0), "11");

        // The concordance counts only the files selected here.
        ASSERT_TRUE(selectFiles({"a.txt"}));
        wnd_concord* concord = runMenuAndWait<wnd_concord>("OperationsConcordanceCountsselectedfiles");
        ASSERT_NE(concord, nullptr);
        std::vector<std::pair<std::string, std::string>> frequencies;
        int total = 0;
        // Each row is word, then frequency; summing the frequencies checks them against the
        // search's count of 11.
        for (int r = 0; r < concord->lb_1->rowCount(); ++r) {
            const QStringList row = listRow(concord->lb_1, r);
            frequencies.emplace_back(row.at(0).toStdString(), row.at(1).toStdString());
            // The lone ellipsis is a word for the frequencies only.
            if (row.at(0) != QString::fromUtf8("\u2026"))
                total += row.at(1).toInt();
            // A no-break space separates words and never stays inside one.
            EXPECT_FALSE(row.at(0).contains(QChar(0x00A0))) << row.at(0).toStdString();
        }
        // Sorted, so rows listed in a different order still compare equal.
        std::sort(frequencies.begin(), frequencies.end());
        EXPECT_EQ(total, 11);
        // The first encoding's frequencies become the reference that every later encoding must
        // match.
        if (firstFrequencies.empty())
            firstFrequencies = frequencies;
        EXPECT_EQ(frequencies, firstFrequencies);
        concord->close();
    }
}

TEST_F(WordsPerEncodingEndToEnd, TypeTokenTakesTheNoBreakSpaceAsABlankInEveryEncoding)
{
    for (const char* code : kCodes) {
        SCOPED_TRACE(code);
        e2e::Corpus corpus(std::string("typetoken-") + code);
        // Taking the no-break spaces as blanks gives the tokens debian, debian, debian and x.
        corpus.write("a.txt", inEncoding("debian\u00A0debian debian \u00A0\u00A0\u00A0 x\n", code));
        ASSERT_TRUE(chooseFolder(corpus.path()));
        changeSettings([&](class_wnd_main_prefs& p) { p.str_pm_encoding = code; });
        answerInputBoxes({"-1"});
        wnd_typetoken* all = runMenuAndWait<wnd_typetoken>("OperationsGetTypeToken");
        ASSERT_NE(all, nullptr);
        ASSERT_EQ(all->lb_1->rowCount(), 1);
        // mid(1) drops the first column; 2 types over 4 tokens gives the ratio 0.5.
        EXPECT_EQ(listRow(all->lb_1, 0).mid(1), QStringList({"0.5", "2", "4"}));
        all->close();

        // The second answer, debian, is used for the filtered run.
        answerInputBoxes({"-1", "debian"});
        wnd_typetoken* filtered = runMenuAndWait<wnd_typetoken>("OperationsGetTypeTokenFiltered");
        ASSERT_NE(filtered, nullptr);
        ASSERT_EQ(filtered->lb_1->rowCount(), 1);
        // Only debian is kept: 1 type over 3 tokens, so the ratio is 1/3.
        EXPECT_EQ(listRow(filtered->lb_1, 0).mid(1), QStringList({"0.333333333333333", "1", "3"}));
        filtered->close();
    }
}

} // namespace
