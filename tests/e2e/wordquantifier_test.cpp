// "\w" with a quantifier of its own through the real program, in a corpus
// written in Mac OS Roman: with the default word class it counts the
// characters of a word, in the search text and in a context filter alike;
// with a word class that has nothing to count, the search is refused
// before it asks where to save the results, and the advice it gives finds
// what the user meant.
#include "e2e/corpusencoding.h"
#include "e2e/usersearch.h"

#include <filesystem>

namespace {

using e2e::inEncoding;

const std::string kText = "la canci\u00F3n de la naci\u00F3n\n";

class WordQuantifierEndToEnd : public e2e::UserSearchHarness {
protected:
    void SetUp() override
    {
        e2e::UserSearchHarness::SetUp();
        m_corpus.write("a.txt", inEncoding(kText, "macroman"));
        ASSERT_TRUE(chooseFolder(m_corpus.path()));
        changeSettings([](class_wnd_main_prefs& p) { p.str_pm_encoding = "macroman"; });
        // A pattern perl refuses ("Nested quantifiers") shows a box.
        closeMessageBoxes();
    }

    e2e::Corpus m_corpus{"word-quantifier"};
};

TEST_F(WordQuantifierEndToEnd, AQuantifiedWordCountsTheCharactersOfAWord)
{
    const std::string cancion = " canci\u00F3n ";
    const std::string nacion = " naci\u00F3n ";
    const struct {
        const char* search;
        std::vector<std::string> found;
    } cases[] = {
        {"\\w+ci\u00F3n", {cancion, nacion}},
        {"\\w*ci\u00F3n", {cancion, nacion}},
        {"\\w+?ci\u00F3n", {cancion, nacion}},
        {"\\w{3}ci\u00F3n", {cancion}},
        {"\\w{2}ci\u00F3n", {nacion}},
        {"\\w{1,2}ci\u00F3n", {nacion}},
        {"l\\w?", {" la ", " la "}},
        {"\\w", {" la ", " canci\u00F3n ", " de ", " la ", " naci\u00F3n "}}, // a whole word, as ever
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        clearMessages();
        const auto matches = searchMatches(QString::fromUtf8(c.search));
        ASSERT_TRUE(matches) << messageLines().join('|').toStdString();
        EXPECT_EQ(*matches, c.found);
        EXPECT_EQ(messageBoxTexts, QStringList());
        messageBoxTexts.clear();
    }

    // A posttext filter goes through the same reading.
    changeSettings([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPosttext = true;
        p.str_ef_searchRegexPosttext = "\\w+ci\u00F3n";
    });
    const auto filtered = searchMatches("la");
    ASSERT_TRUE(filtered) << messageLines().join('|').toStdString();
    EXPECT_EQ(*filtered, (std::vector<std::string>{"la", "la"}));
    const QString sample = sampleText("la");
    EXPECT_EQ(sample.count("< la >"), 2) << sample.toStdString();
    EXPECT_TRUE(sample.contains(QString::fromUtf8("< la >\nnaci\u00F3n"))) << sample.toStdString();
    EXPECT_EQ(messageBoxTexts, QStringList());
}

// A word class of one class repeated "{1,}" times is one followed by "+"
// by another name: a quantified "\w" counts the characters of a word, in
// the Search and the Sample alike, where it was refused as having nothing
// to count.
TEST_F(WordQuantifierEndToEnd, AWordClassRepeatedOneOrMoreTimesInBracesCountsAsOneWithPlus)
{
    changeSettings([](class_wnd_main_prefs& p) { p.str_ef_w = "[^ ]{1,}"; });
    const std::string cancion = " canci\u00F3n ";
    const std::string nacion = " naci\u00F3n ";
    const struct {
        const char* search;
        std::vector<std::string> found;
    } cases[] = {
        {"\\w{2}ci\u00F3n", {nacion}},
        {"\\w+ci\u00F3n", {cancion, nacion}},
        {"\\w", {" la ", cancion, " de ", " la ", nacion}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        clearMessages();
        const auto matches = searchMatches(QString::fromUtf8(c.search));
        EXPECT_EQ(messageLines().join('|').toStdString(), "");
        ASSERT_TRUE(matches);
        EXPECT_EQ(*matches, c.found);
    }
    clearMessages();
    const QString sample = sampleText(QString::fromUtf8("\\w{3}ci\u00F3n"));
    EXPECT_EQ(messageLines().join('|').toStdString(), "");
    EXPECT_TRUE(sample.contains(QString::fromUtf8("<  canci\u00F3n  >\nde la naci\u00F3n"))) << sample.toStdString();
    EXPECT_EQ(messageBoxTexts, QStringList());
}

TEST_F(WordQuantifierEndToEnd, AWordClassWithNothingToCountIsRefusedBeforeTheSaveDialogWithAdviceThatFinds)
{
    const std::string saved = m_corpus.path() + "-results.db";
    changeSettings([](class_wnd_main_prefs& p) {
        p.str_ef_w = "[^ ]+\\^[^ ]+"; // a word and its tag
        p.bool_cb_promptfordbfile = true;
    });
    int asked = 0;
    fileDialogs::setSaveChooser([&](const QString&) {
        ++asked;
        return QFile::decodeName(saved.c_str());
    });
    // On the corpus such a word class describes, a word and its tag.
    m_corpus.write("a.txt", inEncoding("la^DA canci\u00F3n^NCFS de^SP la^DA naci\u00F3n^NCFS\n", "macroman"));
    const auto refusal = [](const char* quantified, const char* field, const char* advice) {
        return QString::fromUtf8(quantified) + field
               + " cannot be searched: \\w stands for the word class [^ ]+\\^[^ ]+ of the Tag Preferences, "
                 "which is not one character or class followed by \"+\", so no quantifier can count its characters. "
                 "Write \\w alone for a whole word, or a class of the characters you mean with your quantifier, as in "
               + QString::fromUtf8(advice) + ".";
    };

    const QList<wnd_results*> before = resultsWindows();
    clearMessages();
    typeSearch(QString::fromUtf8("\\w+ci\u00F3n"));
    ASSERT_TRUE(pressSearchAndSettle());
    EXPECT_EQ(asked, 0) << "the save dialog came before the refusal";
    EXPECT_EQ(resultsWindows(), before);
    EXPECT_FALSE(std::filesystem::exists(saved));
    EXPECT_EQ(messageLines(),
              QStringList{refusal("\\w+", " in the search text", "[^ ]+ci\u00F3n\\^[^ ]+")});

    // The Sample command refuses it too, and a quantified "\w" in a filter.
    clearMessages();
    EXPECT_EQ(sampleText(QString::fromUtf8("\\w{2,5}?ci\u00F3n")), QString());
    EXPECT_EQ(messageLines(),
              QStringList{refusal("\\w{2,5}?", " in the search text", "[^ ]{2,5}?ci\u00F3n\\^[^ ]+")});
    changeSettings([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPretext = true;
        p.str_ef_searchRegexPretext = "\\w*";
    });
    clearMessages();
    typeSearch("de");
    ASSERT_TRUE(pressSearchAndSettle());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(messageLines(), QStringList{refusal("\\w*", " in the pretext filter", "[^ ]*\\^[^ ]+")});
    changeSettings([](class_wnd_main_prefs& p) { p.bool_cb_searchRegexPretext = false; });

    // The advice, typed in place of "\w+ción", finds the words that end in ción.
    clearMessages();
    typeSearch(QString::fromUtf8("[^ ]+ci\u00F3n\\^[^ ]+"));
    wnd_results* results = pressSearchAndWait();
    ASSERT_NE(results, nullptr) << messageLines().join('|').toStdString();
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_EQ(asked, 1);
    std::vector<std::string> found;
    for (const auto& row : queryDatabase(saved, "select match from table1 order by _rowid").rows)
        found.push_back(row.at(0));
    EXPECT_EQ(found, (std::vector<std::string>{" canci\u00F3n^NCFS ", " naci\u00F3n^NCFS "}));
    results->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::filesystem::remove(saved);
    EXPECT_EQ(messageBoxTexts, QStringList());
}

} // namespace
