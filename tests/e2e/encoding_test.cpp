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

#include <QCheckBox>
#include <QTableWidget>
#include <QTreeWidget>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Runs corpora in Mac OS Roman, Windows-1252 and UTF-8 through the program's search, sample,
// type/token, concordance, report, export and viewer paths, and checks that each stored or shown
// value is UTF-8. Each test writes an e2e::Corpus, sets the encoding preference, chooses the
// folder, drives menus and buttons, and then reads the results back. It reads them through SQL on
// a window's database, through list cells and message lines, and through exported files. A helper
// writes an older-style database of raw corpus bytes with the sqlite3 C API, to check that the
// viewer decodes such bytes without rewriting the file.
const QString kReplacement(QChar(0xFFFD));

std::string readFile(const std::string& path)
{
    // Opened in binary mode so the bytes come back exactly as written; a file that cannot be
    // opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class EncodingEndToEnd : public e2e::Harness {
protected:
    void SetUp() override
    {
        // The type/token subsystem and the viewer are installed before the harness's own SetUp
        // runs.
        installSubsystems();
        th_typetoken::install();
        wnd_results_from_file::install();
        e2e::Harness::SetUp();
    }
    void TearDown() override
    {
        // Viewers are closed before the harness tears down, and the type/token, concordance and
        // sample windows after it.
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
        // A missing window, handle or database gives an empty RecordSet, so count() reports "(no
        // rows)" and the assertion fails with a readable value instead of dereferencing null.
        if (!w || !w->mydb || !w->mydb->db)
            return {};
        const auto rows = dbModule::query(*w->mydb->db, sql);
        return rows ? *rows : RecordSet{};
    }
    static std::string count(ResultWindow* w, const std::string& sql)
    {
        const RecordSet rows = query(w, sql);
        // Only the first column of the first row is returned, which suits single-value queries
        // such as count(*).
        return rows.rows.empty() ? "(no rows)" : rows.rows.at(0).at(0);
    }

    static wnd_results_from_file* openInViewer(const std::string& path)
    {
        // The new viewer is found by comparing the visible viewers before and after the menu item
        // fires.
        const QList<wnd_results_from_file*> before = visibleWindows<wnd_results_from_file>();
        // The open-file dialog is answered with the given path, converted from local 8-bit form by
        // QFile::decodeName.
        fileDialogs::setOpenChooser([path](const QString&) { return QFile::decodeName(path.c_str()); });
        menuBarMain::item("FileOpenaSQLitedatabase")->trigger();
        // The chooser is reset so that later dialogs are not silently answered with this path.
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
        // A missing heading becomes a text naming it, so a failing EXPECT_EQ shows which column
        // was absent instead of indexing column -1.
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
        // The corpus folder name itself holds UTF-8 accented bytes, so the log query below must
        // match a non-ASCII directory.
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
        // Header values are stored with the space that follows the colon, hence ' émile' with a
        // leading blank in every author comparison.
        EXPECT_EQ(count(results, "select count(*) from table1 where pretext = 'caf\xC3\xA9' and posttext like "
                                 "'\xC3\xBC" "ber%' and author = ' \xC3\xA9mile'"),
                  "1");
        EXPECT_EQ(count(results, "select count(*) from table2 where author = ' \xC3\xA9mile'"), "1");
        EXPECT_EQ(cell(results->lb_1, 0, "pretext"), QString::fromUtf8("caf\u00E9"));
        EXPECT_EQ(cell(results->lb_1, 0, "author"), QString::fromUtf8(" \u00E9mile"));
        ASSERT_TRUE(myModule::db_searchlog().db);
        // The search log lives in its own database, and its directory column ends in '/', which
        // the LIKE pattern requires.
        const auto logged = dbModule::query(*myModule::db_searchlog().db,
                                            std::string("select matches from log where directory like '%\xC3\xA9t\xC3\xA9-") +
                                                c.code + "/'");
        ASSERT_TRUE(logged);
        EXPECT_EQ(logged->rows, (std::vector<std::vector<std::string>>{{"1"}}));
        if (!c.badFolder.empty()) {
            // Only the Windows-1252 case has the undefined byte between x and y, and it must come
            // out as exactly one U+FFFD.
            EXPECT_EQ(cell(results->lb_1, 0, "posttext"), QString::fromUtf8("\u00FCber x") + kReplacement + "y");
            EXPECT_TRUE(messageLines().contains(QString::fromUtf8("d\u00E9j\u00E0")))
                << messageLines().join('|').toStdString();
        }

        // Send All Data to File writes the cells as the database holds them.
        const std::string exported = corpus.path() + "-data.txt";
        // The save dialog is answered with a path beside the corpus folder, so the export lands
        // outside the searched files.
        fileDialogs::setSaveChooser([exported](const QString&) { return QFile::decodeName(exported.c_str()); });
        QAction* send = results->menuItem("FileSendDatatoFile");
        ASSERT_NE(send, nullptr);
        send->trigger();
        fileDialogs::setSaveChooser({});
        const std::string data = readFile(exported);
        // The export is tab-separated, so pretext and author appear as adjacent tab-bounded cells
        // holding the UTF-8 bytes.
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

        // The concordance menu counts only the selected files, so a.txt is selected first.
        ASSERT_TRUE(selectFiles({"a.txt"}));
        wnd_concord* concord = runMenuAndWait<wnd_concord>("OperationsConcordanceCountsselectedfiles");
        ASSERT_NE(concord, nullptr);
        // Tokens carry the header fields as columns, so one row must match both the UTF-8 token
        // and the UTF-8 author.
        EXPECT_EQ(count(concord, "select n from table1 where token = 'caf\xC3\xA9' and author = ' \xC3\xA9mile'"),
                  "1");
        EXPECT_EQ(count(concord, "select n from table1 where token = '\xC3\xBC" "ber'"), "1");
    }
}

