// Through the real program: a results window whose rows hold an item of
// 200,000 letters is laid out and painted from the start of that item
// alone, however long it is, while the database, the list's own reading of
// the cell and the data export keep the whole item.
#include "e2e/usersearch.h"

#include "core/celltext.h"

#include <QProxyStyle>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// Notes the longest text of a list cell that the list hands its style to
// measure or to paint: the style lays out every character it is given.
class CellTextsLaidOut : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        note(element == CE_ItemViewItem, option, &painted);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        note(type == CT_ItemViewItem, option, &measured);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    mutable int painted = 0;
    mutable int measured = 0;
    mutable qsizetype longest = 0;

private:
    void note(bool cell, const QStyleOption* option, int* count) const
    {
        if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option); cell && item) {
            ++*count;
            longest = std::max(longest, item->text.size());
        }
    }
};

std::string repeated(const std::string& piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class LongCellsEndToEnd : public e2e::UserSearchHarness {};

TEST_F(LongCellsEndToEnd, TheResultsWindowLaysOutTheStartOfALongItemAndExportsItWhole)
{
    e2e::Corpus corpus("long-cells");
    const std::string item = repeated("\u4E2D", 200000);
    holdOnly(corpus, {{"a.txt", "b " + item + " c\n"}}, "utf8");
    typeSearch("\\p{L}+");
    wnd_results* results = pressSearchAndWait();
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(waitForRunsToEnd());
    RecordSetList* list = results->lb_1;
    ASSERT_EQ(list->rowCount(), 3);
    const int match = static_cast<int>(list->headings().indexOf("match"));
    ASSERT_GE(match, 0);

    // The SQL field fills the list anew and fits its columns to their
    // texts; then the window paints.
    static CellTextsLaidOut style;
    list->setStyle(&style);
    results->setSQLField("select * from table1 order by _rowid");
    results->executeSQLField();
    results->grab();
    EXPECT_GT(style.measured, 0) << "the columns were fitted";
    EXPECT_GT(style.painted, 0) << "the cells were painted";
    EXPECT_LE(style.longest, static_cast<qsizetype>(cellText::kShownCharacters) + 1)
        << "a cell's text handed to be laid out";
    const QModelIndex longCell = list->model()->index(1, match);
    EXPECT_LE(list->model()->data(longCell, Qt::ToolTipRole).toString().size(),
              static_cast<qsizetype>(cellText::kShownCharacters) + 1);
    EXPECT_TRUE(list->model()->data(longCell, Qt::DisplayRole).toString().startsWith(QString::fromUtf8(" \u4E2D\u4E2D")));

    // The whole item, in the database and in the list's own value.
    const RecordSet rows = queryResults("select match from table1 order by _rowid");
    ASSERT_EQ(rows.rows.size(), 3u);
    EXPECT_NE(rows.rows[1][0].find(item), std::string::npos);
    EXPECT_EQ(list->cell(1, match).toStdString(), rows.rows[1][0]);

    // Send All Data to File writes it whole too.
    const std::string exported = corpus.path() + "-data.txt";
    fileDialogs::setSaveChooser([exported](const QString&) { return QFile::decodeName(exported.c_str()); });
    results->menuItem("FileSendDatatoFile")->trigger();
    fileDialogs::setSaveChooser({});
    EXPECT_NE(readFile(exported).find(item), std::string::npos) << "the export holds the whole item";

    results->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
