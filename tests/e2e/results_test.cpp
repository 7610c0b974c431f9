// A search in the real program and every path of the results window it
// opens: reports, SQL and word counts, column clones through the field
// dialogs, KWIC display and export, data exports, the spreadsheet hand-over,
// the MySQL dump, e-mail to a real SMTP server and the results menu bar.

#include "common/patience.h"
#include "e2e/harness.h"

#include "results/smtpserver.h"

#include "core/ui/recordsetlist.h"
#include "core/ui/wnd_about.h"
#include "results/ui/smtpsocket.h"
#include "settings/ui/fielddialogs.h"
#include "settings/ui/palettes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>
#include <functional>
#include <map>

namespace {

const char* kDashes = "-------------------------------------";

using Mark = uiTest::MessageMark;
using testSupport::readFile;
using uiTest::messageWindowText;

// Runs action on each modal dialog that comes up until it returns true
// (or the test ends).
class ModalAnswerer {
public:
    // Polls every 15 ms for the active modal widget and hands each new, visible one to the action,
    // stopping once the action returns true. When a click opens a modal dialog and does not return
    // until that dialog closes, only a timer firing inside the dialog's own event loop can answer
    // it. The timer belongs to the object, so leaving the answerer's scope ends the polling.
    explicit ModalAnswerer(std::function<bool(QWidget*)> action) : m_action(std::move(action))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // m_last keeps one dialog from being answered twice across ticks. It is a QPointer, so
            // once the old dialog is deleted it becomes null, and a new dialog at the same address
            // still counts as new.
            if (modal && modal != m_last && modal->isVisible()) {
                m_last = modal;
                if (m_action(modal))
                    m_timer.stop();
            }
        });
        m_timer.start(15);
    }

private:
    // Returns true when it has dealt with the dialog it was given; false keeps the answerer
    // watching for the next one.
    std::function<bool(QWidget*)> m_action;
    QTimer m_timer;
    // The last modal handed to the action.
    QPointer<QWidget> m_last;
};

// A user's answer to a "Clone a field" dialog: picks the source in the
// popup, types the new name (and pattern and replacement), presses OK.
bool answerFieldDialog(QWidget* modal, const QString& source, const QString& name, const QString& pattern = {},
                       const QString& replacement = {})
{
    // Chooses the source column by its visible text and types the new name. A missing column is
    // recorded as a failure, but the dialog is still answered, with index -1 so that no column is
    // chosen.
    auto pick = [&](QComboBox* columns, QLineEdit* nameField) {
        const int index = columns->findText(source);
        EXPECT_GE(index, 0) << "no column " << source.toStdString() << " in the dialog";
        columns->setCurrentIndex(index);
        // Cleared first so that typing replaces whatever the field already held instead of adding
        // to it.
        nameField->clear();
        QTest::keyClicks(nameField, name);
    };
    // Only the add-field dialog has a pattern and a replacement; the clone dialog copies the
    // column unchanged.
    if (auto* add = qobject_cast<wnd_add_field*>(modal)) {
        pick(add->pm_columns, add->ef_columnname);
        add->ef_target->clear();
        QTest::keyClicks(add->ef_target, pattern);
        add->ef_replacement->clear();
        QTest::keyClicks(add->ef_replacement, replacement);
        QTest::mouseClick(add->PushButton1, Qt::LeftButton);
        return true;
    }
    if (auto* clone = qobject_cast<wnd_clone_field*>(modal)) {
        pick(clone->pm_columns, clone->ef_columnname);
        QTest::mouseClick(clone->PushButton1, Qt::LeftButton);
        return true;
    }
    // Any other modal, such as a message box, is left to the caller's action, and the answerer
    // keeps polling.
    return false;
}

class ResultsEndToEnd : public e2e::Harness {
protected:
    // Puts back the process-wide state these tests change: the desktop opener, the SMTP overrides
    // and the sampling palette's tick. The palette instance outlives the test, and a failed ASSERT
    // can leave the test before its own untick runs.
    void TearDown() override
    {
        ResultWindow::desktopOpener() = {"xdg-open"};
        // Undoes the port override that EmailOfTheMessageWindow sets.
        SMTPSocket::setTestOverrides(0, {});
        if (auto* palette = wnd_sampling_prefs::instance())
            palette->cb_kwiksnotags->setChecked(false);
        e2e::Harness::TearDown();
    }

