// A posttext filter that runs up to a closing guillemet, under UTF8, on a
// file of a megabyte of prose whose guillemets are few: through the real
// program the file is searched within the time one file may take, and
// keeps the rows perl finds testing the filter on the decoded text after
// every word.
#include "e2e/usersearch.h"

#include <QProcess>

#include <random>
#include <string>
#include <vector>

namespace {

// Long enough that the filter, tested on all the rest of the text after
// every word, took perl twice as long as a file may take: perl first looks
// through all of it for the guillemet and blank a match ends with.
constexpr std::size_t kGuillemetProseBytes = 1'200'000;

class Utf8PosttextRunEndToEnd : public e2e::OneFileSearchHarness {
protected:
    Utf8PosttextRunEndToEnd() : OneFileSearchHarness("utf8-posttext-run") {}
};

// Prose of Latin words with accented letters and now and then a word of
// ideographs, on one line. Every 2 KB a word "a»x", whose guillemet no
// blank follows, so that no stretch up to it is a match; only two lone
// guillemets near the start close a stretch before a blank, and the words
// of those two stretches are the rows.
std::string guillemetProse(unsigned seed)
{
    static const std::vector<std::string> letters = {
        "a", "b", "c", "d", "e", "f", "g", "h", "i", "l", "m", "n", "o", "p", "r", "s", "t", "u", "v", "z",
        "\u00E9", "\u00E8", "\u00F1", "\u00FC", "\u00E7", "\u00E0", "\u00C9", "\u00DF"};
    static const std::vector<std::string> ideographs = {"\u4E2D", "\u6587", "\u5B57", "\u8BCD"};
    std::mt19937 rng(seed);
    std::string text;
    std::size_t last = 0;
    int signs = 0;
    while (text.size() < kGuillemetProseBytes) {
        std::string word;
        const bool chinese = rng() % 40 == 0;
        for (std::size_t i = 0, count = 1 + rng() % (chinese ? 3 : 9); i < count; ++i)
            word += chinese ? ideographs[rng() % ideographs.size()] : letters[rng() % letters.size()];
        text += word;
        if (text.size() - last >= 2048) {
            ++signs;
            text += signs == 20 || signs == 60 ? " \u00BB" : " a\u00BBx";
            last = text.size();
        }
        text += ' ';
    }
    return text;
}

// The words perl finds with the search pattern as typed on the decoded
// characters, as the search script looks for them (the pattern between
// blanks, each search from the blank that ended the match before), whose
// rest of the text passes the posttext filter: the filter from just after
// the blank that ends the word, then a blank. One match a word, all in
// one walk: perl finds a place given in characters by counting them from
// the start of the text, at every word.
std::vector<std::string> rowsOnCharacters(const std::string& pattern, const std::string& filter,
                                          const std::string& text)
{
    static const char* const kRows =
        "my ($p, $f) = @ARGV; my $s = do { local $/; <STDIN> }; utf8::decode($_) for $p, $f, $s;"
        "my $padded = ' ' . $s . ' '; binmode(STDOUT, ':encoding(UTF-8)');"
        "while ($padded =~ / ((?:$p))(?= ((?:$f)(?= ))?)/g) { print $1, \"\\n\" if defined $2; }";
    QProcess perl;
    perl.start("perl", {"-e", kRows, QString::fromStdString(pattern), QString::fromStdString(filter)});
    perl.write(text.data(), static_cast<qint64>(text.size()));
    perl.closeWriteChannel();
    EXPECT_TRUE(perl.waitForFinished(120'000));
    std::vector<std::string> rows;
    for (const QByteArray& line : perl.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            rows.push_back(line.toStdString());
    }
    return rows;
}

TEST_F(Utf8PosttextRunEndToEnd, AFilterUpToAClosingGuillemetKeepsEveryRowOfAMegabyteFile)
{
    const std::string text = guillemetProse(61);
    const std::string filter = "[^\u00BB]*\u00BB";
    const std::vector<std::string> expected = rowsOnCharacters("[^ ]+", filter, text);
    ASSERT_GT(expected.size(), 200u);
    ASSERT_LT(expected.size(), 2000u);

    load(text, "utf8");
    changeSettings([&filter](class_wnd_main_prefs& p) {
        p.bool_cb_searchRegexPosttext = true;
        p.str_ef_searchRegexPosttext = filter;
    });
    clearMessages();
    typeSearch("[^ ]+");
    pressSearch();
    // Past the time one file may take, so that a file stopped for taking
    // too long is seen as such rather than as a test that gave up.
    ASSERT_TRUE(waitForRunsToEnd(240'000));
    QCoreApplication::processEvents();
    const QString messages = messageLines().join('|');
    EXPECT_FALSE(messages.contains("stopped")) << messages.toStdString();

    const QList<wnd_results*> windows = resultsWindows();
    ASSERT_EQ(windows.size(), 1) << messages.toStdString();
    std::vector<std::string> found;
    for (const auto& row : queryResults("select match from table1 order by _rowid").rows)
        found.push_back(QString::fromStdString(row.at(0)).trimmed().toStdString());
    windows.front()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(found.size(), expected.size());
    EXPECT_EQ(found, expected);
}

} // namespace
