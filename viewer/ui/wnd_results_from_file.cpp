/*
 * A window that opens a saved results database the user picks and lists its table1. It builds
 * reports from the table's columns, shows a row's KWIC on a click or an arrow key, runs free SQL
 * and sends e-mail. The constructor moves the shared controls to this window's positions and
 * routes the Send button and the socket's signals to this class, then calls Event_Open. i_lb_row
 * is the row whose KWIC was last shown. m_sending queues the headers handed to the socket, taken
 * off in the order the socket replies.
 */
#include "viewer/ui/wnd_results_from_file.h"

#include "core/safesave.h"
#include "core/ui/filedialogs.h"
#include "core/ui/labelfit.h"
#include "core/ui/mainaccess.h"
#include "core/ui/mymodule.h"
#include "core/ui/recordsetlist.h"
#include "core/ui/textarea.h"
#include "mainwindow/otherruns.h"
#include "results/reports.h"
#include "results/ui/smtpsocket.h"
#include "viewer/reportentries.h"
#include "viewer/viewerdatabase.h"
#include "viewer/viewerkwic.h"
#include "viewer/viewerreports.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Page indices in the order of the addTab calls; the make calls use them to put each control on
// its page.
enum Tab { Reporting = 0, Kwics = 1, Sql = 2, Email = 3 };

// Height of the form without the menu bar; the constructor adds the bar's height to it.
constexpr int kFormHeight = 716;
constexpr const char* kDefaultSql = "select text, match, posttext, pretext, filename, mode, register from table1";

// Read from the main window's preferences on every lookup, so a changed setting applies from the
// next KWIC on.
viewer::KwicOptions kwicOptions()
{
    const class_wnd_main_prefs& prefs = mainWindow().self_prefs();
    viewer::KwicOptions options;
    options.stripTags = prefs.bool_cb_kwiksnotags;
    options.separator = prefs.str_ef_tagfield_separator;
    options.olderText = encodingFromCode(prefs.str_pm_encoding);
    return options;
}

// Keys that alone move nothing; the event filter passes over them so that pressing Shift does not
// show the KWIC again.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_unknown:
        return true;
    default:
        return false;
    }
}

} // namespace

void wnd_results_from_file::install()
{
    otherRuns::setViewerOpener([] { new wnd_results_from_file; });
}

const char* wnd_results_from_file::defaultSender()
{
    return "tavelin@localhost";
}