    // Two tagged files with two header fields; "cat" three times.
    void writeCorpus()
    {
        // austen.txt has "cat^NN" on two lines and bronte.txt on one, so a search gives 3 rows,
        // split 2 and 1 per file, genre and year.
        corpus.write("austen.txt", ">>genre: novel\n>>year: 1813\nthe^DT cat^NN sat^VBD on^IN the^DT mat^NN .^.\n"
                                   "no^DT cat^NN here^RB\n");
        corpus.write("bronte.txt", ">>genre: letters\n>>year: 1847\na^DT cat^NN and^CC a^DT dog^NN barked^VBD\n");
    }

    // Chooses the corpus folder, searches and returns the results window.
    wnd_results* search(const QString& text)
    {
        // Returns null when the folder cannot be chosen; every caller asserts on the result.
        if (!chooseFolder(corpus.path()))
            return nullptr;
        typeSearch(text);
        wnd_results* w = pressSearchAndWait();
        // Only EXPECTed: the window is returned even if the run did not end in time, so the
        // failure is reported along with what follows.
        EXPECT_TRUE(waitForRunsToEnd());
        return w;
    }

    // Converts one row to a QStringList so it can be compared with a list literal; at() throws on
    // a row that is not there.
    static QStringList rowOf(const RecordSet& set, std::size_t row)
    {
        QStringList values;
        for (const std::string& v : set.rows.at(row))
            values << QString::fromStdString(v);
        return values;
    }