TEST_F(EncodingEndToEnd, AccentedHeaderFieldsReportTheirTablesUnderEveryEncoding)
{
    // ">>Título:" and ">>género:" in each encoding; two files, so every
    // report has two values to tell apart.
    struct Case {
        const char* code;
        const char* titleTag; // ">>Título:" in the corpus encoding
        const char* genreTag; // ">>género:"
    } cases[] = {
        {"macroman", ">>T\x92tulo:", ">>g\x8Enero:"},
        {"ansi", ">>T\xEDtulo:", ">>g\xE9nero:"},
        {"utf8", ">>T\xC3\xADtulo:", ">>g\xC3\xA9nero:"},
    };
    const QString title = QString::fromUtf8("T\u00EDtulo");
    const QString genre = QString::fromUtf8("g\u00E9nero");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        e2e::Corpus corpus(std::string("fields-") + c.code);
        // a.txt has "gato" twice and b.txt once, so the reports below expect n = 2 for alba/novela
        // and n = 1 for bruma/poema.
        corpus.write("a.txt", std::string(c.titleTag) + " Alba\n" + c.genreTag + " novela\nel gato come y el gato duerme\n");
        corpus.write("b.txt", std::string(c.titleTag) + " Bruma\n" + c.genreTag + " poema\nun gato come\n");
        changeSettings([&](class_wnd_main_prefs& p) { p.str_pm_encoding = c.code; });
        ASSERT_TRUE(chooseFolder(corpus.path()));

        typeSearch("gato");
        wnd_results* results = pressSearchAndWait();
        ASSERT_NE(results, nullptr);
        ASSERT_TRUE(waitForRunsToEnd());
        // The first five headings are the fixed columns; the two header fields follow in file
        // order, named in UTF-8.
        EXPECT_EQ(results->lb_1->headings().mid(5).join('|').toStdString(), (title + "|" + genre).toStdString());
        EXPECT_EQ(results->reportEntries().join('|').toStdString(),
                  QStringList({"match", "textname", title, genre, "textname by match", title + " by match",
                               genre + " by match"})
                      .join('|')
                      .toStdString());

        // Every field entry ticked, in tab format: each gives its table.
        for (int row = 2; row < results->lb_othercounts->rowCount(); ++row)
            results->setReportEntryTicked(row, row != 4);
        results->cb_generatetabs->setChecked(true);
        // The mark records the message count so that added() returns only the report this click
        // writes.
        uiTest::MessageMark report;
        QTest::mouseClick(results->PushButton2, Qt::LeftButton);
        const QString text = report.added();
        const auto words = [&](const char* file) {
            // The words column of table2 gives the expected per-file word totals, so the report
            // check does not hard-code them.
            return count(results, std::string("select words from table2 where textname = '") + file + "'");
        };
        const QString a = QString::fromStdString(words("a.txt"));
        const QString b = QString::fromStdString(words("b.txt"));
        for (const QString& expected :
             {"\rQuery: " + title + ":\r" + title + "\tn\twords\tnormed_1000\t\r alba\t2\t" + a + "\t",
              "\r bruma\t1\t" + b + "\t",
              "\rQuery: " + genre + ":\r" + genre + "\tn\twords\tnormed_1000\t\r novela\t2\t" + a + "\t",
              "\rQuery: " + title + " by match:\r" + title + "\tmatch\tn\t\r alba\t gato \t2\t\r bruma\t gato \t1\t\r",
              "\rQuery: " + genre + " by match:\r" + genre + "\tmatch\tn\t\r novela\t gato \t2\t\r poema\t gato \t1\t\r"})
            EXPECT_TRUE(text.contains(expected)) << "missing: " << expected.toStdString() << "\nin: " << text.toStdString();
        // No replacement character anywhere shows that the accented headers were decoded in every
        // encoding, not just matched.
        EXPECT_FALSE(text.contains(kReplacement)) << text.toStdString();
        results->close();

        // The saved database in the viewer: the same entries, the same tables.
        wnd_results_from_file* viewer = openInViewer(resultsDatabasePath());
        ASSERT_NE(viewer, nullptr);
        // The viewer's entry list has the two field entries at index 3 and 4, one place later than
        // in the results window.
        EXPECT_EQ(viewer->reportEntries().mid(3, 2), QStringList({title, genre}));
        // Only "genre by match" is ticked here, and the viewer must build the same table from the
        // saved database.
        viewer->setReportEntryTicked(viewer->reportEntries().indexOf(genre + " by match"), true);
        viewer->cb_generatetabs->setChecked(true);
        uiTest::MessageMark viewerReport;
        viewer->PushButton2->click();
        EXPECT_TRUE(viewerReport.added().contains("\rQuery: " + genre + " by match:\r" + genre
                                                  + "\tmatch\tn\t\r novela\t gato \t2\t\r poema\t gato \t1\t\r"))
            << viewerReport.addedUtf8();
        viewer->close();

        // Type/token and concordance counts name their header columns alike.
        answerInputBoxes({"-1"});
        wnd_typetoken* typetoken = runMenuAndWait<wnd_typetoken>("OperationsGetTypeToken");
        ASSERT_NE(typetoken, nullptr);
        // In the type/token list the header fields are the first two columns.
        EXPECT_EQ(typetoken->lb_1->headings().mid(0, 2), QStringList({title, genre}));
        ASSERT_TRUE(selectFiles({"a.txt"}));
        wnd_concord* concord = runMenuAndWait<wnd_concord>("OperationsConcordanceCountsselectedfiles");
        ASSERT_NE(concord, nullptr);
        // Non-ASCII column names are double-quoted as SQL identifiers; the query asks for a.txt's
        // tokens to carry both field values.
        EXPECT_EQ(count(concord, "select count(distinct textname) from table1 where \"" + title.toStdString()
                                     + "\" = ' alba' and \"" + genre.toStdString() + "\" = ' novela'"),
                  "1");
    }
}