wnd_results_from_file::wnd_results_from_file()
{
    installMenuBar();
    addKwicMenuHandlers();
    // The menu bar takes its height from the window, so it is added on top of the form height.
    resize(1002, kFormHeight + menuBar()->sizeHint().height());

    const QFont system12 = formFont({}, 12);
    const QFont system = formFont();

    buildKwicArea();

    buildTabPanel();
    TabPanel1->setGeometry(9, 7, 984, 124);
    addTab("Reporting");
    addTab("KWICs");
    addTab("SQL");
    addTab("Email output");
    TabPanel1->setCurrentIndex(Reporting);

    PushButton2 = makeButton("Get reports", 23, 34, 118, 20, system12, Reporting);
    PushButton2->setObjectName("PushButton2");
    cb_kwiksnotags = makeCheckBox("KWICs without tags", 23, 43, 165, 20, system12, Kwics);
    cb_kwiksnotags->setChecked(true);
    cb_redirectkwictooutput = makeCheckBox("Always transfer KWIC to output", 20, 67, 216, 20, system12, Kwics);
    StaticText1 = makeLabel("Single click a row to see its KWIC\nDouble click a row to transfer KWIC to output", 266,
                            121, 287, 32, system12, Kwics);
    // As high as its two lines; it stands as low on the tab as the panel's
    // border lets it (placed once the panel is laid out, below).
    StaticText1->setGeometry(266, 121, 287, StaticText1->sizeHint().height());

    // The shared SQL and e-mail controls, moved to where this window has them.
    buildSqlControls(Sql);
    // This window's name for the shared Execute button, kept as an alias of pb_executesql.
    PushButton1 = pb_executesql;
    PushButton1->setObjectName("PushButton1");
    PushButton1->setGeometry(43, 42, 118, 20);
    ef_sql->setGeometry(170, 43, 720, 22);
    ef_sql->setText(kDefaultSql);
    cb_redirectsqlmeswindow->setGeometry(170, 76, 242, 20);
    PushButton4->setGeometry(43, 76, 118, 20);
    pb_wnd_clone_field->setObjectName("pb_wnd_clone_field1");
    pb_wnd_clone_field->setGeometry(500, 73, 148, 20);
    // An alias of the shared pb_wnd_clone_field1, given this window's object name.
    pb_wnd_clone_field11 = pb_wnd_clone_field1;
    pb_wnd_clone_field11->setObjectName("pb_wnd_clone_field11");
    pb_wnd_clone_field11->setGeometry(500, 102, 148, 20);

    buildEmailControls(Email);
    PushButton3->setGeometry(16, 36, 89, 20);
    ef_emailfrom->setGeometry(294, 40, 194, 17);
    ef_emailfrom->setText(defaultSender());
    ef_emailto->setGeometry(294, 64, 194, 17);
    StaticText2->setGeometry(235, 40, 35, 20);
    StaticText3->setGeometry(235, 65, 38, 20);
    ef_emailsubject->setGeometry(294, 85, 194, 17);
    StaticText4->setGeometry(235, 85, 53, 18);
    StaticText6->setGeometry(546, 102, 56, 20);
    ef_smtpserver->setGeometry(607, 102, 194, 17);
    StaticText7->setGeometry(546, 60, 56, 20);
    StaticText8->setGeometry(546, 81, 51, 20);
    cb_smtpauthentication->setGeometry(546, 41, 228, 20);
    ef_user->setGeometry(607, 60, 192, 17);
    ef_password->setGeometry(607, 81, 192, 17);
    // Placed anew here, the captions are fitted to their text again, clear
    // of the fields they name.
    const std::pair<QLabel*, QLineEdit*> captions[] = {{StaticText2, ef_emailfrom}, {StaticText3, ef_emailto},
                                                       {StaticText4, ef_emailsubject}, {StaticText6, ef_smtpserver},
                                                       {StaticText7, ef_user}, {StaticText8, ef_password}};
    for (const auto& [caption, field] : captions)
        fitLabelBeside(caption, field);
    // This window reports e-mail progress in the message window; the shared
    // status label only catches what the shared Send says, never shown.
    st_emailupdate->setGeometry(0, 0, 0, 0);
    // The label is made zero-size rather than removed, because PushButton3_Action reads its text
    // to learn whether the shared Send refused.
    st_emailupdate->setMaximumSize(0, 0);
    // The click is routed to this class's PushButton3_Action, which queues the header before
    // calling the shared Send.
    disconnect(PushButton3, &QPushButton::clicked, this, nullptr);
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    // Every socket connection to this window is dropped, so the shared handlers stay silent; the
    // four signals are then tied to this class's handlers.
    disconnect(SMTPSocket1, nullptr, this, nullptr);
    connect(SMTPSocket1, &SMTPSocket::ConnectionEstablished, this,
            [this] { wnd_results_from_file::SMTPSocket1_ConnectionEstablished(); });
    connect(SMTPSocket1, &SMTPSocket::MessageSent, this, [this] { wnd_results_from_file::SMTPSocket1_MessageSent(); });
    connect(SMTPSocket1, &SMTPSocket::MailSent, this, [this] { wnd_results_from_file::SMTPSocket1_MailSent(); });
    connect(SMTPSocket1, &SMTPSocket::SendFailed, this,
            [this](const QString& reason) { wnd_results_from_file::SMTPSocket1_SendFailed(reason); });

    cb_generatesql = makeCheckBox("Generate SQL with report", 172, 36, 204, 20, system, Reporting);
    cb_generatetabs = makeCheckBox("Report in tab format", 172, 68, 204, 20, system, Reporting);
    buildCountLabel(Reporting);
    st_lbcount->setGeometry(697, 46, 56, 10);
    fitLabelToText(st_lbcount);

    buildList(242, 134, 751, 304);
    lb_1->setFont(formFont("Ariel", 10));
    lb_1->setStripedSelection(true);
    // Key presses on the list reach eventFilter before the list handles them.
    lb_1->installEventFilter(this);
    connect(lb_1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { lb_1_CellClick(index.row()); });
    connect(lb_1, &QAbstractItemView::doubleClicked, this, [this] { lb_1_DoubleClick(); });

    buildReportList(9, 134, 224, 304);
    lb_othercounts->setShowGrid(false);

    buildExcelField();

    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });

    show();
    // Shown, the panel has laid out its pages: the help text below the KWICs
    // tab's check boxes comes to stand on the page instead of across the
    // panel's border, under the list.
    keepLabelWithin(StaticText1, tabPageArea(TabPanel1, StaticText1->parentWidget()));
    // Called last, once every control it fills exists.
    Event_Open();
}