    // Clicks the centre of the cell in viewport coordinates. Column 1 is textname, since column 0
    // is _rowid.
    static void clickCell(RecordSetList* list, int row, int column = 1)
    {
        const QRect cell = list->visualRect(list->model()->index(row, column));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // The ASSERT returns only from this helper. The window is activated before the trigger, so the
    // command runs with this window active, as a user's menu choice would.
    static void chooseMenu(wnd_results* w, const QString& name)
    {
        QAction* item = w->menuItem(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        w->activateWindow();
        item->trigger();
    }

    // Replaces the save dialog: every later save gets path as if the user had chosen it, and the
    // program's suggested name is stored in *suggested. The pointer must outlive the chooser,
    // which stays installed until the next setSaveChooser.
    static void saveTo(const std::string& path, QString* suggested = nullptr)
    {
        fileDialogs::setSaveChooser([path, suggested](const QString& name) {
            if (suggested)
                *suggested = name;
            return QString::fromStdString(path);
        });
    }

    // A fresh corpus folder for each test.
    e2e::Corpus corpus;
};

TEST_F(ResultsEndToEnd, SearchOpensTheWindowAndEveryReportWorks)
{
    writeCorpus();
    wnd_results* w = search("cat\\^NN");
    ASSERT_NE(w, nullptr);

    // The fixed result columns come first, then the header fields in the order of the files' ">>"
    // lines.
    const QStringList columns{"_rowid", "textname", "match", "posttext", "pretext", "genre", "year"};
    EXPECT_EQ(w->lb_1->headings(), columns);
    EXPECT_EQ(w->lb_1->rowCount(), 3);
    EXPECT_EQ(w->st_lbcount->text(), "3");
    EXPECT_EQ(w->ef_tagfield_separator->text(), "\\^");
    EXPECT_EQ(w->reportEntries(), (QStringList{"match", "textname", "genre", "year", "textname by match",
                                               "genre by match", "year by match"}));

    // Every entry ticked, the report in tab format: the expected text is
    // built here from the report layout and the figures in the database.
    for (int row = 0; row < w->lb_othercounts->rowCount(); ++row)
        w->setReportEntryTicked(row, true);
    // Tab format: each value ends in a tab and each line in a CR, as the entry lambda below builds
    // it.
    w->cb_generatetabs->setChecked(true);
    // Ordered by textname, so row 0 is austen.txt and row 1 is bronte.txt in all the lookups
    // below.
    const RecordSet files = queryResults("select textname, words, genre, year from table2 order by textname");
    ASSERT_EQ(files.rows.size(), 2u);
    const RecordSet matchValue = queryResults("select distinct match from table1");
    ASSERT_EQ(matchValue.rows.size(), 1u);
    const QString m = QString::fromStdString(matchValue.rows[0][0]);
    // The word counts come from the database and are not written into the test, so the expected
    // figures follow the program's own way of counting words.
    const int austenWords = std::stoi(files.rows[0][1]);
    const int bronteWords = std::stoi(files.rows[1][1]);
    // Rate per thousand words, rounded: 2 matches in 7 words give 2000/7 = 285.7, which shows as
    // 286, and ".0" is added at the call site.
    auto normed = [](int n, int words) { return QString::number(std::llround(n * 1000.0 / words)); };
    auto entry = [&](const QString& name, const QStringList& lines) {
        // The layout of one report entry: CR, "Query: name:", CR, each row followed by tab and CR,
        // two more CRs, then the dashes.
        return "\rQuery: " + name + ":\r" + lines.join("\t\r") + "\t\r\r\r" + kDashes;
    };
    const QString austenGenre = QString::fromStdString(files.rows[0][2]);
    const QString bronteGenre = QString::fromStdString(files.rows[1][2]);
    const QString austenYear = QString::fromStdString(files.rows[0][3]);
    const QString bronteYear = QString::fromStdString(files.rows[1][3]);
    // Normed rows come in SQLite's group order: by the field's value.
    auto normedRows = [&](const QString& field, const QString& a, const QString& b) {
        QStringList rows{field + "\tn\twords\tnormed_1000"};
        std::map<QString, QString> byValue{{a, a + "\t2\t" + QString::number(austenWords) + "\t" + normed(2, austenWords) + ".0"},
                                           {b, b + "\t1\t" + QString::number(bronteWords) + "\t" + normed(1, bronteWords) + ".0"}};
        for (const auto& [value, line] : byValue)
            rows << line;
        return rows;
    };
    // There is only one match value, m, so each file's by-match row holds the whole count for that
    // file.
    auto byMatchRows = [&](const QString& field, const QString& a, const QString& b) {
        QStringList rows{field + "\tmatch\tn"};
        std::map<QString, QString> byValue{{a, a + "\t" + m + "\t2"}, {b, b + "\t" + m + "\t1"}};
        for (const auto& [value, line] : byValue)
            rows << line;
        return rows;
    };
    // The entries follow the order of reportEntries(), after the opening total.
    const QString expected = QString("\rTotal matches:\rmatches\t\r3\t\r") + entry("match", {"match\tn", m + "\t3"})
        + entry("textname", normedRows("textname", "austen.txt", "bronte.txt"))
        + entry("genre", normedRows("genre", austenGenre, bronteGenre))
        + entry("year", normedRows("year", austenYear, bronteYear))
        + entry("textname by match", byMatchRows("textname", "austen.txt", "bronte.txt"))
        + entry("genre by match", byMatchRows("genre", austenGenre, bronteGenre))
        + entry("year by match", byMatchRows("year", austenYear, bronteYear));
    w->TabPanel1->setCurrentIndex(0);
    // Notes where the message window's text stands; added() later returns only what came after
    // this point.
    Mark report;
    QTest::mouseClick(w->PushButton2, Qt::LeftButton);
    EXPECT_EQ(report.added(), expected);

    // The same twice gives the same text; a divisor that is no number is
    // refused per normed entry, and the other entries still report.
    Mark again;
    QTest::mouseClick(w->PushButton2, Qt::LeftButton);
    EXPECT_EQ(again.added(), expected);
    // A divisor that is not a number. The table1 row count checked below, still 3, shows that this
    // text never ran as SQL.
    w->ef_divisor->setText("1000; drop table table1");
    Mark refused;
    QTest::mouseClick(w->PushButton2, Qt::LeftButton);
    EXPECT_TRUE(refused.added().contains("\rQuery: textname:\rThe norming multiplier \"1000; drop table table1\" is not a number."));
    EXPECT_TRUE(refused.added().contains(entry("textname by match", byMatchRows("textname", "austen.txt", "bronte.txt"))));
    EXPECT_EQ(queryResults("select count(*) from table1").rows.at(0).at(0), "3");

    // SQL into the list, then into the message window.
    w->TabPanel1->setCurrentIndex(2);
    // With the redirect box unticked, the query fills the list.
    w->ef_sql->clear();
    QTest::keyClicks(w->ef_sql, "select textname, words from table2 order by words desc");
    QTest::mouseClick(w->pb_executesql, Qt::LeftButton);
    EXPECT_EQ(w->lb_1->headings(), (QStringList{"textname", "words"}));
    EXPECT_EQ(w->lb_1->rowCount(), 2);
    EXPECT_EQ(w->st_lbcount->text(), "3") << "the count label stays";

    // Ticked by a click, so the box's own click handling runs as it would for a user.
    QTest::mouseClick(w->cb_redirectsqlmeswindow, Qt::LeftButton);
    ASSERT_TRUE(w->cb_redirectsqlmeswindow->isChecked());
    w->ef_sql->setText("select count(*) n from table1");
    Mark redirected;
    QTest::mouseClick(w->pb_executesql, Qt::LeftButton);
    // The column name, then the value, each padded with five spaces, under a bracketed echo of the
    // SQL.
    EXPECT_EQ(redirected.added(), "\r[SQL: select count(*) n from table1]\rn     \r3     \r");
    EXPECT_EQ(w->lb_1->headings(), (QStringList{"textname", "words"})) << "the list is left alone";

    w->ef_sql->setText("select nonsense from nowhere");
    Mark badRedirected;
    QTest::mouseClick(w->pb_executesql, Qt::LeftButton);
    // A failing query sent to the message window echoes the SQL and nothing else, and leaves the
    // list untouched. The same query sent to the list reports the error and empties the list.
    EXPECT_EQ(badRedirected.added(), "\r[SQL: select nonsense from nowhere]\r\r");
    QTest::mouseClick(w->cb_redirectsqlmeswindow, Qt::LeftButton);
    Mark badList;
    QTest::mouseClick(w->pb_executesql, Qt::LeftButton);
    EXPECT_EQ(badList.added().toStdString(), "\rSQL syntax error (dbModule)\rno such table: nowhere");
    EXPECT_EQ(w->lb_1->rowCount(), 0);

    // Operations > Get Word Counts: all of table2, padded.
    w->cb_generatetabs->setChecked(false);
    // With SQL display ticked, the query behind the word counts appears as its own line.
    w->cb_generatesql->setChecked(true);
    Mark words;
    chooseMenu(w, "OperationsGetWordCounts");
    // lines[0] is empty because the output starts with a CR.
    const QStringList lines = words.added().split('\r');
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[1], "Word counts:");
    EXPECT_EQ(lines[2], "[SQL: select * from table2]");
    EXPECT_TRUE(lines[3].startsWith("textname")) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].startsWith("austen.txt")) << lines[4].toStdString();
    EXPECT_TRUE(lines[5].startsWith("bronte.txt")) << lines[5].toStdString();
}

