// Blanks typed at the end of a context filter in the search palette, through
// the real main window and the search run: every file's first candidate is
// tested against the same filter as the later ones.
#include "e2e/usersearch.h"

#include "settings/ui/palettes.h"

#include <QCheckBox>
#include <QLineEdit>

#include <string>
#include <vector>

namespace {

class FilterBlanksEndToEnd : public e2e::UserSearchHarness {
protected:
    // Ticks the pretext filter box of the search palette and types the
    // filter into its field, key by key, as the user does.
    static void typePretextFilter(const QString& filter)
    {
        wnd_search_prefs* palette = wnd_search_prefs::instance();
        if (!palette->isVisible())
            QTest::mouseClick(window()->cnv_searchprefs, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(palette->isVisible());
        if (!palette->cb_searchRegexPretext->isChecked())
            QTest::mouseClick(palette->cb_searchRegexPretext, Qt::LeftButton);
        ASSERT_TRUE(palette->cb_searchRegexPretext->isChecked());
        QLineEdit* field = palette->ef_searchRegexPretext;
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        for (QChar c : filter)
            QTest::keyClick(field, c.toLatin1());
        ASSERT_EQ(field->text(), filter);
    }

    // Searches for "man" with the pretext filter typed; the rows of table1
    // (file, pretext, match, posttext) in row order.
    std::vector<std::vector<std::string>> rowsWithPretextFilter(const QString& filter)
    {
        typePretextFilter(filter);
        typeSearch("man");
        wnd_results* results = pressSearchAndWait();
        EXPECT_NE(results, nullptr) << "no results window for [" << filter.toStdString() << "]";
        if (!results)
            return {};
        EXPECT_TRUE(waitForRunsToEnd());
        std::vector<std::vector<std::string>> rows =
            queryResults("select textname, pretext, match, posttext from table1 order by _rowid").rows;
        results->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return rows;
    }
};

} // namespace

TEST_F(FilterBlanksEndToEnd, APretextFilterWithBlanksAtItsEndKeepsTheRowsOfTheBareFilter)
{
    e2e::Corpus corpus;
    // Every file's first "man" follows "the"; some later ones do too.
    corpus.write("a.txt", "the man saw a man and the man\n");
    corpus.write("b.txt", ">>author: b\nthe man left\n");
    corpus.write("c.txt", "in the man there was man\nthe man\n");
    corpus.write("d.txt", "then the man\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));

    const auto bare = rowsWithPretextFilter("the");
    ASSERT_EQ(bare.size(), 6u);
    for (const auto& row : bare)
        EXPECT_EQ(row.at(1), "the");
    for (const QString& typed : {QString("the  "), QString("  the"), QString(" the   ")}) {
        SCOPED_TRACE("[" + typed.toStdString() + "]");
        EXPECT_EQ(rowsWithPretextFilter(typed), bare);
    }
}
