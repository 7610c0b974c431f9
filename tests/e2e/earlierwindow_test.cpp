// A results window of a search with the default results database works on
// its own rows for as long as it is open: free SQL, Clone Field and the
// exports, while later searches replace the default database file and
// while one of them loads; and each later search keeps every row.

#include "common/patience.h"
#include "e2e/harness.h"

#include "common/perlgate.h"

#include <QAction>
#include <QCheckBox>
#include <QTabWidget>

namespace {

using testSupport::readFile;

class EarlierWindowEndToEnd : public e2e::Harness {
protected:
    static constexpr int kFiles = 40;

    // Every file: "cat" once, "dog" twice, "ran" once.
    void SetUp() override
    {
        e2e::Harness::SetUp();
        corpus.writeNumbered(kFiles, 10, "a cat and a dog . the dog ran off\n");
        ASSERT_TRUE(chooseFolder(corpus.path()));
    }

    static void saveTo(const std::string& path)
    {
        fileDialogs::setSaveChooser([path](const QString&) { return QString::fromStdString(path); });
    }

    static int countOf(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++n;
        return n;
    }

    // The count of table1's rows as the window's SQL field gives it.
    static QString sqlCount(wnd_results* w)
    {
        w->TabPanel1->setCurrentIndex(2);
        w->cb_redirectsqlmeswindow->setChecked(false);
        w->ef_sql->setText("select count(*) from table1");
        QTest::mouseClick(w->pb_executesql, Qt::LeftButton);
        return w->lb_1->rowCount() == 1 ? w->lb_1->cell(0, 0) : QString("no count");
    }

    // What a user does in the window: free SQL, Clone Field onto a new
    // column, the list sent to a file and the MySQL dump; each must see the
    // window's own rows, and the clone must land in its database.
    void workIn(wnd_results* w, int rows, const QString& clone)
    {
        SCOPED_TRACE(clone.toStdString());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(sqlCount(w).toStdString(), std::to_string(rows));
        // The clone dialog offers the columns the list shows.
        w->ef_sql->setText("select * from table1");
        QTest::mouseClick(w->pb_executesql, Qt::LeftButton);

        Mark cloned;
        uiTest::answerCloneDialog("match", clone);
        QTest::mouseClick(w->pb_wnd_clone_field, Qt::LeftButton);
        EXPECT_EQ(w->lb_1->headings().last().toStdString(), clone.toStdString());
        EXPECT_EQ(w->lb_1->rowCount(), rows);
        EXPECT_EQ(cloned.addedUtf8(), "");
        w->ef_sql->setText("select count(*) from table1 where " + clone + " = match");
        QTest::mouseClick(w->pb_executesql, Qt::LeftButton);
        EXPECT_EQ(w->lb_1->rowCount() == 1 ? w->lb_1->cell(0, 0).toStdString() : "no count", std::to_string(rows));
        w->ef_sql->setText("select * from table1");
        QTest::mouseClick(w->pb_executesql, Qt::LeftButton);

        const std::string data = e2e::programTempDir() + "/earlier_data.txt";
        saveTo(data);
        w->activateWindow();
        w->menuItem("FileSendDatatoFile")->trigger();
        const std::string sent = readFile(data);
        EXPECT_EQ(countOf(sent, "\n"), rows + 1);
        EXPECT_NE(sent.substr(0, sent.find('\n')).find(clone.toStdString()), std::string::npos);

        const std::string dump = e2e::programTempDir() + "/earlier_dump.txt";
        saveTo(dump);
        QTest::mouseClick(w->PushButton4, Qt::LeftButton);
        const std::string dumped = readFile(dump);
        EXPECT_EQ(countOf(dumped, "INSERT INTO table1 "), rows);
        EXPECT_EQ(countOf(dumped, "INSERT INTO table2 "), kFiles);
        EXPECT_NE(dumped.find(clone.toStdString()), std::string::npos);
        fileDialogs::setSaveChooser({});
    }

    wnd_results* searchFor(const QString& text)
    {
        typeSearch(text);
        wnd_results* w = pressSearchAndWait();
        EXPECT_TRUE(waitForRunsToEnd());
        return w;
    }

    using Mark = uiTest::MessageMark;
    e2e::Corpus corpus;
};

TEST_F(EarlierWindowEndToEnd, AnEarlierWindowWorksOnItsOwnRowsWhileAndAfterLaterSearchesLoad)
{
    wnd_results* cats = searchFor("cat");
    ASSERT_NE(cats, nullptr);
    const QPointer<wnd_results> catsWindow(cats);
    workIn(cats, kFiles, "c_before");

    // The next search has replaced the default database and waits at its
    // first file; then, while it loads, the earlier window is asked again
    // and again.
    QStringList whileLoading;
    wnd_results* dogs = nullptr;
    {
        testSupport::PerlGate gate("search_file.pl");
        dogs = waitForNewWindow<wnd_results>([&] {
            typeSearch("dog");
            pressSearch();
            ASSERT_TRUE(QTest::qWaitFor([&] { return gate.scriptWaiting(); }, testSupport::kEventWaitMs))
                << "no file was searched";
            workIn(cats, kFiles, "c_held");
            gate.open();
            while (activeRun::running()) {
                whileLoading << sqlCount(cats);
                QCoreApplication::processEvents();
            }
        });
        ASSERT_TRUE(waitForRunsToEnd());
    }
    ASSERT_NE(dogs, nullptr);
    ASSERT_TRUE(catsWindow);
    EXPECT_EQ(whileLoading.filter(QString::number(kFiles)).size(), whileLoading.size())
        << whileLoading.join(' ').toStdString();
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ(queryResults("select count(*) from table1").rows, (Rows{{std::to_string(2 * kFiles)}}));
    EXPECT_EQ(queryResults("select count(*) from table2").rows, (Rows{{std::to_string(kFiles)}}));
    EXPECT_EQ(dogs->lb_1->rowCount(), 2 * kFiles);

    // One more search: both earlier windows keep their own rows.
    wnd_results* ran = searchFor("ran");
    ASSERT_NE(ran, nullptr);
    workIn(cats, kFiles, "c_after");
    workIn(dogs, 2 * kFiles, "c_later");
    workIn(ran, kFiles, "c_latest");
}

} // namespace