TEST_F(ResultsEndToEnd, ColumnsAreClonedThroughTheFieldDialogs)
{
    writeCorpus();
    wnd_results* w = search("cat\\^NN");
    ASSERT_NE(w, nullptr);
    w->TabPanel1->setCurrentIndex(2);

    {
        // Each answerer lives in its own block, so its timer is gone before the next dialog opens.
        ModalAnswerer answer([](QWidget* modal) { return answerFieldDialog(modal, "match", "found"); });
        QTest::mouseClick(w->pb_wnd_clone_field, Qt::LeftButton);
    }
    EXPECT_EQ(w->lb_1->headings().last(), "found");
    EXPECT_EQ(queryResults("select count(*) from table1 where found = match").rows.at(0).at(0), "3");

    {
        // "^(..).*" with "$1!" keeps the first two characters: "austen.txt" becomes "au!".
        ModalAnswerer answer(
            [](QWidget* modal) { return answerFieldDialog(modal, "textname", "initial", "^(..).*", "$1!"); });
        QTest::mouseClick(w->pb_wnd_clone_field1, Qt::LeftButton);
    }
    EXPECT_EQ(w->lb_1->headings().last(), "initial");
    const RecordSet initials = queryResults("select textname, initial from table1 order by _rowid");
    ASSERT_EQ(initials.rows.size(), 3u);
    EXPECT_EQ(rowOf(initials, 0), (QStringList{"austen.txt", "au!"}));
    EXPECT_EQ(rowOf(initials, 2), (QStringList{"bronte.txt", "br!"}));

    // A value with a quote survives the rewrite in place.
    {
        // Rewrites initial onto itself: "au!" becomes "au's", so the value's quote must survive
        // the update.
        ModalAnswerer answer([](QWidget* modal) { return answerFieldDialog(modal, "initial", "initial", "!", "'s"); });
        QTest::mouseClick(w->pb_wnd_clone_field1, Qt::LeftButton);
    }
    EXPECT_EQ(queryResults("select initial from table1 order by _rowid").rows.at(0).at(0), "au's");

    // An invalid pattern: one message box, nothing added or changed.
    int boxes = 0;
    {
        ModalAnswerer answer([&](QWidget* modal) {
            // Returns false even once the dialog is answered, so the answerer stays to catch the
            // message box that follows.
            if (answerFieldDialog(modal, "match", "broken", "(unclosed", "$1"))
                return false;
            if (qobject_cast<QMessageBox*>(modal)) {
                ++boxes;
                modal->close();
            }
            return false;
        });
        QTest::mouseClick(w->pb_wnd_clone_field1, Qt::LeftButton);
        // The command has returned; a box it posted for later would come up now.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, testSupport::kEventWaitMs));
        // Handles any event still queued, so a box posted after the wait would still be counted.
        QCoreApplication::processEvents();
    }
    // Exactly one box for the bad pattern.
    EXPECT_EQ(boxes, 1);
    // Onto an existing column: refused with a message, nothing changed.
    Mark taken;
    {
        // Cloning onto an existing name.
        ModalAnswerer answer([](QWidget* modal) { return answerFieldDialog(modal, "textname", "pretext"); });
        QTest::mouseClick(w->pb_wnd_clone_field, Qt::LeftButton);
    }
    EXPECT_TRUE(taken.added().contains("already a column named pretext")) << taken.added().toStdString();
    const RecordSet after = queryResults("select * from table1 order by _rowid");
    // found and initial are appended in order; no "broken" column was added.
    EXPECT_EQ(after.names, (std::vector<std::string>{"_rowid", "textname", "match", "posttext", "pretext", "genre",
                                                     "year", "found", "initial"}));
    // Column 4 is pretext, which still holds tagged text, so the refused clone did not overwrite
    // it.
    EXPECT_NE(after.rows.at(0).at(4).find("^"), std::string::npos) << "pretext keeps its own values";
}

