// Corpora in Mac OS Roman and Windows-1252 through the real program: the
// search, its log, type/token, concordance counts, the exports and the
// viewer all hold and show the same UTF-8 text, and one bad byte never
// costs a text more than one replacement character.
#include "e2e/harness.h"

#include "app/startup.h"
#include "concord/ui/wnd_concord.h"
#include "core/ui/recordsetlist.h"
#include "engine/ui/wnd_samples.h"
#include "typetoken/ui/th_typetoken.h"
#include "typetoken/ui/wnd_typetoken.h"
#include "viewer/ui/wnd_results_from_file.h"

#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const QString kReplacement(QChar(0xFFFD));

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class EncodingEndToEnd : public e2e::Harness {
protected:
    void SetUp() override
    {
        installSubsystems();
        th_typetoken::install();
        wnd_results_from_file::install();
        e2e::Harness::SetUp();
    }
    void TearDown() override
    {
        for (wnd_results_from_file* v : visibleWindows<wnd_results_from_file>())
            v->close();
        e2e::Harness::TearDown();
        closeWindows<wnd_typetoken>();
        closeWindows<wnd_concord>();
        if (wnd_samples* samples = wnd_samples::existing())
            samples->close();
    }

    static RecordSet query(ResultWindow* w, const std::string& sql)
    {
        if (!w || !w->mydb || !w->mydb->db)
            return {};
        const auto rows = dbModule::query(*w->mydb->db, sql);
        return rows ? *rows : RecordSet{};
    }
    static std::string count(ResultWindow* w, const std::string& sql)
    {
        const RecordSet rows = query(w, sql);
        return rows.rows.empty() ? "(no rows)" : rows.rows.at(0).at(0);
    }

    static wnd_results_from_file* openInViewer(const std::string& path)
    {
        const QList<wnd_results_from_file*> before = visibleWindows<wnd_results_from_file>();
        fileDialogs::setOpenChooser([path](const QString&) { return QFile::decodeName(path.c_str()); });
        menuBarMain::item("FileOpenaSQLitedatabase")->trigger();
        fileDialogs::setOpenChooser({});
        for (wnd_results_from_file* v : visibleWindows<wnd_results_from_file>())
            if (!before.contains(v))
                return v;
        return nullptr;
    }

    // The cell of the list in the column of that heading.
    static QString cell(RecordSetList* list, int row, const QString& heading)
    {
        const int column = list->headings().indexOf(heading);
        return column < 0 ? QString("(no column %1)").arg(heading) : list->cell(row, column);
    }
};