wnd_results_from_file::~wnd_results_from_file() = default;

// --- opening ----------------------------------------------------------------------

void wnd_results_from_file::Event_Open()
{
    // A new holder on every opening; the previous database goes when no other holder is left.
    mydb = std::make_shared<class_db>();
    m_fileName = fileDialogs::chooseOpenFile(this);
    std::optional<std::string> path;
    // With no file chosen, path stays nullopt for openResultsDatabase.
    if (!m_fileName.isEmpty())
        path = QFile::encodeName(m_fileName).toStdString();
    std::string error;
    mydb->db = viewer::openResultsDatabase(path, &error);
    // On failure the reason is written out, and the list and report setup below still run.
    if (!mydb->db)
        myModule::outputUtf8(QFile::decodeName(QByteArray::fromStdString(error)));

    dbModule::DisplayRecordSet(mydb->db, "select * from table1", lb_1, true);
    showRowCount();

    std::vector<std::string> columns;
    // With no database, columns stays empty and the report list gets only "match".
    if (mydb->db)
        columns = mydb->db->columnNames("table1");
    for (const std::string& entry : viewer::reportEntries(columns))
        appendReportEntry(entry);
    // KWIC navigation starts again at the top row.
    i_lb_row = 0;
}

// --- reports and SQL --------------------------------------------------------------

void wnd_results_from_file::PushButton2_Action()
{
    // Any failure while reading the flags or building the reports ends in one generic message.
    try {
        const std::vector<std::string> ticked = tickedReportEntries();
        viewer::ReportFlags flags;
        flags.generateSql = cb_generatesql->isChecked();
        flags.tabs = cb_generatetabs->isChecked();
        flags.olderText = *olderTextEncoding();
        viewer::getReports(mydb.get(), ticked, flags, host());
    } catch (...) {
        myModule::output("Problem creating reports");
    }
}

const char* wnd_results_from_file::sqlFailureText() const
{
    return "Oh man!";
}

std::optional<Encoding> wnd_results_from_file::olderTextEncoding() const
{
    return encodingFromCode(mainWindow().self_prefs().str_pm_encoding);
}

// --- KWIC ---------------------------------------------------------------------------

void wnd_results_from_file::getKwic(int row)
{
    // A lookup is built on each call from the live settings and the list's current rows.
    viewer::KwicLookup lookup(database(), kwicOptions(), host());
    const std::optional<std::string> block = lookup.forRow(ListRows(lb_1), row);
    // No block means the list's rows give no KWIC; a fixed notice goes into the KWIC field
    // instead.
    if (!block) {
        myModule::appendToTextEdit(std::string(viewer::kKwicMissingColumns), ef_kwic);
        return;
    }
    // With the transfer box ticked, the same block also goes to the message window.
    if (cb_redirectkwictooutput->isChecked())
        myModule::output(*block);
    myModule::appendToTextEdit(*block, ef_kwic);
}

std::string wnd_results_from_file::returnKwic(int row)
{
    viewer::KwicLookup lookup(database(), kwicOptions(), host());
    return lookup.exportForRow(ListRows(lb_1), row);
}

void wnd_results_from_file::lb_1_CellClick(int row)
{
    // Remembered so that the arrow keys move on from the clicked row.
    i_lb_row = row;
    getKwic(row);
}

void wnd_results_from_file::lb_1_KeyDown(int key)
{
    // The row stays within 0 .. rowCount-1: Down on the last row keeps it there. Any other key
    // shows the current row's KWIC again.
    if (key == Qt::Key_Up && i_lb_row - 1 >= 0)
        --i_lb_row;
    if (key == Qt::Key_Down && i_lb_row + 1 <= lb_1->rowCount() - 1)
        ++i_lb_row;
    getKwic(i_lb_row);
}