TEST_F(ResultsEndToEnd, KwicDisplayAndExport)
{
    writeCorpus();
    wnd_results* w = search("cat\\^NN");
    ASSERT_NE(w, nullptr);
    const RecordSet rows = queryResults("select pretext, match, posttext from table1 order by _rowid");
    ASSERT_EQ(rows.rows.size(), 3u);
    // Drops CRs and the outer blanks so the database values compare with what the KWIC field
    // shows.
    auto trimmed = [](const std::string& v) { return QString::fromStdString(v).remove('\r').trimmed(); };
    // One KWIC block: "KWIC", then pretext, ">>" and the match, then posttext, each ending in CR.
    auto blockOf = [&](std::size_t r) {
        return "KWIC\r" + trimmed(rows.rows[r][0]) + "\r>>" + trimmed(rows.rows[r][1]) + "\r" + trimmed(rows.rows[r][2])
            + "\r";
    };
    // Without a caret, the tag-stripping check below could not tell stripped text from unstripped.
    ASSERT_TRUE(blockOf(0).contains("^")) << "the corpus is tagged";

    clickCell(w->lb_1, 0);
    EXPECT_EQ(w->i_lb_row, 0);
    // The field starts with a CR before the first block.
    EXPECT_EQ(w->ef_kwic->text(), "\r" + blockOf(0));
    EXPECT_EQ(w->lb_1->selectedIndex(), 0);

    // Tags stripped, as the sampling palette says: every word keeps what
    // comes before its first caret; the line ends and the match line stay.
    wnd_sampling_prefs::instance()->cb_kwiksnotags->setChecked(true);
    // Ticking the palette reaches the main window's prefs, which the KWIC display reads.
    ASSERT_TRUE(window()->self_prefs().bool_cb_kwiksnotags);
    clickCell(w->lb_1, 2);
    QString stripped = " " + blockOf(2) + " ";
    // Removes a caret and everything after it up to a blank or CR: "cat^NN" becomes "cat".
    stripped.replace(QRegularExpression("\\^[^ \\r]*"), "");
    EXPECT_TRUE(w->ef_kwic->text().endsWith("\r" + stripped)) << w->ef_kwic->text().toStdString();
    // Four CRs remain, after KWIC, pretext, match and posttext, so stripping keeps the line
    // structure.
    EXPECT_EQ(stripped.count('\r'), 4);
    wnd_sampling_prefs::instance()->cb_kwiksnotags->setChecked(false);

    // A double click also writes the block to the message window.
    Mark doubled;
    // A single click first selects row 1; the double click then acts on that row.
    const QRect cell = w->lb_1->visualRect(w->lb_1->model()->index(1, 1));
    QTest::mouseClick(w->lb_1->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w->lb_1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(doubled.added().endsWith("\r" + blockOf(1))) << doubled.added().toStdString();
    // The redirect box stays unticked, so the message window output comes from the double click
    // alone.
    EXPECT_FALSE(w->cb_redirectkwictooutput->isChecked());

    // Get All KWICs: one block per list row, in order.
    const QString before = w->ef_kwic->text();
    // Appends one block per list row after the existing text and leaves the last row selected.
    chooseMenu(w, "OperationsGetAllKWICs");
    EXPECT_EQ(w->ef_kwic->text(), before + "\r" + blockOf(0) + "\r" + blockOf(1) + "\r" + blockOf(2));
    EXPECT_EQ(w->lb_1->selectedIndex(), 2);

    // Send All KWICs to File.
    const std::string path = corpus.path() + "/../kwics_out.txt";
    // The output path sits beside the corpus folder, not inside it.
    QString suggested;
    saveTo(path, &suggested);
    Mark quiet;
    chooseMenu(w, "FileSendAllKWICstoFile");
    EXPECT_EQ(suggested, "kwics.txt");
    QString expected;
    // Each block is prefixed "row: " with a one-based number and followed by CR, CR, LF.
    for (std::size_t r = 0; r < 3; ++r)
        expected += "row: " + QString::number(r + 1) + "\r" + blockOf(r) + "\r\r\n";
    EXPECT_EQ(QString::fromStdString(readFile(path)), expected);
    // A successful write adds nothing to the message window.
    EXPECT_EQ(quiet.added(), "");

    // An empty name stands for a cancelled dialog; the program reports it as a write error.
    fileDialogs::setSaveChooser([](const QString&) { return QString(); });
    Mark cancelled;
    chooseMenu(w, "FileSendAllKWICstoFile");
    EXPECT_EQ(cancelled.added(), "\rError writing KWICs to file");
}

TEST_F(ResultsEndToEnd, DataExportsHandOverAndDump)
{
    writeCorpus();
    wnd_results* w = search("cat\\^NN");
    ASSERT_NE(w, nullptr);
    // Header line, then each value followed by a tab and each row by a newline, with a trailing
    // tab on every line.
    const RecordSet all = queryResults("select _rowid, textname, match, posttext, pretext, genre, year from table1");
    std::string table = "_rowid\ttextname\tmatch\tposttext\tpretext\tgenre\tyear\t\n";
    for (const auto& row : all.rows) {
        for (const std::string& v : row)
            table += v + "\t";
        table += "\n";
    }
    ASSERT_EQ(all.rows.size(), 3u);

    // File > Send All Data to File: what the list shows.
    const std::string out = e2e::programTempDir() + "/search_data_out.txt";
    QString suggested;
    saveTo(out, &suggested);
    chooseMenu(w, "FileSendDatatoFile");
    EXPECT_EQ(suggested, "search_data.txt");
    EXPECT_EQ(readFile(out), table);

    // A folder that does not exist makes the write fail.
    saveTo(e2e::programTempDir() + "/no/such/folder/x.txt");
    Mark unwritable;
    chooseMenu(w, "FileSendDatatoFile");
    EXPECT_TRUE(unwritable.added().startsWith("\r\rCould not write the data to ")) << unwritable.added().toStdString();

    // File > Send All Data to Excel: the data file and the script file in
    // the system's temporary folder, the data file handed to the desktop's
    // opener by an argument vector.
    const std::string opened = e2e::programTempDir() + "/opened_by.txt";
    // The shell writes its $1, the data file's path, into opened; "opener" fills $0. The path is
    // passed as an argument and never pasted into the command text.
    ResultWindow::desktopOpener() = {"/bin/sh", "-c", "printf %s \"$1\" > '" + opened + "'", "opener"};
    Mark handedOver;
    chooseMenu(w, "FileSendDatatoExcel");
    // A bare CR is the whole message once the hand-over has started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handedOver.added() == "\r"; }, testSupport::kEventWaitMs))
        << handedOver.added().toStdString();
    // The opener runs on its own, not waited for: its note comes when it
    // has got that far.
    std::string dataPath;
    // The opener is not waited for, so this polls until the file it writes holds the path.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(dataPath = readFile(opened)).empty(); }, testSupport::kEventWaitMs));
    EXPECT_EQ(std::filesystem::path(dataPath).parent_path(), std::filesystem::path(tempFolder::systemFolder()));
    EXPECT_EQ(readFile(dataPath), table);
    std::string script;
    // Picks the .applescript file that names this data file; if several do, the last one found
    // wins.
    for (const auto& entry : std::filesystem::directory_iterator(tempFolder::systemFolder()))
        if (entry.path().extension() == ".applescript" && readFile(entry.path()).find(dataPath) != std::string::npos)
            script = readFile(entry.path());
    EXPECT_EQ(script, "tell application \"Microsoft Excel\"\r\tactivate\r\topen \"" + dataPath + "\" as alias\rend tell\n");

    // An opener that cannot be found: its error comes asynchronously, hence the wait.
    ResultWindow::desktopOpener() = {"tavelin-no-such-opener"};
    Mark missing;
    chooseMenu(w, "FileSendDatatoExcel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return missing.added().size() > 1; }, testSupport::kEventWaitMs));
    EXPECT_TRUE(missing.added().startsWith("\r\rCould not open the data with a spreadsheet program: "
                                           "tavelin-no-such-opener is not available on this system"))
        << missing.added().toStdString();

    // The MySQL dump of both tables.
    w->TabPanel1->setCurrentIndex(2);
    // The dump goes through the same save chooser; the suggested name is recorded again.
    const std::string dumpPath = e2e::programTempDir() + "/dump_out.txt";
    saveTo(dumpPath, &suggested);
    Mark done;
    QTest::mouseClick(w->PushButton4, Qt::LeftButton);
    EXPECT_EQ(done.added(), "\rDone");
    EXPECT_EQ(suggested, "mysqldump.txt");
    const QStringList dump = QString::fromStdString(readFile(dumpPath)).split('\r');
    // 13 parts: the leading empty one; SET NAMES, use and table1's DROP; its CREATE; 3 inserts;
    // table2's DROP and CREATE; 2 inserts; the empty one after the last CR.
    ASSERT_EQ(dump.size(), 1 + 3 + 1 + 3 + 2 + 2 + 1);
    EXPECT_EQ(dump[0], "");
    EXPECT_EQ(dump[1], "SET NAMES utf8mb4;");
    EXPECT_EQ(dump[2], "use corpus;");
    EXPECT_EQ(dump[3], "DROP TABLE IF EXISTS table1;");
    // In the dump, the match column is written as find.
    EXPECT_EQ(dump[4], "CREATE TABLE table1 (_rowid longtext,textname longtext,find longtext,posttext longtext,"
                       "pretext longtext,genre longtext,year longtext) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;");
    EXPECT_TRUE(dump[5].startsWith("INSERT INTO table1 (_rowid,textname,find,posttext,pretext,genre,year) VALUES "
                                   "('1','austen.txt','cat^NN',"))
        << dump[5].toStdString();
    EXPECT_EQ(dump[8], "DROP TABLE IF EXISTS table2;");
    EXPECT_EQ(dump[9], "CREATE TABLE table2 (textname longtext,words int,genre longtext,year longtext) "
                       "ENGINE=MyISAM DEFAULT CHARSET=utf8mb4;");
    EXPECT_TRUE(dump[10].startsWith("INSERT INTO table2 (textname,words,genre,year) VALUES ('austen.txt','"));
    EXPECT_EQ(dump[12], "") << "the text ends with the last line's CR";

    // A cancelled dump still reports Done.
    fileDialogs::setSaveChooser([](const QString&) { return QString(); });
    Mark cancelled;
    QTest::mouseClick(w->PushButton4, Qt::LeftButton);
    EXPECT_EQ(cancelled.added(), "\rDone");
}

TEST_F(ResultsEndToEnd, EmailOfTheMessageWindow)
{
    writeCorpus();
    wnd_results* w = search("cat\\^NN");
    ASSERT_NE(w, nullptr);
    fixture::SmtpServer server;
    ASSERT_TRUE(server.ready()) << "the SMTP test server did not start";
    // Points the program's SMTP connection at the local test server's port.
    SMTPSocket::setTestOverrides(server.port(), {});

    w->TabPanel1->setCurrentIndex(3);
    w->TabPanel1->setCurrentIndex(0);
    QTest::mouseClick(w->PushButton2, Qt::LeftButton);
    // A line starting with a dot must reach the server exactly as written.
    myModule::output(".a line that starts with a dot");
    const QString body = messageWindowText();
    w->TabPanel1->setCurrentIndex(3);
    // Blanks around the server and the addresses are trimmed: the envelope holds bare addresses,
    // while the From header keeps the display name.
    w->ef_smtpserver->setText("127.0.0.1 ");
    QTest::keyClicks(w->ef_emailfrom, " Ann <ann@example.org>");
    QTest::keyClicks(w->ef_emailto, "bob@example.org ");
    QTest::mouseClick(w->PushButton3, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->st_emailupdate->text() == "Sent..."; }, testSupport::kEventWaitMs))
        << w->st_emailupdate->text().toStdString();

    const auto received = server.received(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NE(received[0].envelope.find("from=ann@example.org\n"), std::string::npos) << received[0].envelope;
    EXPECT_NE(received[0].envelope.find("to=bob@example.org\n"), std::string::npos);
    const std::string& eml = received[0].message;
    EXPECT_NE(eml.find("\r\nFrom: Ann <ann@example.org>\r\n"), std::string::npos);
    EXPECT_NE(eml.find("\r\nSubject: Regex Output Log\r\n"), std::string::npos);
    EXPECT_NE(eml.find("\r\nX-Mailer: SMTP Vintor MAILGATE\r\n"), std::string::npos);
    // The transport sends CR line ends as CRLF and ends the data with a line end; the body after
    // the blank line must match exactly.
    QString crlf = body;
    crlf.replace("\r", "\r\n");
    if (!crlf.endsWith("\r\n"))
        crlf += "\r\n"; // the transport ends the data with a line end
    EXPECT_EQ(QString::fromStdString(eml.substr(eml.find("\r\n\r\n") + 4)), crlf);

    // A header field with a line break is refused before anything is sent.
    w->ef_emailto->setText("bob@example.org\r\nBcc: eve@example.org");
    // A line break in the address is refused at once, before anything is sent, so no wait is
    // needed.
    QTest::mouseClick(w->PushButton3, Qt::LeftButton);
    EXPECT_EQ(w->st_emailupdate->text(), "Not sent: the To address holds a line break");

    // A password without TLS: the server offers none, nothing is sent and
    // the password shows nowhere.
    w->ef_emailto->setText("bob@example.org");
    // Authentication is asked for, but the test server offers no TLS: the send stops, and the
    // password appears in neither the status nor the messages.
    QTest::mouseClick(w->cb_smtpauthentication, Qt::LeftButton);
    QTest::keyClicks(w->ef_user, "ann");
    QTest::keyClicks(w->ef_password, "pw-never-shown");
    QTest::mouseClick(w->PushButton3, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w->st_emailupdate->text().startsWith("Not sent: "); }, testSupport::kEventWaitMs))
        << w->st_emailupdate->text().toStdString();
    EXPECT_FALSE(w->st_emailupdate->text().contains("pw-never-shown"));
    EXPECT_FALSE(messageWindowText().contains("pw-never-shown"));
    // Waits up to 200 ms for a second message; still only the first has arrived.
    EXPECT_EQ(server.received(2, std::chrono::milliseconds(200)).size(), 1u);
}

