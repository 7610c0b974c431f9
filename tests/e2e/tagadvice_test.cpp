// The advice of a refused quantified "\w" through the real program, where
// the user wrote the tag himself: typed back, it finds the items with that
// tag, the same rows as the search with the word written out, whatever the
// word class.
#include "e2e/usersearch.h"

namespace {

class TagAdviceEndToEnd : public e2e::UserSearchHarness {
protected:
    void SetUp() override
    {
        UserSearchHarness::SetUp();
        m_corpus.write("a.txt", "x^x the^at man^nn saw^vbd men^nns with^in dogs^nns and^cc a^at dog^nn .^.\n");
        m_corpus.write("b.txt", "x^x cats^nns and^cc a^at cat^nn ran^vbd .^.\n");
        ASSERT_TRUE(chooseFolder(m_corpus.path()));
    }

    e2e::Corpus m_corpus{"tag-advice"};
};

TEST_F(TagAdviceEndToEnd, TheAdviceTypedBackFindsTheItemsWithTheTagWritten)
{
    const std::vector<std::string> nnItems = {" man^nn ", " dog^nn ", " cat^nn "};
    const std::vector<std::string> nnsItems = {" men^nns ", " dogs^nns ", " cats^nns "};
    const struct {
        const char* wordClass;
        const char* search;   // refused: the word class has no atom to count
        const char* writtenOut; // the same search with the word written out
        std::vector<std::string> meant;
    } rows[] = {
        {"[a-z]+s", "\\w+\\^nn", "[a-z]+\\^nn", nnItems},
        {"[^ ]+\\^[^ ]+", "\\w+\\^nn", "[^ ]+\\^nn", nnItems},
        {"[^ ]+\\^[^ ]+", "\\w+\\^nns", "[^ ]+\\^nns", nnsItems},
        {"[^ ]+\\^[^ ]+", "\\w{3}\\^(nn|nns)", "[^ ]{3}\\^(nn|nns)", {" man^nn ", " men^nns ", " dog^nn ", " cat^nn "}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.search) + " with " + row.wordClass);
        changeSettings([&row](class_wnd_main_prefs& p) { p.str_ef_w = row.wordClass; });
        const std::vector<std::string> meant = matchesWithoutBoxes(row.writtenOut);
        EXPECT_EQ(meant, row.meant);

        clearMessages();
        typeSearch(QString::fromUtf8(row.search));
        ASSERT_TRUE(pressSearchAndSettle());
        const QStringList lines = messageLines();
        ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
        const QString advice = e2e::offeredPattern(lines.front());
        ASSERT_FALSE(advice.isEmpty()) << lines.front().toStdString();
        EXPECT_EQ(matchesWithoutBoxes(advice.toUtf8().constData()), meant) << advice.toStdString();
    }
}

} // namespace
