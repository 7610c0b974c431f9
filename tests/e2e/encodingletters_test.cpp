// Letters beyond ASCII are letters through the real program, in every
// corpus encoding: a word boundary falls between a letter and what is none,
// "\W" is a character that is no letter, digit or mark, "\p{L}" and
// "[[:alpha:]]" are letters, and a case that is ignored folds accented
// letters, in the search text and in the filters, as a count on characters
// finds. A property the program does not know is refused before the Search
// asks where to save, and the pattern it offers instead runs.
#include "e2e/corpusencoding.h"
#include "e2e/typetokenharness.h"
#include "e2e/usersearch.h"

#include "core/ui/recordsetlist.h"
#include "typetoken/ui/th_typetoken.h"
#include "typetoken/ui/wnd_typetoken.h"

#include <filesystem>
#include <map>

namespace {

class EncodingLettersEndToEnd : public e2e::OneFileSearchHarness {
protected:
    EncodingLettersEndToEnd() : OneFileSearchHarness("encoding-letters") {}
};

using Words = std::vector<std::string>;

TEST_F(EncodingLettersEndToEnd, UnderUtf8AWordBoundaryAndAnIgnoredCaseKnowAccentedLetters)
{
    load("x \u00E9l mi\u00E9l \u00E9lan \u00AB\u00E9l\u00BB \u00C9l \u00C9L el x\n", "utf8");
    EXPECT_EQ(found("\\b\u00E9l\\b"), (Words{"\u00E9l"}));
    EXPECT_EQ(found("[^ ]*\\b\u00E9l\\b[^ ]*"), (Words{"\u00E9l", "\u00AB\u00E9l\u00BB"}));
    EXPECT_EQ(found("[^ ]*\\B\u00E9l[^ ]*"), (Words{"mi\u00E9l"}));
    EXPECT_EQ(found("(?i)\u00E9l"), (Words{"\u00E9l", "\u00C9l", "\u00C9L"}));
    EXPECT_EQ(found("(?i:\u00C9)l"), (Words{"\u00E9l", "\u00C9l"}));
}

TEST_F(EncodingLettersEndToEnd, InTheOneByteEncodingsAWordBoundaryAndAnIgnoredCaseKnowAccentedLetters)
{
    for (const char* encoding : {"macroman", "ansi"}) {
        SCOPED_TRACE(encoding);
        load("x caf\u00E9 caf\u00E9s \u00ABcaf\u00E9\u00BB CAF\u00C9 Caf\u00E9 cafe x\n", encoding);
        EXPECT_EQ(found("\\bcaf\u00E9\\b"), (Words{"caf\u00E9"}));
        EXPECT_EQ(found("[^ ]*\\bcaf\u00E9\\b[^ ]*"), (Words{"caf\u00E9", "\u00ABcaf\u00E9\u00BB"}));
        EXPECT_EQ(found("(?i)caf\u00E9"), (Words{"caf\u00E9", "CAF\u00C9", "Caf\u00E9"}));
    }
}

TEST_F(EncodingLettersEndToEnd, LettersAndNonWordCharactersAreCountedAsCharacters)
{
    for (const char* encoding : {"utf8", "macroman", "ansi"}) {
        SCOPED_TRACE(encoding);
        load("\u00E9l dijo m\u00E1s que nada, \u00BFs\u00ED? 12\n", encoding);
        const Words words = {"\u00E9l", "dijo", "m\u00E1s", "que"};
        EXPECT_EQ(found("\\p{L}+"), words);
        EXPECT_EQ(found("[[:alpha:]]+"), words);
        EXPECT_EQ(found("\\PL+"), (Words{"12"}));
        EXPECT_EQ(found("[[:punct:]]\\p{L}+[[:punct:]]"), (Words{"\u00BFs\u00ED?"}));
    }
    load("\u4E2D , \u56FD . \uD55C \u00BB\n", "utf8");
    EXPECT_EQ(found("\\W"), (Words{",", ".", "\u00BB"}));
    EXPECT_EQ(found("[\\W]"), (Words{",", ".", "\u00BB"}));
    EXPECT_EQ(found("\\b.\\b"), (Words{"\u4E2D", "\u56FD", "\uD55C"}));
    // A case that is ignored does not let "\p{L}" read the bytes of "中"
    // as letters of their own.
    load("x a\u4E2D b\u4E2D\u6587 x\n", "utf8");
    EXPECT_EQ(found("(?i)\\p{L}.{2}"), (Words{"b\u4E2D\u6587"}));
}

TEST_F(EncodingLettersEndToEnd, UnderAnIgnoredCaseACasePropertyFindsWhatPerlFindsOnCharacters)
{
    for (const char* encoding : {"utf8", "macroman", "ansi"}) {
        SCOPED_TRACE(encoding);
        load("abc ABC \u00E9l \u00C9L 12 -\n", encoding);
        // Not a cased letter, whichever case it is in.
        EXPECT_EQ(found("(?i)\\P{Lu}+"), (Words{"12 -"}));
        EXPECT_EQ(found("(?i)\\p{^Ll}+"), (Words{"12 -"}));
        EXPECT_EQ(found("(?i)[[:^upper:]]+"), (Words{"12 -"}));
        EXPECT_EQ(found("(?i)\\p{Lu}+"), (Words{"abc", "ABC", "\u00E9l", "\u00C9L"}));
    }
    // Perl reads "\p{Lu}" as any cased letter, and "[[:upper:]]" as any
    // cased character, "ª" and "º" among them, though none of these has a
    // partner of the other case in the encoding.
    for (const auto& [encoding, letters] : {std::pair{"utf8", Words{"\u0131", "\uFB01"}},
                                            std::pair{"macroman", Words{"\u0131", "\uFB01"}},
                                            std::pair{"ansi", Words{}}}) {
        SCOPED_TRACE(encoding);
        load(std::string(encoding) == "ansi" ? "x \u00AA \u00BA 1 x\n" : "x \u0131 \uFB01 \u00AA \u00BA 1 x\n",
             encoding);
        Words cased = {"x"};
        cased.insert(cased.end(), letters.begin(), letters.end());
        cased.push_back("x");
        EXPECT_EQ(found("(?i)\\p{Lu}+"), cased);
        cased.insert(cased.end() - 1, {"\u00AA", "\u00BA"});
        EXPECT_EQ(found("(?i)[[:upper:]]+"), cased);
        EXPECT_EQ(found("(?i)\\p{Uppercase_Letter}+"), found("(?i)\\p{Lu}+"));
    }
}

TEST_F(EncodingLettersEndToEnd, FiltersKnowTheLettersOfTheEncoding)
{
    for (const char* encoding : {"utf8", "ansi"}) {
        SCOPED_TRACE(encoding);
        load("x \u00E9l dijo m\u00E1s y \u00C9l dijo nada, y el dijo que x\n", encoding);
        changeSettings([](class_wnd_main_prefs& p) {
            p.bool_cb_searchRegexPretext = true;
            p.str_ef_searchRegexPretext = "(?i)\\b\u00E9l\\b";
        });
        EXPECT_EQ(found("dijo"), (Words{"dijo", "dijo"}));
        changeSettings([](class_wnd_main_prefs& p) {
            p.bool_cb_searchRegexPretext = false;
            p.bool_cb_searchRegexPosttext = true;
            p.str_ef_searchRegexPosttext = "\\p{L}+";
        });
        EXPECT_EQ(found("dijo"), (Words{"dijo", "dijo"}));
    }
}

TEST_F(EncodingLettersEndToEnd, AnUnknownPropertyIsRefusedBeforeTheSaveDialogAndTheAdvisedOneRuns)
{
    load("x \u00E9l m\u00E1s 12 x\n", "utf8");
    const std::string saved = m_corpus.path() + "-results.db";
    changeSettings([](class_wnd_main_prefs& p) { p.bool_cb_promptfordbfile = true; });
    int asked = 0;
    fileDialogs::setSaveChooser([&](const QString&) {
        ++asked;
        return QFile::decodeName(saved.c_str());
    });
    const QList<wnd_results*> before = resultsWindows();
    clearMessages();
    typeSearch("\\p{Letters}+");
    ASSERT_TRUE(pressSearchAndSettle());
    EXPECT_EQ(asked, 0) << "the save dialog came before the refusal";
    EXPECT_EQ(resultsWindows(), before);
    const QStringList lines = messageLines();
    ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.front().startsWith("The property \\p{Letters} in the search text is not one the program knows"))
        << lines.front().toStdString();
    EXPECT_TRUE(lines.front().contains("such as \\p{L},")) << lines.front().toStdString();

