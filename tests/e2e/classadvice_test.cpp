// Character classes of letters outside ASCII through the real program in a
// UTF-8 corpus: each finds what the class means read as characters, and a
// class with a member that is no certain character is refused before the
// Search asks where to save the results, with a pattern that, typed back,
// finds what the rest of the class meant.
#include "e2e/harness.h"
#include "e2e/usersearch.h"

#include "app/startup.h"

namespace {

class ClassAdviceEndToEnd : public e2e::Harness {
protected:
    void SetUp() override
    {
        installSubsystems();
        e2e::Harness::SetUp();
        m_adviceOldPrefs = window()->self_prefs();
    }
    void TearDown() override
    {
        changeSettings([this](class_wnd_main_prefs& p) { p = m_adviceOldPrefs; });
        e2e::Harness::TearDown();
    }

    class_wnd_main_prefs m_adviceOldPrefs;
};

TEST_F(ClassAdviceEndToEnd, AClassFindsWhatItMeansAndOnlyAnUncertainMemberIsRefusedBeforeTheSaveDialog)
{
    // Every word stands between two "x", so that no two matches touch and
    // none is a file's first or last item.
    const std::string text = "x caf\u00E9 x caf\u00E8 x cafe x caf\u00E9s x \u00E9\u00E8\u00FC x \u00F1\u00FA x "
                             "\u00F7 x \u00C4 x \u00E0\u00C4 x x\u00E9 x x\\ x caf\u00C3 x x\n";
    e2e::Corpus corpus("class-advice");
    corpus.write("a.txt", text);
    ASSERT_TRUE(chooseFolder(corpus.path()));
    const std::string saved = corpus.path() + "-results.db";
    changeSettings([](class_wnd_main_prefs& p) {
        p.str_pm_encoding = "utf8";
        p.bool_cb_promptfordbfile = true;
    });
    int asked = 0;
    fileDialogs::setSaveChooser([&](const QString&) {
        ++asked;
        return QFile::decodeName(saved.c_str());
    });
    // The search's rows, each without its blanks.
    const auto rowsOf = [&](const QString& search) {
        clearMessages();
        asked = 0;
        typeSearch(search);
        std::vector<std::string> found;
        wnd_results* results = pressSearchAndWait();
        EXPECT_NE(results, nullptr) << search.toStdString() << " | " << messageLines().join('|').toStdString();
        if (!results)
            return found;
        EXPECT_TRUE(waitForRunsToEnd());
        EXPECT_EQ(asked, 1);
        for (const auto& row : queryDatabase(saved, "select match from table1 order by _rowid").rows)
            found.push_back(QString::fromStdString(row.at(0)).trimmed().toStdString());
        results->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::filesystem::remove(saved);
        return found;
    };

    const struct {
        const char* search;
        std::vector<std::string> meant; // what the class, read as letters, finds
    } cases[] = {
        {"caf[^\u00E9]", {"caf\u00E8", "cafe", "caf\u00C3"}},
        {"[\u00E0-\u00FC]+", {"\u00E9\u00E8\u00FC", "\u00F1\u00FA", "\u00F7"}},
        {"x[\\\u00E9]", {"x\u00E9"}},
        {"caf[\u00E9\u00E8]", {"caf\u00E9", "caf\u00E8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(rowsOf(QString::fromUtf8(c.search)), c.meant);
        EXPECT_TRUE(messageLines().isEmpty()) << messageLines().join('|').toStdString();
    }

    // "\xE9" is one byte of a letter's two: no certain character.
    const QList<wnd_results*> before = resultsWindows();
    clearMessages();
    asked = 0;
    typeSearch(QString::fromUtf8("caf[\\xE9\u00E8]"));
    ASSERT_TRUE(pressSearchAndSettle());
    EXPECT_EQ(asked, 0) << "the save dialog came before the refusal";
    EXPECT_EQ(resultsWindows(), before);
    EXPECT_FALSE(std::filesystem::exists(saved));
    const QStringList lines = messageLines();
    ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.front().startsWith(QString::fromUtf8("The character class [\\xE9\u00E8] in the search text "
                                                           "holds a property, a POSIX class or a letter outside ASCII")))
        << lines.front().toStdString();
    const QString pattern = e2e::offeredPattern(lines.front());
    ASSERT_FALSE(pattern.isEmpty()) << lines.front().toStdString();
    // Typed back, it finds what the class means to a reader of characters,
    // where "\xE9" is é.
    EXPECT_EQ(rowsOf("caf" + pattern), (std::vector<std::string>{"caf\u00E9", "caf\u00E8"}));

    // A class in a context filter is refused before the dialog as well.
    changeSettings([](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPosttext = true;
        p.str_ef_searchRegexPosttext = "[^\\xE9\u00E8]+";
    });
    clearMessages();
    asked = 0;
    typeSearch("x");
    ASSERT_TRUE(pressSearchAndSettle());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(messageLines().size(), 1) << messageLines().join('|').toStdString();
}

} // namespace
