// UTF-8 files that begin with a byte-order mark, as many editors save them,
// through the real program: the mark neither hides the first word nor a
// header line on the first line, in the search, its header column and word
// counts, the word frequencies and type/token.
#include "e2e/usersearch.h"

#include "concord/ui/wnd_concord.h"
#include "core/ui/recordsetlist.h"
#include "typetoken/ui/wnd_typetoken.h"

#include <map>

namespace {

class ByteOrderMarkEndToEnd : public e2e::UserSearchHarness {
protected:
    void TearDown() override
    {
        e2e::UserSearchHarness::TearDown();
        closeWindows<wnd_concord>();
        closeWindows<wnd_typetoken>();
    }
};

TEST_F(ByteOrderMarkEndToEnd, AMarkedFileReadsAsTheSameFileWithoutTheMark)
{
    e2e::Corpus corpus("byte-order-mark");
    corpus.write("a.txt", "\xEF\xBB\xBF" "Das Haus das");
    corpus.write("b.txt", "\xEF\xBB\xBF>>titel: Debian\nDas Haus");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    changeSettings([](class_wnd_main_prefs& p) {
        p.str_pm_encoding = "utf8";
        p.str_ef_randomitemsperfile = "-1";
    });

    const auto das = searchMatches("Das");
    ASSERT_TRUE(das);
    EXPECT_EQ(*das, std::vector<std::string>(2, " Das "));
    const auto debian = searchMatches("Debian");
    ASSERT_TRUE(debian);
    EXPECT_TRUE(debian->empty());
    EXPECT_EQ(queryResults("select textname, words, titel from table2 order by textname").rows,
              (std::vector<std::vector<std::string>>{{"a.txt", "3", "NULL"}, {"b.txt", "2", " debian"}}));

    ASSERT_TRUE(selectFiles({"a.txt", "b.txt"}));
    wnd_concord* concord = runMenuAndWait<wnd_concord>("OperationsConcordanceCountsselectedfiles");
    ASSERT_NE(concord, nullptr);
    std::map<std::string, int> frequencies;
    for (int r = 0; r < concord->lb_1->rowCount(); ++r) {
        const QStringList row = listRow(concord->lb_1, r);
        frequencies[row.at(0).toStdString()] += row.at(1).toInt();
    }
    EXPECT_EQ(frequencies, (std::map<std::string, int>{{"das", 3}, {"haus", 2}}));
    concord->close();

    answerInputBoxes({"-1"});
    wnd_typetoken* typetoken = runMenuAndWait<wnd_typetoken>("OperationsGetTypeToken");
    ASSERT_NE(typetoken, nullptr);
    ASSERT_EQ(typetoken->lb_1->rowCount(), 2);
    // Case counts for type/token: "Das" and "das" are two types.
    EXPECT_EQ(listRow(typetoken->lb_1, 0).mid(1), QStringList({"a.txt", "1", "3", "3"}));
    EXPECT_EQ(listRow(typetoken->lb_1, 1).mid(1), QStringList({"b.txt", "1", "2", "2"}));
    typetoken->close();
}

} // namespace