    clearMessages();
    typeSearch("\\p{L}+");
    wnd_results* results = pressSearchAndWait();
    ASSERT_NE(results, nullptr) << messageLines().join('|').toStdString();
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_EQ(asked, 1);
    std::vector<std::string> rows;
    for (const auto& row : queryDatabase(saved, "select match from table1 order by _rowid").rows)
        rows.push_back(QString::fromStdString(row.at(0)).trimmed().toStdString());
    EXPECT_EQ(rows, (Words{"x", "\u00E9l", "m\u00E1s", "x"}));
    results->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

using EncodingLettersTypeTokenEndToEnd = e2e::TypeTokenHarness;

TEST_F(EncodingLettersTypeTokenEndToEnd, TheTypeTokenFilterKnowsTheLettersOfTheEncoding)
{
    for (const char* encoding : {"utf8", "macroman"}) {
        SCOPED_TRACE(encoding);
        e2e::Corpus corpus("encoding-letters-typetoken");
        corpus.write("a.txt", e2e::inEncoding("\u00E9l dijo m\u00E1s \u00C9L 12 x,\n", encoding));
        ASSERT_TRUE(chooseFolder(corpus.path()));
        changeSettings([encoding](class_wnd_main_prefs& p) { p.str_pm_encoding = encoding; });
        answerInputBoxes({"-1", "\\p{L}+"});
        wnd_typetoken* letters = runMenuAndWait<wnd_typetoken>("OperationsGetTypeTokenFiltered");
        ASSERT_NE(letters, nullptr) << "no type/token window";
        ASSERT_EQ(letters->lb_1->rowCount(), 1);
        EXPECT_EQ(letters->lb_1->cell(0, 3), "4") << "\u00E9l dijo m\u00E1s \u00C9L";
        answerInputBoxes({"-1", "(?i)\\b\u00E9l\\b"});
        wnd_typetoken* el = runMenuAndWait<wnd_typetoken>("OperationsGetTypeTokenFiltered");
        ASSERT_NE(el, nullptr) << "no type/token window";
        ASSERT_EQ(el->lb_1->rowCount(), 1);
        EXPECT_EQ(el->lb_1->cell(0, 3), "2") << "\u00E9l \u00C9L";
    }
}

} // namespace