TEST_F(EncodingEndToEnd, MacRomanAndWindowsCorporaGiveUtf8InEveryDatabaseExportAndWindow)
{
    // "café man über" by "Émile" in each encoding; the Windows-1252 corpus
    // also has one of its undefined bytes and a sub-folder whose Latin-1
    // name the per-file error message must spell.
    struct Case {
        const char* code;
        std::string bytes;
        std::string badFolder;
    } cases[] = {
        {"macroman", ">>author: \x83mile\ncaf\x8E man \x9F" "ber\n", {}},
        {"ansi", ">>author: \xC9mile\r\ncaf\xE9 man \xFC" "ber x\x81y\r\n", "d\xE9j\xE0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        e2e::Corpus corpus(std::string("\xC3\xA9t\xC3\xA9-") + c.code);
        corpus.write("a.txt", c.bytes);
        if (!c.badFolder.empty())
            std::filesystem::create_directory(corpus.file(c.badFolder));
        ASSERT_TRUE(chooseFolder(corpus.path()));
        changeSettings([&](class_wnd_main_prefs& p) { p.str_pm_encoding = c.code; });
        clearMessages();

        // The search: its database, its list, its log row, its messages.
        typeSearch("man");
        wnd_results* results = pressSearchAndWait();
        ASSERT_NE(results, nullptr);
        ASSERT_TRUE(waitForRunsToEnd());
        EXPECT_EQ(count(results, "select count(*) from table1 where pretext = 'caf\xC3\xA9' and posttext like "
                                 "'\xC3\xBC" "ber%' and author = ' \xC3\xA9mile'"),
                  "1");
        EXPECT_EQ(count(results, "select count(*) from table2 where author = ' \xC3\xA9mile'"), "1");
        EXPECT_EQ(cell(results->lb_1, 0, "pretext"), QString::fromUtf8("caf\u00E9"));
        EXPECT_EQ(cell(results->lb_1, 0, "author"), QString::fromUtf8(" \u00E9mile"));
        ASSERT_TRUE(myModule::db_searchlog().db);
        const auto logged = dbModule::query(*myModule::db_searchlog().db,
                                            std::string("select matches from log where directory like '%\xC3\xA9t\xC3\xA9-") +
                                                c.code + "/'");
        ASSERT_TRUE(logged);
        EXPECT_EQ(logged->rows, (std::vector<std::vector<std::string>>{{"1"}}));
        if (!c.badFolder.empty()) {
            EXPECT_EQ(cell(results->lb_1, 0, "posttext"), QString::fromUtf8("\u00FCber x") + kReplacement + "y\r");
            EXPECT_TRUE(messageLines().contains(QString::fromUtf8("d\u00E9j\u00E0")))
                << messageLines().join('|').toStdString();
        }

        // Send All Data to File writes the cells as the database holds them.
        const std::string exported = corpus.path() + "-data.txt";
        fileDialogs::setSaveChooser([exported](const QString&) { return QFile::decodeName(exported.c_str()); });
        QAction* send = results->menuItem("FileSendDatatoFile");
        ASSERT_NE(send, nullptr);
        send->trigger();
        fileDialogs::setSaveChooser({});
        const std::string data = readFile(exported);
        EXPECT_NE(data.find("\tcaf\xC3\xA9\t \xC3\xA9mile\t"), std::string::npos) << data;

        // The viewer shows the same text from the same file.
        wnd_results_from_file* viewer = openInViewer(resultsDatabasePath());
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(cell(viewer->lb_1, 0, "pretext"), QString::fromUtf8("caf\u00E9"));
        viewer->close();

        // Type/token and concordance counts of the same corpus.
        answerInputBoxes({"-1"});
        wnd_typetoken* typetoken = runMenuAndWait<wnd_typetoken>("OperationsGetTypeToken");
        ASSERT_NE(typetoken, nullptr);
        EXPECT_EQ(count(typetoken, "select count(*) from table1 where author = ' \xC3\xA9mile'"), "1");

        ASSERT_TRUE(selectFiles({"a.txt"}));
        wnd_concord* concord = runMenuAndWait<wnd_concord>("OperationsConcordanceCountsselectedfiles");
        ASSERT_NE(concord, nullptr);
        EXPECT_EQ(count(concord, "select n from table1 where token = 'caf\xC3\xA9' and author = ' \xC3\xA9mile'"),
                  "1");
        EXPECT_EQ(count(concord, "select n from table1 where token = '\xC3\xBC" "ber'"), "1");
    }
}

TEST_F(EncodingEndToEnd, OneInvalidByteUnderUtf8ShowsTheSampleWithOneReplacementCharacter)
{
    e2e::Corpus corpus;
    corpus.write("a.txt", "le caf\xE9 man noir\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    changeSettings([](class_wnd_main_prefs& p) { p.str_pm_encoding = "utf8"; });
    clearMessages();
    typeSearch("man");
    menuBarMain::item("OperationsSample")->trigger();
    ASSERT_TRUE(waitForRunsToEnd());
    QCoreApplication::processEvents();
    wnd_samples* samples = wnd_samples::existing();
    ASSERT_NE(samples, nullptr);
    const QString text = samples->EditField1()->text();
    EXPECT_EQ(text.count(kReplacement), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("caf" + kReplacement)) << text.toStdString();
    EXPECT_TRUE(text.contains("man")) << text.toStdString();
    EXPECT_TRUE(messageLines().isEmpty()) << messageLines().join('|').toStdString();
}

TEST_F(EncodingEndToEnd, TheViewerShowsOldBytesAsReplacementCharactersAndChangesNothing)
{
    // A results database written before the program held UTF-8 (or by
    // another program): Mac OS Roman bytes in its text.
    const std::string path = e2e::programTempDir() + "/old-results.db";
    std::filesystem::remove(path);
    {
        auto db = Database::open(path);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec("create table table1 (_rowid INTEGER PRIMARY KEY, textname VarChar, match VarChar, "
                             "posttext VarChar, pretext VarChar); create table table2 (textname VarChar, words "
                             "Integer); insert into table1 (textname, match, posttext, pretext) values ('a.txt', "
                             "' man ', 'x', cast(x'6361668E' as text)); insert into table2 values ('a.txt', 3)"));
    }
    const std::string before = readFile(path);
    wnd_results_from_file* viewer = openInViewer(path);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(cell(viewer->lb_1, 0, "pretext"), "caf" + kReplacement);
    EXPECT_EQ(cell(viewer->lb_1, 0, "match"), " man ");
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(readFile(path), before) << "the viewer changed the file";
}

} // namespace