TEST_F(EncodingEndToEnd, AccentedSearchTextsFindTheSameWordsInACorpusOfEveryEncoding)
{
    // "le café noir / une crème brûlée / une œuvre rara" in each encoding.
    // The Windows-1252 corpus has a second file with "cafŽ": Ž is the byte
    // that é has in Mac OS Roman, and must not pass for é there.
    struct Case {
        const char* code;
        std::string bytes;
        std::string decoy;
    } cases[] = {
        {"macroman", "le caf\x8E noir\nune cr\x8Fme br\x9El\x8E" "e\nune \xCFuvre rara\n", {}},
        {"ansi", "le caf\xE9 noir\nune cr\xE8me br\xFBl\xE9" "e\nune \x9Cuvre rara\n", "le caf\x8E bleu\n"},
        {"utf8", "le caf\xC3\xA9 noir\nune cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e\nune \xC5\x93uvre rara\n", {}},
    };
    // Each search as a regular expression and as a literal text.
    const std::pair<QString, bool> searches[] = {
        {QString::fromUtf8("caf\u00E9"), true},
        {QString::fromUtf8("caf\u00E9"), false},
        {QString::fromUtf8("br\u00FBl\u00E9e"), true},
        {QString::fromUtf8("\u0153uvre"), false},
        {QString::fromUtf8("cr\u00E8me br\u00FBl\u00E9e"), false},
    };
    // Keyed by search text plus "/regex" or "/literal", this map holds the Mac OS Roman results;
    // that case runs first, so every later encoding is compared against it.
    std::map<std::string, RecordSet> macRoman;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        e2e::Corpus corpus(std::string("accents-") + c.code);
        corpus.write("a.txt", c.bytes);
        // Only the Windows-1252 case writes b.txt, whose byte must not be read as é, so each
        // search still yields one row.
        if (!c.decoy.empty())
            corpus.write("b.txt", c.decoy);
        ASSERT_TRUE(chooseFolder(corpus.path()));
        for (const auto& [text, regex] : searches) {
            SCOPED_TRACE(text.toStdString() + (regex ? " (regex)" : " (literal)"));
            // Structured bindings cannot be captured by a lambda before C++20, so regex is copied
            // into an init-capture.
            changeSettings([&, regex = regex](class_wnd_main_prefs& p) {
                p.str_pm_encoding = c.code;
                p.bool_cb_useregex = regex;
            });
            typeSearch(text);
            wnd_results* results = pressSearchAndWait();
            ASSERT_NE(results, nullptr);
            ASSERT_TRUE(waitForRunsToEnd());
            const RecordSet rows =
                query(results, "select textname, pretext, match, posttext from table1 order by _rowid");
            // Exactly one row is expected: a.txt holds each searched word once and the decoy must
            // not match.
            EXPECT_EQ(rows.rows.size(), 1u);
            if (rows.rows.size() == 1) {
                EXPECT_EQ(rows.rows[0][0], "a.txt");
                // The match cell must contain the searched text as UTF-8, whatever the corpus
                // encoding.
                EXPECT_NE(rows.rows[0][2].find(text.toStdString()), std::string::npos) << rows.rows[0][2];
            }
            const std::string key = text.toStdString() + (regex ? "/regex" : "/literal");
            if (std::string(c.code) == "macroman")
                macRoman[key] = rows;
            else
                EXPECT_EQ(rows.rows, macRoman[key].rows);
            // Gone before the next search, whose window may take its address.
            results->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST_F(EncodingEndToEnd, HeaderFieldsWithAnAccentedCapitalGetTheirValuesInEveryTable)
{
    // ">>Época: 1900", ">>Übersetzer: Ana", ">>Éditeur: Gallimard" in each encoding.
    struct Case {
        const char* code;
        std::string bytes;
    } cases[] = {
        {"macroman", ">>\x83poca: 1900\n>>\x86" "bersetzer: Ana\n>>\x83" "diteur: Gallimard\nel gato come\n"},
        {"ansi", ">>\xC9poca: 1900\r\n>>\xDC" "bersetzer: Ana\r\n>>\xC9" "diteur: Gallimard\r\nel gato come\r\n"},
        {"utf8", ">>\xC3\x89poca: 1900\n>>\xC3\x9C" "bersetzer: Ana\n>>\xC3\x89" "diteur: Gallimard\nel gato come\n"},
    };
    // The accented capital column names are double-quoted, since non-ASCII identifiers need
    // quoting in SQL.
    const std::string epoca = "\"\xC3\x89poca\"";
    const std::string ubersetzer = "\"\xC3\x9C" "bersetzer\"";
    const std::string editeur = "\"\xC3\x89" "diteur\"";
    // Values are compared lowercased and with the blank after the colon, as the program stores
    // them.
    const std::string where = " where " + epoca + " = ' 1900' and " + ubersetzer + " = ' ana' and " + editeur
                              + " = ' gallimard'";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        e2e::Corpus corpus(std::string("capitals-") + c.code);
        corpus.write("a.txt", c.bytes);
        changeSettings([&](class_wnd_main_prefs& p) { p.str_pm_encoding = c.code; });
        ASSERT_TRUE(chooseFolder(corpus.path()));

        typeSearch("gato");
        wnd_results* results = pressSearchAndWait();
        ASSERT_NE(results, nullptr);
        ASSERT_TRUE(waitForRunsToEnd());
        EXPECT_EQ(count(results, "select count(*) from table1" + where), "1")
            << testing::PrintToString(query(results, "select * from table1").rows);
        EXPECT_EQ(count(results, "select count(*) from table2" + where), "1")
            << testing::PrintToString(query(results, "select * from table2").rows);
        results->close();

        answerInputBoxes({"-1"});
        wnd_typetoken* typetoken = runMenuAndWait<wnd_typetoken>("OperationsGetTypeToken");
        ASSERT_NE(typetoken, nullptr);
        // The type/token table must carry the same three header columns and values as the search
        // tables.
        EXPECT_EQ(count(typetoken, "select count(*) from table1" + where), "1")
            << testing::PrintToString(query(typetoken, "select * from table1").rows);

        ASSERT_TRUE(selectFiles({"a.txt"}));
        wnd_concord* concord = runMenuAndWait<wnd_concord>("OperationsConcordanceCountsselectedfiles");
        ASSERT_NE(concord, nullptr);
        // The concordance row for 'gato' must carry all three fields, so one query checks tokens
        // and headers together.
        EXPECT_EQ(count(concord, "select count(*) from table1" + where + " and token = 'gato'"), "1");
    }
}

TEST_F(EncodingEndToEnd, BytesPastTheLastCodePointUnderUtf8AreStoredAsOneReplacementCharacterEach)
{
    // A file name and a line with code points past U+10FFFF and a five-byte
    // form: every byte of them is one U+FFFD in the database, so the viewer
    // takes the file for the UTF-8 it is.
    const std::string beyond = "\xF4\x90\x80\x80";
    const std::string fiveBytes = "\xF8\x88\x80\x80\x80";
    // The UTF-8 encoding of U+FFFD, used to build the expected stored strings.
    const std::string r = "\xEF\xBF\xBD";
    e2e::Corpus corpus;
    // The bad sequences appear in the file name as well as the text, so textname is checked too.
    corpus.write("a" + beyond + ".txt", "x" + beyond + " man " + fiveBytes + "y \xF5\x80\x80\x80\n");
    changeSettings([](class_wnd_main_prefs& p) { p.str_pm_encoding = "utf8"; });
    ASSERT_TRUE(chooseFolder(corpus.path()));
    typeSearch("man");
    wnd_results* results = pressSearchAndWait();
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(waitForRunsToEnd());
    const RecordSet rows = query(results, "select textname, pretext, match, posttext from table1");
    const std::vector<std::vector<std::string>> expected = {
        {"a" + r + r + r + r + ".txt", "x" + r + r + r + r, " man ", r + r + r + r + r + "y " + r + r + r + r}};
    EXPECT_EQ(rows.rows, expected);
    EXPECT_EQ(count(results, "select textname from table2"), "a" + r + r + r + r + ".txt");
    // isUtf8 on every cell confirms that nothing invalid reached the database.
    for (const auto& row : rows.rows)
        for (const std::string& value : row)
            EXPECT_TRUE(isUtf8(value)) << testing::PrintToString(value);

    // Type/token and concordance tokens alike.
    answerInputBoxes({"-1"});
    wnd_typetoken* typetoken = runMenuAndWait<wnd_typetoken>("OperationsGetTypeToken");
    ASSERT_NE(typetoken, nullptr);
    EXPECT_EQ(count(typetoken, "select count(*) from table1 where textname = 'a" + r + r + r + r + ".txt'"), "1");
    // Selection uses the raw on-disk file name, while the tables hold its replaced form.
    ASSERT_TRUE(selectFiles({"a" + beyond + ".txt"}));
    wnd_concord* concord = runMenuAndWait<wnd_concord>("OperationsConcordanceCountsselectedfiles");
    ASSERT_NE(concord, nullptr);
    // The concordance token keeps the four replacement characters attached to x, as one token.
    EXPECT_EQ(count(concord, "select count(*) from table1 where token = 'x" + r + r + r + r + "'"), "1");
    for (const auto& row : query(concord, "select * from table1").rows)
        for (const std::string& value : row)
            EXPECT_TRUE(isUtf8(value)) << testing::PrintToString(value);
}

TEST_F(EncodingEndToEnd, OneInvalidByteUnderUtf8ShowsTheSampleWithOneReplacementCharacter)
{
    e2e::Corpus corpus;
    // The lone byte after "caf" is not valid UTF-8, so under the utf8 setting it must turn into
    // one U+FFFD, not several.
    corpus.write("a.txt", "le caf\xE9 man noir\n");
    ASSERT_TRUE(chooseFolder(corpus.path()));
    changeSettings([](class_wnd_main_prefs& p) { p.str_pm_encoding = "utf8"; });
    clearMessages();
    typeSearch("man");
    // This drives the Sample operation, not Search, so it checks the path that fills the samples
    // window.
    menuBarMain::item("OperationsSample")->trigger();
    ASSERT_TRUE(waitForRunsToEnd());
    // Pending events are processed so that the samples window exists before it is looked up.
    QCoreApplication::processEvents();
    wnd_samples* samples = wnd_samples::existing();
    ASSERT_NE(samples, nullptr);
    const QString text = samples->EditField1()->text();
    // Exactly one replacement character: the invalid byte must not swallow or multiply the
    // characters around it.
    EXPECT_EQ(text.count(kReplacement), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("caf" + kReplacement)) << text.toStdString();
    EXPECT_TRUE(text.contains("man")) << text.toStdString();
    // An empty message list means the single invalid byte raised no error.
    EXPECT_TRUE(messageLines().isEmpty()) << messageLines().join('|').toStdString();
}

// A results database written before the program held UTF-8, or by another
// program: its TEXT cells hold corpus bytes, put in with the sqlite3 C API.
std::string writeOlderDatabase(const std::string& path, const std::vector<std::vector<std::string>>& table1)
{
    // The file is removed first so that sqlite3_open creates a new database and the create table
    // statements do not meet existing tables.
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "create table table1 (_rowid INTEGER PRIMARY KEY, textname VarChar, match VarChar, "
                           "posttext VarChar, pretext VarChar, genre VarChar); "
                           "create table table2 (textname VarChar, words Integer, genre VarChar)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    // Only five columns are bound; _rowid, as INTEGER PRIMARY KEY, is assigned by SQLite.
    sqlite3_prepare_v2(db, "insert into table1 (textname, match, posttext, pretext, genre) values (?, ?, ?, ?, ?)", -1,
                       &insert, nullptr);
    for (const auto& row : table1) {
        // Each row must have at least five strings, in the order textname, match, posttext,
        // pretext, genre; lengths are passed explicitly so the raw bytes go in as given.
        for (int i = 0; i < 5; ++i)
            sqlite3_bind_text(insert, i + 1, row[static_cast<std::size_t>(i)].data(),
                              static_cast<int>(row[static_cast<std::size_t>(i)].size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        // The statement is reset so that it can be stepped again with the next row's bindings.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    EXPECT_EQ(sqlite3_exec(db, "insert into table2 values ('a.txt', 9, 'x')", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // The file's bytes are returned so the test can check afterwards that the viewer left the file
    // unchanged.
    return readFile(path);
}

TEST_F(EncodingEndToEnd, TheViewerReadsOlderTextInTheSettingsEncodingEverywhereAndChangesNothing)
{
    // "café" and "niños" in the corpus encoding; a second row already
    // holds UTF-8 (a newer row, or plain ASCII), which stays as it is.
    struct Case {
        const char* code;
        std::string cafe, ninos;
    } cases[] = {
        {"macroman", "caf\x8E", "ni\x96os"},
        {"ansi", "caf\xE9", "ni\xF1os"},
    };
    const QString cafe = QString::fromUtf8("caf\u00E9");
    const QString ninos = QString::fromUtf8("ni\u00F1os");
    const std::string cafeUtf8 = "caf\xC3\xA9";
    const std::string ninosUtf8 = "ni\xC3\xB1os";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        changeSettings([&](class_wnd_main_prefs& p) { p.str_pm_encoding = c.code; });
        const std::string path = e2e::programTempDir() + "/older-" + c.code + ".db";
        const std::string before = writeOlderDatabase(
            path, {{"a.txt", " " + c.cafe + " ", c.ninos, "el", c.ninos},
                   {"a.txt", " t\xC3\xA9 ", ninosUtf8 + " y", "la", "plain"}});

        wnd_results_from_file* viewer = openInViewer(path);
        ASSERT_NE(viewer, nullptr);
        RecordSetList* list = viewer->lb_1;
        ASSERT_EQ(list->rowCount(), 2);
        EXPECT_EQ(cell(list, 0, "match"), " " + cafe + " ");
        EXPECT_EQ(cell(list, 0, "posttext"), ninos);
        EXPECT_EQ(cell(list, 0, "genre"), ninos);
        EXPECT_EQ(cell(list, 1, "match"), QString::fromUtf8(" t\u00E9 "));
        EXPECT_EQ(cell(list, 1, "posttext"), ninos + " y");

        // A click shows the row's KWIC; Get All KWICs every row's.
        const QRect first = list->visualRect(list->model()->index(0, 2));
        // Clicking the centre of row 0's cell in column 2 selects that row, which shows its KWIC.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
        viewer->menuCommand("OperationsGetAllKWICs");
        const QString kwic = viewer->ef_kwic->text();
        // Row 0 holds café and niños twice, row 1 niños once, so the expected 2 and 3 count row
        // 0's KWIC both from the click and from Get All KWICs.
        EXPECT_EQ(kwic.count(">> " + cafe), 2) << kwic.toStdString();
        EXPECT_EQ(kwic.count(ninos), 3) << kwic.toStdString();

        // The reports and the SQL field show the same text.
        clearMessages();
        viewer->setReportEntryTicked(0, true);
        viewer->setReportEntryTicked(6, true); // "genre by match"
        viewer->cb_generatetabs->setChecked(true);
        viewer->PushButton2->click();
        // SQL output is sent to the message window for this one query only, then switched back.
        viewer->cb_redirectsqlmeswindow->setChecked(true);
        viewer->ef_sql->setText("select posttext from table1 order by _rowid");
        viewer->PushButton1->click();
        viewer->cb_redirectsqlmeswindow->setChecked(false);
        const QString messages = messageLines().join('\n');
        // Entry 0 gives the match table (" café " with n = 1); the genre-by-match table pairs row
        // 0's genre niños with its match.
        EXPECT_TRUE(messages.contains(QString("\n ") + cafe + " \t1\t\n")) << messages.toStdString();
        EXPECT_TRUE(messages.contains("\n" + ninos + "\t " + cafe + " \t1\t\n")) << messages.toStdString();
        // The SQL query's output includes row 1's posttext "niños y", already UTF-8, which must
        // pass through unchanged.
        EXPECT_TRUE(messages.contains("\n" + ninos + " y ")) << messages.toStdString();
        EXPECT_FALSE(messages.contains(kReplacement)) << messages.toStdString();

        // Every export writes what the window shows, as UTF-8.
        const std::string data = path + "-data.txt";
        const std::string kwics = path + "-kwics.txt";
        const std::string dump = path + "-dump.txt";
        // Each menu export gets its own save path through the chooser before its command runs.
        for (const auto& [item, file] : {std::pair{"FileSendDatatoFile", data}, std::pair{"FileSendAllKWICstoFile", kwics}}) {
            fileDialogs::setSaveChooser([file](const QString&) { return QFile::decodeName(file.c_str()); });
            viewer->menuCommand(item);
        }
        fileDialogs::setSaveChooser([dump](const QString&) { return QFile::decodeName(dump.c_str()); });
        // The dump is written by a button rather than a menu item, so its chooser is set
        // separately.
        viewer->PushButton4->click();
        fileDialogs::setSaveChooser({});
        const std::string dataText = readFile(data);
        // The data export lists match, posttext, pretext and genre tab-separated, all re-encoded
        // to UTF-8.
        EXPECT_NE(dataText.find("\t " + cafeUtf8 + " \t" + ninosUtf8 + "\tel\t" + ninosUtf8 + "\t\n"), std::string::npos)
            << dataText;
        const std::string kwicText = readFile(kwics);
        EXPECT_NE(kwicText.find("row: 1\rKWIC\rel"), std::string::npos) << kwicText;
        EXPECT_NE(kwicText.find(">> " + cafeUtf8 + " "), std::string::npos) << kwicText;
        EXPECT_NE(kwicText.find("\r" + ninosUtf8 + " "), std::string::npos) << kwicText;
        const std::string dumpText = readFile(dump);
        // The dump writes values as quoted SQL literals, so the row appears as a comma-separated
        // list of UTF-8 strings.
        EXPECT_NE(dumpText.find("'" + cafeUtf8 + "','" + ninosUtf8 + "','el','" + ninosUtf8 + "'"), std::string::npos)
            << dumpText;
        for (const std::string* written : {&dataText, &kwicText, &dumpText}) {
            EXPECT_TRUE(isUtf8(*written)) << *written;
            // The raw corpus bytes must not appear in any export; the exports re-encode them
            // rather than copying them.
            EXPECT_EQ(written->find(c.cafe), std::string::npos) << *written;
        }

        viewer->close();
        // Deferred deletes are run so that the viewer has released the database before the file is
        // read back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A byte-for-byte match shows that decoding happened only for display and export, never as
        // a write to the database.
        EXPECT_EQ(readFile(path), before) << "the viewer changed the file";
    }
}

} // namespace