bool wnd_results_from_file::eventFilter(QObject* watched, QEvent* event)
{
    // Before the list moves its selection, as the row remembered here moves.
    if (watched == lb_1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Modifiers alone are skipped; every other key, letters included, shows the KWIC again.
        if (!isModifierKey(key))
            lb_1_KeyDown(key);
    }
    // The event is passed on, so the list still moves its own selection.
    return ResultWindow::eventFilter(watched, event);
}

bool wnd_results_from_file::_OperationsGetAllKWICs_Action()
{
    const ListRows rows(lb_1);
    // An empty list runs nothing; the action returns false either way.
    if (rows.rowCount() == 0)
        return false;
    // Transfer to output applies only when the headings include a row id column and the transfer
    // box is ticked.
    const bool keys = viewer::rowIdColumn(rows.headings()).has_value();
    showAllKwics(keys && cb_redirectkwictooutput->isChecked(), [&](Host& messages, const KwicSink& sink) {
        viewer::KwicLookup lookup(database(), kwicOptions(), messages);
        lookup.forAllRows(rows, sink);
    });
    return false;
}

bool wnd_results_from_file::_FileSendAllKWICstoFile_Action()
{
    // An empty path from the dialog is reported as a failed export.
    const QString path = fileDialogs::chooseSaveFile(this, "kwics.txt");
    if (path.isEmpty()) {
        myModule::output(viewer::kKwicExportFailed);
        return false;
    }
    std::string error;
    // After the first failed fwrite the writer writes nothing more, so why keeps that first errno
    // text.
    const bool saved = safeSave::save(QFile::encodeName(path).toStdString(), [&](std::FILE* file, std::string* why) {
        viewer::KwicLookup lookup(database(), kwicOptions(), host());
        lookup.exportAllRows(ListRows(lb_1), [&](const std::string& record) {
            if (why->empty() && std::fwrite(record.data(), 1, record.size(), file) != record.size())
                *why = std::strerror(errno);
        });
        // False when any write failed, which makes the save fail and fills error.
        return why->empty();
    }, &error);
    if (!saved) {
        myModule::output(viewer::kKwicExportFailed);
        // strerror's text is in the local 8-bit encoding, hence fromLocal8Bit.
        myModule::outputUtf8(path + ": " + QString::fromLocal8Bit(error.c_str()));
    }
    return false;
}

// --- e-mail -------------------------------------------------------------------------

void wnd_results_from_file::PushButton3_Action()
{
    // The header is queued before the shared Send, which may hand the message to the socket; the
    // socket's replies take headers off the front.
    m_sending.push_back({ef_emailfrom->text().trimmed().toStdString(), ef_emailto->text().trimmed().toStdString(),
                         ef_emailsubject->text().trimmed().toStdString()});
    // Cleared first, so any text after the call is the shared Send's own refusal.
    st_emailupdate->clear();
    ResultWindow::PushButton3_Action();
    // A message the shared Send refused never reaches the socket.
    if (!st_emailupdate->text().isEmpty()) {
        m_sending.pop_back();
        myModule::outputUtf8(st_emailupdate->text());
        st_emailupdate->clear();
    }
}

void wnd_results_from_file::SMTPSocket1_ConnectionEstablished()
{
    myModule::output("Connection established...");
}

void wnd_results_from_file::SMTPSocket1_MessageSent()
{
    SentHeader sent;
    if (!m_sending.empty()) {
        // The oldest queued header belongs to this reply; with an empty queue the fields print
        // empty.
        sent = m_sending.front();
        m_sending.pop_front();
    }
    myModule::output("Processing mail ...");
    myModule::outputUtf8(QString::fromStdString("From: " + sent.from));
    myModule::outputUtf8(QString::fromStdString("To: " + sent.to));
    myModule::outputUtf8(QString::fromStdString("Subject: " + sent.subject));
}

void wnd_results_from_file::SMTPSocket1_MailSent()
{
    myModule::output("Sent...");
    myModule::output("");
}

void wnd_results_from_file::SMTPSocket1_SendFailed(const QString& reason)
{
    // A failed send drops its header, so later replies stay matched to their own messages.
    if (!m_sending.empty())
        m_sending.pop_front();
    myModule::outputUtf8("Not sent: " + reason);
}
