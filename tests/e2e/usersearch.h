#pragma once

// A harness for tests that change the settings and search or sample as the
// user does: the settings are put back after each test, and the samples
// window it leaves is closed.
#include "e2e/corpusencoding.h"
#include "e2e/harness.h"

#include "app/startup.h"
#include "engine/ui/wnd_samples.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The pattern a refusal offers: what follows ", as in " up to the final
// full stop; empty when it offers none.
inline QString offeredPattern(const QString& refusal)
{
    const QString marker = QStringLiteral(", as in ");
    const qsizetype at = refusal.lastIndexOf(marker);
    if (at < 0 || !refusal.endsWith('.'))
        return {};
    return refusal.mid(at + marker.size(), refusal.size() - at - marker.size() - 1);
}

class UserSearchHarness : public Harness {
protected:
    void SetUp() override
    {
        installSubsystems();
        Harness::SetUp();
        m_prefsBefore = window()->self_prefs();
    }
    void TearDown() override
    {
        changeSettings([this](class_wnd_main_prefs& p) { p = m_prefsBefore; });
        if (wnd_samples* samples = wnd_samples::existing())
            samples->close();
        Harness::TearDown();
    }

    // Searches as the user does; the matches (table1's match column, in
    // row order), or nullopt when no results window came.
    std::optional<std::vector<std::string>> searchMatches(const QString& text)
    {
        typeSearch(text);
        wnd_results* results = pressSearchAndWait();
        if (!results)
            return std::nullopt;
        EXPECT_TRUE(waitForRunsToEnd());
        std::vector<std::string> matches;
        for (const auto& row : queryResults("select match from table1 order by _rowid").rows)
            matches.push_back(row.at(0));
        results->close();
        // Gone before the next search, whose window may take its address.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return matches;
    }

    // Searches as the user does, with nothing in the message window before
    // it; the matches, expecting a results window and no message box.
    std::vector<std::string> matchesWithoutBoxes(const char* search)
    {
        clearMessages();
        const auto matches = searchMatches(QString::fromUtf8(search));
        EXPECT_TRUE(matches) << search << ": " << messageLines().join('|').toStdString();
        EXPECT_EQ(messageBoxTexts, QStringList()) << search;
        messageBoxTexts.clear();
        return matches.value_or(std::vector<std::string>{});
    }

    // The same, without the blanks the search puts around each match.
    std::vector<std::string> trimmedMatches(const char* search)
    {
        std::vector<std::string> trimmed;
        for (const std::string& match : matchesWithoutBoxes(search))
            trimmed.push_back(QString::fromStdString(match).trimmed().toStdString());
        return trimmed;
    }

    // The same with Auto parse on or off.
    std::vector<std::string> matchesWithAutoParse(const char* search, bool autoParse)
    {
        changeSettings([autoParse](class_wnd_main_prefs& p) { p.bool_cb_autoparse = autoParse; });
        return matchesWithoutBoxes(search);
    }

    // Makes the corpus hold these files alone, written in the encoding
    // given, which becomes the corpus encoding, and the folder the search
    // reads.
    void holdOnly(Corpus& corpus, const std::map<std::string, std::string>& files, const char* encoding)
    {
        for (const auto& entry : std::filesystem::directory_iterator(corpus.path()))
            std::filesystem::remove(entry.path());
        for (const auto& [name, text] : files)
            corpus.write(name, inEncoding(text, encoding));
        ASSERT_TRUE(chooseFolder(corpus.path()));
        changeSettings([encoding](class_wnd_main_prefs& p) { p.str_pm_encoding = encoding; });
    }

    // Samples as the user does; the samples window's text.
    static QString sampleText(const QString& text)
    {
        typeSearch(text);
        menuBarMain::item("OperationsSample")->trigger();
        EXPECT_TRUE(waitForRunsToEnd());
        QCoreApplication::processEvents();
        wnd_samples* samples = wnd_samples::existing();
        return samples ? samples->EditField1()->text() : QString();
    }

private:
    class_wnd_main_prefs m_prefsBefore;
};

// A harness whose tests each search a corpus of one file of their own,
// without filters.
class OneFileSearchHarness : public UserSearchHarness {
protected:
    explicit OneFileSearchHarness(const char* corpusName) : m_corpus(corpusName) {}

    void load(const std::string& text, const char* encoding)
    {
        holdOnly(m_corpus, {{"a.txt", text}}, encoding);
        changeSettings([](class_wnd_main_prefs& p) {
            p.bool_cb_searchRegexPretext = false;
            p.bool_cb_searchRegexPosttext = false;
        });
    }

    std::vector<std::string> found(const char* search) { return trimmedMatches(search); }

    Corpus m_corpus;
};

} // namespace e2e