TEST_F(ResultsEndToEnd, EveryResultWindowSharesTheMenuBarAndKeepsItsOwnDatabase)
{
    writeCorpus();
    wnd_results* first = search("cat\\^NN");
    ASSERT_NE(first, nullptr);
    // A QPointer becomes null when the window is deleted, which the check after the close relies
    // on.
    QPointer<wnd_results> firstWindow(first);
    typeSearch("dog\\^NN");
    wnd_results* second = pressSearchAndWait();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(waitForRunsToEnd());
    ASSERT_TRUE(firstWindow);
    // The corpus holds one "dog^NN", so the second search gives one row.
    EXPECT_EQ(second->lb_1->rowCount(), 1);

    for (wnd_results* w : {first, second}) {
        EXPECT_EQ(uiTest::actionTexts(w->menuBar()->actions()), (QStringList{"&File", "&Edit", "Operations"}));
        EXPECT_EQ(uiTest::actionTexts(w->menuItem("FileMenu")->menu()->actions()),
                  (QStringList{"Send All Data to File", "Send All KWICs to File", "Send All Data to Excel", "&Quit",
                               "About Tavelin"}));
        for (const char* name : {"FileSendDatatoFile", "FileSendAllKWICstoFile", "About", "OperationsGetAllKWICs",
                                 "OperationsGetWordCounts", "FileSendDatatoExcel"}) {
            // Each item is disabled, then Event_EnableMenuItems must enable it again.
            w->menuItem(name)->setEnabled(false);
            w->Event_EnableMenuItems();
            EXPECT_TRUE(w->menuItem(name)->isEnabled()) << name;
        }
    }

    // Each window's commands run on its own database, also after the next
    // search replaced the default results database file.
    first->cb_redirectsqlmeswindow->setChecked(true);
    first->ef_sql->setText("select count(*) n from table1");
    Mark firstCount;
    // The counts 3 and 1 show each window querying its own database, not the latest one.
    first->executeSQLField();
    EXPECT_EQ(firstCount.added(), "\r[SQL: select count(*) n from table1]\rn     \r3     \r");
    second->cb_redirectsqlmeswindow->setChecked(true);
    second->ef_sql->setText("select count(*) n from table1");
    Mark secondCount;
    second->executeSQLField();
    EXPECT_EQ(secondCount.added(), "\r[SQL: select count(*) n from table1]\rn     \r1     \r");

    Mark kwics;
    chooseMenu(second, "OperationsGetAllKWICs");
    // Only the second window's KWIC field is filled; the first is left empty.
    EXPECT_EQ(second->ef_kwic->text().count("KWIC"), 1);
    EXPECT_EQ(first->ef_kwic->text(), "");

    chooseMenu(first, "About");
    wnd_about* about = wnd_about::instance();
    EXPECT_TRUE(about->isVisible());
    chooseMenu(second, "About");
    // Both windows' About items bring up one shared instance.
    EXPECT_EQ(wnd_about::instance(), about);

    first->close();
    // Delivers the pending deferred deletes, so a window deleted on close is gone before the
    // QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(firstWindow);
    Mark stillWorks;
    chooseMenu(second, "OperationsGetWordCounts");
    EXPECT_TRUE(stillWorks.added().contains("bronte.txt"));
}

} // namespace
